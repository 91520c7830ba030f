// The yardstick of bench/win32_compare.sh: a bare Win32 + WGL program doing
// the interface work kestrova.exe's start-up does, written straight against
// the system: a top-level window with the same four Japanese menus (13
// items, 3 separators), the same 13 accelerators, a comctl32 toolbar with 8
// buttons from the 16 x 15 toolbar strip and 2 separators, the window icon,
// a status bar with four panes, and an OpenGL child window (its own device
// context) that draws the same scene as the picking view (BareScene.h),
// picks on a right release and turns the model on a left drag, drawing at
// once. With KESTROVA_FIRST_FRAME set it prints "first-frame <ns since
// 1970, the system clock>" at its first buffer swap, as kestrova.exe does;
// "close" then closes the window.
#include "../BareScene.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

using namespace bare;

// Starts a window with menus, toolbar and status bar around an OpenGL view, then answers mouse
// input by drawing at once. wWinMain creates the frame, whose WM_CREATE builds the bars and then
// the view; the view's WM_CREATE makes the rendering context and leaves it current on this single
// thread until WM_DESTROY, so later handlers draw without selecting it again. Sizes travel from
// the frame through LayOut to the view's WM_SIZE. Painting, dragging and picking meet in Frame,
// which swaps the buffers. The handles and the last mouse position are globals, so the program can
// hold just one such window.
constexpr int kIdToolBar = 59392, kIdStatusBar = 59393;
constexpr wchar_t kFrameClass[] = L"BareWin32Frame", kViewClass[] = L"BareWin32View";

HWND g_hFrame = nullptr, g_hView = nullptr, g_hToolBar = nullptr, g_hStatus = nullptr;
HDC g_hDC = nullptr;
HGLRC g_hGLRC = nullptr;
bool g_bFirstSeen = false;
int g_nLastX = 0, g_nLastY = 0;

// Runs after each swap but prints once. With the variable unset or empty the flag stays false, and
// later frames return here after reading the environment again.
void ReportFirstFrame() {
    const char* pszMode = std::getenv("KESTROVA_FIRST_FRAME");
    if (g_bFirstSeen || pszMode == nullptr || *pszMode == '\0') return;
    g_bFirstSeen = true;
    FILETIME ft{};
    ::GetSystemTimePreciseAsFileTime(&ft);
    // The two 32-bit halves form one 64-bit count. A count 10,000,000 ticks past the start of 1970
    // prints as 1000000000, one second in nanoseconds.
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100 ns ticks since 1601 to ns since 1970.
    std::printf("first-frame %llu\n", (ticks - 116444736000000000ULL) * 100ULL);
    // A redirected stdout is buffered, so without the flush a waiting reader might not see the
    // line until the program ends.
    std::fflush(stdout);
    // Posted, not sent: this can run inside WM_PAINT, and a sent close would destroy the view and
    // its device context before that handler has finished with them.
    if (std::strcmp(pszMode, "close") == 0) ::PostMessageW(g_hFrame, WM_CLOSE, 0, 0);
}

void Frame() {
    DrawFrame();
    ::SwapBuffers(g_hDC);
    ReportFirstFrame();
}

