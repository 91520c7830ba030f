// A test binary that compiles CountingNew.cpp replaces the global operator
// new with one that counts its calls, so a test can show that a piece of
// code allocates nothing from the free store.
//
// Calls are counted per thread: the code under test runs on the calling
// (user-interface) thread, while the toolkit's own threads allocate at
// times of their own choosing whatever that code does (on Wayland the
// toolkit's event-reader thread posts a queued call, which allocates, each
// time compositor events arrive), which would only make the count depend on
// timing.
#pragma once

// Calls of any global operator new on the calling thread so far.
long NewCallCount() noexcept;
