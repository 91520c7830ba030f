#include "KeyboardLocks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <qpa/qplatformnativeinterface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <type_traits>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

std::vector<KeyLocksListener*>& Listeners() {
    static std::vector<KeyLocksListener*> s_listeners;
    return s_listeners;
}

void TellListeners() {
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
            TellListeners();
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

}  // namespace platform

// After the toolkit's headers and the code above, which names the toolkit's
// events: the X11 headers define macros (KeyPress, FocusIn, Bool, None)
// that would clash with them.
#include <X11/XKBlib.h>

namespace platform {

namespace {

// The indicators' names as atoms, interned in one request the first time a
// display is read, not on every key event.
struct IndicatorAtoms {
    Display* pDisplay = nullptr;
    Atom caps = 0;
    Atom num = 0;
    Atom scroll = 0;
};

const IndicatorAtoms& AtomsOf(Display* pDisplay) {
    static IndicatorAtoms s_atoms;
    if (s_atoms.pDisplay != pDisplay) {
        char szCaps[] = "Caps Lock";
        char szNum[] = "Num Lock";
        char szScroll[] = "Scroll Lock";
        char* names[] = {szCaps, szNum, szScroll};
        Atom atoms[3] = {0, 0, 0};
        if (XInternAtoms(pDisplay, names, 3, False, atoms) == 0) atoms[0] = atoms[1] = atoms[2] = 0;
        s_atoms = {pDisplay, atoms[0], atoms[1], atoms[2]};
    }
    return s_atoms;
}

// Leaves bOn as it is when the keyboard map has no such indicator.
void NamedIndicator(Display* pDisplay, Atom atom, bool& bOn) {
    int nIndex = 0;
    Bool bState = False;
    if (atom == 0 || !XkbGetNamedIndicator(pDisplay, atom, &nIndex, &bState, nullptr, nullptr)) return;
    bOn = bState != False;
}

bool ReadX11Locks(KeyLocks& locks) {
    auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* pDisplay = pX11 ? pX11->display() : nullptr;
    if (pDisplay == nullptr) return false;
    // The indicators by name, as the keyboard map defines them: which
    // modifier a lock sets differs between maps, the indicator's name does not.
    const IndicatorAtoms& atoms = AtomsOf(pDisplay);
    NamedIndicator(pDisplay, atoms.caps, locks.bCaps);
    NamedIndicator(pDisplay, atoms.num, locks.bNum);
    NamedIndicator(pDisplay, atoms.scroll, locks.bScroll);
    return true;
}

// The Wayland client and keyboard-map libraries, reached where the toolkit
// has loaded them already (its Wayland plug-in links both). Linked into the
// program, they would sit in the dynamic linker's search scope of every
// start-up, X11 ones too, and lengthen the symbol look-ups of every library
// loaded.
struct WaylandLibraries {
    decltype(&wl_display_create_queue) create_queue;
    decltype(&wl_event_queue_destroy) destroy_queue;
    decltype(&wl_display_roundtrip_queue) roundtrip_queue;
    decltype(&wl_display_dispatch_queue_pending) dispatch_queue_pending;
    decltype(&wl_proxy_create_wrapper) create_wrapper;
    decltype(&wl_proxy_wrapper_destroy) wrapper_destroy;
    decltype(&wl_proxy_set_queue) set_queue;
    decltype(&wl_proxy_marshal_flags) marshal_flags;
    decltype(&wl_proxy_add_listener) add_listener;
    decltype(&wl_proxy_destroy) proxy_destroy;
    decltype(&wl_proxy_get_version) get_version;
    const wl_interface* registry_interface;
    const wl_interface* seat_interface;
    const wl_interface* keyboard_interface;
    decltype(&xkb_context_new) context_new;
    decltype(&xkb_context_unref) context_unref;
    decltype(&xkb_keymap_new_from_buffer) keymap_new_from_buffer;
    decltype(&xkb_keymap_unref) keymap_unref;
    decltype(&xkb_state_new) state_new;
    decltype(&xkb_state_unref) state_unref;
    decltype(&xkb_state_update_mask) state_update_mask;
    decltype(&xkb_state_led_name_is_active) led_name_is_active;

