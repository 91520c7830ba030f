// A top-level window at the screen's corner with an OpenGL child window
// cleared to red over the parent's blue, which child_gl_screen_test.sh looks
// for on the X screen: the arrangement the end-to-end screen checks stand
// on, in the smallest program that has it (Kestrova's view is such a child).
// Ends by itself after a minute, should nobody close it.
#include <windows.h>

#include <GL/gl.h>

namespace {

constexpr int kParentSize[2] = {320, 240};
constexpr RECT kChild = {40, 40, 200, 160};
constexpr UINT_PTR kLifetimeTimer = 1;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool MakeContextCurrent(HWND child) {
    HDC dc = GetDC(child);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0 || !SetPixelFormat(dc, format, &pfd)) {
        return false;
    }
    HGLRC context = wglCreateContext(dc);
    return context != nullptr && wglMakeCurrent(dc, context);
}

}  // namespace

int main() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = instance;
    parentClass.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
    parentClass.lpszClassName = L"KestrovaProbeParent";
    WNDCLASSW childClass{};
    childClass.style = CS_OWNDC;
    childClass.lpfnWndProc = ChildProc;
    childClass.hInstance = instance;
    childClass.lpszClassName = L"KestrovaProbeChild";
    if (!RegisterClassW(&parentClass) || !RegisterClassW(&childClass)) {
        return 2;
    }
    HWND parent = CreateWindowExW(0, parentClass.lpszClassName, L"KestrovaChildGlProbe", WS_POPUP | WS_CLIPCHILDREN, 0,
                                  0, kParentSize[0], kParentSize[1], nullptr, nullptr, instance, nullptr);
    HWND child = CreateWindowExW(0, childClass.lpszClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                 kChild.left, kChild.top, kChild.right - kChild.left, kChild.bottom - kChild.top,
                                 parent, nullptr, instance, nullptr);
    if (parent == nullptr || child == nullptr || !MakeContextCurrent(child)) {
        return 3;
    }
    ShowWindow(parent, SW_SHOW);
    SetTimer(parent, kLifetimeTimer, 60000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    return 0;
}
