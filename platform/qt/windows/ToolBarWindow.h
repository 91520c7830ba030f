// Internal: the native window of a toolbar.
#pragma once

#include "windows/QtWindow.h"

#include <QImage>
#include <QToolBar>
#include <utility>
#include <vector>

namespace platform {

class FrameWindow;

class ToolBarWindow final : public WidgetWindow<QToolBar, ToolBarHost> {
public:
    // A bar of frame pFrame on the side dwStyle's alignment names, shown
    // as its WS_VISIBLE says. The grip (CBRS_GRIPPER) is the toolkit's
    // move handle; without it the bar stays put. Not flat (no
    // TBSTYLE_FLAT): buttons with raised borders.
    ToolBarWindow(CWnd* pWnd, FrameWindow& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle);

    // Each button takes the next image of the bitmap, with the face colour
    // made transparent and drawn for the bar's palette (ToolbarButtonIcon,
    // again whenever the palette changes), and its tool tip (after the line feed of its
    // string); screen readers get ButtonAccessibleName's name and the
    // prompt.
    bool SetButtons(const std::vector<UINT>& ids, UINT nIDBitmap, int cx, int cy, bool bTips, bool bFlyBy) override;
    int ItemCount() const noexcept override { return static_cast<int>(actions().size()); }
    UINT ItemID(int nIndex) const noexcept override;
    void EnableItem(int nIndex, bool bEnabled) noexcept override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void UpdateButtonIcons();

    FrameWindow& m_frame;
    bool m_bFlyBy = false;
    // Each button's action with its image from the bitmap.
    std::vector<std::pair<QAction*, QImage>> m_images;
};

}  // namespace platform
