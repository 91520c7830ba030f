// Message maps: one constant table of typed entries per class, chained to
// the base class's table. A window message reaches the entry of the most
// derived class that maps it; a command is looked up the same way on each
// target of its route.
//
//   constinit const MessageEntry CMyView::s_messageEntries[] = {
//       On<WM_SIZE, &CMyView::OnSize>(),
//       OnCommand<ID_FILE_NEW, &CMyView::OnFileNew>(),
//   };
//   constinit const MessageMap CMyView::s_messageMap{&CView::s_messageMap, s_messageEntries};
//
// On<> checks the handler's signature against the message at compile time
// and produces a captureless thunk that unpacks the message's arguments.
#pragma once

#include "AfxTypes.h"
#include "CDC.h"

#include <span>
#include <type_traits>

class CCmdTarget;
class CCmdUI;

// Notification codes of a command entry.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
// Asks whether a command handler exists without running it.
inline constexpr int CN_QUERY_COMMAND = -2;

using MessageThunk = LRESULT (*)(CCmdTarget& target, UINT nMessage, WPARAM wParam, LPARAM lParam);

struct MessageEntry {
    UINT nMessage;  // window message, or WM_COMMAND for commands and their update handlers
    int nCode;      // CN_COMMAND or CN_UPDATE_COMMAND_UI for WM_COMMAND entries, else 0
    UINT nFirstID;  // command range, inclusive; 0..0 for window messages
    UINT nLastID;
    MessageThunk pfn;
};

struct MessageMap {
    const MessageMap* pBaseMap;
    std::span<const MessageEntry> entries;
};

// Walks the chain from pMap towards the root; the first matching entry wins,
// so a derived table shadows its bases. Null when no table maps it.
const MessageEntry* AfxFindMessageEntry(const MessageMap* pMap, UINT nMessage, int nCode, UINT nID) noexcept;

namespace platform::detail {

template <class>
struct MemberOf;
template <class R, class C, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};

// What each message passes to its handler and how the handler's result
// becomes the message's result.
template <UINT Msg>
struct MessageTraits {
    static constexpr bool known = false;
};

template <>
struct MessageTraits<WM_SIZE> {
    static constexpr bool known = true;
    template <class T>
    using Handler = void (T::*)(UINT nType, int cx, int cy);
    template <class T, Handler<T> P>
    static LRESULT Call(T& t, WPARAM wp, LPARAM lp) {
        (t.*P)(static_cast<UINT>(wp), LOWORD(static_cast<std::uintptr_t>(lp)), HIWORD(static_cast<std::uintptr_t>(lp)));
        return 0;
    }
};

struct NoArgs {
    static constexpr bool known = true;
    template <class T>
    using Handler = void (T::*)();
    template <class T, Handler<T> P>
    static LRESULT Call(T& t, WPARAM, LPARAM) {
        (t.*P)();
        return 0;
    }
};
template <>
struct MessageTraits<WM_DESTROY> : NoArgs {};
template <>
struct MessageTraits<WM_PAINT> : NoArgs {};
template <>
struct MessageTraits<WM_CLOSE> : NoArgs {};

template <>
struct MessageTraits<WM_CREATE> {
    static constexpr bool known = true;
    template <class T>
    using Handler = int (T::*)(LPCREATESTRUCT lpCreateStruct);
    template <class T, Handler<T> P>
    static LRESULT Call(T& t, WPARAM, LPARAM lp) {
        return (t.*P)(reinterpret_cast<LPCREATESTRUCT>(lp));
    }
};

template <>
struct MessageTraits<WM_ERASEBKGND> {
    static constexpr bool known = true;
    template <class T>
    using Handler = BOOL (T::*)(CDC* pDC);
    template <class T, Handler<T> P>
    static LRESULT Call(T& t, WPARAM wp, LPARAM) {
        CDC dc(reinterpret_cast<HDC>(wp));
        return (t.*P)(&dc);
    }
};