// Builds the bar from a flat table: a row with nPopup 1 opens a pop-up, and the rows after it go
// there until the next such row. The first row must therefore open one, as hPopup starts out null.
// The window given the bar destroys it along with its pop-ups.
HMENU BuildMenu() {
    struct Item {
        int nPopup;  // 1 opens a pop-up, 0 an item, -1 a separator
        UINT nID;
        const wchar_t* pszText;
    };
    static const Item items[] = {
        {1, 0, L"ファイル(&F)"},
        {0, 57600, L"新規作成(&N)\tCtrl+N"},
        {0, 57601, L"開く(&O)...\tCtrl+O"},
        {0, 57603, L"上書き保存(&S)\tCtrl+S"},
        {0, 57604, L"名前を付けて保存(&A)..."},
        {-1, 0, nullptr},
        {0, 57616, L"最近使ったファイル"},
        {-1, 0, nullptr},
        {0, 57665, L"アプリケーションの終了(&X)"},
        {1, 0, L"編集(&E)"},
        {0, 57643, L"元に戻す(&U)\tCtrl+Z"},
        {-1, 0, nullptr},
        {0, 57635, L"切り取り(&T)\tCtrl+X"},
        {0, 57634, L"コピー(&C)\tCtrl+C"},
        {0, 57637, L"貼り付け(&P)\tCtrl+V"},
        {1, 0, L"表示(&V)"},
        {0, 59392, L"ツール バー(&T)"},
        {0, 59393, L"ステータス バー(&S)"},
        {1, 0, L"ヘルプ(&H)"},
        {0, 57664, L"バージョン情報 Kestrova(&A)..."},
    };
    HMENU hBar = ::CreateMenu();
    HMENU hPopup = nullptr;
    for (const Item& item : items) {
        if (item.nPopup == 1) {
            hPopup = ::CreatePopupMenu();
            ::AppendMenuW(hBar, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), item.pszText);
        } else if (item.nPopup == -1) {
            ::AppendMenuW(hPopup, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuW(hPopup, item.nID == 57616 ? MF_GRAYED : MF_STRING, item.nID, item.pszText);
        }
    }
    return hBar;
}

// Several keys may share a command: Ctrl+Z and Alt+Backspace both yield 57643. The caller owns the
// returned table and destroys it after the message loop.
HACCEL BuildAccelerators() {
    ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'N', 57600},     {FVIRTKEY | FCONTROL, 'O', 57601},
        {FVIRTKEY | FCONTROL, 'S', 57603},     {FVIRTKEY | FCONTROL, 'Z', 57643},
        {FVIRTKEY | FALT, VK_BACK, 57643},     {FVIRTKEY | FCONTROL, 'X', 57635},
        {FVIRTKEY | FSHIFT, VK_DELETE, 57635}, {FVIRTKEY | FCONTROL, 'C', 57634},
        {FVIRTKEY | FCONTROL, VK_INSERT, 57634}, {FVIRTKEY | FCONTROL, 'V', 57637},
        {FVIRTKEY | FSHIFT, VK_INSERT, 57637}, {FVIRTKEY, VK_F6, 57680},
        {FVIRTKEY | FSHIFT, VK_F6, 57681},
    };
    return ::CreateAcceleratorTableW(table, static_cast<int>(sizeof table / sizeof table[0]));
}

// Creates both bars with zero size, since LayOut lets them size themselves. The structure size
// must reach the toolbar before any buttons do, and the image size before the bitmap.
void BuildBars(HWND hFrame) {
    g_hToolBar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                   WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0,
                                   hFrame, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kIdToolBar)),
                                   ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(g_hToolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(g_hToolBar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15));
    // With a module handle given, 2 is the resource ID of a bitmap in this executable.
    TBADDBITMAP bitmap{::GetModuleHandleW(nullptr), 2};
    ::SendMessageW(g_hToolBar, TB_ADDBITMAP, 8, reinterpret_cast<LPARAM>(&bitmap));
    // A zero marks a separator.
    const int ids[] = {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664};
    TBBUTTON buttons[10]{};
    int nImage = 0;
    for (int i = 0; i < 10; ++i) {
        buttons[i].idCommand = ids[i];
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = ids[i] == 0 ? BTNS_SEP : BTNS_BUTTON;
        // A separator's iBitmap is a width, not an image index, so it uses up no image: 57635, at
        // index 4, gets image 3, and the last button gets image 7.
        buttons[i].iBitmap = ids[i] == 0 ? 0 : nImage++;
    }
    ::SendMessageW(g_hToolBar, TB_ADDBUTTONSW, 10, reinterpret_cast<LPARAM>(buttons));
    ::SendMessageW(g_hToolBar, TB_AUTOSIZE, 0, 0);

    g_hStatus = ::CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                  hFrame, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kIdStatusBar)),
                                  ::GetModuleHandleW(nullptr), nullptr);
    // Placeholder edges; LayOut sets the real ones once the frame's width is known.
    int parts[] = {-1, -1, -1, -1};
    ::SendMessageW(g_hStatus, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    ::SendMessageW(g_hStatus, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"レディ"));
}

