// Internal: where a frame's bars and its view lie, and where a dragged bar
// docks. Only rectangles here: the windows follow what these say.
#pragma once

#include <NativeWindow.h>

#include <span>

namespace platform::win32 {

// A docked bar: its side (one CBRS_ALIGN_* bit) and how deep it is across
// that side, in pixels.
struct DockedExtent {
    DWORD dwSide;
    int nThickness;
};

// Lays out rcClient as a frame shows it: the status bar (nStatusHeight
// high, 0 for none) along the bottom edge; top and bottom bars across the
// whole width above it, each further in than the one before; left and
// right bars in the height between those; the view in what is left (never
// less than empty). barRects gets one rectangle per bar, in order.
void LayOutFrame(const RECT& rcClient, std::span<const DockedExtent> bars, int nStatusHeight, std::span<RECT> barRects,
                 RECT& rcStatus, RECT& rcView) noexcept;

// The side a bar dropped at pt docks on, for a frame whose dock area is
// rcArea (both in screen coordinates): of the sides dwAllowed names, the
// one whose edge is nearest pt when pt lies within nReach of it (inside or
// outside the area, and beside the area by no more than nReach); 0 when
// none is, and the bar floats.
DWORD DockSideAt(const RECT& rcArea, POINT pt, DWORD dwAllowed, int nReach) noexcept;

}  // namespace platform::win32
