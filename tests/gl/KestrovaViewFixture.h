// The picking view's test fixture: a CKestrovaView in a real window with
// a real context, its state opened up, input sent as the platform delivers
// it, and the colours of its picture. Shared by the view's tests and those
// of a toolkit's own input path.
#pragma once

#include <CKestrovaView.h>
#include <GlReadBack.h>
#include <TestHooks.h>
#include <ViewHarness.h>
#include <ViewProbe.h>
#include <WinUser.h>

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace kestrovaview {

using platform::testing::CountEvents;
using platform::testing::Event;
using Names = std::array<GLuint, CKestrovaView::MAX_SELECTION_NAMES>;
using Frame = testsupport::ShownFrame;
using testsupport::ReadInteger;
using testsupport::ReadMatrix;
using testsupport::Rgb;

constexpr GLuint P = CKestrovaView::NAME_POINTS;
constexpr GLuint L = CKestrovaView::NAME_LINES;
constexpr GLuint T = CKestrovaView::NAME_TRIANGLES;

// Opens up the view's state for the assertions.
class CProbeView : public testsupport::TrackViewProbe<CKestrovaView> {
public:
    using CKestrovaView::m_nSelection;

    Names Selection() const {
        Names n;
        for (int k = 0; k < MAX_SELECTION_NAMES; ++k) n[k] = m_nSelection[k];
        return n;
    }
};

inline Names Expect(std::initializer_list<GLuint> names) {
    Names n{};
    std::copy(names.begin(), names.end(), n.begin());
    return n;
}

constexpr Rgb OLIVE{128, 128, 0}, YELLOW{255, 255, 0};
constexpr Rgb TEAL{0, 128, 128}, CYAN{0, 255, 255};
constexpr Rgb PURPLE{128, 0, 128}, MAGENTA{255, 0, 255};

class KestrovaViewTest : public ::testing::Test {
public:
    // Input as the platform delivers it, for the camera set-ups below.
    void Drag(UINT nDown, UINT nUp, std::initializer_list<std::array<int, 2>> points) {
        auto it = points.begin();
        Send(nDown, (*it)[0], (*it)[1]);
        for (++it; it != points.end(); ++it) Send(WM_MOUSEMOVE, (*it)[0], (*it)[1]);
        Send(nUp, 0, 0);
    }
    void WheelAt(short nDelta) { Wheel(nDelta, 700, 500); }
    CProbeView& View() { return m_harness->View(); }

    // Device pixels per ratio-1 pixel.
    double Ratio() const { return m_harness->PixelRatio(); }
    // The figures below are client points of the ratio-1 picture; at ratio r
    // the view shows that picture magnified r times about the client's
    // centre. The device point where the ratio-1 point (x, y) shows.
    std::array<int, 2> Dev(int x, int y) {
        const int cx = View().m_nWidth / 2;
        const int cy = View().m_nHeight / 2;
        return {cx + static_cast<int>(std::lround((x - cx) * Ratio())),
                cy + static_cast<int>(std::lround((y - cy) * Ratio()))};
    }
    // Drag through ratio-1 points.
    void DragAt(UINT nDown, UINT nUp, std::initializer_list<std::array<int, 2>> points) {
        auto it = points.begin();
        auto d = Dev((*it)[0], (*it)[1]);
        Send(nDown, d[0], d[1]);
        for (++it; it != points.end(); ++it) {
            d = Dev((*it)[0], (*it)[1]);
            Send(WM_MOUSEMOVE, d[0], d[1]);
        }
        Send(nUp, 0, 0);
    }

protected:
    void SetUp() override { ASSERT_TRUE(Reopen(800, 600)); }

    // A fresh view in a fresh window: the camera lives as long as the view.
    ::testing::AssertionResult Reopen(int cx, int cy) {
        m_harness.reset();
        m_harness.emplace();
        ::testing::AssertionResult shown = m_harness->Show(cx, cy);
        if (shown && !m_harness->MakeCurrent()) return ::testing::AssertionFailure() << "no context";
        return shown;
    }
    HWND Hwnd() { return View().GetSafeHwnd(); }

    void Send(UINT nMessage, int x, int y, UINT nFlags = 0) {
        View().SendMessage(nMessage, nFlags, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    void Wheel(short nDelta, int x, int y) {
        View().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(nDelta)),
                           MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    void Select(const Names& names) { View().ProcessScene(CKestrovaView::SCENE_APPLY_HIT, names.data()); }

    // Runs whatever repaint is pending, as the message loop would.
    void Flush() {
        UpdateWindow(Hwnd());
        platform::testing::PumpEvents();
    }
    Frame Paint() {
        View().Invalidate(FALSE);
        Flush();
        return Frame(View().m_nWidth, View().m_nHeight);
    }

    std::optional<ViewHarness<CProbeView>> m_harness;
};

}  // namespace kestrovaview
