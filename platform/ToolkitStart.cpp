#include "ToolkitStart.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

QtMessageHandler g_previousHandler = nullptr;
// Standard error as it was, while the toolkit's start writes into a buffer.
int g_fdStderr = -1;

std::string Variable(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? pszValue : "";
}

// The toolkit's switches, for the message should they name the platform
// or the display.
std::vector<std::string> g_toolkitArguments;

// The value given to the toolkit's switch (one dash or two), else "".
std::string SwitchValue(const char* pszName) {
    for (std::size_t i = 0; i + 1 < g_toolkitArguments.size(); ++i) {
        const std::string& arg = g_toolkitArguments[i];
        if (arg == std::string("-") + pszName || arg == std::string("--") + pszName) return g_toolkitArguments[i + 1];
    }
    return {};
}

// One line: why no window can be shown, and what to do about it.
std::string NoWindowSystemText() {
    std::string strPlatform = SwitchValue("platform");
    if (strPlatform.empty()) strPlatform = Variable("QT_QPA_PLATFORM");
    std::string strDisplay = SwitchValue("display");
    if (strDisplay.empty()) strDisplay = Variable("DISPLAY");
    const std::string strWayland = Variable("WAYLAND_DISPLAY");
    std::string strNamed;
    if (!strDisplay.empty()) strNamed = "DISPLAY=" + strDisplay;
    if (!strWayland.empty()) strNamed += (strNamed.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + strWayland);
    const std::string strPlatformSaid = "表示方式 QT_QPA_PLATFORM=" + strPlatform;
    std::string strReason;
    if (strNamed.empty()) {
        strReason = strPlatform.empty() ? "DISPLAY も WAYLAND_DISPLAY も設定されていません。"
                                        : strPlatformSaid + " を使えませんでした (DISPLAY も WAYLAND_DISPLAY も設定されていません)。";
    } else {
        strReason = (strPlatform.empty() ? std::string() : strPlatformSaid + " で") + "表示先 (" + strNamed +
                    ") に接続できませんでした。";
    }
    return "画面を表示できないため起動できません: " + strReason +
           "画面のあるデスクトップで起動するか、画面のない環境では scripts/run.sh で Xvfb の上で実行してください。";
}

// While the toolkit starts. Its fatal message is the one it gives when no
// window system can be used; our line replaces it, what the toolkit and its
// libraries wrote meanwhile, and the abort after it.
void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (g_previousHandler != nullptr) g_previousHandler(type, context, text);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_fdStderr >= 0) ::dup2(g_fdStderr, STDERR_FILENO);
    std::fprintf(stderr, "kestrova: %s\n", NoWindowSystemText().c_str());
    std::fflush(stderr);
    // Nothing has been kept yet that exit handlers would need to write, and
    // the half-made toolkit must not be torn down.
    std::_Exit(1);
}

// Copies what fd holds, from its start, to standard error.
void Replay(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t nDone = 0; nDone < n;) {
            const ssize_t nWritten = ::write(STDERR_FILENO, buffer + nDone, static_cast<std::size_t>(n - nDone));
            if (nWritten <= 0) return;
            nDone += nWritten;
        }
    }
}

}  // namespace

std::unique_ptr<QApplication> StartToolkit(const char* pszProgram, const std::vector<std::string>& toolkitArguments) {
    // The toolkit keeps references to these for its whole life.
    static std::vector<std::string> s_arguments;
    static std::vector<char*> s_argv;
    static int s_argc = 0;
    s_arguments.assign(1, pszProgram ? pszProgram : "kestrova");
    s_arguments.insert(s_arguments.end(), toolkitArguments.begin(), toolkitArguments.end());
    s_argv.clear();
    for (std::string& argument : s_arguments) s_argv.push_back(argument.data());
    s_argv.push_back(nullptr);
    s_argc = static_cast<int>(s_arguments.size());
    g_toolkitArguments = toolkitArguments;

    // Standard error goes to a buffer while the toolkit starts: its own
    // messages, and those that libraries under it write there directly.
    std::fflush(stderr);
    const int fdBuffer = ::memfd_create("kestrova-start", MFD_CLOEXEC);
    g_fdStderr = fdBuffer >= 0 ? ::dup(STDERR_FILENO) : -1;
    if (g_fdStderr >= 0) ::dup2(fdBuffer, STDERR_FILENO);
    g_previousHandler = qInstallMessageHandler(&OnStartMessage);
    auto pApp = std::make_unique<QApplication>(s_argc, s_argv.data());
    qInstallMessageHandler(g_previousHandler);
    std::fflush(stderr);
    if (g_fdStderr >= 0) {
        ::dup2(g_fdStderr, STDERR_FILENO);
        ::close(g_fdStderr);
        g_fdStderr = -1;
        Replay(fdBuffer);
    }
    if (fdBuffer >= 0) ::close(fdBuffer);
    return pApp;
}

}  // namespace platform
