/*
 * Starts a private Xvfb server and the application under test as child processes, feeds input in
 * through XTest and judges the result from window properties and pixels read back from the root
 * window. One Xlib connection serves for input and observation alike, and it opens once the server
 * has reported its display number. The waits are built on a polling loop, and those for windows
 * also look at whether the application has ended, so a crash shortens them. Output goes to files
 * in a temporary directory, read back when a run is collected. A run has to be collected before
 * the next launch.
 */
#include "E2eSession.h"

#include "ChildProcess.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Sessions may run on threads of their own (DisplayLossTest runs several at
// once). libXext 1.3.4 keeps one record list per extension for all the
// process's connections and reads its most recent entry without a lock, so
// a connection opened or asking for XTEST while another closes could free
// a record twice (AddressSanitizer caught it in DisplayLossTest); opening
// and closing take turns.
std::mutex& ExtensionRecordsLock() {
    // One mutex for the whole process, not one per session, because the list it guards is shared
    // by all connections. The language makes the first initialisation of a local static
    // thread-safe.
    static std::mutex s_lock;
    return s_lock;
}

// The server's current time: the stamp of a property change on a window
// of our own, made for the purpose.
Time ServerTime(Display* pDisplay) {
    // The event mask is set as the window is created, so the property change below cannot come
    // before the window listens for it. Appending zero bytes leaves the property empty but still
    // raises PropertyNotify, and XWindowEvent blocks until that arrives. The window is never
    // mapped, so the searches for shown windows pass over it.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window window = XCreateWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 1, 1, 0, 0, InputOnly,
                                        CopyFromParent, CWEventMask, &attributes);
    const Atom atom = XInternAtom(pDisplay, "KESTROVA_E2E_TIME", False);
    XChangeProperty(pDisplay, window, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event{};
    XWindowEvent(pDisplay, window, PropertyChangeMask, &event);
    XDestroyWindow(pDisplay, window);
    XSync(pDisplay, False);
    return event.xproperty.time;
}

// Shift that brings a visual's colour mask down to its lowest bit.
int MaskShift(unsigned long mask) {
    // A mask of 0xFF00 gives 8. The test for zero ends the loop for an empty mask, which has no
    // set bit to stop at.
    int n = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// Scales a channel of any width to 0..255. With a five-bit mask 0xF800 the shift is 11 and max is
// 31, so a stored 16 becomes 16 * 255 / 31 = 131. An empty mask returns early, since max would be
// 0 and the division would fail.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const unsigned long v = (pixel & mask) >> MaskShift(mask);
    const unsigned long max = mask >> MaskShift(mask);
    return static_cast<std::uint8_t>(max == 255 ? v : v * 255 / max);
}

// Keeps X protocol errors (a window vanishing between query and use) from
// ending the test process; the calls concerned then report failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Pixels lie row by row, so in an image 100 wide (5, 2) is index 205. The cast comes before the
// multiplication so that the index is computed in size_t and not in int.
Rgb Image::At(int ix, int iy) const noexcept {
    if (ix < 0 || iy < 0 || ix >= width || iy >= height) return {};
    return pixels[static_cast<std::size_t>(iy) * width + ix];
}

// x and y hold the position after clipping, so root coordinates stay right even when Capture
// returned less than it was asked for. With x = 100, root column 105 is image column 5.
Rgb Image::AtRoot(int rx, int ry) const noexcept { return At(rx - x, ry - y); }

