// Test entry point for binaries that need the window system, on Windows:
// the platform comes up once per binary with the platform's event log on.
// The views' window-system calls are the system's own there, so no test
// can make them fail (SystemCallFaults.h stays with the other systems'
// builds); the settings are not touched by these binaries.
#include <BuiltToolkit.h>
#include <CWinApp.h>
#include <TestHooks.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int nResult = 1;
    platform::SetToolkit(&platform::BuiltToolkit());
    if (AfxWinInit(argc, argv)) {
        platform::testing::StartEventLog();
        nResult = RUN_ALL_TESTS();
        AfxWinTerm();
    }
    return nResult;
}
