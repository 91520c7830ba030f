// Test entry point for binaries that need the window system: the platform
// (and so the toolkit's application object) comes up once per binary, on
// the display the test runner provides, with the platform's event log on
// and the window system's calls open to faults (SystemCallFaults.h).
// Settings go to a folder of the binary's own, so a test run neither reads
// nor changes the user's, and the same binary run at once on several
// displays shares nothing.
#include <BuiltToolkit.h>
#include <CWinApp.h>
#include <SystemCallFaults.h>
#include <TempDir.h>
#include <TestEnvironment.h>
#include <TestHooks.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::filesystem::path config = testsupport::MakeTempDir("kestrova-test-config");
    if (config.empty()) return 1;
    testsupport::SetEnvironment("XDG_CONFIG_HOME", config.string().c_str(), true);
    // No session bus for the bus library to start one itself: it would fork
    // a helper from its own thread, which under AddressSanitizer can wait
    // for good on an allocator lock held at the fork (E2eSession.cpp).
    testsupport::SetEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", false);
    int nResult = 1;
    platform::SetToolkit(&platform::BuiltToolkit());
    if (AfxWinInit(argc, argv)) {
        platform::testing::StartEventLog();
        {
            const testsupport::FaultingSystemCalls faults;
            nResult = RUN_ALL_TESTS();
        }
        AfxWinTerm();
    }
    std::error_code error;
    std::filesystem::remove_all(config, error);
    return nResult;
}
