// Preloaded into the application by ReplyWaitTest: reports on stderr every
// wait for an X reply that begins while another thread of the process is
// already waiting for one. libxcb 1.15 can spin for ever in the thread that
// stops waiting first when the other waits for an earlier request, so the
// application must never let two of its threads wait at once. Xlib's own
// waits go through xcb_wait_for_reply64.
#include <dlfcn.h>
#include <pthread.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace {

std::atomic<int> g_nWaiting{0};

// The same function further down the search order: libxcb's own.
template <typename F>
F Next(F, const char* pszName) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, pszName));
}

// Counts the wait in for as long as it lasts.
class Wait {
public:
    explicit Wait(const char* pszName) {
        if (g_nWaiting.fetch_add(1) == 0) return;
        char szThread[32] = "";
        pthread_getname_np(pthread_self(), szThread, sizeof szThread);
        std::fprintf(stderr, "reply-wait-overlap %s on thread %s\n", pszName, szThread);
    }
    ~Wait() { g_nWaiting.fetch_sub(1); }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
};

}  // namespace

extern "C" {

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
    static auto* pNext = Next(&xcb_wait_for_reply, "xcb_wait_for_reply");
    const Wait wait("xcb_wait_for_reply");
    return pNext(c, request, e);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e) {
    static auto* pNext = Next(&xcb_wait_for_reply64, "xcb_wait_for_reply64");
    const Wait wait("xcb_wait_for_reply64");
    return pNext(c, request, e);
}

xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    static auto* pNext = Next(&xcb_request_check, "xcb_request_check");
    const Wait wait("xcb_request_check");
    return pNext(c, cookie);
}

}  // extern "C"
