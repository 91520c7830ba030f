#include "start/DisplayLoss.h"

#include "WindowSystem.h"

#include <QString>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Last: its macros would clash with the toolkit's names.
#include <X11/Xlib.h>

// A display that goes away while Kestrova starts or runs reaches it in
// these ways on Debian 12 (Qt 6.4.2, Mesa 22.3.6, libxcb 1.15, libX11
// 1.8.4), each of which this file turns into the one line and status 1:
//
// - Xlib's word, then exit(1), when the connection breaks while the
//   toolkit is still opening it, before its own I/O error handler is in
//   place: "X connection to :N broken (explicit kill or server shutdown).".
//   Xlib's I/O error handler is ours until then.
// - The toolkit's word, then exit(1): "The X11 connection broke: I/O error
//   (code 1)" from its Xlib I/O error handler, which goes on to Xlib's own
//   ("XIO: fatal IO error ...") and its exit(1); "The X11 connection broke
//   (error 1). Did the X11 server die?" from its event reading; "The
//   Wayland connection broke. Did the Wayland compositor die?". The exit
//   runs the static destructors while the toolkit's and the driver's
//   threads are still at work. Its message handler ends the process first.
// - Faults on replies that never came (SIGSEGV at a small address): Mesa
//   22.3's software GLX (src/glx/drisw_glx.c, check_xshm) reads the reply
//   to its MIT-SHM query unchecked, at the first GLX call on the display,
//   which is the toolkit's glXChooseFBConfig as the first OpenGL window is
//   created (QXcbWindow::create); Qt 6.4's xcb plug-in reads its atoms'
//   replies (QXcbBasicConnection's constructor) and a RandR reply
//   (QXcbScreen::setMonitor) unchecked while its application connects.
// - libxcb 1.15 writes its requests without MSG_NOSIGNAL: one written after
//   the server has gone raises SIGPIPE.
//
// A handler for SIGSEGV, SIGBUS, SIGABRT and SIGPIPE first checks that the
// display really is gone: a connection of this process to the display's
// socket reports a hang-up. Only then does it write the line and _exit(1);
// otherwise, or before any connection is made, the signal gets the action
// it had before, so that a crash on a live display stays a crash. (That
// the display's socket refuses a new connection is no proof: another
// server may already have taken its number.) tests/e2e/DisplayLossTest
// kills the X server at moments spread over start-up and fails without
// this; scripts/display-loss.sh runs it longer.

namespace platform {

namespace {

// What the handlers read: filled in before they are armed, then changed
// only by handing over a whole other copy, so that a signal on any thread
// at any moment finds one complete. Plain arrays: nothing here may need a
// destructor, as the toolkit's exit() can still run the static ones.
struct Watched {
    char szLine[768];
    std::size_t nLine;
    // The addresses the display listens on: its connections' peers.
    sockaddr_un sockets[3];
    std::size_t nameLengths[3];
    int nSockets;
};

Watched g_watched[2];
std::atomic<const Watched*> g_pWatched{nullptr};
// The toolkit's connection, once it is known; else -1.
std::atomic<int> g_nConnection{-1};
std::atomic<bool> g_bEnding{false};

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGPIPE};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_previous[kSignalCount];

// Higher than any descriptor the toolkit's connection gets at start-up.
constexpr int kHighestSearched = 255;

char g_szXDisplay[256];
char g_szWaylandDisplay[256];

QtMessageHandler g_previousHandler = nullptr;

// Async-signal-safe from here to the handlers.

enum class Link { none, connected, hungUp };

Link LinkOf(int fd) noexcept {
    pollfd pfd{fd, POLLRDHUP, 0};
    if (poll(&pfd, 1, 0) < 0 || (pfd.revents & POLLNVAL) != 0) return Link::none;
    return (pfd.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0 ? Link::hungUp : Link::connected;
}

// The length of an address's name: an abstract one (starting with a zero
// byte) is as long as the address says, a path ends at its first zero.
std::size_t NameLength(const sockaddr_un& address, socklen_t nLength) noexcept {
    if (nLength <= offsetof(sockaddr_un, sun_path)) return 0;
    const std::size_t nMost = std::min<std::size_t>(nLength - offsetof(sockaddr_un, sun_path), sizeof address.sun_path);
    if (address.sun_path[0] == '\0') return nMost;
    std::size_t n = 0;
    while (n < nMost && address.sun_path[n] != '\0') ++n;
    return n;
}

bool IsConnectionToDisplay(const Watched& watched, int fd) noexcept {
    sockaddr_un peer{};
    socklen_t nLength = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &nLength) != 0 || peer.sun_family != AF_UNIX) return false;
    const std::size_t nName = NameLength(peer, nLength);
    for (int i = 0; i < watched.nSockets; ++i) {
        if (nName == watched.nameLengths[i] && std::memcmp(peer.sun_path, watched.sockets[i].sun_path, nName) == 0)
            return true;
    }
    return false;
}

