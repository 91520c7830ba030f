// Internal: the native window of a status bar.
#pragma once

#include "QtWindow.h"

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

    // One pane per id: ID_SEPARATOR panes stretch, an indicator pane is as
    // wide as its string and shows it only while its lock is on. Screen
    // readers know an indicator pane by its string, whether it is on by its
    // description ("オン", "オフ"); a message pane by the text it shows.
    void SetPanes(const std::vector<UINT>& ids) override;
    int PaneCount() const noexcept override { return static_cast<int>(m_panes.size()); }
    UINT PaneID(int nIndex) const noexcept override;
    void SetPaneText(int nIndex, std::string_view text) override;
    std::string PaneText(int nIndex) const override;

    // Reads the lock states again and shows or blanks the indicator panes.
    void UpdateIndicators();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    static void OnLocksChanged(void* pContext);

    struct Pane {
        UINT nID;
        QLabel* pLabel;
    };
    std::vector<Pane> m_panes;
};

}  // namespace platform
