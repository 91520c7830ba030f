/*
 * Replaces the global operator new and delete with malloc and free, counting each request on the
 * calling thread before memory is sought, so that failed requests count too.
 */
#include "CountingNew.h"

#include <cstdlib>
#include <new>

namespace {
// Plain data in static thread-local storage: reaching it allocates nothing.
thread_local long t_nNewCalls = 0;
}  // namespace

long NewCallCount() noexcept { return t_nNewCalls; }

void* operator new(std::size_t n) {
    ++t_nNewCalls;
    // malloc may return null for size 0, which would pass for a failure here, so one byte is
    // requested instead.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// Leaves the counting to the single-object form, so an array request counts once.
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++t_nNewCalls;
    return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
