// Cost of one frame of the OpenGL base view at 800 × 600 through the
// platform's repaint path, and of dispatching one mouse message through a
// three-level chain of message maps (no OpenGL), on the display the runner
// provides (Xvfb).
#include "BenchViewHost.h"

#include <COpenGLBaseView.h>
#include <CView.h>
#include <TestHooks.h>
#include <WinUser.h>

#include <benchmark/benchmark.h>


namespace {

// Three views deep: the handler sits in the first level, so a move looks
// through the two derived tables before finding it; a message none maps
// walks all three and the framework's own before default processing.
class CLevel1View : public CView {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }
    void OnDraw(CDC*) override {}
    long m_nMoves = 0;

protected:
    void OnMouseMove(UINT, CPoint point) { m_nMoves += point.x; }
    void OnLButtonDown(UINT, CPoint) {}

private:
    static const MessageEntry s_messageEntries[];
};
constinit const MessageEntry CLevel1View::s_messageEntries[] = {
    On<WM_MOUSEMOVE, &CLevel1View::OnMouseMove>(),
    On<WM_LBUTTONDOWN, &CLevel1View::OnLButtonDown>(),
};
constinit const MessageMap CLevel1View::s_messageMap{&CView::s_messageMap, s_messageEntries};

class CLevel2View : public CLevel1View {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

protected:
    void OnLButtonUp(UINT, CPoint) {}
    void OnMButtonDown(UINT, CPoint) {}

private:
    static const MessageEntry s_messageEntries[];
};
constinit const MessageEntry CLevel2View::s_messageEntries[] = {
    On<WM_LBUTTONUP, &CLevel2View::OnLButtonUp>(),
    On<WM_MBUTTONDOWN, &CLevel2View::OnMButtonDown>(),
};
constinit const MessageMap CLevel2View::s_messageMap{&CLevel1View::s_messageMap, s_messageEntries};

class CLevel3View : public CLevel2View {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

protected:
    void OnMButtonUp(UINT, CPoint) {}
    void OnRButtonUp(UINT, CPoint) {}

private:
    static const MessageEntry s_messageEntries[];
};
constinit const MessageEntry CLevel3View::s_messageEntries[] = {
    On<WM_MBUTTONUP, &CLevel3View::OnMButtonUp>(),
    On<WM_RBUTTONUP, &CLevel3View::OnRButtonUp>(),
};
constinit const MessageMap CLevel3View::s_messageMap{&CLevel2View::s_messageMap, s_messageEntries};

CLevel3View g_chainView;
COpenGLBaseView* g_pBaseView = nullptr;

void BM_DispatchMouseMove(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        g_chainView.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(i & 1023), 300));
        ++i;
    }
    benchmark::DoNotOptimize(g_chainView.m_nMoves);
}
BENCHMARK(BM_DispatchMouseMove);

void BM_DispatchUnmappedToDefault(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_chainView.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(1, 2)));
    }
}
BENCHMARK(BM_DispatchUnmappedToDefault);

// One whole frame as the platform runs it: the repaint request, then the
// paint (clear, axes list, empty scene, glFinish, swap).
void BM_BaseViewFrame800x600(benchmark::State& state) {
    platform::testing::PumpEvents();
    platform::testing::ClearEvents();
    for (auto _ : state) {
        g_pBaseView->Invalidate(FALSE);
        g_pBaseView->UpdateWindow();
    }
    // The event log keeps only the latest events; the ratio over them shows
    // that every repaint request became one presented frame.
    const int nSwaps = platform::testing::CountEvents(platform::testing::Event::SwapBuffers);
    const int nPaints = platform::testing::CountEvents(platform::testing::Event::Paint);
    state.counters["swaps_per_paint"] = nPaints > 0 ? static_cast<double>(nSwaps) / nPaints : 0.0;
}
BENCHMARK(BM_BaseViewFrame800x600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnView(argc, argv, &g_pBaseView); }
