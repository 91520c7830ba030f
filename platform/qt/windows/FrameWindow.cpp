#include "windows/FrameWindow.h"

#include "windows/Accessibility.h"
#include "AfxRes.h"
#include "MenuText.h"
#include "windows/ResourceAdapters.h"
#include "windows/ResourceImages.h"

#include <QAction>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>
#include <QShortcut>
#include <QToolTip>
#include <QToolBar>
#include <algorithm>
#include <string>
#include <vector>

namespace platform {

namespace {

// Marks the actions that stand for recent-file entries, placeholder included.
constexpr const char* kRecentFileProperty = "kestrovaRecentFile";
// The placeholder's own text, shown again once the list is empty.
constexpr const char* kPlaceholderProperty = "kestrovaPlaceholder";
// Recent-file entries are at most about this many average characters wide,
// so that a deep path does not make the File menu wider than the window.
constexpr int kRecentFileWidthInChars = 48;

// Disabled menu items can be highlighted, so that their prompts show while
// the pointer or the keyboard rests on them, as on the system this program
// comes from; the toolkit's own styles skip them.
class MenuStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                  QStyleHintReturn* pReturn) const override {
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, pOption, pWidget, pReturn);
    }

    // The toolkit's styles draw no highlight on a disabled item; a faint one
    // shows where the keyboard is, under the item's grayed text.
    void drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                     const QWidget* pWidget) const override {
        const bool bDisabledSelected = element == CE_MenuItem && (pOption->state & State_Selected) &&
                                       !(pOption->state & State_Enabled);
        if (bDisabledSelected) {
            QColor highlight = pOption->palette.color(QPalette::Active, QPalette::Highlight);
            highlight.setAlpha(48);
            pPainter->fillRect(pOption->rect.adjusted(1, 0, -1, 0), highlight);
        }
        QProxyStyle::drawControl(element, pOption, pPainter, pWidget);
    }

    // Qt 6.4's Fusion style (seen with 6.4.2) draws a menu item's check
    // column 0.79 of the item's height wide, at least 21 pixels (at 96 dpi)
    // and the widest icon, but measures it 12 pixels wide; with a large font
    // the text is left too little room and elided. The item is measured as
    // much wider as the column is drawn.
    QSize sizeFromContents(ContentsType type, const QStyleOption* pOption, const QSize& contents,
                           const QWidget* pWidget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, pOption, contents, pWidget);
        const auto* pItem = qstyleoption_cast<const QStyleOptionMenuItem*>(pOption);
        if (type != CT_MenuItem || pItem == nullptr || pItem->menuItemType == QStyleOptionMenuItem::Separator ||
            baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            return size;
        const qreal scale = (pWidget ? pWidget->logicalDpiX() : 96) / 96.0;
        const int nDrawn =
            std::max({static_cast<int>(size.height() * 0.79), pItem->maxIconWidth, static_cast<int>(21 * scale)});
        const int nMeasured = std::max(pItem->maxIconWidth, static_cast<int>(12 * scale));
        size.rwidth() += std::max(0, nDrawn - nMeasured);
        return size;
    }
};

// Room for a window manager's title bar and borders around the window,
// which the toolkit can measure only once the window is on screen.
constexpr QMargins kWindowManagerFrame{8, 40, 8, 8};

}  // namespace

