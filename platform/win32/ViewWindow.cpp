#include "ViewWindow.h"

#include "Win32Window.h"

#include <EventLog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::win32 {

namespace {

// Start-up measurement (bench/win32_compare.sh): with KESTROVA_FIRST_FRAME
// set, the view's first paint, whose handler swapped the buffers, prints
// "first-frame <ns since 1970 by the system clock>" on standard output;
// "close" then closes the frame as its close box would.
void NoteFirstPaint(HWND hWnd) noexcept {
    // Read once, as this runs on every paint; spent once it has reported.
    static const char* s_pszMode = std::getenv("KESTROVA_FIRST_FRAME");
    const char* pszMode = s_pszMode;
    if (pszMode == nullptr || *pszMode == '\0') return;
    s_pszMode = nullptr;
    FILETIME ft{};
    ::GetSystemTimePreciseAsFileTime(&ft);
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    std::printf("first-frame %llu\n", (ticks - 116444736000000000ULL) * 100ULL);
    std::fflush(stdout);
    if (std::strcmp(pszMode, "close") == 0) ::PostMessageW(::GetAncestor(hWnd, GA_ROOT), WM_CLOSE, 0, 0);
}

// The window being made, until its WM_NCDESTROY if creation fails after it.
ViewWindow* g_pCreating = nullptr;

// One window class per view class, registered when its first window is made.
bool RegisterViewClass(const std::wstring& className, WNDPROC pfnWndProc) noexcept {
    WNDCLASSEXW wc{};
    if (::GetClassInfoExW(ModuleInstance(), className.c_str(), &wc)) return true;
    wc.cbSize = sizeof wc;
    // Its own device context, so that the pixel format set on it stays;
    // the whole client area is drawn again after any size change.
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = pfnWndProc;
    wc.hInstance = ModuleInstance();
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // No background brush: an OpenGL view paints every pixel itself.
    wc.lpszClassName = className.c_str();
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

ViewWindow* ViewWindow::Create(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy) {
    const std::wstring className = Wide(lpszClassName != nullptr && *lpszClassName != '\0' ? lpszClassName : "View");
    if (!RegisterViewClass(className, &ViewWindow::WindowProc)) return nullptr;
    auto* pWindow = new ViewWindow(pWnd);
    DWORD dwStyle = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int nWidth = CW_USEDEFAULT;
    int nHeight = CW_USEDEFAULT;
    if (hParent != nullptr) {
        dwStyle |= WS_CHILD | WS_VISIBLE;
        x = y = nWidth = nHeight = 0;
    } else {
        dwStyle |= WS_OVERLAPPEDWINDOW;
        if (cx > 0 && cy > 0) {
            // cx × cy is the client area; the frame around it as the
            // system's resolution draws it.
            RECT rect{0, 0, cx, cy};
            ::AdjustWindowRectExForDpi(&rect, dwStyle, FALSE, 0, ::GetDpiForSystem());
            nWidth = rect.right - rect.left;
            nHeight = rect.bottom - rect.top;
        }
    }
    g_pCreating = pWindow;
    const HWND hWnd = ::CreateWindowExW(0, className.c_str(), className.c_str(), dwStyle, x, y, nWidth, nHeight,
                                        hParent, nullptr, ModuleInstance(), pWindow);
    // Unless its WM_NCDESTROY took it, the object of a failed window is
    // still this function's.
    const bool bStillOurs = g_pCreating == pWindow;
    g_pCreating = nullptr;
    if (hWnd == nullptr) {
        if (bStillOurs) delete pWindow;
        return nullptr;
    }
    pWindow->m_bCreated = true;
    return pWindow;
}

bool ViewWindow::SendSizeIfChanged() noexcept {
    int cx = 0;
    int cy = 0;
    ClientSize(cx, cy);
    const UINT nDpi = Dpi();
    if (cx == m_nLastWidth && cy == m_nLastHeight && nDpi == m_nLastDpi) return true;
    m_nLastWidth = cx;
    m_nLastHeight = cy;
    m_nLastDpi = nDpi;
    const HWND hWnd = Handle();
    Send(WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(std::clamp(cx, 0, 65535)), static_cast<WORD>(std::clamp(cy, 0, 65535))));
    // The view may have destroyed its own window.
    if (BoundWindow(hWnd) != this) return false;
    // A new resolution at the same size is a new picture too.
    RequestPaint(false);
    return true;
}

LRESULT CALLBACK ViewWindow::WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_NCCREATE) {
        auto* pWindow = static_cast<ViewWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        pWindow->SetHandle(hWnd);
        BindWindow(hWnd, pWindow);
    }
    auto* pWindow = static_cast<ViewWindow*>(BoundWindow(hWnd));
    if (pWindow == nullptr) return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    return pWindow->OnMessage(hWnd, nMessage, wParam, lParam);
}

// Each forwarding case returns what the view answered and touches nothing
// of this object afterwards: a handler may destroy the window, and with it
// this object.
LRESULT ViewWindow::OnMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_NCDESTROY) {
        UnbindWindow(hWnd);
        if (g_pCreating == this) g_pCreating = nullptr;
        delete this;
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
    if (!m_bCreated || m_pWnd == nullptr) {
        // With nobody to draw it, the update region is let go of as drawn.
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
    switch (nMessage) {
    case WM_DESTROY:
        // The system takes the window (its parent went): the view is
        // told, as when the framework destroys it, and let go.
        Send(WM_DESTROY, 0, 0);
        if (BoundWindow(hWnd) == this) Detach();
        return 0;
    case WM_SIZE: SendSizeIfChanged(); return 0;
    case WM_WINDOWPOSCHANGED: {
        // The default sends WM_SIZE when the size changed; a window
        // shown for the first time may already have its size from its
        // creation, which the view has not heard of yet.
        const LRESULT result = ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
        if (BoundWindow(hWnd) == this && m_pWnd != nullptr) SendSizeIfChanged();
        return result;
    }
    case WM_DPICHANGED: {
        // A top-level view takes the size the system proposes for the
        // new resolution; the view hears of both together.
        const auto* pRect = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(hWnd, nullptr, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        if (BoundWindow(hWnd) == this && m_pWnd != nullptr) SendSizeIfChanged();
        return 0;
    }
    case WM_DPICHANGED_AFTERPARENT: SendSizeIfChanged(); return 0;
    case WM_PAINT: {
        LogEvent(testing::Event::Paint);
        Send(WM_PAINT, 0, 0);
        NoteFirstPaint(hWnd);
        // A view that did not paint would be asked again at once.
        if (::IsWindow(hWnd) && ::GetUpdateRect(hWnd, nullptr, FALSE)) ::ValidateRect(hWnd, nullptr);
        return 0;
    }
    case WM_ERASEBKGND:
        // An OpenGL view answers 1: it draws the whole area itself.
        return Send(WM_ERASEBKGND, wParam, 0) != 0 ? 1 : ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    // The input the framework's views handle, as the other backend sends
    // it. Capture and focus changes and keys stay with the system: no view
    // handles them, and forwarding would only add default processing (a
    // drag's ReleaseCapture sends WM_CAPTURECHANGED here).
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
    // The wheel's position is the screen's, in device pixels, as the
    // framework expects it.
    case WM_MOUSEWHEEL: Send(nMessage, wParam, lParam); return 0;
    default: return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

}  // namespace platform::win32
