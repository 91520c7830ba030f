/*
 * Runs a compositor as a child process in a private runtime directory and learns what it shows
 * from short-lived helper programs. Start forks it and returns once its socket listens; from then
 * on m_nPid above zero is the shared sign that there is something to query or stop. Scene and
 * Screenshot run their helpers through RunClient, read the file left in the runtime directory and
 * hand its text to ParseScene or ParsePpm. WaitForView polls Scene until a view rests. The
 * constructor picks directory and socket name once, so after Stop the same object can be started
 * again at the same address.
 */
#include "Weston.h"

#include "ChildProcess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

// Whether a Unix socket listens at path: /proc/net/unix flags a listening
// socket __SO_ACCEPTCON (00010000).
bool IsListening(const std::string& path) {
    // Reading the kernel's table instead of connecting keeps the poll in Start from showing up as
    // a client of the compositor.
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, name;
        // Sockets without a name have only seven fields, so extracting the eighth fails and the
        // row is skipped. Connections already accepted are listed under the listener's path too,
        // hence the test of the flags as well as the name.
        if (fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> name && name == path &&
            flags == "00010000")
            return true;
    }
    return false;
}

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The headless output is 1280 × 1024 logical pixels, so the frame fits at
// any scale; the nested one is 1280 × 1024 device pixels, the private X
// server's screen.
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// A binary PPM (P6, maxval 255) as convert writes it.
Image ParsePpm(const std::string& data) {
    Image image;
    std::istringstream in(data);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    // A header that ends early or holds no number leaves zeros here and is refused with the rest.
    // The signs are checked before the casts to unsigned below, and maxval 255 is what makes each
    // sample exactly one byte.
    if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255) return image;
    // Exactly one byte is taken, since the first sample may itself have the value of a space or
    // newline and `in >> std::ws` would swallow it.
    in.get();  // the one whitespace byte before the samples
    const std::size_t offset = static_cast<std::size_t>(in.tellg());
    const std::size_t n = static_cast<std::size_t>(width) * height;
    // With a header of 11 bytes ("P6", "2 2" and "255", a newline after each) a 2 × 2 picture
    // needs 11 + 12 = 23 bytes. Bytes after the samples are ignored. The size is set only past
    // this point, so a refused picture comes back empty.
    if (data.size() < offset + 3 * n) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        image.pixels[i] = Rgb{static_cast<std::uint8_t>(data[offset + 3 * i]),
                              static_cast<std::uint8_t>(data[offset + 3 * i + 1]),
                              static_cast<std::uint8_t>(data[offset + 3 * i + 2])};
    }
    return image;
}

// "\tView 1 (role wl_subsurface, PID 1136, surface ID 14, sub-surface, 0x5632ec9ddff0):"
// followed by "\t\tposition: (32, 379) -> (832, 909)".
std::vector<SceneView> ParseScene(const std::string& text) {
    std::vector<SceneView> views;
    std::istringstream in(text);
    std::string line;
    // Points into views, so it is good only until the next push_back, which may move the elements;
    // it is set anew right after each one.
    SceneView* pOpen = nullptr;
    while (std::getline(in, line)) {
        const std::size_t view = line.find("View ");
        const std::size_t role = line.find("(role ");
        if (view != std::string::npos && role != std::string::npos) {
            SceneView v;
            const std::size_t roleEnd = line.find(',', role);
            v.role = line.substr(role + 6, roleEnd - role - 6);
            const std::size_t pid = line.find("PID ", roleEnd);
            if (pid != std::string::npos) v.pid = static_cast<pid_t>(std::atol(line.c_str() + pid + 4));
            // The label follows "surface ID N, " and ends before the view's ", 0x…" address.
            const std::size_t id = line.find("surface ID ", roleEnd);
            const std::size_t labelStart = id == std::string::npos ? std::string::npos : line.find(", ", id);
            // Searching from the end finds the address even if a window title inside the label
            // contains commas or ", 0x" itself. For the sample line the label between the two
            // marks is "sub-surface".
            const std::size_t labelEnd = line.rfind(", 0x");
            if (labelStart != std::string::npos && labelEnd != std::string::npos && labelEnd > labelStart)
                v.label = line.substr(labelStart + 2, labelEnd - labelStart - 2);
            views.push_back(v);
            pOpen = &views.back();
            continue;
        }
        const std::size_t position = line.find("position: (");
        if (pOpen != nullptr && position != std::string::npos) {
            std::sscanf(line.c_str() + position, "position: (%d, %d) -> (%d, %d)", &pOpen->x0, &pOpen->y0, &pOpen->x1,
                        &pOpen->y1);
            // Only the first position line after a view's heading belongs to it. A view without
            // one keeps its zero rectangle, which WaitForView passes over as empty.
            pOpen = nullptr;
        }
    }
    return views;
}

}  // namespace

