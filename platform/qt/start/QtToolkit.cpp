/*
 * Answers the framework's questions about the command line and passes process set-up on to the
 * helpers for descriptors, resource limits and exit signals. The framework reaches the one shared
 * object through BuiltToolkit; the methods here keep no state in it.
 */
#include "start/QtToolkit.h"

#include "BuiltToolkit.h"
#include "start/ExitSignals.h"
#include "start/ProcessResources.h"

#include <utility>

namespace platform {

namespace {

struct SwitchEntry {
    std::string_view name;
    ToolkitSwitch nKind;
};
constexpr SwitchEntry kSwitches[] = {
    {"platform", ToolkitSwitch::WithValue},
    {"platformpluginpath", ToolkitSwitch::WithValue},
    {"platformtheme", ToolkitSwitch::WithValue},
    {"plugin", ToolkitSwitch::WithValue},
    {"display", ToolkitSwitch::WithValue},
    {"geometry", ToolkitSwitch::WithValue},
    {"qwindowgeometry", ToolkitSwitch::WithValue},
    {"qwindowicon", ToolkitSwitch::WithValue},
    {"qwindowtitle", ToolkitSwitch::WithValue},
    {"session", ToolkitSwitch::WithValue},
    {"style", ToolkitSwitch::WithValue},
    {"stylesheet", ToolkitSwitch::WithValue},
    {"reverse", ToolkitSwitch::Flag},
    {"widgetcount", ToolkitSwitch::Flag},
};
// A few also come as "-name=value".
constexpr std::string_view kJoinedForms[] = {"style=", "stylesheet=", "qmljsdebugger="};

}  // namespace

std::vector<std::string> QtToolkit::Arguments(int argc, char** argv) const {
    return std::vector<std::string>(argv, argv + argc);
}

// Matches names without their leading dashes and is case-sensitive: "style=fusion" gives Joined,
// "style" gives WithValue, and "qmljsdebugger" without "=" gives None.
ToolkitSwitch QtToolkit::FindSwitch(std::string_view name) const noexcept {
    for (std::string_view form : kJoinedForms) {
        if (name.starts_with(form)) return ToolkitSwitch::Joined;
    }
    for (const SwitchEntry& entry : kSwitches) {
        if (name == entry.name) return entry.nKind;
    }
    return ToolkitSwitch::None;
}

bool QtToolkit::PrepareProcess() noexcept { return OpenStandardDescriptors(); }

bool QtToolkit::BeginRun() noexcept {
    // A failed check returns before any signal is caught, so signal handling stays as it was.
    if (!CheckResourceLimits()) return false;
    CatchExitSignals();
    return true;
}

void QtToolkit::WatchExitSignals(std::function<void()> onSignal) {
    // The qualifier is needed: unqualified, the name would find this method itself. The signal's
    // number is dropped.
    platform::WatchExitSignals([onSignal = std::move(onSignal)](int) { onSignal(); });
}

Toolkit& BuiltToolkit() noexcept {
    // Constant initialisation makes the object ready even for callers that run during static
    // initialisation.
    static constinit QtToolkit s_toolkit;
    return s_toolkit;
}

}  // namespace platform