// The bars adjust themselves first, so the heights measured below are current; the view then gets
// what is left. In an 800 x 600 client area with bars 28 and 22 high, it sits at y = 28 and
// measures 800 x 550.
void LayOut(HWND hFrame) {
    RECT rc{};
    ::GetClientRect(hFrame, &rc);
    ::SendMessageW(g_hToolBar, TB_AUTOSIZE, 0, 0);
    ::SendMessageW(g_hStatus, WM_SIZE, 0, 0);
    RECT rcTool{}, rcStatus{};
    ::GetWindowRect(g_hToolBar, &rcTool);
    ::GetWindowRect(g_hStatus, &rcStatus);
    const int cyTool = rcTool.bottom - rcTool.top, cyStatus = rcStatus.bottom - rcStatus.top;
    // Lock panes as wide as their texts, the message pane the rest.
    const int cxPane = 48;
    // These are right edges, not widths: 800 gives 656, 704 and 752, and -1 runs the last pane to
    // the window's edge.
    int parts[] = {rc.right - 3 * cxPane, rc.right - 2 * cxPane, rc.right - cxPane, -1};
    ::SendMessageW(g_hStatus, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    if (g_hView != nullptr)
        ::MoveWindow(g_hView, 0, cyTool, rc.right, rc.bottom - cyTool - cyStatus, TRUE);
}

LRESULT CALLBACK ViewProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    switch (nMessage) {
        case WM_CREATE: {
            // Held until WM_DESTROY, because the rendering context and SwapBuffers keep using it.
            g_hDC = ::GetDC(hWnd);
            PIXELFORMATDESCRIPTOR pfd{};
            pfd.nSize = sizeof pfd;
            pfd.nVersion = 1;
            pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
            pfd.iPixelType = PFD_TYPE_RGBA;
            pfd.cColorBits = 24;
            pfd.cDepthBits = 24;
            const int nFormat = ::ChoosePixelFormat(g_hDC, &pfd);
            // Returning -1 from WM_CREATE makes CreateWindowExW return null; FrameProc then fails
            // its own creation the same way, and wWinMain exits with 1.
            if (nFormat == 0 || !::SetPixelFormat(g_hDC, nFormat, &pfd)) return -1;
            g_hGLRC = ::wglCreateContext(g_hDC);
            if (g_hGLRC == nullptr || !::wglMakeCurrent(g_hDC, g_hGLRC)) return -1;
            SetUpView();
            return 0;
        }
        case WM_SIZE:
            // Skips sizes with an empty side, as when the frame is minimised, and sizes that
            // arrive before the context exists.
            if (g_hGLRC != nullptr && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) Resize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, so nothing is filled in between frames and the
            // picture does not flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            ::BeginPaint(hWnd, &ps);
            Frame();
            ::EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            // Capture keeps the moves coming outside the view, where coordinates can be negative.
            // The cast to short keeps the sign: 0xFFFB is -5, not 65531.
            g_nLastX = static_cast<short>(LOWORD(lParam));
            g_nLastY = static_cast<short>(HIWORD(lParam));
            ::SetCapture(hWnd);
            return 0;
        case WM_LBUTTONUP:
            ::ReleaseCapture();
            return 0;
        case WM_MOUSEMOVE:
            if ((wParam & MK_LBUTTON) != 0) {
                const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
                // Turn gets the step since the previous move, not since the press: going from
                // (400, 300) to (407, 295) passes 7 and -5. Storing the position afterwards keeps
                // steps from being counted twice.
                Turn(x - g_nLastX, y - g_nLastY);
                g_nLastX = x;
                g_nLastY = y;
                Frame();
            }
            return 0;
        case WM_RBUTTONUP:
            // A result of zero or less draws nothing and leaves the current picture on screen.
            if (Pick(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))) > 0) Frame();
            return 0;
        // The context is deselected before it is deleted, and the device context it was made on is
        // released last.
        case WM_DESTROY:
            ::wglMakeCurrent(nullptr, nullptr);
            ::wglDeleteContext(g_hGLRC);
            ::ReleaseDC(hWnd, g_hDC);
            return 0;
        default:
            return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

