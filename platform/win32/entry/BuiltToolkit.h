// The toolkit this build's backend runs on, for the program's main routine
// (and test and benchmark entry points) to install before the framework
// starts: platform::SetToolkit(&platform::BuiltToolkit()). Every backend
// offers this header, so that the callers name no toolkit.
#pragma once

#include <Toolkit.h>

namespace platform {

Toolkit& BuiltToolkit() noexcept;

}  // namespace platform
