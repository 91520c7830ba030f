// Internal: the native window of a toolbar.
#pragma once

#include "WindowHost.h"

#include <QToolBar>

class CFrameWnd;

namespace platform {

class ToolBarWindow final : public QToolBar, public HWND__ {
public:
    ToolBarWindow(CWnd* pWnd, QWidget* pParent);
    ~ToolBarWindow() override;

    QWindow* NativeWindow() noexcept override { return nullptr; }
    QWidget* Widget() noexcept override { return this; }
    void RequestPaint(bool) noexcept override { update(); }
    bool PaintIfPending() noexcept override;

    // Puts the buttons in: ids in order, 0 for a separator; each button
    // takes the next image of the strip, with the face colour made
    // transparent, and its tool tip (after the line feed of its string);
    // screen readers get ButtonAccessibleName's name and the prompt.
    // bTips: show tool tips; bFlyBy: show prompts in pFrame's message pane
    // while the pointer rests on a button.
    void SetButtons(CFrameWnd* pFrame, const std::vector<UINT>& ids, const QImage& strip, QSize image, bool bTips,
                    bool bFlyBy);

    // Enables each button as its command's route says.
    void UpdateButtons(CFrameWnd* pFrame);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CFrameWnd* m_pFrame = nullptr;
    bool m_bFlyBy = false;
};

}  // namespace platform
