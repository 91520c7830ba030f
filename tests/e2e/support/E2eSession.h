// End-to-end session: the real kestrova binary on a private X server,
// driven by real X input (XTest) and observed through the screen.
//
//   E2eSession session;
//   ASSERT_TRUE(session.Start({.args = {}, .env = {{"LANG", "ja_JP.UTF-8"}}})) << session.Error();
//   const e2e::WindowId view = session.WaitForWindow("CKestrovaView");
//   ASSERT_NE(view, 0u) << session.Error();
//   const WindowRect r = session.Geometry(view);
//   session.Drag(e2e::kLeftButton, r.CentreX(), r.CentreY(), r.CentreX() + 40, r.CentreY(), 10);
//   EXPECT_TRUE(session.WaitUntil([&] { return session.PixelAt(r.CentreX() + 70, r.CentreY()).IsRed(); }));
//   session.KeyTap(XK_F4, {XK_Alt_L});
//   const ExitResult exit = session.WaitForExit();
//
// Every session starts its own Xvfb (-displayfd picks a free display, so
// sessions never clash with each other or with the runner's display) with
// one 1280 × 1024 × 24 screen and no window manager, so top-level windows
// have no decoration. All coordinates are root (screen) pixels. Nothing
// here throws; failures come back as false, 0 or an empty image, with the
// reason in Error(). The destructor kills the application (if still
// running) and the server, and removes the temporary configuration.
#pragma once

// Only the keysym names come from X11 here (plain macros XK_...); Xlib's
// own header would clash with test frameworks, so it stays in the source.
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct _XDisplay;

// Xlib's own names for the same things, so that tests may read like X code
// without Xlib's header; both repeat Xlib's definitions exactly, so either
// order of inclusion compiles.
typedef unsigned long Window;
#ifndef Button1
#define Button1 1
#define Button2 2
#define Button3 3
#endif

namespace e2e {

// X identifiers, as Xlib defines them (Window and KeySym are XIDs).
using WindowId = unsigned long;
using KeySymbol = unsigned long;

// Pointer buttons as X numbers them (also as Xlib's Button1..Button3).
inline constexpr unsigned kLeftButton = 1;
inline constexpr unsigned kMiddleButton = 2;
inline constexpr unsigned kRightButton = 3;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    // Loose colour classes for rendered lines (no blending is exact).
    bool IsRed() const noexcept { return r >= 200 && g <= 60 && b <= 60; }
    bool IsGreen() const noexcept { return g >= 200 && r <= 60 && b <= 60; }
    bool IsBlue() const noexcept { return b >= 200 && r <= 60 && g <= 60; }
    bool IsBlack() const noexcept { return r <= 8 && g <= 8 && b <= 8; }
    bool operator==(const Rgb&) const noexcept = default;
};

// A rectangle of the screen, RGB, row by row from the top.
struct Image {
    int x = 0;  // root position of the top-left pixel
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    bool Empty() const noexcept { return pixels.empty(); }
    // Pixel at root coordinates (rx, ry); black outside the image.
    Rgb AtRoot(int rx, int ry) const noexcept;
    // Pixel at image coordinates; black outside the image.
    Rgb At(int ix, int iy) const noexcept;
    // Binary PPM (P6); false when the file cannot be written.
    bool SavePpm(const std::string& path) const;
};

struct WindowRect {
    int x = 0;  // root coordinates of the top-left client pixel
    int y = 0;
    int width = 0;
    int height = 0;

    // The pixel the platform maps to client (width / 2, height / 2), which is
    // the origin of a view's projection.
    int CentreX() const noexcept { return x + width / 2; }
    int CentreY() const noexcept { return y + height / 2; }
};

struct LaunchOptions {
    std::vector<std::string> args;  // after argv[0]
    // Set (or, with an empty value, unset) in the application's environment,
    // on top of the runner's. DISPLAY (the private server) and
    // QT_QPA_PLATFORM (xcb) are set unless env names them; a launch whose env
    // names DISPLAY (a Wayland one, Weston::ClientEnv) needs no X server and
    // starts none.
    std::vector<std::pair<std::string, std::string>> env;
    // A fresh empty XDG_CONFIG_HOME for the run (ConfigHome()); false keeps
    // the runner's (or whatever env sets).
    bool bPrivateConfig = true;
    // The binary; empty takes $KESTROVA_BINARY.
    std::string binary;
    // Signals the application starts with ignored, as nohup or a shell's
    // background job would leave them; all others start with their default.
    std::vector<int> ignoredSignals;
    // Of descriptors 0, 1 and 2, those the application starts with closed,
    // as some launchers and service managers leave them; otherwise 0 is the
    // runner's and 1 and 2 go to the captured output.
    std::vector<int> closedDescriptors;
    // Limits the application starts with (setrlimit); `ulimit -n 8` sets
    // both, `ulimit -S -n 8` only the soft one.
    struct Limit {
        int nResource;  // RLIMIT_AS, RLIMIT_NOFILE, ...
        unsigned long long nSoft;
        unsigned long long nHard;
    };
    std::vector<Limit> limits;
};

struct ExitResult {
    bool bExited = false;  // false: still running at the timeout (then killed)
    int nExitCode = -1;    // exit status, or -1 when it died of a signal
    int nSignal = 0;       // the signal that ended it, else 0
    std::string out;       // everything it wrote to stdout and stderr
    std::string err;
};

class E2eSession {
public:
    E2eSession();
    ~E2eSession();
    E2eSession(const E2eSession&) = delete;
    E2eSession& operator=(const E2eSession&) = delete;

