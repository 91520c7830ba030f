// A private weston for end-to-end runs of the real binary on Wayland.
//
//   e2e::Weston weston;
//   ASSERT_TRUE(weston.Start({.nScale = 2})) << weston.Error();
//   E2eSession session;
//   ASSERT_TRUE(session.Launch({.env = weston.ClientEnv()})) << session.Error();
//   const auto view = weston.WaitForView(session.Pid(), "sub-surface");
//   const e2e::Image shot = weston.Screenshot();
//
// Headless (the default): one output of 1280 × 1024 logical pixels, the
// desktop shell (which places a window where it likes: see Scene) and no
// seat, so nothing can give input; the picture is read back with weston's
// screenshooter. Nested (nestedDisplay set, e.g. a session's private Xvfb):
// weston's x11 back end shows its one output of 1280 × 1024 device pixels
// in one X window at the root's top-left corner, the X server's pointer and
// keyboard are weston's seat, so XTest input on that server reaches the
// application through the compositor, and kiosk-shell shows a top-level
// window full size at the output's origin (or the desktop shell, as
// bDesktopShell asks). Either runs on a socket in a
// private runtime directory (mode 0700), with weston's debug protocol on
// (for the screenshooter and the scene graph). Nothing here throws; failures
// come back as false or empty, with the reason in Error().
#pragma once

#include <E2eSession.h>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace e2e {

struct WestonOptions {
    int nScale = 1;
    // ":N" of an X server to run on (x11 back end); empty for headless.
    std::string nestedDisplay;
    // Nested, the desktop shell in place of kiosk-shell: a window where the
    // shell places it, at its own size, with the title bar its toolkit draws.
    bool bDesktopShell = false;
};

// One view of weston's scene graph, in the output's logical coordinates.
struct SceneView {
    std::string role;   // "xdg_toplevel", "wl_subsurface", ...
    std::string label;  // e.g. "top-level window '無題 - Kestrova' of kestrova", "sub-surface"
    pid_t pid = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) × [y0, y1)
};

class Weston {
public:
    Weston();
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool Start(const WestonOptions& options = {});
    // Ends the compositor: SIGTERM, which removes its socket; with bAbrupt
    // SIGKILL, which leaves the socket behind with nobody listening.
    void Stop(bool bAbrupt = false);
    const std::string& Error() const noexcept { return m_strError; }
    int Scale() const noexcept { return m_options.nScale; }

    // What puts a client on this compositor (and off any X server).
    std::vector<std::pair<std::string, std::string>> ClientEnv() const;

    // The scene graph now (weston-debug scene-graph); empty on failure.
    std::vector<SceneView> Scene();
    // The first view of process pid whose label contains labelPart, once it
    // holds still; an empty one (x0 == x1) at the timeout.
    SceneView WaitForView(pid_t pid, const std::string& labelPart,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The whole output in device pixels, through weston's screenshooter (it
    // reads the output's next repaint); empty on failure.
    Image Screenshot();

private:
    void Fail(std::string strError) { m_strError = std::move(strError); }
    // Runs a weston client to its end with stdout to outPath; false unless
    // it exits with status 0 within the timeout.
    bool RunClient(const std::vector<std::string>& args, const std::string& outPath,
                   std::chrono::milliseconds timeout);

    WestonOptions m_options;
    pid_t m_nPid = -1;
    std::string m_strRuntimeDir;
    std::string m_strSocket;
    std::string m_strError;
};

}  // namespace e2e
