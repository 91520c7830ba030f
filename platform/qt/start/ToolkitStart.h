// Internal: making the toolkit's application object.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace platform {

// Makes the toolkit's application, which connects to the window system.
// It gets the program name and the toolkit's own switches (-platform,
// -display, ...), which the command-line parser has picked out
// (CCommandLineInfo::m_toolkitArguments), and nothing else; they and the
// toolkit's environment variables (QT_QPA_PLATFORM, DISPLAY,
// WAYLAND_DISPLAY, ...) choose the window system. When none can be used (no display named, or
// the one named cannot be reached), the process ends with status 1 and one
// line of its own on standard error saying why and what to do, instead of
// the toolkit's abort and the warnings that led up to it (which are passed
// on once the toolkit has started). What libraries under the toolkit write
// to standard error themselves is theirs and goes out as it comes. A
// display lost from the moment the toolkit connects ends the process as
// DisplayLoss.h says.
std::unique_ptr<QApplication> StartToolkit(const char* pszProgram, const std::vector<std::string>& toolkitArguments);

}  // namespace platform