    // Starts the private server, then the application on it.
    bool Start(const LaunchOptions& options = {});
    // Only the server, for tests that run several launches in one session.
    bool StartServer();
    // Launches the application on the running server. One at a time: a
    // previous run must have exited (WaitForExit).
    bool Launch(const LaunchOptions& options = {});

    const std::string& Error() const noexcept { return m_strError; }
    // ":N" of the private server.
    std::string DisplayName() const;
    // The private configuration directory ("" without one). It lives until
    // the session ends, across launches.
    const std::string& ConfigHome() const noexcept { return m_strConfigHome; }
    _XDisplay* XDisplay() const noexcept { return m_pDisplay; }
    pid_t Pid() const noexcept { return m_nAppPid; }
    bool IsRunning();
    // What the running (or last) application has written to stdout so far.
    std::string Output() const;

    // First mapped top-level window (child of the root) whose name contains
    // titlePart (any name when empty); 0 at the timeout or when the
    // application exits first.
    WindowId WaitForTopLevel(const std::string& titlePart = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // First mapped window anywhere in the tree whose name (WM_NAME or
    // _NET_WM_NAME) equals name exactly; the platform names a view's native
    // window after the view's class, e.g. "CKestrovaView".
    WindowId WaitForWindow(const std::string& name, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The same for the first window whose name is any of names.
    WindowId WaitForWindow(const std::vector<std::string>& names,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The main frame and its picking view, once the view has painted (its
    // red x axis shows right of the centre); false, with Error(), if not.
    bool WaitForPaintedView(WindowId& frame, WindowId& view);
    // The window's name ("" when it has none or is gone).
    std::string WindowName(WindowId window);
    // Client geometry in root coordinates; all zero when the window is gone.
    WindowRect Geometry(WindowId window);

    // Asks a top-level window to close as a window manager's close box
    // does (WM_DELETE_WINDOW); false when the window is gone.
    bool Close(WindowId window);

    // Polls condition (every 20 ms) until it holds; false at the timeout.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Keys go to the window holding the input focus; with no window manager
    // the application sets it itself, a moment after the window appears.
    // True once the focus is on window or inside it.
    bool WaitForFocus(WindowId window, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The mapped pop-up windows (override-redirect children of the root, as
    // menus and tooltips are), in stacking order.
    std::vector<WindowId> PopupWindows();
    // True once some client holds the keyboard grab, as a pop-up menu does
    // while it takes keys; a menu that is drawn may not be listening yet.
    bool WaitForKeyboardGrab(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Opens a menu of the top-level window frame with Alt+key and waits
    // until its pop-up is mapped and takes the keyboard; false when it never
    // does (a screenshot goes to menu-failure.ppm). A pop-up still mapped
    // from the last menu must be gone first, or it would be taken for the
    // new one.
    bool OpenMenu(WindowId frame, KeySymbol key);

    // Real input through XTest; each call is flushed to the server before
    // it returns. Buttons: Button1 left, Button2 middle, Button3 right.
    void MoveTo(int x, int y);
    void Press(unsigned button);
    void Release(unsigned button);
    // A left click without a move: gives the window there the focus and
    // turns nothing in a view.
    void ClickAt(int x, int y) {
        MoveTo(x, y);
        Press(kLeftButton);
        Release(kLeftButton);
    }
    // Press at (x0, y0), nSteps moves evenly to (x1, y1), release there.
    // Between events it waits nStepDelayMs so that each move is delivered
    // as its own event.
    void Drag(unsigned button, int x0, int y0, int x1, int y1, int nSteps = 10, int nStepDelayMs = 10);
    // Wheel notches at the current pointer position: positive away from the
    // user (button 4), negative towards (button 5).
    void Wheel(int nNotches);
    // Presses the modifiers (keysyms such as XK_Control_L, XK_Shift_L,
    // XK_Alt_L) in order, taps the key, releases the modifiers in reverse.
    void KeyTap(KeySymbol key, std::initializer_list<KeySymbol> modifiers = {});

    // The screen read back; an empty image when the rectangle is off screen.
    Image Capture(int x, int y, int width, int height);
    Image Capture(const WindowRect& rect) { return Capture(rect.x, rect.y, rect.width, rect.height); }
    Rgb PixelAt(int x, int y);
    // The rectangle once it has stopped changing: the later of two captures
    // interval apart that agree; empty when it does not settle before the
    // timeout. "Nothing changed" compares settled pictures, the later taken
    // at least interval after the input, so that a frame still being drawn
    // is never taken for a change, nor a change still to come missed
    // within that time.
    Image SettledCapture(const WindowRect& rect, std::chrono::milliseconds interval = std::chrono::milliseconds(150),
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The whole screen as a PPM file.
    bool SaveScreenshot(const std::string& path);

    // Sends the application a signal; false when it is not running.
    bool Signal(int nSignal);
    // Ends the X server as a crash would, under the running application.
    void KillServer();

    // Waits for the application to end; kills it (SIGKILL) at the timeout.
    ExitResult WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // SIGTERM, then SIGKILL when it has not ended within a second.
    ExitResult Kill();

private:
    void StopServer();
    void Fail(std::string strError);
    void Sync();
    ExitResult Collect(int nStatus, bool bExited);

    pid_t m_nServerPid = -1;
    int m_nDisplay = -1;
    _XDisplay* m_pDisplay = nullptr;
    pid_t m_nAppPid = -1;
    bool m_bReaped = false;  // the run has ended; m_nExitStatus holds its status
    int m_nExitStatus = 0;
    std::string m_strTempDir;  // holds the captured output and the config home
    std::string m_strConfigHome;
    std::string m_strOutPath;
    std::string m_strErrPath;
    std::string m_strError;
};

}  // namespace e2e
