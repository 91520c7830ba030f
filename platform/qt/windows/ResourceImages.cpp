/*
 * Decodes BMP and ICO resource bytes into Qt images, builds toolbar icons with a normal and a
 * greyed picture, and caches what it decodes. DecodeBmp and DecodeIco check their containers and
 * pass each picture to DecodeDib, which checks sizes before reading pixels and gives a null image
 * for a format it does not handle. LoadBitmapResource and LoadIconResource look a resource up by
 * number, then go through the registered ResourceImageCache, or decode afresh when there is none.
 * A cache registers itself on construction if no other is registered, and stays so until
 * destroyed.
 */
#include "windows/ResourceImages.h"

#include "Resources.h"

#include <QPixmap>
#include <cstdint>
#include <map>
#include <utility>

namespace platform {

namespace {

// Larger pictures than this are not resources of a user interface; the cap
// keeps the size arithmetic below far from overflow.
constexpr std::int32_t kMaxSide = 4096;

// Little-endian, read byte by byte, so neither alignment nor the host's byte order matters. There
// is no range check: callers make sure that at + 1 lies inside b.
std::uint16_t Word(std::span<const unsigned char> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// As Word, for four bytes. Each byte is made unsigned before its shift, since 0x80 or more shifted
// by 24 as an int would reach the sign bit.
std::uint32_t Dword(std::span<const unsigned char> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Bytes per row, padded to a multiple of 4. Ten pixels of 24 bits are 240 bits: (240 + 31) / 32 =
// 8 words, 32 bytes, though the pixels fill only 30.
std::size_t Stride(std::int32_t nWidth, int nBits) {
    return ((static_cast<std::size_t>(nWidth) * nBits + 31) / 32) * 4;
}

// Decodes the DIB whose info header starts at `header`. Colour rows start at
// `pixels` (a BMP file names their offset; an icon's follow the palette when
// `pixels` is 0). For an icon the header's height counts the AND mask too.
QImage DecodeDib(std::span<const unsigned char> b, std::size_t header, std::size_t pixels, bool bIcon) {
    // The 40 bytes hold every header field read below. A longer header is accepted too; its extra
    // fields are skipped because the palette is found through nHeaderSize.
    if (header + 40 > b.size()) return {};
    const std::uint32_t nHeaderSize = Dword(b, header);
    if (nHeaderSize < 40 || header + nHeaderSize > b.size()) return {};
    const auto nWidth = static_cast<std::int32_t>(Dword(b, header + 4));
    auto nHeight = static_cast<std::int32_t>(Dword(b, header + 8));
    const int nBits = Word(b, header + 14);
    const std::uint32_t nCompression = Dword(b, header + 16);
    const std::uint32_t nUsed = Dword(b, header + 32);

    // A negative height marks rows stored top-down, for a bitmap only. An icon with one is refused
    // by the range check below.
    const bool bTopDown = !bIcon && nHeight < 0;
    if (bTopDown) nHeight = -nHeight;
    if (bIcon) {
        if (nHeight % 2 != 0) return {};
        // A 32 × 32 icon states a height of 64: 32 colour rows and 32 mask rows.
        nHeight /= 2;
    }
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxSide || nHeight > kMaxSide) return {};
    // Only uncompressed rows are read; run-length and bit-field layouts, and 16-bit pixels, give a
    // null image.
    if (nCompression != 0) return {};
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24 && nBits != 32) return {};

    std::size_t nColours = 0;
    if (nBits <= 8) {
        // Zero stands for the full palette of the depth, 256 entries at 8 bits. More entries than
        // the depth can index are refused.
        nColours = nUsed != 0 ? nUsed : (std::size_t{1} << nBits);
        if (nColours > (std::size_t{1} << nBits)) return {};
    }
    const std::size_t palette = header + nHeaderSize;
    if (palette + nColours * 4 > b.size()) return {};
    QList<QRgb> table;
    for (std::size_t i = 0; i < nColours; ++i) {
        const std::size_t at = palette + i * 4;
        // Palette entries are stored as blue, green, red and an unused byte.
        table.append(qRgb(b[at + 2], b[at + 1], b[at]));
    }

    if (pixels == 0) pixels = palette + nColours * 4;
    const std::size_t nStride = Stride(nWidth, nBits);
    const std::size_t nMaskStride = Stride(nWidth, 1);
    const std::size_t nColourBytes = nStride * static_cast<std::size_t>(nHeight);
    const std::size_t nMaskBytes = bIcon ? nMaskStride * static_cast<std::size_t>(nHeight) : 0;
    // Comparing pixels with the size first keeps the subtraction from wrapping. The cap on the
    // sides bounds nColourBytes at 16384 × 4096, or 64 MiB. Past this point the row reads need no
    // checks of their own.
    if (pixels > b.size() || b.size() - pixels < nColourBytes + nMaskBytes) return {};

    QImage image(nWidth, nHeight, bIcon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    bool bAnyAlpha = false;
    for (std::int32_t y = 0; y < nHeight; ++y) {
        // Rows are stored bottom-up unless the height was negative.
        const std::int32_t nRow = bTopDown ? y : nHeight - 1 - y;
        const std::size_t row = pixels + static_cast<std::size_t>(nRow) * nStride;
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (std::int32_t x = 0; x < nWidth; ++x) {
            QRgb rgb = 0;
            if (nBits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * nBits;
                const unsigned nByte = b[row + bit / 8];
                // The leftmost pixel is in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 8 - 4 - 4 = 0, the low half.
                const unsigned nShift = 8 - nBits - static_cast<unsigned>(bit % 8);
                const unsigned nIndex = (nByte >> nShift) & ((1u << nBits) - 1);
                // A palette may be shorter than the depth allows, so an index can point past it;
                // the whole image is then refused.
                if (nIndex >= table.size()) return {};
                rgb = table[nIndex];
            } else if (nBits == 24) {
                const std::size_t at = row + static_cast<std::size_t>(x) * 3;
                rgb = qRgb(b[at + 2], b[at + 1], b[at]);
            } else {
                const std::size_t at = row + static_cast<std::size_t>(x) * 4;
                // In a bitmap the fourth byte is ignored and the pixel is opaque. An icon keeps it
                // until all rows show whether it is used as alpha.
                rgb = qRgba(b[at + 2], b[at + 1], b[at], bIcon ? b[at + 3] : 255);
                bAnyAlpha = bAnyAlpha || b[at + 3] != 0;
            }
            pLine[x] = rgb;
        }
    }
    if (!bIcon) return image;

    // Where a 32-bit image carries alpha it decides; otherwise the AND mask
    // does (a set bit is a transparent pixel).
    const bool bUseMask = !(nBits == 32 && bAnyAlpha);
    // The mask follows the colour rows directly, one bit per pixel, with its own row padding.
    const std::size_t mask = pixels + nColourBytes;
    for (std::int32_t y = 0; y < nHeight; ++y) {
        const std::size_t row = mask + static_cast<std::size_t>(nHeight - 1 - y) * nMaskStride;
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (std::int32_t x = 0; x < nWidth; ++x) {
            if (!bUseMask) continue;
            const bool bTransparent = (b[row + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
            // Opacity is set explicitly because a 32-bit icon whose alpha bytes are all 0 would
            // otherwise be invisible.
            pLine[x] = bTransparent ? qRgba(0, 0, 0, 0) : (pLine[x] | 0xFF000000u);
        }
    }
    return image;
}

}  // namespace

QImage DecodeBmp(std::span<const unsigned char> bytes) {
    if (bytes.size() < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M') return {};
    // Bytes 10 to 13 of the file header hold the offset of the pixels; if it is 0, DecodeDib takes
    // them to follow the palette.
    return DecodeDib(bytes, 14, Dword(bytes, 10), false);
}

QList<QImage> DecodeIco(std::span<const unsigned char> bytes) {
    if (bytes.size() < 6 || Word(bytes, 0) != 0 || Word(bytes, 2) != 1) return {};
    const std::size_t nCount = Word(bytes, 4);
    if (nCount == 0 || 6 + nCount * 16 > bytes.size()) return {};
    QList<QImage> images;
    // Each 16-byte entry gives the picture's length at 8 and its offset at 12; its dimensions come
    // from the picture's own header. One unreadable picture empties the whole list, so an icon
    // file is decoded completely or not at all.
    for (std::size_t i = 0; i < nCount; ++i) {
        const std::size_t entry = 6 + i * 16;
        const std::uint32_t nSize = Dword(bytes, entry + 8);
        const std::uint32_t nOffset = Dword(bytes, entry + 12);
        if (nOffset > bytes.size() || bytes.size() - nOffset < nSize) return {};
        // Each image is read within its own extent only.
        QImage image = DecodeDib(bytes.subspan(nOffset, nSize), 0, 0, true);
        if (image.isNull()) return {};
        images.append(image);
    }
    return images;
}

namespace {

// Black becomes white and the reverse, while hue, saturation and alpha stay, so a transparent
// pixel remains transparent.
QRgb MirrorLightness(QRgb rgb) {
    const QColor hsl = QColor::fromRgba(rgb).toHsl();
    return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), 255 - hsl.lightness(), qAlpha(rgb)).rgba();
}

// Two parts face to one part picture, which flattens the contrast: on a face of 240, black gives
// 160 and white 245.
int TowardsFace(int nFace, int nGray) { return (2 * nFace + nGray) / 3; }

}  // namespace

QIcon ToolbarButtonIcon(const QImage& image, const QPalette& palette) {
    const QColor face = palette.color(QPalette::Active, QPalette::Window);
    const bool bDarkBar = face.lightness() < palette.color(QPalette::Active, QPalette::WindowText).lightness();
    QImage shown = image.convertToFormat(QImage::Format_ARGB32);
    // Shares its pixels with shown until the non-const scanLine() below detaches it, so writing to
    // one leaves the other alone.
    QImage grayed = shown;
    for (int y = 0; y < shown.height(); ++y) {
        auto* pShown = reinterpret_cast<QRgb*>(shown.scanLine(y));
        auto* pGrayed = reinterpret_cast<QRgb*>(grayed.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (bDarkBar) pShown[x] = MirrorLightness(pShown[x]);
            // Taken after the mirroring, so the disabled picture follows a dark bar as well.
            const int nGray = qGray(pShown[x]);
            pGrayed[x] = qRgba(TowardsFace(face.red(), nGray), TowardsFace(face.green(), nGray),
                               TowardsFace(face.blue(), nGray), qAlpha(pShown[x]));
        }
    }
    // The toolkit would smooth a 1x picture up at a higher device pixel
    // ratio; the copies enlarged pixel for pixel, which it takes at ratios
    // 2 to 4, keep the pictures crisp there.
    QIcon icon;
    for (int k = 1; k <= 4; ++k) {
        for (const auto& [picture, mode] : {std::pair{&shown, QIcon::Normal}, std::pair{&grayed, QIcon::Disabled}}) {
            QPixmap pixmap = QPixmap::fromImage(
                picture->scaled(picture->size() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation));
            // Without the ratio, a 16 × 16 picture at k = 2 would count as a 32 × 32 one; with it,
            // the pixmap is still 16 × 16 in device-independent size.
            pixmap.setDevicePixelRatio(k);
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

namespace {

// Not owned. While it is null, each load decodes again.
ResourceImageCache* g_pCache = nullptr;

QIcon DecodeIconResource(UINT nID) {
    // Of several images of one size the last is taken: icon files list the
    // deeper colour formats after the shallower ones, and later entries of
    // the number only add sizes.
    QIcon icon;
    // Keyed by width alone. An entry that fails to decode adds nothing, and if none decodes the
    // icon is null.
    std::map<int, QImage> bySize;
    for (const BinaryResource& entry : AfxGetResourceModule()->icons) {
        if (entry.nID != nID) continue;
        for (const QImage& image : DecodeIco(entry.bytes)) bySize[image.width()] = image;
    }
    for (const auto& [nSide, image] : bySize) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace

ResourceImageCache::ResourceImageCache() noexcept {
    if (g_pCache == nullptr) g_pCache = this;
}

ResourceImageCache::~ResourceImageCache() {
    // A cache made while another was registered never took the pointer, so it must not clear it
    // here.
    if (g_pCache == this) g_pCache = nullptr;
}

QImage LoadBitmapResource(UINT nID) {
    const BinaryResource* pRes = AfxFindBitmap(nID);
    if (pRes == nullptr) return {};
    if (g_pCache == nullptr) return DecodeBmp(pRes->bytes);
    auto& cache = g_pCache->m_bitmaps;
    // The key is the address of the resource bytes, not the number, so the bytes must stay in
    // place while the cache lives. A failed decode is stored as a null image and not tried again.
    if (auto it = cache.find(pRes->bytes.data()); it != cache.end()) return it->second;
    QImage image = DecodeBmp(pRes->bytes);
    cache.emplace(pRes->bytes.data(), image);
    return image;
}

QIcon LoadIconResource(UINT nID) {
    const BinaryResource* pRes = AfxFindIcon(nID);
    if (pRes == nullptr) return {};
    if (g_pCache == nullptr) return DecodeIconResource(nID);
    auto& cache = g_pCache->m_icons;
    // The address of the one entry found stands for all entries of the number, whose pictures
    // DecodeIconResource gathers into a single icon.
    if (auto it = cache.find(pRes->bytes.data()); it != cache.end()) return it->second;
    QIcon icon = DecodeIconResource(nID);
    cache.emplace(pRes->bytes.data(), icon);
    return icon;
}

}  // namespace platform