    // False unless both libraries are loaded and have every entry.
    bool Load() noexcept {
        void* pWayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        void* pXkb = dlopen("libxkbcommon.so.0", RTLD_LAZY | RTLD_NOLOAD);
        bool bAll = pWayland != nullptr && pXkb != nullptr;
        auto get = [&bAll](void* pLibrary, const char* pszName, auto& entry) {
            void* p = pLibrary ? dlsym(pLibrary, pszName) : nullptr;
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(p);
            bAll = bAll && p != nullptr;
        };
        get(pWayland, "wl_display_create_queue", create_queue);
        get(pWayland, "wl_event_queue_destroy", destroy_queue);
        get(pWayland, "wl_display_roundtrip_queue", roundtrip_queue);
        get(pWayland, "wl_display_dispatch_queue_pending", dispatch_queue_pending);
        get(pWayland, "wl_proxy_create_wrapper", create_wrapper);
        get(pWayland, "wl_proxy_wrapper_destroy", wrapper_destroy);
        get(pWayland, "wl_proxy_set_queue", set_queue);
        get(pWayland, "wl_proxy_marshal_flags", marshal_flags);
        get(pWayland, "wl_proxy_add_listener", add_listener);
        get(pWayland, "wl_proxy_destroy", proxy_destroy);
        get(pWayland, "wl_proxy_get_version", get_version);
        get(pWayland, "wl_registry_interface", registry_interface);
        get(pWayland, "wl_seat_interface", seat_interface);
        get(pWayland, "wl_keyboard_interface", keyboard_interface);
        get(pXkb, "xkb_context_new", context_new);
        get(pXkb, "xkb_context_unref", context_unref);
        get(pXkb, "xkb_keymap_new_from_buffer", keymap_new_from_buffer);
        get(pXkb, "xkb_keymap_unref", keymap_unref);
        get(pXkb, "xkb_state_new", state_new);
        get(pXkb, "xkb_state_unref", state_unref);
        get(pXkb, "xkb_state_update_mask", state_update_mask);
        get(pXkb, "xkb_state_led_name_is_active", led_name_is_active);
        // The handles only count references: the libraries stay as loaded.
        if (pWayland != nullptr) dlclose(pWayland);
        if (pXkb != nullptr) dlclose(pXkb);
        return bAll;
    }