FrameWindow::FrameWindow(CWnd* pWnd) : WidgetWindow(pWnd) {
    InstallAccessibility();
    // No toolkit pop-up for hiding bars: the View menu does that.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

FrameWindow::~FrameWindow() { delete m_pMenuStyle; }

void FrameWindow::Destroy() noexcept {
    hide();
    deleteLater();
}

void FrameWindow::SetFirstSize(int cx, int cy) {
    QSize size(cx, cy);
    if (const QScreen* pScreen = screen()) {
        const QSize room = pScreen->availableGeometry().marginsRemoved(kWindowManagerFrame).size();
        size = size.boundedTo(room.expandedTo(QSize(1, 1)));
    }
    resize(size);
}

void FrameWindow::SetIcon(UINT nIDResource) {
    if (const QIcon icon = LoadIconResource(nIDResource); !icon.isNull()) setWindowIcon(icon);
}

void FrameWindow::SetClientWindow(HWND hClient) { setCentralWidget(WidgetOf(hClient)); }

namespace {

Qt::ToolBarAreas AreasOf(DWORD dwAlign) noexcept {
    Qt::ToolBarAreas areas = Qt::NoToolBarArea;
    if (dwAlign & CBRS_ALIGN_TOP) areas |= Qt::TopToolBarArea;
    if (dwAlign & CBRS_ALIGN_BOTTOM) areas |= Qt::BottomToolBarArea;
    if (dwAlign & CBRS_ALIGN_LEFT) areas |= Qt::LeftToolBarArea;
    if (dwAlign & CBRS_ALIGN_RIGHT) areas |= Qt::RightToolBarArea;
    return areas;
}

}  // namespace

void FrameWindow::DockBar(HWND hBar, DWORD dwSide, DWORD dwAllowed) {
    auto* pToolBar = qobject_cast<QToolBar*>(WidgetOf(hBar));
    if (pToolBar == nullptr) return;
    pToolBar->setAllowedAreas(AreasOf(dwAllowed));
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (dwSide & CBRS_ALIGN_BOTTOM) area = Qt::BottomToolBarArea;
    else if (dwSide & CBRS_ALIGN_LEFT) area = Qt::LeftToolBarArea;
    else if (dwSide & CBRS_ALIGN_RIGHT) area = Qt::RightToolBarArea;
    const bool bVisible = !pToolBar->isHidden();
    addToolBar(area, pToolBar);
    pToolBar->setVisible(bVisible);
}

bool FrameWindow::PaintIfPending() noexcept {
    // Paint the widgets now (UpdateWindow has laid them out), then let the
    // view paint what its exposure asked for.
    const QPointer<FrameWindow> guard(this);
    repaint();
    if (guard.isNull()) return false;
    if (FrameClient* pClient = Client()) pClient->PaintActiveView();
    return true;
}

QMenu* FrameWindow::AddPopup(QMenu* pParent, const MenuItemTemplate& item) {
    const QString text = MenuItemText(item.text);
    // Marked before it is added, so that its accessible interface is ours.
    auto* pMenu = new QMenu(text, pParent ? static_cast<QWidget*>(pParent) : menuBar());
    MarkMenuAction(pMenu->menuAction());
    pMenu->setAccessibleName(QString::fromStdString(MenuAccessibleName(item.text)));
    if (pParent != nullptr) pParent->addMenu(pMenu);
    else menuBar()->addMenu(pMenu);
    pMenu->setStyle(m_pMenuStyle);
    pMenu->menuAction()->setEnabled(!(item.fItemFlags & MF_GRAYED));
    connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] { UpdateMenu(pMenu); });
    pMenu->installEventFilter(this);
    connect(pMenu, &QMenu::hovered, this, [this](QAction* pAction) { ShowPrompt(pAction); });
    connect(pMenu, &QMenu::aboutToHide, this, [this] {
        if (FrameClient* pClient = Client()) pClient->ShowPrompt(AFX_IDS_IDLEMESSAGE);
    });
    return pMenu;
}

void FrameWindow::AddItems(QMenu* pMenu, std::span<const MenuItemTemplate> items, std::size_t& i) {
    while (i < items.size()) {
        const MenuItemTemplate& item = items[i++];
        if (item.fItemFlags & MF_POPUP) {
            AddItems(AddPopup(pMenu, item), items, i);
        } else if (item.wID == 0 && item.text.empty()) {
            pMenu->addSeparator();
        } else {
            const bool bRecentFile = item.wID >= ID_FILE_MRU_FILE1 && item.wID <= ID_FILE_MRU_FILE16;
            // Recent-file entries come and go with the list, in the menu
            // only; every other item is its command's action.
            QAction* pAction = bRecentFile ? new QAction(pMenu) : CommandAction(item.wID);
            pAction->setText(MenuItemText(item.text));
            MarkMenuAction(pAction);
            pMenu->addAction(pAction);
            pAction->setEnabled(!(item.fItemFlags & MF_GRAYED));
            if (bRecentFile) {
                // Recent-file entries tell their whole paths in tool tips;
                // the menu's other items have none to show.
                pMenu->setToolTipsVisible(true);
                pAction->setData(static_cast<UINT>(item.wID));
                pAction->setProperty(kRecentFileProperty, true);
                pAction->setProperty(kPlaceholderProperty, MenuItemText(item.text));
                connect(pAction, &QAction::triggered, this, [this, pAction] { RunCommand(pAction->data().toUInt()); });
            }
        }
        if (item.fItemFlags & MF_END) return;
    }
}