bool Image::SavePpm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (const Rgb& p : pixels) {
        // Three bytes are written per pixel in the order P6 expects, whatever the layout of Rgb in
        // memory. The 255 in the header is what makes each channel a single byte.
        const char rgb[3] = {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

E2eSession::E2eSession() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array. If it fails,
    // m_strTempDir stays empty, which StartServer reports and the destructor takes as nothing to
    // remove.
    char pattern[] = "/tmp/kestrova-e2e-XXXXXX";
    if (const char* p = mkdtemp(pattern)) m_strTempDir = p;
    m_strOutPath = m_strTempDir + "/stdout.txt";
    m_strErrPath = m_strTempDir + "/stderr.txt";
}

// The application goes first, while its display still exists, then the server. The directory goes
// last because Kill still reads the output files in it. The error_code overload keeps a failed
// removal from throwing out of the destructor.
E2eSession::~E2eSession() {
    if (m_nAppPid > 0) Kill();
    StopServer();
    if (!m_strTempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_strTempDir, ec);
    }
}

// Holds the latest failure only. A later success does not clear it, so Error() says something
// about a call only when that call has failed.
void E2eSession::Fail(std::string strError) { m_strError = std::move(strError); }

// Gives ":-1" until StartServer has read a number. The number is kept after the server has ended.
std::string E2eSession::DisplayName() const { return ":" + std::to_string(m_nDisplay); }

// The server is started here even when options.env names a DISPLAY; Launch alone skips it in that
// case. A server that fails to start keeps the application from being launched.
bool E2eSession::Start(const LaunchOptions& options) { return StartServer() && Launch(options); }

bool E2eSession::StartServer() {
    if (m_pDisplay != nullptr) return true;
    if (m_strTempDir.empty()) {
        Fail("no temporary directory");
        return false;
    }
    // The server inherits the write end and reports its display number there. The parent closes
    // its own copy after the fork, so that a server that dies early can end the wait through read
    // returning 0 instead of the full timeout.
    int fds[2];
    if (pipe(fds) != 0) {
        Fail(std::string("pipe: ") + std::strerror(errno));
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        Fail(std::string("fork: ") + std::strerror(errno));
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // The server's chatter goes nowhere; its failure shows as no display number.
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and the stdio buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    close(fds[1]);
    m_nServerPid = pid;

    // Xvfb writes the display number once it accepts connections.
    std::string number;
    // The deadline is fixed once and each poll gets only what is left of it, so a slow trickle of
    // bytes cannot stretch the wait past 20 seconds. The bytes '1', '2', newline give "12" and so
    // display ":12".
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0) break;
        char c = 0;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        Fail("Xvfb gave no display number (is it installed?)");
        StopServer();
        return false;
    }
    m_nDisplay = std::atoi(number.c_str());
    bool bTest = false;
    {
        // The extension query belongs under the lock too, as it adds to the same records. The
        // block ends before the checks below because StopServer takes this lock itself, and a
        // std::mutex locked twice by one thread would deadlock.
        const std::lock_guard lock(ExtensionRecordsLock());
        m_pDisplay = XOpenDisplay(DisplayName().c_str());
        if (m_pDisplay != nullptr) {
            // The handler belongs to the process and not to the connection, so it holds for all
            // sessions. Xlib's default handler would end the test process on the first protocol
            // error, such as a query on a window that has just gone.
            XSetErrorHandler(&IgnoreXError);
            int nEvent = 0, nError = 0, nMajor = 0, nMinor = 0;
            bTest = XTestQueryExtension(m_pDisplay, &nEvent, &nError, &nMajor, &nMinor);
        }
    }
    if (m_pDisplay == nullptr) {
        Fail("cannot open private display " + DisplayName());
        StopServer();
        return false;
    }
    if (!bTest) {
        Fail("the private server has no XTEST extension");
        StopServer();
        return false;
    }
    return true;
}

// Each half is skipped when its member is already reset, so this may follow a partial start,
// KillServer or an earlier call. The connection is closed while the server can still answer.
void E2eSession::StopServer() {
    if (m_pDisplay != nullptr) {
        const std::lock_guard lock(ExtensionRecordsLock());
        XCloseDisplay(m_pDisplay);
        m_pDisplay = nullptr;
    }
    if (m_nServerPid > 0) {
        kill(m_nServerPid, SIGTERM);
        ReapBy(m_nServerPid, Clock::now() + std::chrono::seconds(2));
        m_nServerPid = -1;
    }
}

