// The process's environment, set for what a test reads or starts later,
// through the system's own call (TestEnvironmentPosix.cpp or
// TestEnvironmentWindows.cpp, as the build chooses).
#pragma once

namespace testsupport {

// Sets pszName to pszValue, unless it is set already and bOverwrite is
// false. False when the system refused.
bool SetEnvironment(const char* pszName, const char* pszValue, bool bOverwrite) noexcept;

}  // namespace testsupport
