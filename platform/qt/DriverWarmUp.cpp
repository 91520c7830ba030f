#include "DriverWarmUp.h"

#include "LegacyGL.h"

#include <QAccessible>
#include <QColorSpace>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformnativeinterface.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

// Why this exists: the first OpenGL window makes GLX load the driver (the
// software rasteriser brings LLVM, tens of milliseconds of relocation) and
// build its per-display state (the config tables, another twenty or so),
// all on the user-interface thread and only once the toolkit, the fonts and
// the frame are done. Done here, it runs while the frame is being built.
//
// It uses the toolkit's own X11 connection, so that what it builds is what
// the toolkit's GLX calls find later; Xlib, XCB and GLX all allow that from
// a second thread. Nothing the user sees is touched: no window is shown and
// nothing is drawn. When any of it fails, GLX has cached nothing and the
// first window does the work itself, as it always did.
//
// On Wayland the same work is EGL's: the first OpenGL window has the
// toolkit get and initialise the EGL display of its Wayland connection,
// which loads the driver and makes the driver's round trips to the
// compositor. Asked for the same display in the same way, EGL gives the
// toolkit the one initialised here; the driver makes its round trips on an
// event queue of its own, which libwayland allows from any thread. EGL's
// functions are looked up in the process, where the toolkit's libraries
// have put them, so that no run loads a library for this alone.
//
// On X11 the thread then makes the first view's context, through the
// toolkit as the view would: the first context of a process costs the
// driver several times what a later one does, and the toolkit makes a
// window of its own to ask the context what it is. The user-interface
// thread waits for all of it before it shows its windows, not only for
// the driver: libxcb 1.15 spins for ever in a thread that stops waiting
// for a reply while another thread still waits for an earlier one (its
// remove_reader never moves along its list). Two threads waiting on the
// toolkit's connection at once, as the context's making and the frame's
// showing or its status bar's reading of the lock keys would (four starts
// in ten here), risk a hang at every start, and one start in a hundred
// whose display went away at that moment hung here. So nothing of the
// platform's waits for a reply of the display until this work is over.
//
// A context is bound to no window until it is first made current, so the
// view gets what it would have made itself; it is handed over only when
// the view asks for the format it was made with. The toolkit allows a
// context to be made on one thread and moved to the one that uses it;
// which drivers it is tried with is said at SoftwareRasteriser.

namespace platform {

namespace {

std::atomic<bool> g_bDriverLoadedApart{false};

// Set on the thread itself (EndOnBrokenDisplay).
thread_local bool t_bOnWarmUpThread = false;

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
        // This late the toolkit may be half gone; the process ends anyway.
        static_cast<void>(m_pContext.release());
        static_cast<void>(m_pLost.release());
    }

    bool Running() noexcept {
        if (!m_thread.joinable()) return false;
        const std::lock_guard lock(m_mutex);
        return !m_bFinished;
    }

    enum class ContextWork { Skip, Make, MakeAndLose };

    // nContext: whether to make the first view's context once the driver is
    // set up (X11 only).
    bool Start(Display* pDisplay, void* pWaylandDisplay, ContextWork nContext) noexcept {
        try {
            m_pUserInterfaceThread = QThread::currentThread();
            m_contextFormat = ContextFormat();
            m_thread = std::thread([this, pDisplay, pWaylandDisplay, nContext] {
                t_bOnWarmUpThread = true;
                bool bContextFromHere = false;
                if (pDisplay != nullptr) {
                    bContextFromHere = WarmUp(pDisplay);
                } else {
                    WarmUpWayland(pWaylandDisplay);
                }
                if (nContext != ContextWork::Skip && bContextFromHere) MakeContext(nContext == ContextWork::MakeAndLose);
                {
                    const std::lock_guard lock(m_mutex);
                    m_bFinished = true;
                }
                m_finished.notify_all();
            });
            return true;
        } catch (...) {
            return false;
        }
    }

