// Internal: the Win32 calls as the framework's toolkit (Toolkit.h).
//
// The process is made aware of each monitor's resolution (per-monitor v2)
// before any window exists, and the common controls are registered; Start
// initialises OLE for the common dialogs on this thread and installs the
// backend. The command line comes from the system in UTF-16.
//
// The signals to end: Ctrl+C, Ctrl+Break and closing the console (when the
// program has one), and the end of the user's session (WM_ENDSESSION),
// told through a hidden window of the loop's thread.
//
// Environment: KESTROVA_NO_DIALOGS (anything but "" or "0") keeps the
// framework's error messages on standard error only and cancels file
// dialogs, as on the other backend.
#pragma once

#include <Toolkit.h>

namespace platform::win32 {

class Win32Toolkit final : public Toolkit {
public:
    // GetCommandLineW's arguments when they are the ones argv holds (the
    // same count); otherwise argv, read in the ANSI code page.
    std::vector<std::string> Arguments(int argc, char** argv) const override;
    // Windows has no switches of a toolkit's.
    ToolkitSwitch FindSwitch(std::string_view) const noexcept override { return ToolkitSwitch::None; }
    bool PrepareProcess() noexcept override;
    bool BeginRun() noexcept override { return true; }
    bool Start(int argc, char** argv) override;
    void WatchExitSignals(std::function<void()> onSignal) override;
    void End() noexcept override;
};

}  // namespace platform::win32
