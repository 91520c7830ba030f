// No motion step allocates: the global operator new is counted around
// bursts of steps driven through the platform's messages.
#include "TrackViewTestSupport.h"

#include <TestHooks.h>
#include <ViewHarness.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace {
std::atomic<long> g_nNewCalls{0};
}  // namespace

void* operator new(std::size_t n) {
    g_nNewCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_nNewCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(TrackViewSteps, AllocateNothing) {
    ViewHarness<TestTrackView> harness;
    ASSERT_TRUE(harness.Show(640, 480));
    TestTrackView& view = harness.View();
    ASSERT_TRUE(view.MakeCurrent());

    struct Row {
        const char* name;
        UINT nPress, nRelease;  // 0: a wheel burst
    };
    const Row rows[] = {
        {"rotate", WM_LBUTTONDOWN, WM_LBUTTONUP},
        {"pan", WM_MBUTTONDOWN, WM_MBUTTONUP},
        {"zoom", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One warm-up round lets the platform set up its repaint machinery.
        for (int nRound = 0; nRound < 2; ++nRound) {
            platform::testing::PumpEvents();
            view.MakeCurrent();
            // Arming the platform's repaint timer may allocate inside the
            // toolkit, once per frame; with a repaint already pending only
            // the steps themselves are counted.
            view.Invalidate();
            const long nBefore = g_nNewCalls.load();
            if (row.nPress != 0) {
                view.Mouse(row.nPress, 320, 240);
                for (int i = 0; i < 500; ++i) view.Mouse(WM_MOUSEMOVE, 320 + i % 97, 240 - i % 61);
                view.Mouse(row.nRelease, 330, 250);
            } else {
                for (int i = 0; i < 500; ++i) view.Wheel(i % 2 == 0 ? 120 : -120);
            }
            const long nCalls = g_nNewCalls.load() - nBefore;
            if (nRound == 1) {
                EXPECT_EQ(nCalls, 0);
            }
        }
    }
}

}  // namespace
