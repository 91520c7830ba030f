#include "start/ToolkitStart.h"

#include "start/DisplayLoss.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
std::vector<HeldMessage> g_held;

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

std::string XDisplayNamed() {
    const std::string strDisplay = SwitchValue("display");
    return strDisplay.empty() ? Variable("DISPLAY") : strDisplay;
}

// One line: why no window can be shown, and what to do about it.
std::string NoWindowSystemText() {
    std::string strPlatform = SwitchValue("platform");
    if (strPlatform.empty()) strPlatform = Variable("QT_QPA_PLATFORM");
    const std::string strDisplay = XDisplayNamed();
    const std::string strWayland = Variable("WAYLAND_DISPLAY");
    std::string strNamed;
    if (!strDisplay.empty()) strNamed = "DISPLAY=" + strDisplay;
    if (!strWayland.empty()) strNamed += (strNamed.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + strWayland);
    const std::string strPlatformSaid = "表示方式 QT_QPA_PLATFORM=" + strPlatform;
    // What to do is said for the program as installed, started from a
    // terminal or a desktop entry.
    std::string strReason;
    std::string strRemedy;
    if (strNamed.empty()) {
        strReason = strPlatform.empty() ? "DISPLAY も WAYLAND_DISPLAY も設定されていません。"
                                        : strPlatformSaid + " を使えませんでした (DISPLAY も WAYLAND_DISPLAY も設定されていません)。";
        strRemedy =
            "デスクトップのセッションの中で起動するか、表示先を DISPLAY (X11) か WAYLAND_DISPLAY (Wayland) "
            "で指定してください。";
    } else {
        strReason = (strPlatform.empty() ? std::string() : strPlatformSaid + " で") + "表示先 (" + strNamed +
                    ") に接続できませんでした。";
        strRemedy =
            "表示先が動いていて接続を許しているかを確かめるか、デスクトップのセッションの中で起動してください。";
    }
    return "画面を表示できないため起動できません: " + strReason + strRemedy;
}

// While the toolkit starts, its messages are held back. Its fatal one is
// the one it gives when no window system can be used: our line replaces
// it, the warnings that led up to it, and the abort after it.
void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    EndIfConnectionBroke(text);
    if (type != QtFatalMsg) {
        g_held.push_back({type, context.category ? context.category : "", text});
        return;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "kestrova: %s\n", NoWindowSystemText().c_str());
    std::fflush(stderr);
    // Nothing has been kept yet that exit handlers would need to write, and
    // the half-made toolkit must not be torn down.
    std::_Exit(1);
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

    CatchDisplayLoss(XDisplayNamed(), Variable("WAYLAND_DISPLAY"));
    g_previousHandler = qInstallMessageHandler(&OnStartMessage);
    auto pApp = std::make_unique<QApplication>(s_argc, s_argv.data());
    WatchDisplayConnection(g_previousHandler);
    // Started: what it said meanwhile goes out as it would have.
    for (const HeldMessage& message : g_held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        if (g_previousHandler != nullptr) {
            g_previousHandler(message.type, context, message.text);
        } else {
            std::fprintf(stderr, "%s\n", message.text.toLocal8Bit().constData());
        }
    }
    g_held.clear();
    return pApp;
}

}  // namespace platform
