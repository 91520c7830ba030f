// Internal: the native window of a status bar.
#pragma once

#include "windows/QtWindow.h"

#include <QStatusBar>
#include <vector>

class QLabel;

namespace platform {

class FrameWindow;

class StatusBarWindow final : public WidgetWindow<QStatusBar, StatusBarHost> {
public:
    // The status bar of frame, shown as dwStyle's WS_VISIBLE says.
    StatusBarWindow(CWnd* pWnd, FrameWindow& frame, UINT nID, DWORD dwStyle);
    ~StatusBarWindow() override;

    // One pane per id: ID_SEPARATOR panes stretch, any other is as wide as
    // its id's string, so that showing or blanking it moves no other pane.
    // Screen readers know such a pane by its string (a blank indicator has
    // no text to read), a message pane by the text it shows.
    void SetPanes(const std::vector<UINT>& ids) override;
    int PaneCount() const noexcept override { return static_cast<int>(m_panes.size()); }
    UINT PaneID(int nIndex) const noexcept override;
    void SetPaneText(int nIndex, std::string_view text) override;
    std::string PaneText(int nIndex) const override;
    // Screen readers hear the state as the pane's description ("オン", "オフ").
    void SetIndicatorState(int nIndex, bool bOn) override;

private:
    struct Pane {
        UINT nID;
        QLabel* pLabel;
    };
    std::vector<Pane> m_panes;
};

}  // namespace platform
