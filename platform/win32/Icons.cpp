#include "Icons.h"

#include <Resources.h>

#include <cstdint>
#include <cstring>

namespace platform::win32 {

namespace {

// An .ico file: a 6-byte header (0, 1, count), then 16 bytes per image:
// width, height (0 for 256), colours, 0, planes, bits, size, offset.
constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 16;

std::uint32_t Little32(const unsigned char* p) noexcept {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

HICON LoadResourceIcon(UINT nID, int cx, int cy) noexcept {
    const BinaryResource* pIcon = AfxFindIcon(nID);
    if (pIcon == nullptr || pIcon->bytes.size() < kHeaderBytes) return nullptr;
    const unsigned char* pBytes = pIcon->bytes.data();
    const std::size_t nSize = pIcon->bytes.size();
    if (pBytes[0] != 0 || pBytes[1] != 0 || pBytes[2] != 1 || pBytes[3] != 0) return nullptr;
    const std::size_t nCount = pBytes[4] | std::size_t{pBytes[5]} << 8;
    if (kHeaderBytes + nCount * kEntryBytes > nSize) return nullptr;
    std::size_t nBest = nCount;
    int nBestWidth = 0;
    for (std::size_t i = 0; i < nCount; ++i) {
        const unsigned char* pEntry = pBytes + kHeaderBytes + i * kEntryBytes;
        const int nWidth = pEntry[0] != 0 ? pEntry[0] : 256;
        const std::uint32_t nImageSize = Little32(pEntry + 8);
        const std::uint32_t nOffset = Little32(pEntry + 12);
        if (nOffset > nSize || nImageSize > nSize - nOffset) continue;
        // The smallest at least as large as asked, else the largest.
        const bool bFits = nWidth >= cx;
        const bool bBestFits = nBest < nCount && nBestWidth >= cx;
        if (nBest == nCount || (bFits && (!bBestFits || nWidth < nBestWidth)) ||
            (!bFits && !bBestFits && nWidth > nBestWidth)) {
            nBest = i;
            nBestWidth = nWidth;
        }
    }
    if (nBest == nCount) return nullptr;
    const unsigned char* pEntry = pBytes + kHeaderBytes + nBest * kEntryBytes;
    // The image bytes are what an icon resource holds (a DIB or a PNG).
    return ::CreateIconFromResourceEx(const_cast<BYTE*>(pBytes + Little32(pEntry + 12)), Little32(pEntry + 8), TRUE,
                                      0x00030000, cx, cy, LR_DEFAULTCOLOR);
}

}  // namespace platform::win32
