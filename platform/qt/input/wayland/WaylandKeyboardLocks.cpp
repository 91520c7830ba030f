#include "input/wayland/WaylandKeyboardLocks.h"

#include "WindowSystem.h"
#include "input/KeyboardLocks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>

#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

// On Wayland the compositor sends the keyboard's modifier state (depressed,
// latched, locked, group) with every wl_keyboard.modifiers event to the
// client that has the keyboard focus, and the keyboard map with
// wl_keyboard.keymap. The toolkit keeps both to itself, so this binds a seat
// and keyboard of its own on the toolkit's connection, on an event queue of
// its own that only ReadWaylandKeyboardLocks dispatches: the compositor sends these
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
        wl_display_dispatch_queue_pending(m_pDisplay, m_pQueue);
        // No lock is on, whatever the map: nothing to look up.
        if (m_nLocked == 0 && m_nLatched == 0) return locks;
        if (m_pState == nullptr && !CompileKeymap()) return locks;
        xkb_state_update_mask(m_pState, m_nDepressed, m_nLatched, m_nLocked, 0, 0, m_nGroup);
        locks.bCaps = xkb_state_led_name_is_active(m_pState, XKB_LED_NAME_CAPS) > 0;
        locks.bNum = xkb_state_led_name_is_active(m_pState, XKB_LED_NAME_NUM) > 0;
        locks.bScroll = xkb_state_led_name_is_active(m_pState, XKB_LED_NAME_SCROLL) > 0;
        return locks;
    }

private:
    WaylandKeyboard(wl_display* pDisplay, wl_event_queue* pQueue) : m_pDisplay(pDisplay), m_pQueue(pQueue) {}

    ~WaylandKeyboard() {
        QObject::disconnect(m_wakeConnection);
        DropKeymap();
        if (m_nKeymapFd >= 0) close(m_nKeymapFd);
        if (m_pKeyboard != nullptr) ReleaseKeyboard(m_pKeyboard);
        if (m_pSeat != nullptr) wl_seat_destroy(m_pSeat);
        if (m_pRegistry != nullptr) wl_registry_destroy(m_pRegistry);
        if (m_pContext != nullptr) xkb_context_unref(m_pContext);
        wl_event_queue_destroy(m_pQueue);
    }

    static WaylandKeyboard* Create() {
        wl_display* pDisplay = ToolkitWaylandDisplay();
        if (pDisplay == nullptr) return nullptr;
        wl_event_queue* pQueue = wl_display_create_queue(pDisplay);
        if (pQueue == nullptr) return nullptr;
        auto* pKeyboard = new (std::nothrow) WaylandKeyboard(pDisplay, pQueue);
        if (pKeyboard == nullptr) {
            wl_event_queue_destroy(pQueue);
            return nullptr;
        }
        // The registry is made through a wrapper so that it (and all made
        // from it) belongs to this queue from the start.
        if (auto* pWrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(pDisplay))) {
            wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(pWrapper), pQueue);
            pKeyboard->m_pRegistry = wl_display_get_registry(pWrapper);
            wl_proxy_wrapper_destroy(pWrapper);
        }
        if (pKeyboard->m_pRegistry == nullptr) {
            delete pKeyboard;
            return nullptr;
        }
        wl_registry_add_listener(pKeyboard->m_pRegistry, &s_registryListener, pKeyboard);
        // The globals bind the seat, its capabilities get the keyboard, and
        // the keyboard gets its map: a round trip each, once.
        for (int i = 0; i < 3; ++i) {
            if (wl_display_roundtrip_queue(pDisplay, pQueue) < 0) break;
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
        wl_display_dispatch_queue_pending(m_pDisplay, m_pQueue);
        if (m_nLocked == m_nNotifiedLocked && m_nLatched == m_nNotifiedLatched) return;
        m_nNotifiedLocked = m_nLocked;
        m_nNotifiedLatched = m_nLatched;
        TellKeyboardLocksListeners();
    }

    // Tells the compositor too, where the keyboard's version lets it.
    static void ReleaseKeyboard(wl_keyboard* pKeyboard) {
        if (wl_keyboard_get_version(pKeyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) wl_keyboard_release(pKeyboard);
        else wl_keyboard_destroy(pKeyboard);
    }

    static void Destroy() {
        delete s_pInstance;
        s_pInstance = nullptr;
        s_bTried = false;
    }

    bool CompileKeymap() {
        if (m_nKeymapFd < 0 || m_nKeymapSize == 0) return false;
        if (m_pContext == nullptr) m_pContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (m_pContext == nullptr) return false;
        void* pMap = mmap(nullptr, m_nKeymapSize, PROT_READ, MAP_PRIVATE, m_nKeymapFd, 0);
        if (pMap == MAP_FAILED) return false;
        // The map is text, ended by a zero within the size given.
        m_pKeymap = xkb_keymap_new_from_buffer(m_pContext, static_cast<const char*>(pMap),
                                               strnlen(static_cast<const char*>(pMap), m_nKeymapSize),
                                               XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(pMap, m_nKeymapSize);
        if (m_pKeymap != nullptr) m_pState = xkb_state_new(m_pKeymap);
        return m_pState != nullptr;
    }

    void DropKeymap() {
        if (m_pState != nullptr) xkb_state_unref(m_pState);
        if (m_pKeymap != nullptr) xkb_keymap_unref(m_pKeymap);
        m_pState = nullptr;
        m_pKeymap = nullptr;
    }

    static void OnGlobal(void* pData, wl_registry* pRegistry, uint32_t nName, const char* pszInterface,
                         uint32_t nVersion) {
        auto* pThis = static_cast<WaylandKeyboard*>(pData);
        if (pThis->m_pSeat != nullptr || std::strcmp(pszInterface, wl_seat_interface.name) != 0) return;
        pThis->m_pSeat =
            static_cast<wl_seat*>(wl_registry_bind(pRegistry, nName, &wl_seat_interface, nVersion < 4 ? nVersion : 4));
        if (pThis->m_pSeat != nullptr) wl_seat_add_listener(pThis->m_pSeat, &s_seatListener, pThis);
    }
    static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

    static void OnCapabilities(void* pData, wl_seat* pSeat, uint32_t nCapabilities) {
        auto* pThis = static_cast<WaylandKeyboard*>(pData);
        const bool bKeyboard = (nCapabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        if (bKeyboard && pThis->m_pKeyboard == nullptr) {
            pThis->m_pKeyboard = wl_seat_get_keyboard(pSeat);
            if (pThis->m_pKeyboard != nullptr) wl_keyboard_add_listener(pThis->m_pKeyboard, &s_keyboardListener, pThis);
        } else if (!bKeyboard && pThis->m_pKeyboard != nullptr) {
            ReleaseKeyboard(pThis->m_pKeyboard);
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

bool ReadWaylandKeyboardLocks(KeyLocks& locks) noexcept {
    WaylandKeyboard* pKeyboard = WaylandKeyboard::Instance();
    if (pKeyboard == nullptr) return false;
    locks = pKeyboard->Read();
    return true;
}

}  // namespace platform
