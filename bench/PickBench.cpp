// Cost of one selection pass next to one frame of the full scene, in an
// 800 × 600 picking view on the display the runner provides (Xvfb).
// The pick benchmarks report their time as a ratio to one frame.
#include "BenchViewHost.h"

#include <CKestrovaView.h>
#include <WinUser.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

class CBenchView : public CKestrovaView {
public:
    bool MakeCurrent() {
        return m_pDC != nullptr && m_hRC != nullptr && wglMakeCurrent(m_pDC->GetSafeHdc(), m_hRC) == TRUE;
    }
};

CBenchView* g_pView = nullptr;
double g_fFrameSeconds = 0.0;

// One frame as the platform paints it: clear, axes, scene, finish, swap.
void DrawFrame() {
    g_pView->Invalidate(FALSE);
    UpdateWindow(g_pView->GetSafeHwnd());
}

double SecondsPer(const Clock::time_point& start, benchmark::IterationCount n) {
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(n);
}

// The frame time the ratios divide by; measured here when the frame
// benchmark was filtered out.
double FrameSeconds() {
    if (g_fFrameSeconds > 0.0) return g_fFrameSeconds;
    constexpr int N = 200;
    for (int i = 0; i < 20; ++i) DrawFrame();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < N; ++i) DrawFrame();
    g_fFrameSeconds = SecondsPer(start, N);
    return g_fFrameSeconds;
}

void BM_Frame(benchmark::State& state) {
    g_pView->MakeCurrent();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) DrawFrame();
    g_fFrameSeconds = SecondsPer(start, state.iterations());
}
BENCHMARK(BM_Frame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PickPass(benchmark::State& state) {
    g_pView->MakeCurrent();
    const double fFrame = FrameSeconds();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(g_pView->PickAt(400, 300));
    state.counters["ratio_to_frame"] = SecondsPer(start, state.iterations()) / fFrame;
}
BENCHMARK(BM_PickPass)->UseRealTime()->Unit(benchmark::kMicrosecond);

// What a right click costs until the highlighted frame is swapped: the
// release message (pick and repaint request), then the repaint.
void BM_RightReleaseToFrame(benchmark::State& state) {
    g_pView->MakeCurrent();
    const double fFrame = FrameSeconds();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        g_pView->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(400, 300));
        UpdateWindow(g_pView->GetSafeHwnd());
    }
    state.counters["ratio_to_frame"] = SecondsPer(start, state.iterations()) / fFrame;
}
BENCHMARK(BM_RightReleaseToFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnView(argc, argv, &g_pView); }
