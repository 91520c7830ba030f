// The toolkit under the framework, as the framework's start and end need
// it: which switches of the command line are its own, what the process
// makes sure of before it starts, its start (which installs its backend),
// the process's signals to end, and its end. The
// program installs the one its build links before AfxWinInit or
// AfxWinMain; display-free tests install a fake one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ToolkitSwitch {
    None,       // not one of the toolkit's switches
    Flag,       // the toolkit's, without a value
    WithValue,  // the toolkit's; the next argument is its value
    Joined,     // the toolkit's, its value in the same argument ("name=value")
};

class Toolkit {
public:
    // The command line's arguments in UTF-8, from main's argc and argv
    // (which a system may give in another encoding, and which the toolkit
    // may read again from where the system keeps them).
    virtual std::vector<std::string> Arguments(int argc, char** argv) const = 0;
    // What the switch pszName (without its dashes) is to the toolkit.
    virtual ToolkitSwitch FindSwitch(std::string_view name) const noexcept = 0;
    // The framework's main routine: its first step, before anything opens
    // a file or the command line is read; false ends the run (status 1).
    virtual bool PrepareProcess() noexcept = 0;
    // The framework's main routine, once the command line is answered and
    // before Start: what must hold for a start; from then on the process's
    // signals to end wait for WatchExitSignals. False (the reason told)
    // ends the run (status 1).
    virtual bool BeginRun() noexcept = 0;
    // Starts the toolkit with its own switches among argv (and nothing else
    // of them) and installs its backend; false when it cannot start.
    // Idempotent.
    virtual bool Start(int argc, char** argv) = 0;
    // Once started: onSignal runs in the message loop, once, for the first
    // signal to end.
    virtual void WatchExitSignals(std::function<void()> onSignal) = 0;
    // Removes the backend and tears the toolkit down; nothing of the
    // framework's windows is left by then.
    virtual void End() noexcept = 0;

protected:
    ~Toolkit() = default;
};

// The installed toolkit; null until the program installs one.
Toolkit* GetToolkit() noexcept;
// Installs pToolkit (not owned; null uninstalls it).
void SetToolkit(Toolkit* pToolkit) noexcept;

}  // namespace platform
