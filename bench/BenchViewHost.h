// The main routine of a view benchmark: the platform comes up, one view of
// type TView is shown in an 800 × 600 top-level window attached to a
// document, and once it is on screen (so its context exists) *ppView
// points to it while the benchmarks named on the command line run.
// Everything is torn down again before it returns; non-zero when the view
// never shows.
#pragma once

#include <BuiltToolkit.h>
#include <CDocument.h>
#include <CWinApp.h>
#include <TestHooks.h>
#include <WinUser.h>

#include <benchmark/benchmark.h>

#include <cstdio>

template <class TView>
int RunBenchmarksOnView(int argc, char** argv, TView** ppView) {
    benchmark::Initialize(&argc, argv);
    platform::SetToolkit(&platform::BuiltToolkit());
    if (!AfxWinInit(argc, argv)) return 1;
    // The benchmarks check their frame counts afterwards.
    platform::testing::StartEventLog();
    int nResult = 1;
    {
        CDocument doc;
        auto* pView = new TView;
        if (!pView->Create(nullptr, 0, nullptr, 800, 600)) {
            std::fputs("cannot create the view window\n", stderr);
        } else {
            doc.AddView(pView);
            ShowWindow(pView->GetSafeHwnd(), SW_SHOW);
            if (!platform::testing::WaitUntilExposed(pView->GetSafeHwnd())) {
                std::fputs("the view never showed (no display?)\n", stderr);
            } else {
                RECT rc{};
                GetClientRect(pView->GetSafeHwnd(), &rc);
                if (rc.right != 800 || rc.bottom != 600)
                    std::fprintf(stderr, "note: client area is %ld x %ld\n", long{rc.right}, long{rc.bottom});
                *ppView = pView;
                benchmark::RunSpecifiedBenchmarks();
                *ppView = nullptr;
                nResult = 0;
            }
            pView->DestroyWindow();
        }
        delete pView;
    }
    benchmark::Shutdown();
    AfxWinTerm();
    return nResult;
}
