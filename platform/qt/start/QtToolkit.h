// Internal: Qt as the framework's toolkit (Toolkit.h).
//
// Start (QtBackend.cpp) fixes the default OpenGL surface format first (so
// no fallback to OpenGL ES can happen), then makes the toolkit's
// application object with the toolkit's own switches only (ToolkitStart.h:
// without a usable display the process ends with status 1 and one line
// saying why), loads the toolkit's Japanese translations, sets a Japanese
// user-interface font and installs the backend. End removes the backend
// and destroys the application object.
//
// The signals to end are SIGTERM, SIGINT and SIGHUP (ExitSignals.h).
//
// Environment: KESTROVA_NO_DIALOGS (anything but "" or "0") keeps the
// framework's error messages on standard error only and cancels file
// dialogs, for runs nobody watches (QtBackend::CanShowDialogs);
// KESTROVA_FIRST_FRAME ("print" or "close") reports the first frame shown
// on standard output and with "close" then closes its frame (start-up
// measurements, StartupProbe.h).
#pragma once

#include "Toolkit.h"

namespace platform {

class QtToolkit final : public Toolkit {
public:
    // argv as given: the system's arguments are the bytes of the names.
    std::vector<std::string> Arguments(int argc, char** argv) const override;
    // The switches the toolkit documents for its applications (the window
    // system's and its widgets').
    ToolkitSwitch FindSwitch(std::string_view name) const noexcept override;
    // The standard descriptors (ProcessResources.h).
    bool PrepareProcess() noexcept override;
    // The resource limits (ProcessResources.h), then the signals are caught.
    bool BeginRun() noexcept override;
    bool Start(int argc, char** argv) override;
    void WatchExitSignals(std::function<void()> onSignal) override;
    void End() noexcept override;
};

}  // namespace platform
