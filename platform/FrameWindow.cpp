#include "FrameWindow.h"

#include "CFrameWnd.h"
#include "CView.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace platform {

FrameWindow::FrameWindow(CWnd* pWnd) : HWND__(pWnd) {}

FrameWindow::~FrameWindow() { Detach(); }

bool FrameWindow::PaintIfPending() noexcept {
    // Lay out and paint the widgets now, then let each view paint what its
    // exposure asked for.
    QCoreApplication::sendPostedEvents();
    repaint();
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pWnd)) {
        if (CView* pView = pFrame->GetActiveView(); pView && pView->GetSafeHwnd()) pView->GetSafeHwnd()->PaintIfPending();
    }
    return true;
}

void FrameWindow::closeEvent(QCloseEvent* pEvent) {
    // The frame decides through WM_CLOSE; the toolkit never closes it alone.
    pEvent->ignore();
    Send(WM_CLOSE, 0, 0);
}

}  // namespace platform
