/*
 * Tests for an existing value itself, because `_putenv_s` has no overwrite flag and always
 * replaces.
 */
#include "TestEnvironment.h"

#include <stdlib.h>

namespace testsupport {

bool SetEnvironment(const char* pszName, const char* pszValue, bool bOverwrite) noexcept {
    if (!bOverwrite && ::getenv(pszName) != nullptr) return true;
    return ::_putenv_s(pszName, pszValue) == 0;
}

}  // namespace testsupport
