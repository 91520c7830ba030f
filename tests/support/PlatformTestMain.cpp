// Test entry point for binaries that need the window system: the platform
// (and so the toolkit's application object) comes up once per binary, on
// the display the test runner provides, with the platform's event log on.
#include <CWinApp.h>
#include <TestHooks.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!AfxWinInit(argc, argv)) return 1;
    platform::testing::StartEventLog();
    const int nResult = RUN_ALL_TESTS();
    AfxWinTerm();
    return nResult;
}