    // The user-interface thread only, as the rest below.
    void WaitForWork() noexcept {
        if (!m_thread.joinable()) return;
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [this] { return m_bFinished; });
    }

    void Join() noexcept {
        if (m_thread.joinable()) m_thread.join();
        m_pLost.reset();
    }

    // Lets go of what nobody took, while the toolkit is still whole.
    void End() noexcept {
        Join();
        m_pContext.reset();
    }

    std::unique_ptr<QOpenGLContext> TakeContext(const QSurfaceFormat& format) noexcept {
        Join();
        std::unique_ptr<QOpenGLContext> pContext = std::move(m_pContext);
        if (pContext && Fits(*pContext, format)) return pContext;
        return nullptr;
    }

    // Whether the view, asking for format, would make the context made
    // early. A view asks once its window exists, so it asks for what the
    // window's configuration has: the buffers the early context got, for
    // it was made for the window's own format, the application's default.
    // What the toolkit tells the driver besides the buffers must be what
    // the early context was asked for.
    bool Fits(const QOpenGLContext& context, const QSurfaceFormat& format) const noexcept {
        const QSurfaceFormat made = context.format();
        const QSurfaceFormat& asked = m_contextFormat;
        return format.renderableType() == asked.renderableType() && format.profile() == asked.profile() &&
               format.version() == asked.version() && format.options() == asked.options() &&
               format.redBufferSize() == made.redBufferSize() && format.greenBufferSize() == made.greenBufferSize() &&
               format.blueBufferSize() == made.blueBufferSize() && format.alphaBufferSize() == made.alphaBufferSize() &&
               format.depthBufferSize() == made.depthBufferSize() &&
               format.stencilBufferSize() == made.stencilBufferSize() && format.samples() == made.samples() &&
               format.swapBehavior() == made.swapBehavior() && format.swapInterval() == made.swapInterval() &&
               format.colorSpace() == made.colorSpace();
    }

    // What the first view asks for: the application's default format (it
    // is the one a view's descriptor gives).
    static QSurfaceFormat ContextFormat() { return LegacyDesktopGL(QSurfaceFormat::defaultFormat()); }