bool E2eSession::Launch(const LaunchOptions& options) {
    // A name counts as given even with an empty value. An env entry of DISPLAY with "" therefore
    // unsets the variable and also keeps Launch from starting a server.
    auto given = [&options](const char* pszName) {
        return std::any_of(options.env.begin(), options.env.end(), [&](const auto& e) { return e.first == pszName; });
    };
    const bool bOwnDisplay = !given("DISPLAY");
    if (bOwnDisplay && m_pDisplay == nullptr && !StartServer()) return false;
    // The pid is cleared in Collect, not when the process ends. Even an application that has quit
    // by itself must go through WaitForExit or Kill before another launch is accepted.
    if (m_nAppPid > 0) {
        Fail("the previous run has not ended");
        return false;
    }
    std::string binary = options.binary;
    if (binary.empty()) {
        const char* p = std::getenv("KESTROVA_BINARY");
        binary = p ? p : "";
    }
    if (binary.empty()) {
        Fail("no binary: set KESTROVA_BINARY");
        return false;
    }
    if (options.bPrivateConfig && m_strConfigHome.empty()) {
        m_strConfigHome = m_strTempDir + "/config";
        std::error_code ec;
        std::filesystem::create_directories(m_strConfigHome, ec);
    }

    // Everything the child needs is prepared here: after fork only
    // async-signal-safe calls are made.
    std::vector<std::string> envStrings;
    // Inherited entries with these names are dropped before new ones are added, since a lookup
    // would normally find the first of two entries with the same name. Dropping is also how an
    // empty value in options.env unsets a variable: it is removed here and not added back below.
    std::vector<std::string> overridden = {"DISPLAY", "QT_QPA_PLATFORM"};
    if (!m_strConfigHome.empty()) overridden.push_back("XDG_CONFIG_HOME");
    for (const auto& [name, value] : options.env) overridden.push_back(name);
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool bReplaced = false;
        for (const std::string& o : overridden) bReplaced = bReplaced || o == name;
        if (!bReplaced) envStrings.push_back(entry);
    }
    if (bOwnDisplay) envStrings.push_back("DISPLAY=" + DisplayName());
    if (!given("QT_QPA_PLATFORM")) envStrings.push_back("QT_QPA_PLATFORM=xcb");
    if (!m_strConfigHome.empty()) envStrings.push_back("XDG_CONFIG_HOME=" + m_strConfigHome);
    // Without a session bus, the bus library would start one for the X
    // display the first time the toolkit asks for it (its menu bar and its
    // accessibility bridge do), forking a helper from its own thread; under
    // AddressSanitizer that child can wait for good on an allocator lock
    // another thread held at the fork, and start-up with it. A bus that
    // cannot exist is simply not there.
    if (!given("DBUS_SESSION_BUS_ADDRESS") && std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        envStrings.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus");
    }
    for (const auto& [name, value] : options.env) {
        if (!value.empty()) envStrings.push_back(name + "=" + value);
    }
    // The pointers are taken only once envStrings is complete. A later push_back could move the
    // strings and leave envp pointing at freed memory. The same holds for argStrings and argv, and
    // both arrays must end with a null pointer for execve.
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings = {binary};
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // Opened before the fork so that a failure can still be reported through Fail. O_TRUNC
    // discards the previous run's output, so the files hold one run at a time.
    const int out = open(m_strOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(m_strErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) {
        Fail("cannot create the output files in " + m_strTempDir);
        if (out >= 0) close(out);
        if (err >= 0) close(err);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        Fail(std::string("fork: ") + std::strerror(errno));
        close(out);
        close(err);
        return false;
    }
    if (pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // As a desktop would start it, whatever this runner inherited.
        sigset_t none;
        // A blocked signal mask and ignored signals both survive exec, unlike handlers, so they
        // are reset by hand. The signals to ignore are set after the defaults, otherwise the loop
        // of defaults would undo SIGHUP and the like.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int nSignal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE}) signal(nSignal, SIG_DFL);
        for (const int nSignal : options.ignoredSignals) signal(nSignal, SIG_IGN);
        // Only the standard descriptors go to the application, so that a
        // closed one is not taken for a leak of ours.
        if (out > STDERR_FILENO) close(out);
        if (err > STDERR_FILENO) close(err);
        for (const int fd : options.closedDescriptors) close(fd);
        // The limits come last so that the set-up above does not run under them. Exit status 126
        // means a limit was refused and 127 that the binary could not be executed; a test sees
        // either as nExitCode.
        for (const LaunchOptions::Limit& limit : options.limits) {
            const rlimit value{static_cast<rlim_t>(limit.nSoft), static_cast<rlim_t>(limit.nHard)};
            if (setrlimit(limit.nResource, &value) != 0) _exit(126);
        }
        // execve does not search PATH, so the binary has to be given as a path.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out);
    close(err);
    m_nAppPid = pid;
    return true;
}

// A child can be waited for successfully only once, so the call that finds it ended stores the
// status and sets m_bReaped. Later calls must stop at that flag before waitpid, as the pid no
// longer belongs to this child.
bool E2eSession::IsRunning() {
    if (m_nAppPid <= 0) return false;
    int status = 0;
    if (m_bReaped) return false;
    if (waitpid(m_nAppPid, &status, WNOHANG) == 0) return true;
    // Ended: its status is kept for WaitForExit.
    m_bReaped = true;
    m_nExitStatus = status;
    return false;
}

std::string E2eSession::Output() const { return ReadText(m_strOutPath); }

// The wait status tells an exit from a death by signal, and the field that does not apply keeps
// its default: exit code 3 gives nExitCode 3 and nSignal 0, SIGKILL gives -1 and 9. Resetting the
// pid and the flag is what lets Launch run again, so the files are read here, before a new launch
// truncates them.
ExitResult E2eSession::Collect(int nStatus, bool bExited) {
    ExitResult result;
    result.bExited = bExited;
    if (WIFEXITED(nStatus)) {
        result.nExitCode = WEXITSTATUS(nStatus);
    } else if (WIFSIGNALED(nStatus)) {
        result.nSignal = WTERMSIG(nStatus);
    }
    result.out = ReadText(m_strOutPath);
    result.err = ReadText(m_strErrPath);
    m_nAppPid = -1;
    m_bReaped = false;
    return result;
}

// IsRunning does the reaping when the application ends in time, and its stored status is used. At
// the timeout the process is killed and reaped here with a blocking waitpid, and bExited is false.
// With nothing launched the result is a default one and Error() is set.
ExitResult E2eSession::WaitForExit(std::chrono::milliseconds timeout) {
    if (m_nAppPid <= 0) {
        Fail("nothing was launched");
        return {};
    }
    const auto deadline = Clock::now() + timeout;
    while (IsRunning()) {
        if (Clock::now() >= deadline) {
            kill(m_nAppPid, SIGKILL);
            int status = 0;
            waitpid(m_nAppPid, &status, 0);
            return Collect(status, false);
        }
        SleepMs(20);
    }
    return Collect(m_nExitStatus, true);
}

// An application that ends between the two calls is not yet reaped, so its pid cannot have passed
// to another process.
bool E2eSession::Signal(int nSignal) { return IsRunning() && kill(m_nAppPid, nSignal) == 0; }

// Our connection is closed before the server is killed, because Xlib ends the process when it
// finds a connection broken. Afterwards the calls that need the display return early with false, 0
// or an empty result, while the application can still be waited for.
void E2eSession::KillServer() {
    if (m_pDisplay != nullptr) {
        const std::lock_guard lock(ExtensionRecordsLock());
        XCloseDisplay(m_pDisplay);
        m_pDisplay = nullptr;
    }
    if (m_nServerPid > 0) {
        kill(m_nServerPid, SIGKILL);
        int status = 0;
        waitpid(m_nServerPid, &status, 0);
        m_nServerPid = -1;
    }
}

// Also collects a run that has already ended, in which case no signal is sent. An application that
// dies of SIGTERM in time comes back with bExited true and nSignal 15; one that had to be killed
// has bExited false.
ExitResult E2eSession::Kill() {
    if (IsRunning()) kill(m_nAppPid, SIGTERM);
    return WaitForExit(std::chrono::seconds(1));
}

std::string E2eSession::WindowName(WindowId window) {
    if (m_pDisplay == nullptr || window == 0) return {};
    const Atom netWmName = XInternAtom(m_pDisplay, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_pDisplay, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    std::string name;
    // The length is counted in 32-bit units, so up to 4096 bytes of the name are read. A property
    // of another type still returns Success, only without data, hence the check of type and
    // format. Without a usable UTF-8 name the older WM_NAME is tried.
    if (XGetWindowProperty(m_pDisplay, window, netWmName, 0, 1024, False, utf8, &type, &format, &nItems, &nAfter,
                           &pData) == Success &&
        pData != nullptr) {
        if (type == utf8 && format == 8) name.assign(reinterpret_cast<char*>(pData), nItems);
        XFree(pData);
    }
    if (!name.empty()) return name;
    char* pName = nullptr;
    if (XFetchName(m_pDisplay, window, &pName) && pName != nullptr) {
        name = pName;
        XFree(pName);
    }
    return name;
}

namespace {

// IsViewable requires the ancestors to be mapped as well. A window that has vanished makes the
// query fail and counts as not shown.
bool IsShown(Display* pDisplay, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(pDisplay, window, &attributes) && attributes.map_state == IsViewable;
}

// Children come in stacking order, bottom first, so the searches below meet the lowest match
// first. A window that is gone and one without children both give an empty list.
std::vector<Window> Children(Display* pDisplay, Window window) {
    Window root = 0, parent = 0;
    Window* pChildren = nullptr;
    unsigned int n = 0;
    std::vector<Window> result;
    if (XQueryTree(pDisplay, window, &root, &parent, &pChildren, &n) && pChildren != nullptr) {
        result.assign(pChildren, pChildren + n);
        XFree(pChildren);
    }
    return result;
}

}  // namespace

WindowId E2eSession::WaitForTopLevel(const std::string& titlePart, std::chrono::milliseconds timeout) {
    if (m_pDisplay == nullptr) {
        Fail("no X server in this session");
        return 0;
    }
    WindowId found = 0;
    // The condition also holds when the application has ended, so bFound alone does not mean a
    // window was found; found has to be checked too. With nothing launched IsRunning is false and
    // the search makes a single pass.
    const bool bFound = WaitUntil(
        [&] {
            for (Window w : Children(m_pDisplay, DefaultRootWindow(m_pDisplay))) {
                if (!IsShown(m_pDisplay, w)) continue;
                const std::string name = WindowName(w);
                if (titlePart.empty() || name.find(titlePart) != std::string::npos) {
                    found = w;
                    return true;
                }
            }
            return !IsRunning();
        },
        timeout);
    if (!bFound || found == 0) Fail(found == 0 && !IsRunning() ? "the application ended before showing a window"
                                                                 : "no top-level window appeared");
    return found;
}

bool E2eSession::WaitForPaintedView(WindowId& frame, WindowId& view) {
    frame = WaitForTopLevel("Kestrova");
    view = frame != 0 ? WaitForWindow("CKestrovaView") : 0;
    if (view == 0) return false;
    // The geometry is read anew on each pass, as the window may still be moved or resized. A view
    // at (100, 50) of 800 by 600 has its centre at (500, 350), so the pixel tested is (580, 350).
    if (WaitUntil([&] {
            const WindowRect v = Geometry(view);
            return PixelAt(v.CentreX() + 80, v.CentreY()).IsRed();
        }))
        return true;
    Fail("the view never painted");
    return false;
}

WindowId E2eSession::WaitForWindow(const std::string& name, std::chrono::milliseconds timeout) {
    return WaitForWindow(std::vector<std::string>{name}, timeout);
}

WindowId E2eSession::WaitForWindow(const std::vector<std::string>& names, std::chrono::milliseconds timeout) {
    if (m_pDisplay == nullptr) {
        Fail("no X server in this session");
        return 0;
    }
    std::string listed;
    for (const std::string& n : names) listed += (listed.empty() ? "" : " or ") + n;
    WindowId found = 0;
    // Goes depth first: a child is tested, then everything below it, then its next sibling. An
    // unmapped child is skipped with its whole subtree, since nothing inside it can be viewable.
    // The std::function gives the lambda a name by which to call itself.
    std::function<bool(Window)> search = [&](Window w) {
        for (Window child : Children(m_pDisplay, w)) {
            if (!IsShown(m_pDisplay, child)) continue;
            if (std::find(names.begin(), names.end(), WindowName(child)) != names.end()) {
                found = child;
                return true;
            }
            if (search(child)) return true;
        }
        return false;
    };
    const bool bFound =
        WaitUntil([&] { return search(DefaultRootWindow(m_pDisplay)) || !IsRunning(); }, timeout);
    if (!bFound || found == 0) Fail(found == 0 && !IsRunning() ? "the application ended before showing " + listed
                                                                 : "no window named " + listed + " appeared");
    return found;
}

std::vector<WindowId> E2eSession::PopupWindows() {
    std::vector<WindowId> popups;
    if (m_pDisplay == nullptr) return popups;
    for (Window w : Children(m_pDisplay, DefaultRootWindow(m_pDisplay))) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_pDisplay, w, &attributes) && attributes.map_state == IsViewable &&
            attributes.override_redirect)
            popups.push_back(w);
    }
    return popups;
}