void FrameWindow::InstallMenu(const MenuResource& menu) {
    if (m_pMenuStyle == nullptr) m_pMenuStyle = new MenuStyle;
    menuBar()->clear();
    menuBar()->setAccessibleName(QStringLiteral("メニュー バー"));
    // The item list is flat: each MF_POPUP item's own items follow it, up
    // to the one that carries MF_END; MF_END on a pop-up ends the bar.
    std::size_t i = 0;
    while (i < menu.items.size()) {
        const MenuItemTemplate& item = menu.items[i++];
        if (!(item.fItemFlags & MF_POPUP)) continue;  // commands straight on the bar are not used here
        AddItems(AddPopup(nullptr, item), menu.items, i);
        if (item.fItemFlags & MF_END) break;
    }
    // F10 is the menu bar's key on the desktops this runs on, as on the
    // system this program comes from; the toolkit leaves it to programs.
    // Window-wide, as the accelerators, so that it works from the view.
    if (m_pMenuBarKey == nullptr) {
        m_pMenuBarKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
        m_pMenuBarKey->setContext(Qt::WindowShortcut);
        connect(m_pMenuBarKey, &QShortcut::activated, this, [this] { OpenFirstMenu(); });
    }
}

void FrameWindow::OpenFirstMenu() {
    for (QAction* pAction : menuBar()->actions()) {
        if (pAction->menu() != nullptr && pAction->isVisible() && pAction->isEnabled()) {
            menuBar()->setActiveAction(pAction);
            return;
        }
    }
}