private:
    // Returns whether the driver is one that the early context may be made
    // with (SoftwareRasteriser).
    static bool WarmUp(Display* pDisplay) noexcept {
        // The vendor library that GLX dispatches the display to, found (one
        // round trip) and loaded without setting the display up, so that
        // the set-up's first part (its round trips, the server's
        // configurations read) loads nothing and goes on, on a thread of
        // its own, beside the driver's loading: 2 to 3 % of the time to the
        // first frame, side by side under a real-time scheduling class, and
        // within the noise under the ordinary one (bench/README.md).
        glXGetClientString(pDisplay, GLX_VENDOR);
        const char* pszExtensions = nullptr;
        std::atomic<bool> bLoadOver{false};
        std::thread setUp;
        try {
            setUp = std::thread([pDisplay, &pszExtensions, &bLoadOver] {
                t_bOnWarmUpThread = true;
                WaitUntilDriverLoading(bLoadOver);
                pszExtensions = QueryExtensions(pDisplay);
            });
        } catch (...) {
        }
        // Mesa's driver file is loaded by name first: GLX would load it all
        // the same, but side by side this start-up came out about 5 %
        // quicker. Every gallium driver is that one file under another
        // name; with another vendor's GLX it is loaded and let go again.
        void* pDriver = LoadDriver();
        bLoadOver.store(true);
        if (setUp.joinable()) {
            setUp.join();
        } else {
            pszExtensions = QueryExtensions(pDisplay);
        }
        // GLX holds the driver now if it took it; otherwise it goes again.
        if (pDriver != nullptr) dlclose(pDriver);
        return SoftwareRasteriser(pDisplay, pszExtensions);
    }

    // The first GLX query of a display sets up everything GLX keeps for it:
    // its screens (some round trips and the server's configurations read),
    // then the driver, then the driver's configurations matched against
    // the server's.
    static const char* QueryExtensions(Display* pDisplay) noexcept {
        return glXQueryExtensionsString(pDisplay, DefaultScreen(pDisplay));
    }

    // Returns once the driver file is among the process's libraries, which
    // it is as soon as its loading has begun, or once that loading is over
    // (or was never begun). GLX's own load of the file then waits for this
    // one and finds it loaded: it cannot come first and load it in its
    // own way while this one waits.
    static void WaitUntilDriverLoading(const std::atomic<bool>& bLoadOver) noexcept {
#ifdef KESTROVA_GL_DRIVER
        const auto isDriver = [](dl_phdr_info* pInfo, std::size_t, void*) {
            return pInfo->dlpi_name != nullptr && std::strcmp(pInfo->dlpi_name, KESTROVA_GL_DRIVER) == 0 ? 1 : 0;
        };
        while (!bLoadOver.load() && dl_iterate_phdr(isDriver, nullptr) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
#else
        static_cast<void>(bLoadOver);
#endif
    }

    // The driver file and the libraries it brings (LLVM above all) hold
    // tens of thousands of references to their own symbols, and the loader
    // looks each one up through every library of the process first, all
    // under the lock that any other thread's library loading, thread start
    // or first use of a library's thread-local data waits for. Loaded with
    // its own libraries searched first, it takes half the instructions, and
    // binds every symbol to what it would have bound to anyway, save two
    // kinds: the standard streams, which the program holds copies of (the
    // pointers are the same while nobody reassigns them), and template code
    // that the program and the C++ library both carry (the same code). What
    // would differ is anything that puts a symbol of its own ahead of the C
    // library's: a preloaded library, an auditor, another allocator, a
    // sanitizer. Then, or when KESTROVA_DRIVER_WARMUP is "global-driver",
    // the driver is loaded as GLX loads it. Mesa's own later load of the
    // same file, for all the process, finds it loaded.
    static void* LoadDriver() noexcept {
#ifdef KESTROVA_GL_DRIVER
        if (DriverMayBindToItself()) {
            if (void* pDriver = dlopen(KESTROVA_GL_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND)) {
                g_bDriverLoadedApart.store(true);
                return pDriver;
            }
        }
        return dlopen(KESTROVA_GL_DRIVER, RTLD_NOW | RTLD_GLOBAL);
#else
        return nullptr;
#endif
    }

    // The early context is made only with Mesa's software rasterisers, the
    // drivers whose first context is dear (their compiler starts with it)
    // and which are known to take contexts made on one thread and used on
    // another (the toolkit's own threaded rendering does so). The toolkit's
    // own test for that would make a whole context of its own first, which
    // costs more than making the view's. Any other driver, or one that
    // cannot say what it is without a context, leaves the context to the
    // view.
    static bool SoftwareRasteriser(Display* pDisplay, const char* pszExtensions) noexcept {
        if (pszExtensions == nullptr || !HasName(pszExtensions, "GLX_MESA_query_renderer")) return false;
        auto* pQuery = reinterpret_cast<PFNGLXQUERYRENDERERSTRINGMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
        if (pQuery == nullptr) return false;
        const char* pszDevice = pQuery(pDisplay, DefaultScreen(pDisplay), 0, GLX_RENDERER_DEVICE_ID_MESA);
        if (pszDevice == nullptr) return false;
        const std::string_view device(pszDevice);
        return device.starts_with("llvmpipe") || device.starts_with("softpipe");
    }

    // Whether the space-separated list holds the name.
    static bool HasName(const char* pszList, const char* pszName) noexcept {
        const std::size_t nLength = std::strlen(pszName);
        for (const char* p = std::strstr(pszList, pszName); p != nullptr; p = std::strstr(p + 1, pszName)) {
            if ((p == pszList || p[-1] == ' ') && (p[nLength] == ' ' || p[nLength] == '\0')) return true;
        }
        return false;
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
        const auto has = [pszClient](const char* pszName) { return pszClient != nullptr && HasName(pszClient, pszName); };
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

    // On the thread: a context it made, good or not, goes to the
    // user-interface thread, which alone then uses or deletes it.
    void MakeContext(bool bLose) noexcept {
        try {
            auto pContext = std::make_unique<QOpenGLContext>();
            pContext->setFormat(m_contextFormat);
            const bool bMade = pContext->create() && !pContext->isOpenGLES() && !bLose;
            if (QOpenGLContextGroup* pGroup = pContext->shareGroup()) pGroup->moveToThread(m_pUserInterfaceThread);
            pContext->moveToThread(m_pUserInterfaceThread);
            if (!bMade) {
                const std::lock_guard lock(m_mutex);
                m_pLost = std::move(pContext);
                return;
            }
            const std::lock_guard lock(m_mutex);
            m_pContext = std::move(pContext);
        } catch (...) {
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_bFinished = false;
    QThread* m_pUserInterfaceThread = nullptr;
    QSurfaceFormat m_contextFormat;
    std::unique_ptr<QOpenGLContext> m_pContext;
    // A context that failed; deleted where it now lives.
    std::unique_ptr<QOpenGLContext> m_pLost;
};

WarmUpThread* g_pThread = nullptr;

// The X server can go away at any moment. Xlib then calls its I/O error
// handler on whichever thread found out, and the toolkit's ends the process
// right there with exit(), whose handlers destroy every static. Called on
// the warm-up thread, that ran beside a user-interface thread still at work
// or waiting for it: the toolkit's globals freed under it (a crash), or the
// lock it waited on destroyed (a hang). Called on the user-interface thread
// while the warm-up thread is still inside the driver, it destroys the
// driver's statics under that one. So while the early work runs, a broken
// connection found on either thread ends the process at once, with the
// toolkit's status and no exit handlers, as a killed process ends; after
// it, the toolkit's handler has it as before. Nothing is lost by that: the
// settings are stored when they change, never at exit. (A break in the
// middle of GLX's own set-up of the display can still crash in Mesa, which
// reads a reply that never came; it does the same on the user-interface
// thread without any of this.)
XIOErrorHandler g_pToolkitIOErrorHandler = nullptr;

int EndOnBrokenDisplay(Display* pDisplay) {
    if (!t_bOnWarmUpThread && (g_pThread == nullptr || !g_pThread->Running()))
        return g_pToolkitIOErrorHandler(pDisplay);
    std::fputs("The X11 connection broke while the OpenGL driver was being set up\n", stderr);
    std::fflush(stdout);
    std::_Exit(1);
}

// Gives the toolkit its handler back, unless somebody has put another one
// in since.
void RestoreToolkitIOErrorHandler() noexcept {
    if (g_pToolkitIOErrorHandler == nullptr) return;
    XIOErrorHandler pCurrent = XSetIOErrorHandler(g_pToolkitIOErrorHandler);
    if (pCurrent != &EndOnBrokenDisplay) XSetIOErrorHandler(pCurrent);
    g_pToolkitIOErrorHandler = nullptr;
}

// KESTROVA_DRIVER_WARMUP: empty for all the early work, else what to leave
// out of it (DriverWarmUp.h).
std::string_view WarmUpSwitch() noexcept {
    const char* pszSwitch = std::getenv("KESTROVA_DRIVER_WARMUP");
    return pszSwitch != nullptr ? pszSwitch : "";
}

}  // namespace

bool DriverMayBindToItself() noexcept {
    if (WarmUpSwitch() == "global-driver") return false;
    for (const char* pszName : {"LD_PRELOAD", "LD_AUDIT"}) {
        if (const char* pszValue = std::getenv(pszName); pszValue != nullptr && *pszValue != '\0') return false;
    }
    // Each entry point as the process finds it against the one its own
    // library defines: a difference is someone else's definition first.
    void* pC = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    void* pCxx = dlopen("libstdc++.so.6", RTLD_LAZY | RTLD_NOLOAD);
    bool bOwn = pC != nullptr && pCxx != nullptr;
    const auto own = [&bOwn](void* pLibrary, const char* pszName) {
        void* pDefined = bOwn ? dlsym(pLibrary, pszName) : nullptr;
        bOwn = pDefined != nullptr && pDefined == dlsym(RTLD_DEFAULT, pszName);
    };
    for (const char* pszName : {"malloc", "calloc", "realloc", "free", "aligned_alloc", "posix_memalign", "memalign"})
        own(pC, pszName);
    // operator new and delete, plain and with a size.
    for (const char* pszName : {"_Znwm", "_Znam", "_ZdlPv", "_ZdaPv", "_ZdlPvm", "_ZdaPvm"}) own(pCxx, pszName);
    if (bOwn) {
        // The driver's libraries would use the C library's own stream
        // pointers, the program its copies.
        auto* pOut = static_cast<FILE**>(dlsym(pC, "stdout"));
        auto* pErr = static_cast<FILE**>(dlsym(pC, "stderr"));
        bOwn = pOut != nullptr && pErr != nullptr && *pOut == stdout && *pErr == stderr;
    }
    if (pC != nullptr) dlclose(pC);
    if (pCxx != nullptr) dlclose(pCxx);
    return bOwn;
}

bool DriverLoadedApart() noexcept { return g_bDriverLoadedApart.load(); }

void BeginDriverWarmUp() noexcept {
    if (g_pThread != nullptr) return;
    const std::string_view mode = WarmUpSwitch();
    if (mode == "0") return;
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
    auto nContext = WarmUpThread::ContextWork::Skip;
    if (pDisplay != nullptr) {
        if (mode == "lose-context") {
            nContext = WarmUpThread::ContextWork::MakeAndLose;
        } else if (mode != "driver") {
            nContext = WarmUpThread::ContextWork::Make;
        }
        // The toolkit sets up its OpenGL integration for the display the
        // first time anything asks for it, with no lock: were that the
        // thread's context and the frame's first OpenGL window at once,
        // both would set it up. Asked here, it is set up before either.
        QPlatformIntegration* pIntegration = QGuiApplicationPrivate::platformIntegration();
        if (nContext != WarmUpThread::ContextWork::Skip &&
            (pIntegration == nullptr || !pIntegration->hasCapability(QPlatformIntegration::OpenGL)))
            nContext = WarmUpThread::ContextWork::Skip;
        // The toolkit's accessibility bridge reads the display's root window
        // when the first widget is named, which the frame does while the
        // work runs: set up here, before it.
        static_cast<void>(QAccessible::isActive());
    }
    static WarmUpThread s_thread;
    if (pDisplay != nullptr) g_pToolkitIOErrorHandler = XSetIOErrorHandler(&EndOnBrokenDisplay);
    if (s_thread.Start(pDisplay, pWaylandDisplay, nContext)) {
        g_pThread = &s_thread;
    } else {
        RestoreToolkitIOErrorHandler();
    }
}

void WaitForDriverWarmUp() noexcept {
    if (g_pThread != nullptr) g_pThread->WaitForWork();
}

std::unique_ptr<QOpenGLContext> TakeEarlyContext(const QSurfaceFormat& format) noexcept {
    return g_pThread != nullptr ? g_pThread->TakeContext(format) : nullptr;
}

void FinishDriverWarmUp() noexcept {
    if (g_pThread != nullptr) g_pThread->End();
    RestoreToolkitIOErrorHandler();
}

}  // namespace platform