WindowRect E2eSession::Geometry(WindowId window) {
    XWindowAttributes attributes{};
    if (m_pDisplay == nullptr || !XGetWindowAttributes(m_pDisplay, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's own origin (0, 0) is
    // translated to the root instead.
    if (!XTranslateCoordinates(m_pDisplay, window, DefaultRootWindow(m_pDisplay), 0, 0, &x, &y, &child)) return {};
    return WindowRect{x, y, attributes.width, attributes.height};
}

bool E2eSession::Close(WindowId window) {
    if (m_pDisplay == nullptr || window == 0) return false;
    XWindowAttributes attributes{};
    // Asks the server first because an error from XSendEvent would arrive later and be ignored.
    // True means the request was sent; whether the window then closes is for the caller to wait
    // for.
    if (!XGetWindowAttributes(m_pDisplay, window, &attributes)) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_pDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_pDisplay, window, False, NoEventMask, &event);
    Sync();
    return true;
}

// The condition is tested before the deadline, so it runs at least once, even with a timeout of
// zero. Time spent inside the condition is not cut short and may carry the call past the deadline.
bool E2eSession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        SleepMs(20);
    }
}

bool E2eSession::WaitForFocus(WindowId window, std::chrono::milliseconds timeout) {
    if (m_pDisplay == nullptr) return false;
    return WaitUntil(
        [&] {
            Window focus = 0;
            int nRevert = 0;
            XGetInputFocus(m_pDisplay, &focus, &nRevert);
            // Climbs from the focused window towards the root, so focus on a child widget counts
            // as focus on its top-level window. No focus (0) and PointerRoot name no real window
            // and end the climb at once.
            for (Window w = focus; w != 0 && w != PointerRoot;) {
                if (w == window) return true;
                Window root = 0;
                Window parent = 0;
                Window* pChildren = nullptr;
                unsigned int nChildren = 0;
                if (!XQueryTree(m_pDisplay, w, &root, &parent, &pChildren, &nChildren)) return false;
                if (pChildren != nullptr) XFree(pChildren);
                if (w == root) return false;
                w = parent;
            }
            return false;
        },
        timeout);
}

