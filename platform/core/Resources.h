// Compiled-in resources, kept in the units the window system defines
// (dialog units, virtual-key codes, 16-bit toolbar words, BMP and ICO bytes).
// The application hands one ResourceModule to the platform at start-up; the
// platform's loaders translate entries to the toolkit on demand.
#pragma once

#include "AfxTypes.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// Menu items form one flat list, as in a menu template: MF_POPUP opens a
// sub-list that runs to the item carrying MF_END, and MF_END on a top-level
// item ends the menu. A separator has no flags, id 0 and no text.
#if !defined(_WIN32)
inline constexpr WORD MF_GRAYED = 0x0001;
inline constexpr WORD MF_POPUP = 0x0010;
inline constexpr WORD MF_END = 0x0080;
#endif

struct MenuItemTemplate {
    WORD fItemFlags;
    WORD wID;
    std::string_view text;  // UTF-8; '&' marks the mnemonic, '\t' starts the accelerator text
};

struct MenuResource {
    UINT nID;
    std::span<const MenuItemTemplate> items;
};

struct AccelEntry {
    BYTE fVirt;  // FVIRTKEY, FSHIFT, FCONTROL, FALT; ACCEL_END on the last entry
    WORD key;    // virtual-key code
    WORD cmd;
};

struct AccelResource {
    UINT nID;
    std::span<const AccelEntry> entries;
};

// Toolbar resource: 16-bit words, version, width, height, count, then the ids.
struct ToolbarResource {
    UINT nID;
    std::span<const WORD> words;
};

// A bitmap holds the bytes of a BMP file; an icon the bytes of an ICO file.
// An icon number may be listed more than once: the first entry is the icon
// itself (AfxFindIcon), later ones add further sizes to the icon a window
// shows.
struct BinaryResource {
    UINT nID;
    std::span<const unsigned char> bytes;
};

struct StringResource {
    UINT nID;
    std::string_view text;  // UTF-8
};

struct DialogItemTemplate {
    DWORD style;
    DWORD exStyle;
    DWORD helpID;
    short x;
    short y;
    short cx;
    short cy;
    int id;
    std::string_view windowClass;  // "STATIC" or "BUTTON"
    std::string_view title;        // text; empty where nTitleResource names an icon
    UINT nTitleResource;           // icon resource for SS_ICON statics, else 0
};

struct DialogTemplate {
    UINT nID;
    DWORD style;
    DWORD exStyle;
    DWORD helpID;
    short x;
    short y;
    short cx;
    short cy;
    std::string_view caption;
    std::string_view fontName;
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charset;
    std::span<const DialogItemTemplate> items;
};

struct VersionString {
    std::string_view key;
    std::string_view value;
};

struct VersionResource {
    WORD fileVersion[4];
    WORD productVersion[4];
    WORD language;
    WORD codePage;
    std::span<const VersionString> strings;
};

struct ResourceModule {
    std::span<const StringResource> strings;
    std::span<const MenuResource> menus;
    std::span<const AccelResource> accelerators;
    std::span<const ToolbarResource> toolbars;
    std::span<const BinaryResource> bitmaps;
    std::span<const BinaryResource> icons;
    std::span<const DialogTemplate> dialogs;
    const VersionResource* version;
};

// Installs the module every loader reads; call once before the application runs.
void AfxSetResourceModule(const ResourceModule* pModule) noexcept;
const ResourceModule* AfxGetResourceModule() noexcept;

// Look-ups; each gives null (or an empty view) when the module has no such entry.
std::string_view AfxLoadString(UINT nID) noexcept;
const MenuResource* AfxFindMenu(UINT nID) noexcept;
const AccelResource* AfxFindAccelerators(UINT nID) noexcept;
const ToolbarResource* AfxFindToolbar(UINT nID) noexcept;
const BinaryResource* AfxFindBitmap(UINT nID) noexcept;
const BinaryResource* AfxFindIcon(UINT nID) noexcept;
const DialogTemplate* AfxFindDialog(UINT nID) noexcept;

namespace platform {

// A toolbar resource: version 1, image width and height, item count, then
// the item ids (0 for a separator). False when the words are not that.
struct ToolbarLayout {
    int cx = 0;
    int cy = 0;
    std::vector<UINT> ids;
};
bool ParseToolbarResource(std::span<const WORD> words, ToolbarLayout& layout);

}  // namespace platform
