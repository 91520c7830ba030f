// Internal: the native window of a status bar.
#pragma once

#include "WindowHost.h"

#include <QStatusBar>
#include <vector>

class QLabel;

namespace platform {

class StatusBarWindow final : public QStatusBar, public HWND__ {
public:
    StatusBarWindow(CWnd* pWnd, QWidget* pParent);
    ~StatusBarWindow() override;

    QWindow* NativeWindow() noexcept override { return nullptr; }
    QWidget* Widget() noexcept override { return this; }
    void RequestPaint(bool) noexcept override { update(); }
    bool PaintIfPending() noexcept override;

    // One pane per id: ID_SEPARATOR panes stretch, an indicator pane is as
    // wide as its string and shows it only while its lock is on. Screen
    // readers know an indicator pane by its string, whether it is on by its
    // description ("オン", "オフ"); a message pane by the text it shows.
    void SetPanes(const std::vector<UINT>& ids);
    int PaneCount() const noexcept { return static_cast<int>(m_panes.size()); }
    UINT PaneID(int nIndex) const noexcept;
    void SetPaneText(int nIndex, const QString& text);
    QString PaneText(int nIndex) const;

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
