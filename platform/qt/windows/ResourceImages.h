// Internal: the compiled-in BMP and ICO resources as toolkit images.
// The bytes are decoded here, without the toolkit's image plug-ins, so the
// pictures look the same wherever the program runs. While a cache exists
// (the toolkit's backend holds one) each resource is decoded once, on first
// use, and kept until the cache goes, before the toolkit does.
#pragma once

#include "AfxTypes.h"

#include <QIcon>
#include <QImage>
#include <QPalette>
#include <map>
#include <span>

namespace platform {

// Decoded pictures are kept by the address of their bytes, which are
// compiled in and never move; a module installed later with other bytes
// under the same number gets its own. The first cache made is the one used.
class ResourceImageCache {
public:
    ResourceImageCache() noexcept;
    ~ResourceImageCache();
    ResourceImageCache(const ResourceImageCache&) = delete;
    ResourceImageCache& operator=(const ResourceImageCache&) = delete;

private:
    friend QImage LoadBitmapResource(UINT nID);
    friend QIcon LoadIconResource(UINT nID);
    std::map<const unsigned char*, QImage> m_bitmaps;
    std::map<const unsigned char*, QIcon> m_icons;
};

// Bitmap nID of the resource module as an RGB image; a null image when the
// module has no such bitmap or its bytes are not a DIB this decoder reads.
QImage LoadBitmapResource(UINT nID);

// Icon nID with every image of every entry under that number (the toolkit
// picks a size when it draws); a null icon when missing or unreadable.
QIcon LoadIconResource(UINT nID);

// A toolbar button's pictures, made from image (transparent where the
// button face shows) for a bar of palette's Window colour. As it is enabled
// (QIcon::Normal): on a light bar the image itself; on a dark bar (darker
// than the palette's WindowText) the image with each pixel's lightness
// mirrored and its hue and saturation kept, so that the black ink such
// pictures are drawn in turns light, a white page dark and dark blue light
// blue, while mid tones stay as they are. Disabled (QIcon::Disabled): that
// picture in grey, two thirds of the way towards the bar's colour, so that
// it stays legible and always shows less contrast than the enabled one,
// light bar or dark.
QIcon ToolbarButtonIcon(const QImage& image, const QPalette& palette);

// The decoders behind the loaders. A BMP file: file header, info header,
// palette, bottom-up rows of 1, 4, 8, 24 or 32 bits per pixel, uncompressed.
QImage DecodeBmp(std::span<const unsigned char> bytes);
// One image of an ICO file: a DIB of twice the icon's height whose lower
// half holds the colours and whose AND mask (1 bit per pixel) makes pixels
// transparent. Gives all images of the file, in directory order; an empty
// list when the directory or any image is malformed.
QList<QImage> DecodeIco(std::span<const unsigned char> bytes);

}  // namespace platform
