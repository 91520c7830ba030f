// A fresh folder of the test's own under the temporary directory. Tests run
// in parallel (the same binary on X11 and on each Wayland scale at once), so
// no test may use a fixed name there.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Empty when no folder could be made.
inline std::filesystem::path MakeTempDir(const char* pszPrefix) {
    std::string strTemplate = (std::filesystem::temp_directory_path() / (std::string(pszPrefix) + "-XXXXXX")).string();
    const char* psz = ::mkdtemp(strTemplate.data());
    return psz ? std::filesystem::path(psz) : std::filesystem::path();
}

}  // namespace testsupport