// The lowest descriptor connected to the display, or -1.
int FindConnection(const Watched& watched) noexcept {
    for (int fd = 0; fd <= kHighestSearched; ++fd)
        if (IsConnectionToDisplay(watched, fd)) return fd;
    return -1;
}

bool DisplayGone(const Watched& watched) noexcept {
    const int nKnown = g_nConnection.load();
    if (nKnown >= 0) {
        const Link link = LinkOf(nKnown);
        if (link != Link::none) return link == Link::hungUp;
    }
    // Before the toolkit's connection is known, or once it has closed it.
    const int fd = FindConnection(watched);
    return fd >= 0 && LinkOf(fd) == Link::hungUp;
}

[[noreturn]] void EndForLostDisplay(const Watched& watched) noexcept {
    // One line, whichever thread finds out first; the others wait for the end.
    if (g_bEnding.exchange(true)) {
        for (;;) pause();
    }
    for (std::size_t nDone = 0; nDone < watched.nLine;) {
        const ssize_t n = write(STDERR_FILENO, watched.szLine + nDone, watched.nLine - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        nDone += static_cast<std::size_t>(n);
    }
    _exit(1);
}

void OnFatalSignal(int nSignal, siginfo_t* pInfo, void*) {
    const int nErrno = errno;
    const Watched* pWatched = g_pWatched.load();
    if (pWatched != nullptr && DisplayGone(*pWatched)) EndForLostDisplay(*pWatched);
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == nSignal) sigaction(nSignal, &g_previous[i], nullptr);
    errno = nErrno;
    // A fault comes again as the instruction is retried, now to the action
    // from before, with its own details; anything sent is sent again.
    const bool bFault = nSignal != SIGABRT && nSignal != SIGPIPE && pInfo != nullptr && pInfo->si_code > 0;
    if (!bFault) raise(nSignal);
}

// Xlib's, until the toolkit puts its own in place once it has opened its
// display: a connection that breaks while it is being opened.
int OnXIOError(Display*) {
    if (const Watched* pWatched = g_pWatched.load()) EndForLostDisplay(*pWatched);
    return 0;
}

// The end of async-signal-safe code.

// Qt 6.4's words (qxcbconnection_basic.cpp, qxcbconnection.cpp,
// qwaylanddisplay.cpp) just before it ends the process itself.
bool SaysConnectionBroke(const QString& text) {
    return text.startsWith(QLatin1String("The X11 connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection broke"));
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    EndIfConnectionBroke(text);
    const Watched* pWatched = g_pWatched.load();
    if (pWatched != nullptr && DisplayGone(*pWatched)) {
        std::fflush(stdout);
        EndForLostDisplay(*pWatched);
    }
    if (g_previousHandler != nullptr) g_previousHandler(type, context, text);
}

void AddSocket(Watched& watched, const std::string& strPath, bool bAbstract) {
    if (watched.nSockets >= 3 || strPath.size() + 1 >= sizeof watched.sockets[0].sun_path) return;
    sockaddr_un& address = watched.sockets[watched.nSockets];
    address = {};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte and is as long as it is.
    std::memcpy(address.sun_path + (bAbstract ? 1 : 0), strPath.data(), strPath.size());
    watched.nameLengths[watched.nSockets] = strPath.size() + (bAbstract ? 1 : 0);
    ++watched.nSockets;
}

