/*
 * Maps the overwrite flag to `setenv`, whose zero result becomes true.
 */
#include "TestEnvironment.h"

#include <stdlib.h>

namespace testsupport {

bool SetEnvironment(const char* pszName, const char* pszValue, bool bOverwrite) noexcept {
    return ::setenv(pszName, pszValue, bOverwrite ? 1 : 0) == 0;
}

}  // namespace testsupport
