// The status bar control bar: a message pane and indicator panes.
#pragma once

#include "AfxRes.h"
#include "CControlBar.h"
#include "WindowBackend.h"

#include <string>

class CStatusBar : public CControlBar, private platform::KeyLocksListener {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    CStatusBar() noexcept = default;
    ~CStatusBar() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Makes the bar's window at the bottom of frame pParentWnd. False when
    // the parent is not a frame with a window, or the bar already has one.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);

    // One pane per id, in order. ID_SEPARATOR makes a message pane that
    // stretches over the width the others leave; ID_INDICATOR_CAPS, _NUM
    // and _SCRL panes show their strings while that lock is on and are
    // blank otherwise (also where the lock state cannot be read), and follow
    // the lock as long as the bar has them. Any other id shows its string.
    // False without a window, for a null array with a positive count, or
    // for an indicator id that has no string.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const noexcept;
    UINT GetItemID(int nIndex) const noexcept;
    // First pane with id nID, or -1.
    int CommandToIndex(UINT nID) const noexcept;
    BOOL SetPaneText(int nIndex, const char* lpszNewText);
    std::string GetPaneText(int nIndex) const;

    // Each lock pane shows its string while its update on pTarget's route
    // enables it (the frame's indicator handler: while the lock is on), and
    // is blank otherwise. Runs at idle and whenever the locks may have
    // changed.
    void OnUpdateCmdUI(CFrameWnd* pTarget) override;

private:
    void OnKeyLocksMayHaveChanged() override;
    void StopWatchingLocks() noexcept;

    // The backend this bar listens to while it has lock panes; null otherwise.
    platform::WindowBackend* m_pLockSource = nullptr;
};