bool E2eSession::WaitForKeyboardGrab(std::chrono::milliseconds timeout) {
    if (m_pDisplay == nullptr) return false;
    // Asked with a time still to come, the server refuses any grab as
    // invalid, but it checks for another client's grab first: the answer
    // tells whether one is held, and the probe never holds one itself. A
    // grab of our own, however short, could come just as a pop-up asks for
    // its grab; the toolkit asks only once and the menu would then never
    // take the keyboard.
    const auto margin = std::chrono::duration_cast<std::chrono::milliseconds>(timeout + std::chrono::minutes(1));
    // The margin keeps the stamp in the future for the whole wait: a timeout of 10 seconds adds
    // 70000 ms. Server times are 32 bits wide and wrap, so the sum is masked: 4294960000 + 70000
    // becomes 62704.
    const Time future = static_cast<Time>(ServerTime(m_pDisplay) + static_cast<unsigned long>(margin.count())) &
                        0xFFFFFFFFUL;
    return WaitUntil(
        [&] {
            const int nResult =
                XGrabKeyboard(m_pDisplay, DefaultRootWindow(m_pDisplay), False, GrabModeAsync, GrabModeAsync, future);
            if (nResult == GrabSuccess) {
                XUngrabKeyboard(m_pDisplay, CurrentTime);
                Sync();
            }
            return nResult == AlreadyGrabbed;
        },
        timeout);
}

