/*
 * Answers the toolkit's accessibility queries for marked menu actions and for widgets given a
 * role, leaving other objects to the toolkit. Callers put dynamic properties on an action or
 * widget; when an interface is asked for, Factory reads them and builds a menu item interface or a
 * plain widget interface with that role. The marks must therefore be set before the first query. A
 * menu item interface stores no text or state of its own: it reads the live action and the menu or
 * bar showing it at every call, so later changes to the action show by themselves.
 */
#include "windows/Accessibility.h"

#include "MenuText.h"
#include "windows/ResourceAdapters.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Written by MarkMenuAction and SetAccessibleRole and read back by Factory and text(), so that
// plain QAction and QWidget objects can carry the data without subclasses.
constexpr const char* kMenuActionProperty = "kestrovaMenuAction";
constexpr const char* kNameProperty = "kestrovaAccessibleName";
constexpr const char* kDescriptionProperty = "kestrovaAccessibleDescription";
constexpr const char* kRoleProperty = "kestrovaAccessibleRole";

// The mnemonic of a menu text as its key is named. Beyond ASCII, which the
// core upper-cases, a letter takes the toolkit's upper case, one character
// for one as in the toolkit's own mnemonics (QKeySequence::mnemonic).
QString MnemonicKey(const QString& text) {
    // Split into code points, not UTF-16 units, so that a letter stored as a surrogate pair stays
    // whole.
    const QList<uint> letter = QString::fromStdString(MenuMnemonic(text.toStdString())).toUcs4();
    if (letter.isEmpty()) return {};
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(letter.front()));
    return QString::fromUcs4(&upper, 1);
}

// The menu or menu bar that shows the action.
QWidget* OwnerOf(QAction* pAction) {
    // One action can sit on several widgets at once, a toolbar among them; the first menu or menu
    // bar found wins.
    for (QObject* pObject : pAction->associatedObjects()) {
        if (qobject_cast<QMenu*>(pObject) != nullptr || qobject_cast<QMenuBar*>(pObject) != nullptr)
            return static_cast<QWidget*>(pObject);
    }
    return nullptr;
}

QRect ActionRect(QWidget* pOwner, QAction* pAction) {
    QRect rect;
    if (auto* pBar = qobject_cast<QMenuBar*>(pOwner)) rect = pBar->actionGeometry(pAction);
    else if (auto* pMenu = qobject_cast<QMenu*>(pOwner)) rect = pMenu->actionGeometry(pAction);
    // actionGeometry is relative to the owner, while accessibility wants screen coordinates: an
    // item at (0, 22) in a menu at (200, 300) is reported at (200, 322). An invalid rectangle
    // becomes an empty one without being moved.
    return rect.isValid() ? rect.translated(pOwner->mapToGlobal(QPoint(0, 0))) : QRect();
}

