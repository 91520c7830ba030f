// Internal: the compiled-in BMP and ICO resources as GDI objects. The
// bytes are handed to the system's own decoders (DIBs, icon images); what
// is read here is only the files' framing around them.
#pragma once

#include <NativeWindow.h>

#include <span>
#include <vector>

namespace platform::win32 {

// Bitmap nID of the resource module as a 32-bit top-down DIB section with
// each pixel enlarged nScale times in both directions, pixel for pixel (a
// picture drawn for 96 dpi stays crisp on a denser screen); cx and cy get
// its size. Null when the module has no such bitmap or its bytes are not an
// uncompressed DIB file.
HBITMAP LoadBitmapResource(UINT nID, int nScale, int& cx, int& cy);

// One image of an ICO file: its side in pixels (256 where the directory
// says 0) and its bytes (a DIB with its AND mask, or a PNG file).
struct IcoImage {
    int nSide;
    std::span<const unsigned char> bytes;
};
// The images of an ICO file in directory order; empty when the directory
// is malformed or an image lies outside the file.
std::vector<IcoImage> IcoImages(std::span<const unsigned char> file);

// Icon nID for a cx × cx place: of all images of every entry under that
// number, the smallest at least cx wide, else the largest (of equal sides
// the last: files list deeper colours later, later entries add sizes),
// made at cx × cx. Kept for the whole process and shared (a window class
// holds it too); null when the module has no usable image under nID.
HICON LoadIconResource(UINT nID, int cx);

// The whole number of device pixels a 96-dpi picture pixel takes at nDpi:
// the nearest, 1 to 4.
int PictureScale(UINT nDpi) noexcept;

}  // namespace platform::win32
