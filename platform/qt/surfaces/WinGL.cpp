#include "start/QtBackend.h"

#include "surfaces/LegacyGL.h"
#include "surfaces/SelectionWarmUp.h"
#include "start/StartupProbe.h"
#include "windows/ViewWindow.h"
#include "WindowSystem.h"

#include <EGL/egl.h>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <memory>

struct HGLRC__ {
    std::unique_ptr<QOpenGLContext> pContext;
    // Set where frames are presented with EGL directly (SwapBuffers).
    bool bSwapWithEGL = false;
};

namespace {

// The context last made current through wglMakeCurrent, while it is.
HGLRC g_pCurrent = nullptr;

// The surface offers two formats: 1 double-buffered, 2 single-buffered,
// both RGBA with the deepest depth buffer the driver gives (24 or 32 bits).
constexpr int kDoubleBuffered = 1;
constexpr int kSingleBuffered = 2;

bool Usable(const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    return ppfd != nullptr && (ppfd->dwFlags & PFD_DRAW_TO_WINDOW) && (ppfd->dwFlags & PFD_SUPPORT_OPENGL) &&
           ppfd->iPixelType == PFD_TYPE_RGBA;
}

QSurfaceFormat FormatFor(int iPixelFormat, const PIXELFORMATDESCRIPTOR& pfd) {
    QSurfaceFormat format = platform::LegacyDesktopGL(QSurfaceFormat::defaultFormat());
    format.setSwapBehavior(iPixelFormat == kDoubleBuffered ? QSurfaceFormat::DoubleBuffer
                                                           : QSurfaceFormat::SingleBuffer);
    const int nColour = pfd.cColorBits >= 24 || pfd.cColorBits == 0 ? 8 : 5;
    format.setRedBufferSize(nColour);
    format.setGreenBufferSize(nColour);
    format.setBlueBufferSize(nColour);
    format.setAlphaBufferSize(pfd.cAlphaBits ? 8 : -1);
    // Drivers rarely offer 32 depth bits on a window; 24 is the closest.
    format.setDepthBufferSize(pfd.cDepthBits > 24 ? 24 : pfd.cDepthBits);
    format.setStencilBufferSize(pfd.cStencilBits ? 8 : -1);
    return format;
}

}  // namespace

HDC platform::QtBackend::GetDC(HWND hWnd) noexcept {
    auto* pView = dynamic_cast<platform::ViewWindow*>(platform::FromHandle(hWnd));
    return pView ? pView->AcquireDC() : nullptr;
}

int platform::QtBackend::ReleaseDC(HWND, HDC hDC) noexcept {
    // The device context is counted on its own and may outlive its window,
    // which is not looked at.
    if (hDC == nullptr) return 0;
    platform::LogEvent(platform::testing::Event::ReleaseDC);
    platform::ReleaseSurfaceDC(platform::SurfaceOf(hDC));
    return 1;
}

HDC platform::QtBackend::BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) noexcept {
    auto* pView = dynamic_cast<platform::ViewWindow*>(platform::FromHandle(hWnd));
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = pView ? pView->PaintDC() : nullptr;
    if (pView != nullptr) {
        int cx = 0;
        int cy = 0;
        pView->ClientSize(cx, cy);
        lpPaint->rcPaint = RECT{0, 0, cx, cy};
    }
    return lpPaint->hdc;
}

BOOL platform::QtBackend::EndPaint(HWND, const PAINTSTRUCT*) noexcept { return TRUE; }

int platform::QtBackend::ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    platform::SurfaceDC* pDC = platform::SurfaceOf(hDC);
    if (pDC == nullptr || pDC->m_pSurface == nullptr || !Usable(ppfd)) return 0;
    return (ppfd->dwFlags & PFD_DOUBLEBUFFER) ? kDoubleBuffered : kSingleBuffered;
}

BOOL platform::QtBackend::SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    platform::SurfaceDC* pDC = platform::SurfaceOf(hDC);
    if (pDC == nullptr || pDC->m_pSurface == nullptr || ppfd == nullptr) return FALSE;
    if (iPixelFormat != kDoubleBuffered && iPixelFormat != kSingleBuffered) return FALSE;
    // As on the window system this models, a surface's format is set once.
    if (pDC->m_nPixelFormat != 0) return pDC->m_nPixelFormat == iPixelFormat ? TRUE : FALSE;
    // A native window that exists already has the application's default
    // format, which is the descriptor's double-buffered RGBA with depth.
    QWindow* pSurface = pDC->m_pSurface;
    if (pSurface->handle() == nullptr) pSurface->setFormat(FormatFor(iPixelFormat, *ppfd));
    pDC->m_nPixelFormat = iPixelFormat;
    return TRUE;
}

