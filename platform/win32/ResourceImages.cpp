/*
 * Turns the .bmp and .ico bytes of the resource module into GDI bitmaps and icons, checking sizes
 * and offsets against the data before using them. LoadBitmapResource makes a new bitmap on each
 * call, which then belongs to the caller. LoadIconResource picks among the images IcoImages finds
 * and keeps the icon for later calls, so its callers share one handle and must not destroy it.
 */
#include "ResourceImages.h"

#include <Resources.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

namespace platform::win32 {

namespace {

template <class T>
bool ReadAt(std::span<const unsigned char> bytes, std::size_t nOffset, T& value) noexcept {
    // The offset is tested first, since the subtraction would wrap round for one past the end. The
    // bytes are copied out because a structure in the file need not be aligned for its type.
    if (nOffset > bytes.size() || bytes.size() - nOffset < sizeof(T)) return false;
    std::memcpy(&value, bytes.data() + nOffset, sizeof(T));
    return true;
}

}  // namespace

// Rounds to the nearest whole factor and keeps it from 1 to 4: 120 dpi gives 168 / 96 = 1, 144 dpi
// gives 192 / 96 = 2.
int PictureScale(UINT nDpi) noexcept { return std::clamp(static_cast<int>((nDpi + 48) / 96), 1, 4); }

HBITMAP LoadBitmapResource(UINT nID, int nScale, int& cx, int& cy) {
    cx = cy = 0;
    const BinaryResource* pBitmap = AfxFindBitmap(nID);
    if (pBitmap == nullptr || nScale < 1) return nullptr;
    const std::span<const unsigned char> bytes = pBitmap->bytes;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    if (!ReadAt(bytes, 0, file) || file.bfType != 0x4D42 || !ReadAt(bytes, sizeof(file), info)) return nullptr;
    if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biWidth <= 0 || info.biHeight == 0 || info.biPlanes != 1 ||
        (info.biCompression != BI_RGB && info.biCompression != BI_BITFIELDS))
        return nullptr;
    const std::int64_t nWidth = info.biWidth;
    const std::int64_t nHeight = info.biHeight < 0 ? -std::int64_t{info.biHeight} : info.biHeight;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which makes 16 bytes and not
    // 15. The sums are in 64 bits so that large header values do not overflow before the limits
    // below reject them.
    const std::int64_t nStride = (nWidth * info.biBitCount + 31) / 32 * 4;
    if (nWidth > 0x4000 || nHeight > 0x4000 || file.bfOffBits >= bytes.size() ||
        static_cast<std::int64_t>(bytes.size() - file.bfOffBits) < nStride * nHeight)
        return nullptr;
    // The header with its palette or masks, as GDI reads them, ends before
    // the pixels start.
    if (file.bfOffBits < sizeof(file) + info.biSize) return nullptr;
    const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(bytes.data() + sizeof(file));

    BITMAPINFO target{};
    target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    target.bmiHeader.biWidth = static_cast<LONG>(nWidth * nScale);
    // A negative height makes the rows run from the top down, whichever way the source has them;
    // it is negated again wherever the size in pixels is needed.
    target.bmiHeader.biHeight = -static_cast<LONG>(nHeight * nScale);
    target.bmiHeader.biPlanes = 1;
    target.bmiHeader.biBitCount = 32;
    target.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap == nullptr) return nullptr;
    HDC hDC = ::CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
    // Whole-number enlargement by replicating pixels: no smoothing.
    ::SetStretchBltMode(hDC, COLORONCOLOR);
    const int nLines =
        ::StretchDIBits(hDC, 0, 0, target.bmiHeader.biWidth, -target.bmiHeader.biHeight, 0, 0, static_cast<int>(nWidth),
                        static_cast<int>(nHeight), bytes.data() + file.bfOffBits, pInfo, DIB_RGB_COLORS, SRCCOPY);
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    if (nLines == 0 || nLines == static_cast<int>(GDI_ERROR)) {
        ::DeleteObject(hBitmap);
        return nullptr;
    }
    ::GdiFlush();
    cx = target.bmiHeader.biWidth;
    cy = -target.bmiHeader.biHeight;
    return hBitmap;
}

// One entry that does not fit the file empties the whole result, not just its own place. The
// images point into the bytes passed in, which must outlive them.
std::vector<IcoImage> IcoImages(std::span<const unsigned char> file) {
    struct Directory {
        WORD wReserved;
        WORD wType;
        WORD wCount;
    };
    struct Entry {
        BYTE bWidth;
        BYTE bHeight;
        BYTE bColorCount;
        BYTE bReserved;
        WORD wPlanes;
        WORD wBitCount;
        DWORD dwBytesInRes;
        DWORD dwImageOffset;
    };
    static_assert(sizeof(Directory) == 6 && sizeof(Entry) == 16, "ICO directory layout");
    Directory directory{};
    if (!ReadAt(file, 0, directory) || directory.wReserved != 0 || directory.wType != 1) return {};
    std::vector<IcoImage> images;
    for (std::size_t i = 0; i < directory.wCount; ++i) {
        Entry entry{};
        if (!ReadAt(file, sizeof(Directory) + i * sizeof(Entry), entry)) return {};
        if (entry.dwImageOffset > file.size() || file.size() - entry.dwImageOffset < entry.dwBytesInRes ||
            entry.dwBytesInRes == 0)
            return {};
        // A width of 256 does not fit the byte and is stored as 0.
        images.push_back(
            {entry.bWidth == 0 ? 256 : entry.bWidth, file.subspan(entry.dwImageOffset, entry.dwBytesInRes)});
    }
    return images;
}

HICON LoadIconResource(UINT nID, int cx) {
    const ResourceModule* pModule = AfxGetResourceModule();
    if (pModule == nullptr || cx <= 0) return nullptr;
    static std::map<std::pair<const ResourceModule*, std::pair<UINT, int>>, HICON> s_icons;
    const auto key = std::pair{pModule, std::pair{nID, cx}};
    if (const auto it = s_icons.find(key); it != s_icons.end()) return it->second;
    const IcoImage* pBest = nullptr;
    // Filled completely before the choice starts, because pBest points into it and a later
    // push_back could move the images.
    std::vector<IcoImage> images;
    for (const BinaryResource& entry : pModule->icons) {
        if (entry.nID != nID) continue;
        for (const IcoImage& image : IcoImages(entry.bytes)) images.push_back(image);
    }
    // Takes the smallest image at least cx wide, else the widest; of equals, the later one wins.
    // With 16, 32 and 48 stored, cx = 24 starts at 16, moves to 32 because it fits, and refuses 48
    // as larger than needed; cx = 64 climbs to 48. The system then scales the choice to cx × cx.
    for (const IcoImage& image : images) {
        const bool bFits = image.nSide >= cx;
        const bool bBestFits = pBest != nullptr && pBest->nSide >= cx;
        if (pBest == nullptr || (bFits && (!bBestFits || image.nSide <= pBest->nSide)) ||
            (!bFits && !bBestFits && image.nSide >= pBest->nSide))
            pBest = &image;
    }
    HICON hIcon = nullptr;
    if (pBest != nullptr) {
        hIcon =
            ::CreateIconFromResourceEx(const_cast<PBYTE>(pBest->bytes.data()), static_cast<DWORD>(pBest->bytes.size()),
                                       TRUE, 0x00030000, cx, cx, LR_DEFAULTCOLOR);
    }
    // Only successes are kept, so an icon that could not be made is tried again at the next call.
    if (hIcon != nullptr) s_icons.emplace(key, hIcon);
    return hIcon;
}

}  // namespace platform::win32
