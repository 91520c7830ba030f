// Cost of one trackball motion step of each mode, and of a burst of mouse
// moves with the one repaint it costs, in an 800 × 600 trackball view on the
// display the runner provides (Xvfb).
#include "BenchViewHost.h"

#include <COpenGLTrackView.h>
#include <TestHooks.h>
#include <WinUser.h>

#include <benchmark/benchmark.h>


namespace {

class CBenchView : public COpenGLTrackView {
public:
    bool MakeCurrent() {
        return m_pDC != nullptr && m_hRC != nullptr && wglMakeCurrent(m_pDC->GetSafeHdc(), m_hRC) == TRUE;
    }
    LRESULT Mouse(UINT nMessage, int x, int y) {
        return SendMessage(nMessage, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
};

CBenchView* g_pView = nullptr;

// Ends any drag and lets the pending repaint run, so each benchmark starts
// from a settled view.
void Settle() {
    g_pView->Mouse(WM_LBUTTONUP, 0, 0);
    platform::testing::PumpEvents();
    g_pView->MakeCurrent();
}

void BM_RotateStep(benchmark::State& state) {
    Settle();
    g_pView->Mouse(WM_LBUTTONDOWN, 400, 300);
    int i = 0;
    for (auto _ : state) {
        g_pView->TrackMotion(400 + (i & 1) * 7, 300 - (i & 1) * 5);
        ++i;
    }
    Settle();
}
BENCHMARK(BM_RotateStep);

void BM_PanStep(benchmark::State& state) {
    Settle();
    g_pView->Mouse(WM_MBUTTONDOWN, 400, 300);
    int i = 0;
    for (auto _ : state) {
        g_pView->TrackMotion(400 + (i & 1) * 7, 300 - (i & 1) * 5);
        ++i;
    }
    g_pView->Mouse(WM_MBUTTONUP, 0, 0);
    Settle();
}
BENCHMARK(BM_PanStep);

// A whole wheel message: capture, one zoom step, release.
void BM_ZoomStep(benchmark::State& state) {
    Settle();
    int i = 0;
    for (auto _ : state) {
        g_pView->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>((i & 1) != 0 ? -120 : 120)),
                             MAKELPARAM(640, 512));
        ++i;
    }
    Settle();
}
BENCHMARK(BM_ZoomStep);

// 1,000 moves of a left drag through the message path, then the event
// processing that draws their one frame.
void BM_MoveBurstThenPaint(benchmark::State& state) {
    Settle();
    g_pView->Mouse(WM_LBUTTONDOWN, 400, 300);
    int nPaints = 0;
    for (auto _ : state) {
        platform::testing::ClearEvents();
        for (int i = 0; i < 1000; ++i) g_pView->Mouse(WM_MOUSEMOVE, 400 + i % 150, 300 - i % 110);
        platform::testing::PumpEvents();
        g_pView->MakeCurrent();
        nPaints += platform::testing::CountEvents(platform::testing::Event::Paint);
    }
    state.counters["paints_per_burst"] =
        benchmark::Counter(static_cast<double>(nPaints) / static_cast<double>(state.iterations()));
    Settle();
}
BENCHMARK(BM_MoveBurstThenPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnView(argc, argv, &g_pView); }
