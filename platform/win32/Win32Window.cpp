#include "Win32Window.h"

#include <Unicode.h>

#include <algorithm>
#include <vector>

namespace platform::win32 {

namespace {

constexpr wchar_t kBoundProperty[] = L"Kestrova.NativeWindow";

std::vector<MessageFilter*>& Filters() {
    static std::vector<MessageFilter*> filters;
    return filters;
}

}  // namespace

HINSTANCE ModuleInstance() noexcept { return ::GetModuleHandleW(nullptr); }

void BindWindow(HWND hWnd, NativeWindow* pWindow) noexcept { ::SetPropW(hWnd, kBoundProperty, pWindow); }

void UnbindWindow(HWND hWnd) noexcept { ::RemovePropW(hWnd, kBoundProperty); }

NativeWindow* BoundWindow(HWND hWnd) noexcept {
    return hWnd != nullptr ? static_cast<NativeWindow*>(::GetPropW(hWnd, kBoundProperty)) : nullptr;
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

}  // namespace platform::win32