    // The protocol's requests, as its generated header writes them.
    wl_registry* GetRegistry(wl_display* pDisplay) const {
        auto* pProxy = reinterpret_cast<wl_proxy*>(pDisplay);
        return reinterpret_cast<wl_registry*>(
            marshal_flags(pProxy, WL_DISPLAY_GET_REGISTRY, registry_interface, get_version(pProxy), 0, nullptr));
    }
    wl_seat* BindSeat(wl_registry* pRegistry, uint32_t nName, uint32_t nVersion) const {
        return reinterpret_cast<wl_seat*>(marshal_flags(reinterpret_cast<wl_proxy*>(pRegistry), WL_REGISTRY_BIND,
                                                        seat_interface, nVersion, 0, nName, seat_interface->name,
                                                        nVersion, nullptr));
    }
    wl_keyboard* GetKeyboard(wl_seat* pSeat) const {
        auto* pProxy = reinterpret_cast<wl_proxy*>(pSeat);
        return reinterpret_cast<wl_keyboard*>(
            marshal_flags(pProxy, WL_SEAT_GET_KEYBOARD, keyboard_interface, get_version(pProxy), 0, nullptr));
    }
    // Tells the compositor too, where the keyboard's version lets it.
    void ReleaseKeyboard(wl_keyboard* pKeyboard) const {
        auto* pProxy = reinterpret_cast<wl_proxy*>(pKeyboard);
        if (get_version(pProxy) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            marshal_flags(pProxy, WL_KEYBOARD_RELEASE, nullptr, get_version(pProxy), WL_MARSHAL_FLAG_DESTROY);
        } else {
            proxy_destroy(pProxy);
        }
    }
    template <class TObject, class TListener>
    void Listen(TObject* pObject, const TListener* pListener, void* pData) const {
        add_listener(reinterpret_cast<wl_proxy*>(pObject),
                     reinterpret_cast<void (**)(void)>(const_cast<TListener*>(pListener)), pData);
    }
    template <class TObject>
    void Destroy(TObject* pObject) const {
        proxy_destroy(reinterpret_cast<wl_proxy*>(pObject));
    }
};

// On Wayland the compositor sends the keyboard's modifier state (depressed,
// latched, locked, group) with every wl_keyboard.modifiers event to the
// client that has the keyboard focus, and the keyboard map with
// wl_keyboard.keymap. The toolkit keeps both to itself, so this binds a seat
// and keyboard of its own on the toolkit's connection, on an event queue of
// its own that only ReadKeyboardLocks dispatches: the compositor sends these
// objects the same events as the toolkit's, and the toolkit's objects stay
// untouched. The indicators are then read by name from the compositor's own
// map, as on X11.
class WaylandKeyboard {
public:
    // The one instance, set up on first use; null where the platform is not
    // Wayland or its connection cannot be reached.
    static WaylandKeyboard* Instance() {
        if (s_pInstance == nullptr && !s_bTried) {
            s_bTried = true;
            s_pInstance = Create();
            // Before the toolkit closes its connection, which these objects live on.
            if (s_pInstance != nullptr) qAddPostRoutine(&WaylandKeyboard::Destroy);
        }
        return s_pInstance;
    }

    KeyLocks Read() {
        KeyLocks locks;
        // Events read meanwhile (by the toolkit's reader) wait in the queue.
        m_lib.dispatch_queue_pending(m_pDisplay, m_pQueue);
        // No lock is on, whatever the map: nothing to look up.
        if (m_nLocked == 0 && m_nLatched == 0) return locks;
        if (m_pState == nullptr && !CompileKeymap()) return locks;
        m_lib.state_update_mask(m_pState, m_nDepressed, m_nLatched, m_nLocked, 0, 0, m_nGroup);
        locks.bCaps = m_lib.led_name_is_active(m_pState, XKB_LED_NAME_CAPS) > 0;
        locks.bNum = m_lib.led_name_is_active(m_pState, XKB_LED_NAME_NUM) > 0;
        locks.bScroll = m_lib.led_name_is_active(m_pState, XKB_LED_NAME_SCROLL) > 0;
        return locks;
    }

private:
    WaylandKeyboard(const WaylandLibraries& lib, wl_display* pDisplay, wl_event_queue* pQueue)
        : m_lib(lib), m_pDisplay(pDisplay), m_pQueue(pQueue) {}

    ~WaylandKeyboard() {
        QObject::disconnect(m_wakeConnection);
        DropKeymap();
        if (m_nKeymapFd >= 0) close(m_nKeymapFd);
        if (m_pKeyboard != nullptr) m_lib.ReleaseKeyboard(m_pKeyboard);
        if (m_pSeat != nullptr) m_lib.Destroy(m_pSeat);
        if (m_pRegistry != nullptr) m_lib.Destroy(m_pRegistry);
        if (m_pContext != nullptr) m_lib.context_unref(m_pContext);
        m_lib.destroy_queue(m_pQueue);
    }

