// The toolbar control bar: buttons from a toolbar resource and its bitmap.
#pragma once

#include "AfxRes.h"
#include "CControlBar.h"

class CToolBar : public CControlBar {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    CToolBar() noexcept = default;
    ~CToolBar() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Makes the bar's window in frame pParentWnd. dwCtrlStyle: TBSTYLE_FLAT
    // for flat buttons; dwStyle: window and bar styles (WS_VISIBLE,
    // CBRS_ALIGN_* for its first side, CBRS_GRIPPER, CBRS_TOOLTIPS,
    // CBRS_FLYBY, CBRS_SIZE_DYNAMIC). The border rectangle is the toolkit's.
    // False when the parent is not a frame with a window, or the bar already
    // has one.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_ALIGN_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);

    // Loads toolbar resource nIDResource and bitmap nIDResource: one button
    // per non-zero id, each taking the next image of the bitmap, a
    // separator per 0. False when either resource is missing or malformed,
    // or the bitmap holds fewer images than the toolbar has buttons; the
    // bar is then unchanged.
    BOOL LoadToolBar(UINT nIDResource);

    // Items, separators included, in order.
    int GetCount() const noexcept;
    // Command of item nIndex; 0 for a separator or out of range.
    UINT GetItemID(int nIndex) const noexcept;

    void OnUpdateCmdUI(CFrameWnd* pTarget) override;
};