// One menu item in the tree: its parent is the menu or bar showing it, its only possible child the
// pop-up it opens. Both pointers are guarded, since the action or its owner may be destroyed while
// the interface is still held; isValid() then turns false.
class MenuItemAccessible final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QAction* pAction, QWidget* pOwner) : QAccessibleObject(pAction), m_pAction(pAction), m_pOwner(pOwner) {}

    bool isValid() const override { return m_pAction != nullptr && m_pOwner != nullptr; }

    QWindow* window() const override {
        if (m_pOwner == nullptr) return nullptr;
        // A menu bar is usually drawn inside its frame without a native window of its own, so the
        // nearest native ancestor's window is used.
        if (QWindow* pWindow = m_pOwner->windowHandle()) return pWindow;
        const QWidget* pNative = m_pOwner->nativeParentWidget();
        return pNative ? pNative->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_pOwner.data()); }
    int childCount() const override { return m_pAction && m_pAction->menu() ? 1 : 0; }
    QAccessibleInterface* child(int nIndex) const override {
        return nIndex == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(m_pAction->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* pChild) const override {
        // Compared by the object behind the interface, not by interface pointer.
        return pChild != nullptr && childCount() == 1 && pChild->object() == m_pAction->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* pChild = child(0);
        return pChild != nullptr && pChild->rect().contains(x, y) ? pChild : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        if (m_pAction == nullptr) return {};
        switch (t) {
        case QAccessible::Name: {
            const QString name = m_pAction->property(kNameProperty).toString();
            // An empty name counts as none, so the name falls back to the one derived from the
            // item's text.
            return name.isEmpty() ? QString::fromStdString(MenuAccessibleName(m_pAction->text().toStdString())) : name;
        }
        case QAccessible::Description:
            return m_pAction->property(kDescriptionProperty).toString();
        case QAccessible::Accelerator:
            return QString::fromStdString(MenuAcceleratorText(m_pAction->text().toStdString()));
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override { return isValid() ? ActionRect(m_pOwner, m_pAction) : QRect(); }
    QAccessible::Role role() const override {
        return m_pAction && m_pAction->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (!m_pOwner->isVisible() || !m_pAction->isVisible()) s.invisible = true;
        // The owner's highlighted action is what counts as focused. A disabled item can be
        // reported so too; only separators are not focusable.
        QAction* pActive = nullptr;
        if (auto* pBar = qobject_cast<QMenuBar*>(m_pOwner)) pActive = pBar->activeAction();
        else if (auto* pMenu = qobject_cast<QMenu*>(m_pOwner)) pActive = pMenu->activeAction();
        if (pActive == m_pAction) s.focused = true;
        s.focusable = !m_pAction->isSeparator();
        if (m_pOwner->style()->styleHint(QStyle::SH_Menu_MouseTracking)) s.hotTracked = true;
        if (m_pAction->isSeparator() || !m_pAction->isEnabled()) s.disabled = true;
        if (m_pAction->isCheckable()) s.checkable = true;
        if (m_pAction->isChecked()) s.checked = true;
        if (m_pAction->menu() != nullptr) s.hasPopup = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the action interface lies at another address
        // than this object, and the void pointer must carry that one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        if (m_pAction == nullptr || m_pAction->isSeparator()) return {};
        // An item offers one action: opening its pop-up if it has one, else being pressed.
        // Separators offer none.
        return {m_pAction->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& actionName) override {
        if (!isValid() || !m_pAction->isEnabled()) return;
        if (actionName == pressAction()) {
            // Later, from the event loop: a command may run a modal loop
            // (a dialog), and the assistive technology waits for this call
            // to return.
            QMetaObject::invokeMethod(
                m_pAction.data(), [pAction = m_pAction] { if (pAction) pAction->trigger(); }, Qt::QueuedConnection);
        } else if (actionName == showMenuAction()) {
            // Works as a toggle: a pop-up already open is closed, otherwise the item is made
            // active in its owner.
            if (m_pAction->menu()->isVisible()) m_pAction->menu()->hide();
            else if (auto* pBar = qobject_cast<QMenuBar*>(m_pOwner)) pBar->setActiveAction(m_pAction);
            else if (auto* pMenu = qobject_cast<QMenu*>(m_pOwner)) pMenu->setActiveAction(m_pAction);
        }
    }
    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (m_pAction == nullptr || !actionNames().contains(actionName)) return {};
        QString mnemonic = MnemonicKey(m_pAction->text());
        // On the bar the mnemonic takes Alt; in an open pop-up the key alone.
        if (!mnemonic.isEmpty() && qobject_cast<QMenuBar*>(m_pOwner)) mnemonic = QStringLiteral("Alt+") + mnemonic;
        const QString accelerator = QString::fromStdString(MenuAcceleratorText(m_pAction->text().toStdString()));
        if (mnemonic.isEmpty() && accelerator.isEmpty()) return {};
        // The position tells the kinds apart, so missing parts stay as empty strings. A bar item
        // with mnemonic F and no accelerator gives "Alt+F", "", "".
        return {mnemonic, QString(), accelerator};
    }

private:
    QPointer<QAction> m_pAction;
    QPointer<QWidget> m_pOwner;
};

// Chooses by properties alone and ignores the class name. Null leaves the object to the toolkit's
// other factories, which is also what a marked action gets while no menu or bar shows it. The
// toolkit takes ownership of a returned interface.
QAccessibleInterface* Factory(const QString&, QObject* pObject) {
    if (pObject == nullptr) return nullptr;
    if (pObject->property(kMenuActionProperty).toBool()) {
        auto* pAction = qobject_cast<QAction*>(pObject);
        QWidget* pOwner = pAction ? OwnerOf(pAction) : nullptr;
        return pOwner ? new MenuItemAccessible(pAction, pOwner) : nullptr;
    }
    // Presence of the property decides, not its value, so a role numbered zero would count as
    // well.
    if (const QVariant role = pObject->property(kRoleProperty); role.isValid() && pObject->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(pObject), static_cast<QAccessible::Role>(role.toInt()));
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    // Each frame's constructor calls this; the flag lets only the first call register the factory.
    static bool s_bInstalled = false;
    if (s_bInstalled) return;
    s_bInstalled = true;
    QAccessible::installFactory(&Factory);
}

// Overwrites all three properties each time. Marking again with the defaults thus clears an
// earlier name and description, which the recent-file placeholder relies on once the list is
// empty.
void MarkMenuAction(QAction* pAction, const QString& accessibleName, const QString& description) {
    if (pAction == nullptr) return;
    pAction->setProperty(kMenuActionProperty, true);
    pAction->setProperty(kNameProperty, accessibleName);
    pAction->setProperty(kDescriptionProperty, description);
}

void SetAccessibleRole(QWidget* pWidget, QAccessible::Role role) {
    // Stored as an int because Factory reads it back with toInt().
    if (pWidget != nullptr) pWidget->setProperty(kRoleProperty, static_cast<int>(role));
}

}  // namespace platform