// The order matters: the shortcut needs the focus on the frame, and the old pop-up must be gone
// before the key is sent. Returning only once the keyboard is grabbed lets the caller send menu
// keys straight away.
bool E2eSession::OpenMenu(WindowId frame, KeySymbol key) {
    if (!WaitForFocus(frame)) return false;
    if (!WaitUntil([&] { return PopupWindows().empty(); })) return false;
    KeyTap(key, {XK_Alt_L});
    if (!WaitUntil([&] { return !PopupWindows().empty(); }, std::chrono::seconds(20))) {
        SaveScreenshot("menu-failure.ppm");
        return false;
    }
    return WaitForKeyboardGrab();
}

// Waits until the server has handled the requests, not until the application has reacted to them.
// It needs an open display, which its callers check beforehand.
void E2eSession::Sync() { XSync(m_pDisplay, False); }

void E2eSession::MoveTo(int x, int y) {
    if (m_pDisplay == nullptr) return;
    XTestFakeMotionEvent(m_pDisplay, DefaultScreen(m_pDisplay), x, y, CurrentTime);
    Sync();
}

void E2eSession::Press(unsigned button) {
    if (m_pDisplay == nullptr) return;
    XTestFakeButtonEvent(m_pDisplay, button, True, CurrentTime);
    Sync();
}

