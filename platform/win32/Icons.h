// Internal: icons from the resource module's icon files (.ico bytes, as
// AfxFindIcon gives them), for windows, dialogs and bars.
#pragma once

#include <windows.h>

namespace platform::win32 {

// The image of icon resource nID nearest cx × cy pixels (the next larger
// one, else the largest), as an icon the caller destroys (DestroyIcon);
// null when the module has no such icon or it holds no usable image.
HICON LoadResourceIcon(UINT nID, int cx, int cy) noexcept;

}  // namespace platform::win32
