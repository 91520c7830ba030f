// Internal: the platform's side of the test seams (TestHooks.h). The event
// log is written only once a test has started it, so that the shipped
// binary pays one predictable branch per event and nothing else.
#pragma once

#include "TestHooks.h"

namespace platform {

namespace detail {
extern bool g_bEventLogStarted;
void AppendEvent(testing::Event event, UINT nMessage) noexcept;
}  // namespace detail

inline void LogEvent(testing::Event event, UINT nMessage = 0) noexcept {
    if (detail::g_bEventLogStarted) [[unlikely]]
        detail::AppendEvent(event, nMessage);
}

}  // namespace platform