Weston::Weston() {
    char pattern[] = "/tmp/kestrova-weston-XXXXXX";
    // mkdtemp replaces the X's in pattern in place. If it fails the directory name stays empty,
    // and Start reports that, as a constructor has no way to return it.
    if (const char* p = mkdtemp(pattern)) {
        m_strRuntimeDir = p;
        chmod(p, 0700);
    }
    static std::atomic<int> s_nCount{0};
    // The process id keeps test programs that run side by side apart, the counter several
    // compositors within one of them.
    m_strSocket = "kestrova-e2e-" + std::to_string(getpid()) + "-" + std::to_string(s_nCount++);
}

Weston::~Weston() {
    // The child has to be gone before its directory is removed, or it could still write there. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    Stop();
    if (!m_strRuntimeDir.empty()) {
        std::error_code ec;
        fs::remove_all(m_strRuntimeDir, ec);
    }
}

bool Weston::Start(const WestonOptions& options) {
    if (m_nPid > 0) {
        Fail("already started");
        return false;
    }
    if (m_strRuntimeDir.empty()) {
        Fail("no runtime directory");
        return false;
    }
    if (options.nScale < 1) {
        Fail("scale below 1");
        return false;
    }
    m_options = options;
    const bool bNested = !options.nestedDisplay.empty();
    // At scale 2 the nested output is asked for as 640 × 512, which makes 1280 × 1024 device
    // pixels; the headless one stays at 1280 × 1024 logical, so its picture is 2560 × 2048.
    std::vector<std::string> args = {
        "weston",
        bNested ? "--backend=x11-backend.so" : "--backend=headless-backend.so",
        bNested ? "--use-pixman" : "--use-gl",
        "--socket=" + m_strSocket,
        // kiosk-shell maps a window only once a seat can focus it.
        bNested && !options.bDesktopShell ? "--shell=kiosk-shell.so" : "--shell=desktop-shell.so",
        "--idle-time=0",
        "--debug",
        "--no-config",
        "--width=" + std::to_string(bNested ? kWidth / options.nScale : kWidth),
        "--height=" + std::to_string(bNested ? kHeight / options.nScale : kHeight),
        "--scale=" + std::to_string(options.nScale),
    };
    // Holds pointers into the strings of args, so args must not change from here to the fork. The
    // closing null is how execvp finds the end.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string logPath = m_strRuntimeDir + "/weston.log";

    const pid_t pid = fork();
    if (pid < 0) {
        Fail(std::string("fork: ") + std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        setenv("XDG_RUNTIME_DIR", m_strRuntimeDir.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        if (bNested) {
            setenv("DISPLAY", options.nestedDisplay.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        execvp(argv[0], argv.data());
        // Reached only if execvp failed. _exit skips the exit handlers and stream buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    m_nPid = pid;

    // The compositor takes clients once it listens on its socket: the
    // socket file is there from bind(), a moment before listen(), and a
    // client that connects in between is refused.
    const std::string socketPath = m_strRuntimeDir + "/" + m_strSocket;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        if (IsListening(socketPath)) return true;
        int status = 0;
        if (waitpid(m_nPid, &status, WNOHANG) == m_nPid) {
            // waitpid has just reaped the child, so the kernel may give its number to another
            // process; forgetting it here keeps a later Stop from signalling a stranger.
            m_nPid = -1;
            Fail("weston ended at start-up: " + ReadText(logPath));
            return false;
        }
        if (Clock::now() >= deadline) {
            Fail("weston made no socket: " + ReadText(logPath));
            Stop();
            return false;
        }
        SleepMs(20);
    }
}

void Weston::Stop(bool bAbrupt) {
    if (m_nPid <= 0) return;
    kill(m_nPid, bAbrupt ? SIGKILL : SIGTERM);
    // Killed outright if it has not ended by then.
    ReapBy(m_nPid, Clock::now() + std::chrono::seconds(5));
    m_nPid = -1;
}

std::vector<std::pair<std::string, std::string>> Weston::ClientEnv() const {
    return {{"XDG_RUNTIME_DIR", m_strRuntimeDir},
            {"WAYLAND_DISPLAY", m_strSocket},
            {"QT_QPA_PLATFORM", "wayland"},
            // An empty value unsets it: nothing may fall back to X.
            {"DISPLAY", ""}};
}

bool Weston::RunClient(const std::vector<std::string>& args, const std::string& outPath,
                       std::chrono::milliseconds timeout) {
    // execvp wants pointers to non-const characters, so the arguments are copied. args must hold
    // at least the program's name, which is also used in the error text.
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        Fail(std::string("fork: ") + std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        // Opened before the chdir below, so a relative outPath is resolved against the caller's
        // working directory.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        setenv("XDG_RUNTIME_DIR", m_strRuntimeDir.c_str(), 1);
        setenv("WAYLAND_DISPLAY", m_strSocket.c_str(), 1);
        // The screenshooter writes its picture into the working directory.
        if (chdir(m_strRuntimeDir.c_str()) != 0) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    const std::optional<int> status = ReapBy(pid, Clock::now() + timeout);
    // No status, death by a signal and a non-zero exit all count as failure; a program that is not
    // installed shows up as exit status 127.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        Fail(args[0] + " failed or timed out");
        return false;
    }
    return true;
}

std::vector<SceneView> Weston::Scene() {
    const std::string out = m_strRuntimeDir + "/scene.txt";
    if (m_nPid <= 0 || !RunClient({"weston-debug", "scene-graph"}, out, std::chrono::seconds(20))) return {};
    return ParseScene(ReadText(out));
}

SceneView Weston::WaitForView(pid_t pid, const std::string& labelPart, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    SceneView last;
    for (;;) {
        for (const SceneView& v : Scene()) {
            if (v.pid != pid || v.label.find(labelPart) == std::string::npos || v.x1 <= v.x0 || v.y1 <= v.y0) continue;
            // A window may move or change size just after it is mapped (a
            // shell's first configure): the view counts once it holds still.
            if (v.x0 == last.x0 && v.y0 == last.y0 && v.x1 == last.x1 && v.y1 == last.y1) return v;
            last = v;
            break;
        }
        // Checked after the scan, so even a zero timeout looks at the scene once.
        if (Clock::now() >= deadline) {
            Fail("no view of process " + std::to_string(pid) + " labelled " + labelPart);
            return {};
        }
        SleepMs(200);
    }
}

Image Weston::Screenshot() {
    if (m_nPid <= 0) {
        Fail("weston is not running");
        return {};
    }
    std::error_code ec;
    // The picture is found by its extension alone, so any earlier one must go first, or it could
    // be taken for the new one.
    for (const auto& entry : fs::directory_iterator(m_strRuntimeDir, ec)) {
        if (entry.path().extension() == ".png") fs::remove(entry.path(), ec);
    }
    if (!RunClient({"weston-screenshooter"}, "/dev/null", std::chrono::seconds(30))) return {};
    std::string png;
    for (const auto& entry : fs::directory_iterator(m_strRuntimeDir, ec)) {
        if (entry.path().extension() == ".png") png = entry.path().string();
    }
    if (png.empty()) {
        Fail("the screenshooter wrote no picture");
        return {};
    }
    const std::string ppm = m_strRuntimeDir + "/shot.ppm";
    if (!RunClient({"convert", png, "ppm:" + ppm}, "/dev/null", std::chrono::seconds(30))) return {};
    Image image = ParsePpm(ReadText(ppm));
    if (image.Empty()) Fail("the picture could not be read");
    return image;
}

}  // namespace e2e