void FrameWindow::UpdateRecentFiles(QMenu* pMenu) {
    // The first recent-file action stays as the anchor (it is the
    // placeholder while the list is empty); the others are made anew.
    QAction* pFirst = nullptr;
    for (QAction* pAction : pMenu->actions()) {
        if (!pAction->property(kRecentFileProperty).toBool()) continue;
        if (pFirst == nullptr) {
            pFirst = pAction;
        } else {
            pMenu->removeAction(pAction);
            pAction->deleteLater();
        }
    }
    if (pFirst == nullptr) return;
    FrameClient* pClient = Client();
    const std::vector<std::string> paths = pClient ? pClient->RecentFiles() : std::vector<std::string>();
    const int nCount = static_cast<int>(paths.size());
    pFirst->setData(ID_FILE_MRU_FILE1);
    if (nCount == 0) {
        // The placeholder stays grayed, whoever might handle its number.
        pFirst->setText(pFirst->property(kPlaceholderProperty).toString());
        pFirst->setToolTip({});
        MarkMenuAction(pFirst);
        pFirst->setEnabled(false);
        return;
    }
    const QList<QAction*> actions = pMenu->actions();
    const qsizetype nNext = actions.indexOf(pFirst) + 1;
    QAction* pBefore = nNext < actions.size() ? actions[nNext] : nullptr;
    const QFontMetrics metrics(pMenu->font());
    const std::vector<QString> shown =
        RecentFileDisplayNames(paths, QDir::homePath(), kRecentFileWidthInChars * metrics.averageCharWidth(),
                               [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    for (int i = 0; i < nCount; ++i) {
        const UINT nID = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        QAction* pAction = pFirst;
        if (i != 0) {
            pAction = new QAction(pMenu);
            MarkMenuAction(pAction);
            pAction->setProperty(kRecentFileProperty, true);
            connect(pAction, &QAction::triggered, this, [this, pAction] { RunCommand(pAction->data().toUInt()); });
            pMenu->insertAction(pBefore, pAction);
        }
        const QString strPath = QString::fromUtf8(paths[static_cast<std::size_t>(i)]);
        pAction->setText(
            QString::fromStdString(RecentFileItemText(i, shown[static_cast<std::size_t>(i)].toStdString())));
        // The whole path, for when the entry shows less of it.
        pAction->setToolTip(strPath);
        MarkMenuAction(pAction, shown[static_cast<std::size_t>(i)], strPath);
        pAction->setData(nID);
        // The route's answer at this moment; the client cannot have gone
        // since the list was read.
        pAction->setEnabled(pClient->QueryCommandState(nID).bEnabled);
    }
}

QAction* FrameWindow::CommandAction(UINT nID) {
    QAction*& pAction = m_commands[nID];
    if (pAction == nullptr) {
        pAction = new QAction(this);
        pAction->setData(nID);
        // A menu shows no picture beside an item that is also a button.
        pAction->setIconVisibleInMenu(false);
        connect(pAction, &QAction::triggered, this, [this, nID] { RunCommand(nID); });
    }
    return pAction;
}

void FrameWindow::UpdateMenu(QMenu* pMenu) {
    UpdateRecentFiles(pMenu);
    UpdateCommandActions();
}

void FrameWindow::UpdateCommandActions() {
    FrameClient* pClient = Client();
    if (pClient == nullptr) return;
    for (const auto& [nID, pAction] : m_commands) {
        const CommandState state = pClient->QueryCommandState(nID);
        pAction->setEnabled(state.bEnabled);
        pAction->setCheckable(state.bChecked);
        pAction->setChecked(state.bChecked);
    }
}

bool FrameWindow::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // A command's action carries its button's tool tip, which its menu item
    // does not show.
    if (auto* pMenu = qobject_cast<QMenu*>(pWatched); pMenu != nullptr && pEvent->type() == QEvent::ToolTip) {
        const QAction* pAction = pMenu->actionAt(static_cast<QHelpEvent*>(pEvent)->pos());
        if (pAction == nullptr || !pAction->property(kRecentFileProperty).toBool()) {
            QToolTip::hideText();
            return true;
        }
    }
    return WidgetWindow::eventFilter(pWatched, pEvent);
}

std::string FrameWindow::MenuItemName(UINT nID) const {
    if (nID == 0) return {};
    QList<QAction*> pending = menuBar()->actions();
    while (!pending.isEmpty()) {
        QAction* pAction = pending.takeFirst();
        if (QMenu* pMenu = pAction->menu()) pending += pMenu->actions();
        else if (!pAction->isSeparator() && pAction->data().toUInt() == nID)
            return MenuAccessibleName(pAction->text().toStdString());
    }
    return {};
}

void FrameWindow::ShowPrompt(QAction* pAction) {
    FrameClient* pClient = Client();
    if (pClient == nullptr || pAction == nullptr) return;
    // A pop-up's own item has no prompt.
    pClient->ShowPrompt(pAction->menu() != nullptr ? 0 : pAction->data().toUInt());
}

void FrameWindow::InstallAccelerators(const AccelResource& accelerators) {
    for (const AccelEntry& entry : accelerators.entries) {
        const QKeySequence sequence = AccelKeySequence(entry.fVirt, entry.key);
        if (sequence.isEmpty()) continue;
        // Window-wide, so the keys work while the view (a native child
        // window the toolkit's widgets do not see into) has the focus.
        auto* pShortcut = new QShortcut(sequence, this);
        pShortcut->setContext(Qt::WindowShortcut);
        // A table's own F10 comes before the menu bar's, as there.
        if (sequence == QKeySequence(Qt::Key_F10) && m_pMenuBarKey != nullptr) m_pMenuBarKey->setEnabled(false);
        QAction* pAction = CommandAction(entry.cmd);
        connect(pShortcut, &QShortcut::activated, this, [this, pAction] {
            // The states as the routes say now, not as at the last idle moment.
            UpdateCommandActions();
            if (pAction->isEnabled()) pAction->trigger();
        });
    }
}

void FrameWindow::RunCommand(UINT nID) {
    QPointer<FrameWindow> pGuard(this);
    Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    if (pGuard && m_pWnd != nullptr) RequestIdleUpdate();
}

void FrameWindow::RequestIdleUpdate() {
    if (m_bIdleUpdatePending) return;
    m_bIdleUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bIdleUpdatePending = false;
            UpdateCommandActions();
            if (FrameClient* pClient = Client()) pClient->OnIdle();
        },
        Qt::QueuedConnection);
}

bool FrameWindow::event(QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
        // A dialog closing, another application's change: whatever may have
        // changed the routes meanwhile shows when the frame comes back.
        RequestIdleUpdate();
        break;
    default:
        break;
    }
    return QMainWindow::event(pEvent);
}

void FrameWindow::closeEvent(QCloseEvent* pEvent) {
    // The frame decides through WM_CLOSE; the toolkit never closes it alone.
    pEvent->ignore();
    Send(WM_CLOSE, 0, 0);
}

}  // namespace platform