BOOL platform::QtBackend::SwapBuffers(HDC hDC) noexcept {
    platform::SurfaceDC* pDC = platform::SurfaceOf(hDC);
    if (pDC == nullptr || pDC->m_pSurface == nullptr) return FALSE;
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (pContext == nullptr || pContext->surface() != pDC->m_pSurface || !platform::IsOnScreen(pDC->m_pSurface))
        return FALSE;
    platform::LogEvent(platform::testing::Event::SwapBuffers);
    if (m_pPresentObserver != nullptr) m_pPresentObserver(hDC);
    if (g_pCurrent != nullptr && g_pCurrent->pContext.get() == pContext && g_pCurrent->bSwapWithEGL &&
        pDC->m_pSurface->frameMargins().isNull()) {
        // On Wayland the toolkit's swap first waits for the compositor's
        // frame callback of the previous frame (up to 100 ms, and for a
        // subsurface that is not shown yet in vain) and allocates to re-arm
        // it. Frames here come only on demand, so there is nothing to
        // throttle: the buffer goes to the compositor at once. An undecorated
        // window's default framebuffer is the EGL surface itself, so this is
        // the whole of the toolkit's swap.
        const EGLDisplay display = eglGetCurrentDisplay();
        eglSwapInterval(display, 0);
        eglSwapBuffers(display, eglGetCurrentSurface(EGL_DRAW));
    } else {
        pContext->swapBuffers(pDC->m_pSurface);
    }
    platform::NoteFrameSwapped(pDC->m_pSurface);
    platform::NoteFrameShown(pContext, pDC->m_pSurface);
    return TRUE;
}

HGLRC platform::QtBackend::CreateContext(HDC hDC) noexcept {
    platform::SurfaceDC* pDC = platform::SurfaceOf(hDC);
    if (pDC == nullptr || pDC->m_pSurface == nullptr || pDC->m_nPixelFormat == 0) return nullptr;
    auto pRC = std::unique_ptr<HGLRC__>(new (std::nothrow) HGLRC__);
    if (!pRC) return nullptr;
    const QSurfaceFormat format = platform::LegacyDesktopGL(pDC->m_pSurface->format());
    pRC->pContext.reset(new (std::nothrow) QOpenGLContext);
    if (!pRC->pContext) return nullptr;
    pRC->pContext->setFormat(format);
    if (!pRC->pContext->create() || pRC->pContext->isOpenGLES()) return nullptr;
    pRC->bSwapWithEGL = platform::CurrentWindowSystem() == platform::WindowSystem::Wayland &&
                        pRC->pContext->nativeInterface<QNativeInterface::QEGLContext>() != nullptr;
    platform::LogEvent(platform::testing::Event::CreateContext);
    return pRC.release();
}

BOOL platform::QtBackend::MakeCurrent(HDC hDC, HGLRC hGLRC) noexcept {
    platform::SurfaceDC* pDC = platform::SurfaceOf(hDC);
    if (hGLRC == nullptr) {
        if (QOpenGLContext* pCurrent = QOpenGLContext::currentContext()) pCurrent->doneCurrent();
        g_pCurrent = nullptr;
        return TRUE;
    }
    if (pDC == nullptr || pDC->m_pSurface == nullptr) return FALSE;
    if (pDC->m_pSurface->handle() == nullptr) pDC->m_pSurface->create();
    platform::LogEvent(platform::testing::Event::MakeCurrent);
    if (!hGLRC->pContext->makeCurrent(pDC->m_pSurface)) return FALSE;
    g_pCurrent = hGLRC;
    return TRUE;
}

BOOL platform::QtBackend::DeleteContext(HGLRC hGLRC) noexcept {
    if (hGLRC == nullptr) return FALSE;
    platform::LogEvent(platform::testing::Event::DeleteContext);
    platform::ForgetContext(hGLRC->pContext.get());
    if (g_pCurrent == hGLRC) g_pCurrent = nullptr;
    // Deleting the current context leaves none current; its display lists go with it.
    delete hGLRC;
    return TRUE;
}