struct MouseArgs {
    static constexpr bool known = true;
    template <class T>
    using Handler = void (T::*)(UINT nFlags, CPoint point);
    template <class T, Handler<T> P>
    static LRESULT Call(T& t, WPARAM wp, LPARAM lp) {
        (t.*P)(static_cast<UINT>(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
    }
};
template <>
struct MessageTraits<WM_MOUSEMOVE> : MouseArgs {};
template <>
struct MessageTraits<WM_LBUTTONDOWN> : MouseArgs {};
template <>
struct MessageTraits<WM_LBUTTONUP> : MouseArgs {};
template <>
struct MessageTraits<WM_MBUTTONDOWN> : MouseArgs {};
template <>
struct MessageTraits<WM_MBUTTONUP> : MouseArgs {};
template <>
struct MessageTraits<WM_RBUTTONDOWN> : MouseArgs {};
template <>
struct MessageTraits<WM_RBUTTONUP> : MouseArgs {};

template <>
struct MessageTraits<WM_MOUSEWHEEL> {
    static constexpr bool known = true;
    template <class T>
    using Handler = BOOL (T::*)(UINT nFlags, short zDelta, CPoint pt);
    template <class T, Handler<T> P>
    static LRESULT Call(T& t, WPARAM wp, LPARAM lp) {
        return (t.*P)(GET_KEYSTATE_WPARAM(wp), GET_WHEEL_DELTA_WPARAM(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
    }
};

template <auto P>
using ClassOf = typename MemberOf<decltype(P)>::Class;

}  // namespace platform::detail

// A window-message entry. The handler must have the signature the message
// defines (for example void OnSize(UINT, int, int) for WM_SIZE).
template <UINT Msg, auto P>
consteval MessageEntry On() {
    using Traits = platform::detail::MessageTraits<Msg>;
    static_assert(Traits::known, "On<>: this message has no handler signature in the platform");
    using T = platform::detail::ClassOf<P>;
    static_assert(std::is_base_of_v<CCmdTarget, T>, "On<>: handlers belong to a command target");
    static_assert(std::is_same_v<decltype(P), typename Traits::template Handler<T>>,
                  "On<>: handler signature does not match the message");
    return MessageEntry{Msg, 0, 0, 0, [](CCmdTarget& t, UINT, WPARAM wp, LPARAM lp) -> LRESULT {
                            return Traits::template Call<T, P>(static_cast<T&>(t), wp, lp);
                        }};
}

// A command entry: void Handler().
template <UINT ID, auto P>
consteval MessageEntry OnCommand() {
    using T = platform::detail::ClassOf<P>;
    static_assert(std::is_same_v<decltype(P), void (T::*)()>, "OnCommand<>: handler must be void Handler()");
    return MessageEntry{WM_COMMAND, CN_COMMAND, ID, ID, [](CCmdTarget& t, UINT, WPARAM, LPARAM) -> LRESULT {
                            (static_cast<T&>(t).*P)();
                            return 0;
                        }};
}

// A command range: void Handler(UINT nID), for ids First..Last.
template <UINT First, UINT Last, auto P>
consteval MessageEntry OnCommandRange() {
    using T = platform::detail::ClassOf<P>;
    static_assert(First <= Last, "OnCommandRange<>: empty range");
    static_assert(std::is_same_v<decltype(P), void (T::*)(UINT)>,
                  "OnCommandRange<>: handler must be void Handler(UINT nID)");
    return MessageEntry{WM_COMMAND, CN_COMMAND, First, Last, [](CCmdTarget& t, UINT nID, WPARAM, LPARAM) -> LRESULT {
                            (static_cast<T&>(t).*P)(nID);
                            return 0;
                        }};
}

// An update handler, void Handler(CCmdUI*), for ids First..Last: it sets the
// enabled state, check mark or text of the command's menu items and buttons.
template <UINT First, UINT Last, auto P>
consteval MessageEntry OnUpdateCommandRange() {
    using T = platform::detail::ClassOf<P>;
    static_assert(First <= Last, "OnUpdateCommandRange<>: empty range");
    static_assert(std::is_same_v<decltype(P), void (T::*)(CCmdUI*)>,
                  "OnUpdateCommandRange<>: handler must be void Handler(CCmdUI*)");
    return MessageEntry{WM_COMMAND, CN_UPDATE_COMMAND_UI, First, Last,
                        [](CCmdTarget& t, UINT, WPARAM, LPARAM lp) -> LRESULT {
                            (static_cast<T&>(t).*P)(reinterpret_cast<CCmdUI*>(lp));
                            return 0;
                        }};
}

template <UINT ID, auto P>
consteval MessageEntry OnUpdateCommand() {
    return OnUpdateCommandRange<ID, ID, P>();
}
