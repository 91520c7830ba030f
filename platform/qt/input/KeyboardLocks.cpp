#include "input/KeyboardLocks.h"

#include "WindowSystem.h"
#include "input/wayland/WaylandKeyboardLocks.h"
#include "input/x11/X11KeyboardLocks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <cstddef>
#include <vector>

namespace platform {

namespace {

std::vector<KeyLocksListener*>& Listeners() {
    static std::vector<KeyLocksListener*> s_listeners;
    return s_listeners;
}

// Lock keys change state on key presses, in the application's windows or
// (while it was inactive) in others; key events, activation and focus are
// when to look.
class LockEventWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        switch (pEvent->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ApplicationActivate:
        case QEvent::WindowActivate:
        case QEvent::FocusIn:
            TellKeyboardLocksListeners();
            break;
        default:
            break;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }
};

// Made with the first listener, gone with the last (or with the application).
QPointer<LockEventWatch> g_pEventWatch;

}  // namespace

void TellKeyboardLocksListeners() {
    // By index, with nothing copied, as this runs on every key event: a
    // listener may add or remove listeners when told, and one that removed
    // itself (or one before it) leaves its place to the next.
    std::vector<KeyLocksListener*>& listeners = Listeners();
    for (std::size_t i = 0; i < listeners.size();) {
        KeyLocksListener* pListener = listeners[i];
        pListener->OnKeyLocksMayHaveChanged();
        if (i < listeners.size() && listeners[i] == pListener) ++i;
    }
}

KeyLocks ReadKeyboardLocks() noexcept {
    KeyLocks locks;
    switch (CurrentWindowSystem()) {
    case WindowSystem::X11: ReadX11KeyboardLocks(locks); break;
    case WindowSystem::Wayland: ReadWaylandKeyboardLocks(locks); break;
    default: break;
    }
    return locks;
}

void AddKeyboardLocksListener(KeyLocksListener& listener) {
    Listeners().push_back(&listener);
    if (g_pEventWatch.isNull() && QCoreApplication::instance() != nullptr) {
        g_pEventWatch = new LockEventWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_pEventWatch);
    }
}

void RemoveKeyboardLocksListener(KeyLocksListener& listener) noexcept {
    std::erase(Listeners(), &listener);
    // Deleting the filter takes it out of the application's.
    if (Listeners().empty()) delete g_pEventWatch.data();
}

}  // namespace platform