    static WaylandKeyboard* Create() {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
        QPlatformNativeInterface* pNative = QGuiApplication::platformNativeInterface();
        auto* pDisplay =
            pNative ? static_cast<wl_display*>(pNative->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                    : nullptr;
        WaylandLibraries lib{};
        if (pDisplay == nullptr || !lib.Load()) return nullptr;
        wl_event_queue* pQueue = lib.create_queue(pDisplay);
        if (pQueue == nullptr) return nullptr;
        auto* pKeyboard = new (std::nothrow) WaylandKeyboard(lib, pDisplay, pQueue);
        if (pKeyboard == nullptr) {
            lib.destroy_queue(pQueue);
            return nullptr;
        }
        // The registry is made through a wrapper so that it (and all made
        // from it) belongs to this queue from the start.
        auto* pWrapper = static_cast<wl_display*>(lib.create_wrapper(pDisplay));
        if (pWrapper != nullptr) {
            lib.set_queue(reinterpret_cast<wl_proxy*>(pWrapper), pQueue);
            pKeyboard->m_pRegistry = lib.GetRegistry(pWrapper);
            lib.wrapper_destroy(pWrapper);
        }
        if (pKeyboard->m_pRegistry == nullptr) {
            delete pKeyboard;
            return nullptr;
        }
        lib.Listen(pKeyboard->m_pRegistry, &s_registryListener, pKeyboard);
        // The globals bind the seat, its capabilities get the keyboard, and
        // the keyboard gets its map: a round trip each, once.
        for (int i = 0; i < 3; ++i) {
            if (lib.roundtrip_queue(pDisplay, pQueue) < 0) break;
        }
        // The compositor's events wake this thread (through the toolkit's
        // reader); before it sleeps again, whatever came for this keyboard
        // is taken, and a new lock state told to the listeners.
        if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance(qApp->thread())) {
            pKeyboard->m_wakeConnection = QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                                           [pKeyboard] { pKeyboard->TakeEvents(); });
        }
        pKeyboard->m_nNotifiedLocked = pKeyboard->m_nLocked;
        pKeyboard->m_nNotifiedLatched = pKeyboard->m_nLatched;
        return pKeyboard;
    }

    void TakeEvents() {
        m_lib.dispatch_queue_pending(m_pDisplay, m_pQueue);
        if (m_nLocked == m_nNotifiedLocked && m_nLatched == m_nNotifiedLatched) return;
        m_nNotifiedLocked = m_nLocked;
        m_nNotifiedLatched = m_nLatched;
        TellListeners();
    }

    static void Destroy() {
        delete s_pInstance;
        s_pInstance = nullptr;
        s_bTried = false;
    }

