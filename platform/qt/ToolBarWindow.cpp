#include "ToolBarWindow.h"

#include "Accessibility.h"
#include "AfxRes.h"
#include "CCmdTarget.h"
#include "CFrameWnd.h"
#include "FrameWindow.h"
#include "ResourceAdapters.h"
#include "Resources.h"

#include <QAction>
#include <QPixmap>
#include <QEvent>
#include <QToolButton>

namespace platform {

namespace {
constexpr const char* kCommandProperty = "kestrovaCommand";
}

ToolBarWindow::ToolBarWindow(CWnd* pWnd, QWidget* pParent) : QToolBar(pParent), HWND__(pWnd) {}

ToolBarWindow::~ToolBarWindow() { Detach(); }

bool ToolBarWindow::PaintIfPending() noexcept {
    repaint();
    return true;
}

void ToolBarWindow::SetButtons(CFrameWnd* pFrame, const std::vector<UINT>& ids, const QImage& strip, QSize image,
                               bool bTips, bool bFlyBy) {
    m_pFrame = pFrame;
    m_bFlyBy = bFlyBy;
    clear();
    setIconSize(image);
    int nSlot = 0;
    for (UINT nID : ids) {
        if (nID == 0) {
            SetAccessibleRole(widgetForAction(addSeparator()), QAccessible::Separator);
            continue;
        }
        const CommandString strings = SplitCommandString(AfxLoadString(nID));
        // The button's text is its tip: with no string there is neither, and
        // the toolkit then has nothing to fall back on for a tool tip.
        QAction* pAction = addAction(QIcon(QPixmap::fromImage(ToolbarImage(strip, nSlot++, image.width(), image.height()))), strings.tip);
        pAction->setToolTip(bTips ? strings.tip : QString());
        pAction->setData(nID);
        QWidget* pButton = widgetForAction(pAction);
        pButton->setProperty(kCommandProperty, nID);
        // Screen readers hear the tip too, else the menu's name for the
        // command; the prompt describes it.
        const auto* pFrameWindow = pFrame ? dynamic_cast<const FrameWindow*>(pFrame->GetSafeHwnd()) : nullptr;
        pButton->setAccessibleName(
            ButtonAccessibleName(strings.tip, pFrameWindow ? pFrameWindow->MenuItemName(nID) : QString(), nID));
        pButton->setAccessibleDescription(strings.prompt);
        pButton->installEventFilter(this);
        connect(pAction, &QAction::triggered, this, [this, nID] {
            if (auto* pWindow = m_pFrame ? dynamic_cast<FrameWindow*>(m_pFrame->GetSafeHwnd()) : nullptr)
                pWindow->RunCommand(nID);
        });
    }
    // The toolkit's one button of its own, which shows the buttons a short
    // bar has no room for.
    for (QToolButton* pButton : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (pButton->defaultAction() == nullptr) pButton->setAccessibleName(QStringLiteral("その他のボタン"));
    }
}

void ToolBarWindow::UpdateButtons(CFrameWnd* pFrame) {
    for (QAction* pAction : actions()) {
        const UINT nID = pAction->data().toUInt();
        if (nID == 0) continue;
        CCmdUI cmdUI(nID);
        AfxUpdateCommandUI(*pFrame, cmdUI);
        pAction->setEnabled(cmdUI.m_bEnabled);
    }
}

bool ToolBarWindow::eventFilter(QObject* pWatched, QEvent* pEvent) {
    const UINT nID = pWatched->property(kCommandProperty).toUInt();
    if (nID != 0) {
        switch (pEvent->type()) {
        case QEvent::ToolTip:
            // A button without a tip shows none, whatever the toolkit would
            // make up from its other texts.
            if (auto* pButton = qobject_cast<QToolButton*>(pWatched); pButton && pButton->toolTip().isEmpty())
                return true;
            break;
        case QEvent::Enter:
            if (m_bFlyBy && m_pFrame != nullptr) m_pFrame->SetMessageText(nID);
            break;
        case QEvent::Leave:
            if (m_bFlyBy && m_pFrame != nullptr) m_pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
            break;
        default:
            break;
        }
    }
    return QToolBar::eventFilter(pWatched, pEvent);
}

}  // namespace platform