// A local X display, ":N", ":N.S" or "unix:N", listens on /tmp/.X11-unix/XN
// and on the abstract name of that path; one over the network has no
// socket here, and its loss is left to the toolkit's word.
void AddXSockets(Watched& watched, const std::string& strDisplay) {
    const std::size_t nColon = strDisplay.rfind(':');
    if (nColon == std::string::npos) return;
    const std::string strHost = strDisplay.substr(0, nColon);
    if (!strHost.empty() && strHost != "unix") return;
    const std::string strNumber = strDisplay.substr(nColon + 1, strDisplay.find('.', nColon) - nColon - 1);
    if (strNumber.empty() || strNumber.find_first_not_of("0123456789") != std::string::npos) return;
    const std::string strPath = "/tmp/.X11-unix/X" + strNumber;
    AddSocket(watched, strPath, true);
    AddSocket(watched, strPath, false);
}

void AddWaylandSocket(Watched& watched, const std::string& strDisplay) {
    if (strDisplay.front() == '/') {
        AddSocket(watched, strDisplay, false);
        return;
    }
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pszRuntime != nullptr && *pszRuntime != '\0')
        AddSocket(watched, std::string(pszRuntime) + "/" + strDisplay, false);
}

// Makes the copy the handlers do not read, then hands it to them.
void Publish(const std::string& strX, const std::string& strWayland) {
    Watched& watched = g_watched[g_pWatched.load() == &g_watched[0] ? 1 : 0];
    watched = {};
    std::string strNamed;
    if (!strX.empty()) {
        strNamed = "DISPLAY=" + strX;
        AddXSockets(watched, strX);
    }
    if (!strWayland.empty()) {
        strNamed += (strNamed.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + strWayland);
        AddWaylandSocket(watched, strWayland);
    }
    const std::string strLine = "kestrova: 画面を表示できなくなったため終了します: 表示先" +
                                (strNamed.empty() ? std::string() : " (" + strNamed + ")") +
                                " との接続が切れました。\n";
    watched.nLine = std::min(strLine.size(), sizeof watched.szLine);
    std::memcpy(watched.szLine, strLine.data(), watched.nLine);
    g_pWatched.store(&watched);
}

void Keep(char (&szTo)[256], const std::string& strFrom) {
    const std::size_t n = std::min(strFrom.size(), sizeof szTo - 1);
    std::memcpy(szTo, strFrom.data(), n);
    szTo[n] = '\0';
}

}  // namespace

void CatchDisplayLoss(const std::string& strXDisplay, const std::string& strWaylandDisplay) noexcept {
    Keep(g_szXDisplay, strXDisplay);
    Keep(g_szWaylandDisplay, strWaylandDisplay);
    Publish(strXDisplay, strWaylandDisplay);
    XSetIOErrorHandler(&OnXIOError);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &g_previous[i]);
        // A write to a closed pipe meant to fail quietly stays so.
        if (g_previous[i].sa_handler == SIG_IGN) sigaction(kSignals[i], &g_previous[i], nullptr);
    }
}

void WatchDisplayConnection(QtMessageHandler next) noexcept {
    switch (CurrentWindowSystem()) {
    case WindowSystem::X11: Publish(g_szXDisplay, {}); break;
    case WindowSystem::Wayland:
        // The toolkit's default when none is named.
        Publish({}, *g_szWaylandDisplay != '\0' ? g_szWaylandDisplay : "wayland-0");
        break;
    default: break;
    }
    const Watched& watched = *g_pWatched.load();
    g_nConnection.store(FindConnection(watched));
    // First the handler: the toolkit's own threads (its Wayland event
    // reader) may find the broken connection while the check below ends
    // the run, and their words must not follow its line.
    g_previousHandler = next;
    qInstallMessageHandler(&OnMessage);
    // Gone while the toolkit started: what it said meanwhile (no screen,
    // say) is about that, and goes unsaid.
    if (DisplayGone(watched)) {
        std::fflush(stdout);
        EndForLostDisplay(watched);
    }
}

void EndIfConnectionBroke(const QString& text) noexcept {
    const Watched* pWatched = g_pWatched.load();
    if (pWatched == nullptr || !SaysConnectionBroke(text)) return;
    std::fflush(stdout);
    EndForLostDisplay(*pWatched);
}

}  // namespace platform