    bool CompileKeymap() {
        if (m_nKeymapFd < 0 || m_nKeymapSize == 0) return false;
        if (m_pContext == nullptr) m_pContext = m_lib.context_new(XKB_CONTEXT_NO_FLAGS);
        if (m_pContext == nullptr) return false;
        void* pMap = mmap(nullptr, m_nKeymapSize, PROT_READ, MAP_PRIVATE, m_nKeymapFd, 0);
        if (pMap == MAP_FAILED) return false;
        // The map is text, ended by a zero within the size given.
        m_pKeymap = m_lib.keymap_new_from_buffer(m_pContext, static_cast<const char*>(pMap),
                                                 strnlen(static_cast<const char*>(pMap), m_nKeymapSize),
                                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(pMap, m_nKeymapSize);
        if (m_pKeymap != nullptr) m_pState = m_lib.state_new(m_pKeymap);
        return m_pState != nullptr;
    }

    void DropKeymap() {
        if (m_pState != nullptr) m_lib.state_unref(m_pState);
        if (m_pKeymap != nullptr) m_lib.keymap_unref(m_pKeymap);
        m_pState = nullptr;
        m_pKeymap = nullptr;
    }

    static void OnGlobal(void* pData, wl_registry* pRegistry, uint32_t nName, const char* pszInterface,
                         uint32_t nVersion) {
        auto* pThis = static_cast<WaylandKeyboard*>(pData);
        const WaylandLibraries& lib = pThis->m_lib;
        if (pThis->m_pSeat != nullptr || std::strcmp(pszInterface, lib.seat_interface->name) != 0) return;
        pThis->m_pSeat = lib.BindSeat(pRegistry, nName, nVersion < 4 ? nVersion : 4);
        if (pThis->m_pSeat != nullptr) lib.Listen(pThis->m_pSeat, &s_seatListener, pThis);
    }
    static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

    static void OnCapabilities(void* pData, wl_seat* pSeat, uint32_t nCapabilities) {
        auto* pThis = static_cast<WaylandKeyboard*>(pData);
        const bool bKeyboard = (nCapabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        if (bKeyboard && pThis->m_pKeyboard == nullptr) {
            pThis->m_pKeyboard = pThis->m_lib.GetKeyboard(pSeat);
            if (pThis->m_pKeyboard != nullptr) pThis->m_lib.Listen(pThis->m_pKeyboard, &s_keyboardListener, pThis);
        } else if (!bKeyboard && pThis->m_pKeyboard != nullptr) {
            pThis->m_lib.ReleaseKeyboard(pThis->m_pKeyboard);
            pThis->m_pKeyboard = nullptr;
            pThis->m_nDepressed = pThis->m_nLatched = pThis->m_nLocked = pThis->m_nGroup = 0;
        }
    }
    static void OnSeatName(void*, wl_seat*, const char*) {}

    static void OnKeymap(void* pData, wl_keyboard*, uint32_t nFormat, int32_t nFd, uint32_t nSize) {
        auto* pThis = static_cast<WaylandKeyboard*>(pData);
        pThis->DropKeymap();
        if (pThis->m_nKeymapFd >= 0) close(pThis->m_nKeymapFd);
        pThis->m_nKeymapFd = -1;
        pThis->m_nKeymapSize = 0;
        if (nFormat != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            close(nFd);
            return;
        }
        // Compiled only once a lock is on (Read): most runs never need it.
        pThis->m_nKeymapFd = nFd;
        pThis->m_nKeymapSize = nSize;
    }
    static void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void OnModifiers(void* pData, wl_keyboard*, uint32_t, uint32_t nDepressed, uint32_t nLatched,
                            uint32_t nLocked, uint32_t nGroup) {
        auto* pThis = static_cast<WaylandKeyboard*>(pData);
        pThis->m_nDepressed = nDepressed;
        pThis->m_nLatched = nLatched;
        pThis->m_nLocked = nLocked;
        pThis->m_nGroup = nGroup;
    }
    static void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

    static constexpr wl_registry_listener s_registryListener{&OnGlobal, &OnGlobalRemove};
    static constexpr wl_seat_listener s_seatListener{&OnCapabilities, &OnSeatName};
    static constexpr wl_keyboard_listener s_keyboardListener{&OnKeymap, &OnEnter,     &OnLeave,
                                                             &OnKey,    &OnModifiers, &OnRepeatInfo};

    static inline WaylandKeyboard* s_pInstance = nullptr;
    static inline bool s_bTried = false;

    const WaylandLibraries m_lib;
    wl_display* m_pDisplay;
    wl_event_queue* m_pQueue;
    wl_registry* m_pRegistry = nullptr;
    wl_seat* m_pSeat = nullptr;
    wl_keyboard* m_pKeyboard = nullptr;
    int m_nKeymapFd = -1;
    uint32_t m_nKeymapSize = 0;
    xkb_context* m_pContext = nullptr;
    xkb_keymap* m_pKeymap = nullptr;
    xkb_state* m_pState = nullptr;
    uint32_t m_nDepressed = 0;
    uint32_t m_nLatched = 0;
    uint32_t m_nLocked = 0;
    uint32_t m_nGroup = 0;
    // The lock state the listeners last heard of.
    uint32_t m_nNotifiedLatched = 0;
    uint32_t m_nNotifiedLocked = 0;
    QMetaObject::Connection m_wakeConnection;
};

}  // namespace

KeyLocks ReadKeyboardLocks() noexcept {
    KeyLocks locks;
    if (qGuiApp == nullptr) return locks;
    if (ReadX11Locks(locks)) return locks;
    if (WaylandKeyboard* pKeyboard = WaylandKeyboard::Instance()) return pKeyboard->Read();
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
