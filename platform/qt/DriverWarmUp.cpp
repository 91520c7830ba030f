#include "DriverWarmUp.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

// Why this exists: the first OpenGL window makes GLX load the driver (the
// software rasteriser brings LLVM, tens of milliseconds of relocation) and
// build its per-display state (the config tables, another twenty or so),
// all on the user-interface thread and only once the toolkit, the fonts and
// the frame are done. Done here, it runs while the frame is being built.
//
// It uses the toolkit's own X11 connection, so that what it builds is what
// the toolkit's GLX calls find later; Xlib, XCB and GLX all allow that from
// a second thread. Nothing the user sees is touched: no window, no context,
// no drawing. When any of it fails, GLX has cached nothing and the first
// window does the work itself, as it always did.
//
// On Wayland the same work is EGL's: the first OpenGL window has the
// toolkit get and initialise the EGL display of its Wayland connection,
// which loads the driver and makes the driver's round trips to the
// compositor. Asked for the same display in the same way, EGL gives the
// toolkit the one initialised here; the driver makes its round trips on an
// event queue of its own, which libwayland allows from any thread. EGL's
// functions are looked up in the process, where the toolkit's libraries
// have put them, so that no run loads a library for this alone.

namespace platform {

namespace {

// The thread, joined by the first caller that needs its work. A process
// that ends without that (exit() from anywhere, the toolkit's own exit when
// its display goes away) waits for it here a little, among the static
// destructors, and then leaves it be: a thread stuck on a display that has
// gone must not hold the exit up, nor an exit called on the thread itself.
class WarmUpThread {
public:
    WarmUpThread() = default;
    WarmUpThread(const WarmUpThread&) = delete;
    WarmUpThread& operator=(const WarmUpThread&) = delete;
    ~WarmUpThread() {
        if (!m_thread.joinable()) return;
        bool bDone = m_thread.get_id() != std::this_thread::get_id();
        if (bDone) {
            std::unique_lock lock(m_mutex);
            bDone = m_finished.wait_for(lock, std::chrono::seconds(1), [this] { return m_bFinished; });
        }
        if (bDone) {
            m_thread.join();
        } else {
            m_thread.detach();
        }
    }

    bool Start(Display* pDisplay, void* pWaylandDisplay) noexcept {
        try {
            m_thread = std::thread([this, pDisplay, pWaylandDisplay] {
                if (pDisplay != nullptr) {
                    WarmUp(pDisplay);
                } else {
                    WarmUpWayland(pWaylandDisplay);
                }
                {
                    const std::lock_guard lock(m_mutex);
                    m_bFinished = true;
                }
                m_finished.notify_all();
            });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    // The user-interface thread only.
    void Join() noexcept {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    static void WarmUp(Display* pDisplay) noexcept {
        // Mesa's driver file is loaded by name first: GLX would load it all
        // the same, but side by side this start-up came out about 5 %
        // quicker. Every gallium driver is that one file under another
        // name; with another vendor's GLX it is loaded and let go again.
        void* pDriver = nullptr;
#ifdef KESTROVA_GL_DRIVER
        pDriver = dlopen(KESTROVA_GL_DRIVER, RTLD_NOW | RTLD_GLOBAL);
#endif
        // The first GLX query of a display sets up everything GLX keeps for
        // it: the vendor library, the driver and its screens.
        glXQueryExtensionsString(pDisplay, DefaultScreen(pDisplay));
        // GLX holds the driver now if it took it; otherwise it goes again.
        if (pDriver != nullptr) dlclose(pDriver);
    }

    // As the toolkit's Wayland EGL integration asks for its display: the
    // platform display of the Wayland connection when EGL offers platform
    // displays for Wayland, else the plain display of that connection.
    static void WarmUpWayland(void* pWaylandDisplay) noexcept {
        auto* pGetProcAddress = reinterpret_cast<decltype(&eglGetProcAddress)>(dlsym(RTLD_DEFAULT, "eglGetProcAddress"));
        auto* pQueryString = reinterpret_cast<decltype(&eglQueryString)>(dlsym(RTLD_DEFAULT, "eglQueryString"));
        auto* pGetDisplay = reinterpret_cast<decltype(&eglGetDisplay)>(dlsym(RTLD_DEFAULT, "eglGetDisplay"));
        auto* pInitialize = reinterpret_cast<decltype(&eglInitialize)>(dlsym(RTLD_DEFAULT, "eglInitialize"));
        if (pGetProcAddress == nullptr || pQueryString == nullptr || pGetDisplay == nullptr || pInitialize == nullptr)
            return;
        const char* pszClient = pQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        const auto has = [pszClient](const char* pszName) {
            if (pszClient == nullptr) return false;
            const std::size_t nLength = std::strlen(pszName);
            for (const char* p = std::strstr(pszClient, pszName); p != nullptr; p = std::strstr(p + 1, pszName)) {
                if ((p == pszClient || p[-1] == ' ') && (p[nLength] == ' ' || p[nLength] == '\0')) return true;
            }
            return false;
        };
        EGLDisplay display = EGL_NO_DISPLAY;
        if (has("EGL_EXT_platform_base")) {
            if (has("EGL_KHR_platform_wayland") || has("EGL_EXT_platform_wayland") || has("EGL_MESA_platform_wayland")) {
                auto* pGetPlatformDisplay =
                    reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(pGetProcAddress("eglGetPlatformDisplayEXT"));
                if (pGetPlatformDisplay == nullptr) return;
                display = pGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, pWaylandDisplay, nullptr);
            } else {
                // The toolkit would not find a display for Wayland either.
                return;
            }
        } else {
            display = pGetDisplay(static_cast<EGLNativeDisplayType>(pWaylandDisplay));
        }
        EGLint nMajor = 0;
        EGLint nMinor = 0;
        if (display != EGL_NO_DISPLAY) pInitialize(display, &nMajor, &nMinor);
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_bFinished = false;
};

WarmUpThread* g_pThread = nullptr;

}  // namespace

void BeginDriverWarmUp() noexcept {
    if (g_pThread != nullptr) return;
    if (const char* pszSwitch = std::getenv("KESTROVA_DRIVER_WARMUP"); pszSwitch != nullptr && std::strcmp(pszSwitch, "0") == 0)
        return;
    if (qGuiApp == nullptr) return;
    auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* pDisplay = pX11 != nullptr ? pX11->display() : nullptr;
    void* pWaylandDisplay = nullptr;
    if (pDisplay != nullptr) {
        // The toolkit has made Xlib thread-safe already; asking again costs
        // nothing and holds with any Xlib.
        if (XInitThreads() == 0) return;
    } else if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QPlatformNativeInterface* pNative = QGuiApplication::platformNativeInterface();
        pWaylandDisplay = pNative != nullptr ? pNative->nativeResourceForIntegration(QByteArrayLiteral("wl_display")) : nullptr;
        if (pWaylandDisplay == nullptr) return;
    } else {
        return;
    }
    static WarmUpThread s_thread;
    if (s_thread.Start(pDisplay, pWaylandDisplay)) g_pThread = &s_thread;
}

void FinishDriverWarmUp() noexcept {
    if (g_pThread != nullptr) g_pThread->Join();
}

}  // namespace platform
