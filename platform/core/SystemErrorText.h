// Internal: the user's words for what the system reports. Whatever reaches
// the user about a failed system call says it in Japanese, like the rest of
// the interface; the C library's own texts are English.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// The reason for errno value nErrno, one sentence ending in "。". Values
// without a text of their own get a general sentence with the number.
std::string SystemErrorText(int nErrno);

// Why a file of this type (st_mode) cannot be used where a regular file is
// needed; empty for a regular file.
std::string NotRegularFileText(mode_t mode);

}  // namespace platform