void E2eSession::Release(unsigned button) {
    if (m_pDisplay == nullptr) return;
    XTestFakeButtonEvent(m_pDisplay, button, False, CurrentTime);
    Sync();
}

void E2eSession::Drag(unsigned button, int x0, int y0, int x1, int y1, int nSteps, int nStepDelayMs) {
    MoveTo(x0, y0);
    SleepMs(nStepDelayMs);
    Press(button);
    SleepMs(nStepDelayMs);
    // At least one step, which also keeps the division below from dividing by zero. Multiplying
    // before dividing makes the last move land exactly on the end point: from 0 to 7 in 3 steps
    // gives 2, 4, 7.
    if (nSteps < 1) nSteps = 1;
    for (int i = 1; i <= nSteps; ++i) {
        MoveTo(x0 + (x1 - x0) * i / nSteps, y0 + (y1 - y0) * i / nSteps);
        SleepMs(nStepDelayMs);
    }
    Release(button);
}

void E2eSession::Wheel(int nNotches) {
    // X numbers the wheel as buttons 4 (away from the user) and 5.
    const unsigned button = nNotches > 0 ? 4 : 5;
    // Each notch is one press and release, so -3 sends button 5 three times and 0 sends nothing.
    for (int i = 0; i < std::abs(nNotches); ++i) {
        Press(button);
        Release(button);
    }
}

