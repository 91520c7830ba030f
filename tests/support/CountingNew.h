// A test binary that compiles CountingNew.cpp replaces the global operator
// new with one that counts its calls, so a test can show that a piece of
// code allocates nothing from the free store.
#pragma once

// Calls of any global operator new so far in this process.
long NewCallCount() noexcept;
