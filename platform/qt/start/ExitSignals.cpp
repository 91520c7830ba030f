#include "start/ExitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kExitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] read by the event loop, [1] written by the handler.
int g_fdSignals[2] = {-1, -1};

extern "C" void OnExitSignal(int nSignal) {
    // write() is async-signal-safe; the pipe is non-blocking, so a full one
    // drops the byte (an exit is on its way anyway).
    const int nSavedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(nSignal);
    [[maybe_unused]] const ssize_t n = ::write(g_fdSignals[1], &byte, 1);
    errno = nSavedErrno;
}

}  // namespace

void CatchExitSignals() noexcept {
    if (g_fdSignals[0] >= 0 || ::pipe2(g_fdSignals, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = &OnExitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the next one of the same signal takes the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int nSignal : kExitSignals) {
        struct sigaction previous {};
        if (::sigaction(nSignal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        ::sigaction(nSignal, &action, nullptr);
    }
}

void WatchExitSignals(std::function<void(int nSignal)> onSignal) {
    if (g_fdSignals[0] < 0 || QCoreApplication::instance() == nullptr) return;
    auto* pNotifier = new QSocketNotifier(g_fdSignals[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(pNotifier, &QSocketNotifier::activated, pNotifier, [pNotifier, onSignal = std::move(onSignal)] {
        unsigned char bytes[16];
        const ssize_t n = ::read(g_fdSignals[0], bytes, sizeof bytes);
        if (n <= 0) return;
        // One orderly end is enough; later signals find it under way.
        pNotifier->setEnabled(false);
        onSignal(bytes[0]);
    });
}

}  // namespace platform
