#include "windows/ToolBarWindow.h"

#include "windows/Accessibility.h"
#include "AfxRes.h"
#include "windows/FrameWindow.h"
#include "windows/ResourceAdapters.h"
#include "Resources.h"

#include "windows/ResourceImages.h"

#include <QAction>
#include <QPixmap>
#include <QEvent>
#include <QToolButton>
#include <algorithm>

namespace platform {

namespace {
constexpr const char* kCommandProperty = "kestrovaCommand";
constexpr const char* kNoTipProperty = "kestrovaNoTip";
}

ToolBarWindow::ToolBarWindow(CWnd* pWnd, FrameWindow& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle)
    : WidgetWindow(pWnd, &frame), m_frame(frame) {
    // Named before the toolkit first describes it to screen readers.
    if (const std::string strName = frame.MenuItemName(nID); !strName.empty()) SetAccessibleName(strName);
    setObjectName(QStringLiteral("ToolBar%1").arg(nID));
    setWindowTitle(QString::fromUtf8(AfxLoadString(AFX_IDS_APP_TITLE)));
    setMovable((dwStyle & CBRS_GRIPPER) != 0);
    setFloatable(true);
    setAllowedAreas(Qt::NoToolBarArea);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (!(dwCtrlStyle & TBSTYLE_FLAT)) setStyleSheet(QStringLiteral("QToolButton { border: 1px outset; }"));
    // Until it is docked the bar sits on the side its alignment names.
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (dwStyle & CBRS_ALIGN_TOP) area = Qt::TopToolBarArea;
    else if (dwStyle & CBRS_ALIGN_BOTTOM) area = Qt::BottomToolBarArea;
    else if (dwStyle & CBRS_ALIGN_LEFT) area = Qt::LeftToolBarArea;
    else if (dwStyle & CBRS_ALIGN_RIGHT) area = Qt::RightToolBarArea;
    frame.addToolBar(area, this);
    setVisible((dwStyle & WS_VISIBLE) != 0);
}

UINT ToolBarWindow::ItemID(int nIndex) const noexcept {
    if (nIndex < 0 || nIndex >= actions().size()) return 0;
    return actions()[nIndex]->data().toUInt();
}

void ToolBarWindow::EnableItem(int nIndex, bool bEnabled) noexcept {
    if (nIndex >= 0 && nIndex < actions().size()) actions()[nIndex]->setEnabled(bEnabled);
}

bool ToolBarWindow::SetButtons(const std::vector<UINT>& ids, UINT nIDBitmap, int cx, int cy, bool bTips, bool bFlyBy) {
    const QImage strip = LoadBitmapResource(nIDBitmap);
    const auto nButtons = std::count_if(ids.begin(), ids.end(), [](UINT nID) { return nID != 0; });
    if (strip.isNull() || strip.height() < cy || strip.width() < nButtons * cx) return false;
    const QSize image(cx, cy);
    m_bFlyBy = bFlyBy;
    clear();
    m_images.clear();
    setIconSize(image);
    int nSlot = 0;
    for (UINT nID : ids) {
        if (nID == 0) {
            SetAccessibleRole(widgetForAction(addSeparator()), QAccessible::Separator);
            continue;
        }
        const CommandString strings = SplitCommandString(AfxLoadString(nID));
        // The button is its command's action, the menu item's too.
        QAction* pAction = m_frame.CommandAction(nID);
        m_images.emplace_back(pAction, ToolbarImage(strip, nSlot++, image.width(), image.height()));
        const QString tip = bTips ? strings.tip : QString();
        if (!tip.isEmpty()) pAction->setToolTip(tip);
        addAction(pAction);
        QWidget* pButton = widgetForAction(pAction);
        pButton->setProperty(kCommandProperty, nID);
        // A button without a tip shows none (eventFilter), whatever the
        // toolkit would make up from the action's other texts.
        pButton->setProperty(kNoTipProperty, tip.isEmpty());
        // Screen readers hear the tip too, else the menu's name for the
        // command; the prompt describes it.
        pButton->setAccessibleName(ButtonAccessibleName(strings.tip, QString::fromStdString(m_frame.MenuItemName(nID)), nID));
        pButton->setAccessibleDescription(strings.prompt);
        pButton->installEventFilter(this);
    }
    UpdateButtonIcons();
    // The toolkit's one button of its own, which shows the buttons a short
    // bar has no room for.
    for (QToolButton* pButton : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (pButton->defaultAction() == nullptr) pButton->setAccessibleName(QStringLiteral("その他のボタン"));
    }
    return true;
}

void ToolBarWindow::UpdateButtonIcons() {
    for (const auto& [pAction, image] : m_images) pAction->setIcon(ToolbarButtonIcon(image, palette()));
}

void ToolBarWindow::changeEvent(QEvent* pEvent) {
    // A desktop switching between light and dark themes changes it while
    // the program runs.
    if (pEvent->type() == QEvent::PaletteChange) UpdateButtonIcons();
    QToolBar::changeEvent(pEvent);
}

bool ToolBarWindow::eventFilter(QObject* pWatched, QEvent* pEvent) {
    const UINT nID = pWatched->property(kCommandProperty).toUInt();
    if (nID != 0) {
        switch (pEvent->type()) {
        case QEvent::ToolTip:
            if (pWatched->property(kNoTipProperty).toBool()) return true;
            break;
        case QEvent::Enter:
            if (FrameClient* pClient = m_bFlyBy ? m_frame.Client() : nullptr) pClient->ShowPrompt(nID);
            break;
        case QEvent::Leave:
            if (FrameClient* pClient = m_bFlyBy ? m_frame.Client() : nullptr) pClient->ShowPrompt(AFX_IDS_IDLEMESSAGE);
            break;
        default:
            break;
        }
    }
    return QToolBar::eventFilter(pWatched, pEvent);
}

}  // namespace platform
