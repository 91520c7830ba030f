/*
 * Computes frame geometry from its arguments alone and keeps nothing between calls. The layout
 * carves the status strip and then the bars off one shrinking rectangle, whose remainder becomes
 * the view. The docking test is independent of it: it first rejects distant points, then compares
 * edge distances.
 */
#include "DockLayout.h"

#include <AfxRes.h>

#include <algorithm>
#include <cstdlib>

namespace platform::win32 {

void LayOutFrame(const RECT& rcClient, std::span<const DockedExtent> bars, int nStatusHeight, std::span<RECT> barRects,
                 RECT& rcStatus, RECT& rcView) noexcept {
    RECT rest = rcClient;
    // The inner max keeps clamp's upper bound from falling below zero when the client area is
    // inverted.
    const int nStatus = std::clamp(nStatusHeight, 0, static_cast<int>(std::max(0L, rest.bottom - rest.top)));
    rcStatus = {rest.left, rest.bottom - nStatus, rest.right, rest.bottom};
    rest.bottom -= nStatus;
    // Top and bottom first, so that they span the whole width; then the
    // sides between them.
    for (const bool bAcross : {true, false}) {
        for (std::size_t i = 0; i < bars.size() && i < barRects.size(); ++i) {
            const DWORD dwSide = bars[i].dwSide;
            const bool bHorizontal = dwSide == CBRS_ALIGN_TOP || dwSide == CBRS_ALIGN_BOTTOM;
            if (bHorizontal != bAcross) continue;
            const LONG nRoom = bHorizontal ? rest.bottom - rest.top : rest.right - rest.left;
            const LONG n = std::clamp(static_cast<LONG>(bars[i].nThickness), 0L, std::max(0L, nRoom));
            RECT& rc = barRects[i];
            // Copied before rest shrinks, so the bar keeps the outer edge: with rest.top 0 and n
            // 30, a top bar spans 0 to 30 and rest starts at 30.
            rc = rest;
            switch (dwSide) {
            case CBRS_ALIGN_TOP: rc.bottom = rest.top += n; break;
            case CBRS_ALIGN_BOTTOM: rc.top = rest.bottom -= n; break;
            case CBRS_ALIGN_LEFT: rc.right = rest.left += n; break;
            default: rc.left = rest.right -= n; break;
            }
        }
    }
    rest.right = std::max(rest.left, rest.right);
    rest.bottom = std::max(rest.top, rest.bottom);
    rcView = rest;
}

DWORD DockSideAt(const RECT& rcArea, POINT pt, DWORD dwAllowed, int nReach) noexcept {
    // The distances below run to endless edge lines, so without this test a point far left but
    // level with the top would match it.
    if (pt.x < rcArea.left - nReach || pt.x > rcArea.right + nReach || pt.y < rcArea.top - nReach ||
        pt.y > rcArea.bottom + nReach)
        return 0;
    const struct {
        DWORD dwSide;
        LONG nDistance;
    } sides[] = {
        {CBRS_ALIGN_TOP, std::labs(pt.y - rcArea.top)},
        {CBRS_ALIGN_BOTTOM, std::labs(pt.y - rcArea.bottom)},
        {CBRS_ALIGN_LEFT, std::labs(pt.x - rcArea.left)},
        {CBRS_ALIGN_RIGHT, std::labs(pt.x - rcArea.right)},
    };
    DWORD dwBest = 0;
    // One past the reach, so a distance of exactly nReach still docks; on ties the earlier entry
    // wins, top before left at a corner.
    LONG nBest = nReach + 1L;
    for (const auto& side : sides) {
        if ((dwAllowed & side.dwSide) && side.nDistance < nBest) {
            dwBest = side.dwSide;
            nBest = side.nDistance;
        }
    }
    return dwBest;
}

}  // namespace platform::win32