void E2eSession::KeyTap(KeySymbol key, std::initializer_list<KeySymbol> modifiers) {
    if (m_pDisplay == nullptr) return;
    for (KeySymbol m : modifiers) XTestFakeKeyEvent(m_pDisplay, XKeysymToKeycode(m_pDisplay, m), True, CurrentTime);
    // A keysym is reduced to its physical key, and Shift is not added for it. On a usual layout
    // XK_A without XK_Shift_L among the modifiers types a small a.
    const KeyCode code = XKeysymToKeycode(m_pDisplay, key);
    XTestFakeKeyEvent(m_pDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(m_pDisplay, code, False, CurrentTime);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        XTestFakeKeyEvent(m_pDisplay, XKeysymToKeycode(m_pDisplay, *it), False, CurrentTime);
    Sync();
}

Image E2eSession::Capture(int x, int y, int width, int height) {
    Image image;
    if (m_pDisplay == nullptr) return image;
    const int nScreenW = DisplayWidth(m_pDisplay, DefaultScreen(m_pDisplay));
    const int nScreenH = DisplayHeight(m_pDisplay, DefaultScreen(m_pDisplay));
    // Clip to the screen: XGetImage fails on any part outside the root.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // Asking for x = -10 with width 50 gives columns 0 to 39, and image.x becomes 0. Image
    // coordinates then count from the clipped corner, which is why AtRoot is the better way to
    // look up a point.
    const int x1 = std::min(x + width, nScreenW), y1 = std::min(y + height, nScreenH);
    if (x1 <= x0 || y1 <= y0) return image;
    XImage* pImage = XGetImage(m_pDisplay, DefaultRootWindow(m_pDisplay), x0, y0, static_cast<unsigned>(x1 - x0),
                               static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (pImage == nullptr) return image;
    image.x = x0;
    image.y = y0;
    image.width = x1 - x0;
    image.height = y1 - y0;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int iy = 0; iy < image.height; ++iy) {
        for (int ix = 0; ix < image.width; ++ix) {
            const unsigned long p = XGetPixel(pImage, ix, iy);
            image.pixels[static_cast<std::size_t>(iy) * image.width + ix] =
                Rgb{Channel(p, pImage->red_mask), Channel(p, pImage->green_mask), Channel(p, pImage->blue_mask)};
        }
    }
    XDestroyImage(pImage);
    return image;
}

// A point off the screen or a failed capture reads as black, so IsBlack() alone does not prove
// that something black was drawn there.
Rgb E2eSession::PixelAt(int x, int y) { return Capture(x, y, 1, 1).At(0, 0); }

Image E2eSession::SettledCapture(const WindowRect& rect, std::chrono::milliseconds interval,
                                 std::chrono::milliseconds timeout) {
    Image settled;
    WaitUntil(
        [&] {
            const Image first = Capture(rect);
            std::this_thread::sleep_for(interval);
            Image second = Capture(rect);
            // Two empty captures would compare equal, so an empty one is refused first; a
            // rectangle off the screen thus uses up the timeout and gives an empty image. Each
            // pass takes two new captures, so a change between passes is not itself compared.
            if (first.Empty() || first.pixels != second.pixels) return false;
            settled = std::move(second);
            return true;
        },
        timeout);
    return settled;
}

// A relative path, such as the one OpenMenu passes, is resolved against the test runner's working
// directory.
bool E2eSession::SaveScreenshot(const std::string& path) {
    if (m_pDisplay == nullptr) return false;
    const Image image = Capture(0, 0, DisplayWidth(m_pDisplay, DefaultScreen(m_pDisplay)),
                                DisplayHeight(m_pDisplay, DefaultScreen(m_pDisplay)));
    return !image.Empty() && image.SavePpm(path);
}

}  // namespace e2e
