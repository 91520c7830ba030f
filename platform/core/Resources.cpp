/*
 * Look-ups scan one table of the installed module for an id and return pointers or views into its
 * data, copying nothing. Without a module they come back null or empty. The toolbar parser uses no
 * module; it turns the words passed to it into a layout.
 */
#include "Resources.h"

namespace {

const ResourceModule* g_pModule = nullptr;

template <class T>
const T* FindById(std::span<const T> entries, UINT nID) noexcept {
    // Table order decides between duplicates: the first entry wins, as the icon list requires.
    for (const T& entry : entries) {
        if (entry.nID == nID) return &entry;
    }
    return nullptr;
}

}  // namespace

void AfxSetResourceModule(const ResourceModule* pModule) noexcept { g_pModule = pModule; }
const ResourceModule* AfxGetResourceModule() noexcept { return g_pModule; }

std::string_view AfxLoadString(UINT nID) noexcept {
    const StringResource* p = g_pModule ? FindById(g_pModule->strings, nID) : nullptr;
    return p ? p->text : std::string_view{};
}

const MenuResource* AfxFindMenu(UINT nID) noexcept { return g_pModule ? FindById(g_pModule->menus, nID) : nullptr; }
const AccelResource* AfxFindAccelerators(UINT nID) noexcept {
    return g_pModule ? FindById(g_pModule->accelerators, nID) : nullptr;
}
const ToolbarResource* AfxFindToolbar(UINT nID) noexcept {
    return g_pModule ? FindById(g_pModule->toolbars, nID) : nullptr;
}
const BinaryResource* AfxFindBitmap(UINT nID) noexcept {
    return g_pModule ? FindById(g_pModule->bitmaps, nID) : nullptr;
}
const BinaryResource* AfxFindIcon(UINT nID) noexcept { return g_pModule ? FindById(g_pModule->icons, nID) : nullptr; }
const DialogTemplate* AfxFindDialog(UINT nID) noexcept {
    return g_pModule ? FindById(g_pModule->dialogs, nID) : nullptr;
}

namespace platform {

bool ParseToolbarResource(std::span<const WORD> words, ToolbarLayout& layout) {
    if (words.size() < 4 || words[0] != 1) return false;
    const std::size_t nCount = words[3];
    // The size check above keeps the subtraction from wrapping. Six words with a count of 3 leave
    // 2 ids and fail; surplus words are ignored. Failure leaves layout untouched.
    if (words[1] == 0 || words[2] == 0 || words.size() - 4 < nCount) return false;
    layout.cx = words[1];
    layout.cy = words[2];
    layout.ids.assign(words.begin() + 4, words.begin() + 4 + static_cast<std::ptrdiff_t>(nCount));
    return true;
}

}  // namespace platform