LRESULT CALLBACK FrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    switch (nMessage) {
        case WM_CREATE:
            BuildBars(hWnd);
            // The 1 x 1 size is provisional; LayOut moves the view into place on the frame's
            // WM_SIZE.
            g_hView = ::CreateWindowExW(0, kViewClass, L"bare_win32_view",
                                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 1, 1, hWnd,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(59648)),
                                        ::GetModuleHandleW(nullptr), nullptr);
            return g_hView != nullptr ? 0 : -1;
        case WM_SIZE:
            LayOut(hWnd);
            return 0;
        case WM_COMMAND:
            // Only the exit item acts; other commands are accepted without effect. The posted
            // WM_CLOSE reaches DefWindowProcW, which destroys the window, and WM_DESTROY then ends
            // the message loop.
            if (LOWORD(wParam) == 57665) ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

}  // namespace

// Takes an optional size such as 1024x768; text that does not yield two numbers exits with 2.
// Failed class registration or window creation exits with 1.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR pszCmdLine, int nCmdShow) {
    int cx = 800, cy = 600;
    if (pszCmdLine != nullptr && *pszCmdLine != L'\0' && ::swscanf(pszCmdLine, L"%dx%d", &cx, &cy) != 2) return 2;
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // Registers the toolbar and status bar classes, which must exist before the frame's WM_CREATE
    // runs BuildBars.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);

    WNDCLASSEXW view{};
    view.cbSize = sizeof view;
    // CS_OWNDC gives the view a private device context that keeps its settings for the window's
    // lifetime; the redraw flags repaint the whole view when its size changes.
    view.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    view.lpfnWndProc = ViewProc;
    view.hInstance = hInstance;
    view.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    view.lpszClassName = kViewClass;
    WNDCLASSEXW frame{};
    frame.cbSize = sizeof frame;
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = hInstance;
    frame.hIcon = ::LoadIconW(hInstance, MAKEINTRESOURCEW(1));
    frame.hIconSm = static_cast<HICON>(::LoadImageW(hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                    ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    frame.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour used as a class brush must be passed as its index plus one, so that index 0
    // is not taken for no brush.
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    frame.lpszClassName = kFrameClass;
    if (!::RegisterClassExW(&view) || !::RegisterClassExW(&frame)) return 1;

    // The client area holds the view at cx x cy plus the bars, as kestrova's
    // first size does; the bars' heights are known once they exist, so the
    // window is sized again after creation.
    g_hFrame = ::CreateWindowExW(0, kFrameClass, L"bare_win32", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 cx, cy, nullptr, BuildMenu(), hInstance, nullptr);
    if (g_hFrame == nullptr) return 1;
    HACCEL hAccel = BuildAccelerators();
    ::ShowWindow(g_hFrame, nCmdShow);
    ::UpdateWindow(g_hFrame);

    MSG msg;
    // Zero means WM_QUIT and -1 an error; the comparison stops on both.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A translated key has already been sent to the frame as WM_COMMAND, so dispatching it too
        // would handle it twice.
        if (::TranslateAcceleratorW(g_hFrame, hAccel, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::DestroyAcceleratorTable(hAccel);
    return static_cast<int>(msg.wParam);
}
