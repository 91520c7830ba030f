#include "Win32Window.h"

#include "KeyLocks.h"

#include <Unicode.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::win32 {

namespace {

// Kept in the process, not as window properties: the framework looks a
// window up by its handle for nearly everything it does to it, and under
// wine every property read is a round trip to the wineserver (about 500 of
// them before the first frame; bench/win32_compare.sh). The few windows
// there are make a list quicker to search than a hash.
std::vector<std::pair<HWND, NativeWindow*>>& Bindings() {
    static std::vector<std::pair<HWND, NativeWindow*>> s_bindings;
    return s_bindings;
}

std::vector<MessageFilter*>& Filters() {
    static std::vector<MessageFilter*> filters;
    return filters;
}

}  // namespace

HINSTANCE ModuleInstance() noexcept { return ::GetModuleHandleW(nullptr); }

void BindWindow(HWND hWnd, NativeWindow* pWindow) noexcept {
    UnbindWindow(hWnd);
    if (hWnd != nullptr && pWindow != nullptr) Bindings().emplace_back(hWnd, pWindow);
}

void UnbindWindow(HWND hWnd) noexcept {
    std::erase_if(Bindings(), [hWnd](const auto& binding) { return binding.first == hWnd; });
}

NativeWindow* BoundWindow(HWND hWnd) noexcept {
    if (hWnd == nullptr) return nullptr;
    for (const auto& [hBound, pWindow] : Bindings()) {
        if (hBound == hWnd) return pWindow;
    }
    return nullptr;
}

WNDPROC SubclassControl(HWND hWnd, WNDPROC pProc, void* pOwner) noexcept {
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pOwner));
    return reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pProc)));
}

std::wstring Wide(std::string_view text) {
    const std::u16string units = Utf16FromUtf8(text);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(std::wstring_view text) {
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

void AddMessageFilter(MessageFilter& filter) { Filters().push_back(&filter); }

void RemoveMessageFilter(MessageFilter& filter) noexcept { std::erase(Filters(), &filter); }

bool FilterMessage(MSG& msg) noexcept {
    // A filter may remove itself, or others (its window closed by the key
    // it took): each step checks the index again.
    std::vector<MessageFilter*>& filters = Filters();
    for (std::size_t i = filters.size(); i-- > 0;) {
        if (i < filters.size() && filters[i]->PreTranslate(msg)) return true;
    }
    return false;
}

void DeliverMessage(MSG& msg) {
    NoteMessageTaken(msg);
    if (FilterMessage(msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

}  // namespace platform::win32
