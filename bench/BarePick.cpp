// A bare Xlib/GLX program with the same cube, names and selection pass as
// the picking view (BareScene.h), as the yardstick for bench/pick_compare.sh
// and bench/startup_compare.sh; and the XTest driver that measures right
// click to highlighted pixel and drag move to frame on screen, in an X
// window or in a nested Wayland compositor's output (wayland_compare.sh).
//
//   bare_pick select N              time N selection passes at the centre of an 800 x 600 view
//   bare_pick app [WxH[+X+Y]]       a window of that client size (default 800x600+0+0) that
//                                   picks on right release and turns the model on a left
//                                   drag, redrawing at once; with
//                                   KESTROVA_FIRST_FRAME set it reports its first frame as
//                                   kestrova does ("close": and then exits)
//   bare_pick viewsize NAME         print "WxH R": the size of the view showing the cube in
//                                   the top-level window whose title contains NAME, and the
//                                   root x just right of that window
//   bare_pick compare A B N         right-click N times in each of the windows titled like
//                                   A and B, alternating A, B, A, B, ..., each click on the
//                                   cube's face or centre in turn, timing each until its
//                                   pixel shows the highlight; prints median, min and max
//                                   of each and of the per-pair ratios B / A
//   bare_pick drag NAME N MS        press the left button on the cube's centre in the window
//                                   titled like NAME, move it N times by 2 pixels, one move
//                                   every MS ms, and release; for each move, the time until
//                                   the cube's area on screen changes (no change within MS
//                                   ms: no frame for that move). Prints the count of moves
//                                   that got a frame, and median, min and max of their times
//   bare_pick first NAME N DELAY    once the cube shows in the window titled like NAME, wait
//                                   DELAY ms, right-click once, then N more times; prints
//                                   the first click's time and the later clicks' median
//
// In each window the clicks start on the face and then alternate with the
// centre, so that every click changes what the screen shows. The screen is
// read beside the pointer, where a nested compositor draws none of it.
#include "BareScene.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using namespace bare;
using Clock = std::chrono::steady_clock;


// As kestrova does with KESTROVA_FIRST_FRAME set: "first-frame <CLOCK_REALTIME ns>" at the first swap.
bool ReportFirstFrame() {
    static bool s_bSeen = false;
    const char* pszMode = std::getenv("KESTROVA_FIRST_FRAME");
    if (s_bSeen || pszMode == nullptr || *pszMode == '\0') return false;
    s_bSeen = true;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    return std::strcmp(pszMode, "close") == 0;
}

// Draws and shows a frame; true when the run is to end after it.
bool Frame(Display* pDisplay, Window window) {
    DrawFrame();
    glXSwapBuffers(pDisplay, window);
    return ReportFirstFrame();
}

struct GlWindow {
    Display* pDisplay = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
};

bool OpenGlWindow(GlWindow& w, int x = 0, int y = 0) {
    w.pDisplay = XOpenDisplay(nullptr);
    if (w.pDisplay == nullptr) return false;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 24, None};
    XVisualInfo* pVisual = glXChooseVisual(w.pDisplay, DefaultScreen(w.pDisplay), attributes);
    if (pVisual == nullptr) return false;
    const Window root = RootWindow(w.pDisplay, pVisual->screen);
    XSetWindowAttributes swa{};
    swa.colormap = XCreateColormap(w.pDisplay, root, pVisual->visual, AllocNone);
    swa.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask;
    w.window = XCreateWindow(w.pDisplay, root, x, y, g_nWidth, g_nHeight, 0, pVisual->depth, InputOutput,
                             pVisual->visual, CWColormap | CWEventMask, &swa);
    XStoreName(w.pDisplay, w.window, "bare_pick");
    XMapWindow(w.pDisplay, w.window);
    for (;;) {
        XEvent e;
        XNextEvent(w.pDisplay, &e);
        if (e.type == MapNotify) break;
    }
    w.context = glXCreateContext(w.pDisplay, pVisual, nullptr, True);
    XFree(pVisual);
    if (w.context == nullptr || !glXMakeCurrent(w.pDisplay, w.window, w.context)) return false;
    SetUpView();
    return true;
}

int RunSelect(int n) {
    GlWindow w;
    if (!OpenGlWindow(w)) return 1;
    Frame(w.pDisplay, w.window);
    for (int i = 0; i < 100; ++i) Pick(400, 300);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < n; ++i) Pick(400, 300);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / n;
    std::printf("bare_select_us %.3f\n", us);
    return 0;
}

int RunApp(const char* pszGeometry) {
    int x = 0, y = 0;
    if (pszGeometry != nullptr &&
        std::sscanf(pszGeometry, "%dx%d+%d+%d", &g_nWidth, &g_nHeight, &x, &y) < 2) {
        std::fprintf(stderr, "bare_pick: geometry is WxH or WxH+X+Y\n");
        return 2;
    }
    GlWindow w;
    if (!OpenGlWindow(w, x, y)) return 1;
    int nLastX = 0, nLastY = 0;
    for (;;) {
        XEvent e;
        XNextEvent(w.pDisplay, &e);
        bool bEnd = false;
        if (e.type == Expose && e.xexpose.count == 0) bEnd = Frame(w.pDisplay, w.window);
        if (e.type == ButtonPress && e.xbutton.button == Button1) {
            nLastX = e.xbutton.x;
            nLastY = e.xbutton.y;
        }
        if (e.type == MotionNotify) {
            // Only the latest of the motions already queued is drawn.
            while (XCheckTypedWindowEvent(w.pDisplay, w.window, MotionNotify, &e)) {
            }
            Turn(e.xmotion.x - nLastX, e.xmotion.y - nLastY);
            nLastX = e.xmotion.x;
            nLastY = e.xmotion.y;
            bEnd = Frame(w.pDisplay, w.window);
        }
        if (e.type == ButtonRelease && e.xbutton.button == Button3 && Pick(e.xbutton.x, e.xbutton.y) > 0)
            bEnd = Frame(w.pDisplay, w.window);
        if (bEnd) return 0;
    }
}

// The top-level window whose title contains pName, searched depth first.
// The window's title: _NET_WM_NAME, else WM_NAME.
bool TitleContains(Display* pDisplay, Window w, const char* pName) {
    const Atom netWmName = XInternAtom(pDisplay, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(pDisplay, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    bool bMatch = false;
    if (XGetWindowProperty(pDisplay, w, netWmName, 0, 1024, False, utf8, &type, &format, &nItems, &nAfter, &pData) ==
            Success &&
        pData != nullptr) {
        bMatch = type == utf8 && std::strstr(reinterpret_cast<char*>(pData), pName) != nullptr;
        XFree(pData);
    }
    char* pTitle = nullptr;
    if (!bMatch && XFetchName(pDisplay, w, &pTitle) && pTitle != nullptr) {
        bMatch = std::strstr(pTitle, pName) != nullptr;
        XFree(pTitle);
    }
    return bMatch;
}

Window FindWindow(Display* pDisplay, Window w, const char* pName) {
    if (TitleContains(pDisplay, w, pName)) return w;
    Window root, parent, *pChildren = nullptr;
    unsigned n = 0;
    if (!XQueryTree(pDisplay, w, &root, &parent, &pChildren, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && found == 0; ++i) found = FindWindow(pDisplay, pChildren[i], pName);
    if (pChildren) XFree(pChildren);
    return found;
}

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(Display* pDisplay, int x, int y) {
    XImage* pImage = XGetImage(pDisplay, DefaultRootWindow(pDisplay), x, y, 1, 1, AllPlanes, ZPixmap);
    if (pImage == nullptr) return {-1, -1, -1};
    const unsigned long p = XGetPixel(pImage, 0, 0);
    XDestroyImage(pImage);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// Colour classes, loose enough for a compositor that alters the colours a
// little (a nested weston shows full yellow as 250, 250, 0).
bool IsOlive(Rgb c) { return c.r >= 100 && c.r <= 160 && c.g >= 100 && c.g <= 160 && c.b <= 40; }
bool IsYellow(Rgb c) { return c.r >= 200 && c.g >= 200 && c.b <= 60; }
bool IsCyan(Rgb c) { return c.r <= 60 && c.g >= 200 && c.b >= 200; }


// The cube in the top-level window titled like pName, as found on screen.
struct Target {
    Window top = 0;
    int cx = 0, cy = 0;  // root pixels: the view centre (the front face's diagonal)
    int fx = 0, fy = 0;  // inside the lower right front triangle
    int nClicks = 0;
};

// Waits (at most 10 s) for the window and the plain face colour in it.
bool FindTarget(Display* pDisplay, const char* pName, Target& t) {
    const Window root = DefaultRootWindow(pDisplay);
    for (int i = 0; i < 200 && t.top == 0; ++i) {
        t.top = FindWindow(pDisplay, root, pName);
        if (t.top == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (t.top == 0) {
        std::fprintf(stderr, "bare_pick: no window titled like %s\n", pName);
        return false;
    }
    // The face is a solid block of the plain face colour, 100 pixels wide;
    // rows and columns holding at least 40 such pixels are the face's, so
    // small spots of that colour elsewhere (toolbar icons) do not count.
    constexpr int kMinRun = 40;
    int ox = 0, oy = 0;
    // The face's box on screen now, or x1 < 0.
    auto findBox = [&](int& x0, int& y0, int& x1, int& y1) {
        x0 = y0 = x1 = y1 = -1;
        XWindowAttributes wa;
        Window child;
        if (!XGetWindowAttributes(pDisplay, t.top, &wa) ||
            !XTranslateCoordinates(pDisplay, t.top, root, 0, 0, &ox, &oy, &child))
            return;
        XImage* pImage = XGetImage(pDisplay, root, ox, oy, wa.width, wa.height, AllPlanes, ZPixmap);
        std::vector<int> rows(static_cast<std::size_t>(wa.height)), columns(static_cast<std::size_t>(wa.width));
        for (int y = 0; pImage && y < wa.height; ++y)
            for (int x = 0; x < wa.width; ++x) {
                const unsigned long p = XGetPixel(pImage, x, y);
                const Rgb c{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                            static_cast<int>(p & 0xFF)};
                if (!IsOlive(c)) continue;
                ++rows[static_cast<std::size_t>(y)];
                ++columns[static_cast<std::size_t>(x)];
            }
        if (pImage) XDestroyImage(pImage);
        for (int y = 0; y < wa.height; ++y)
            if (rows[static_cast<std::size_t>(y)] >= kMinRun) {
                if (y0 < 0) y0 = y;
                y1 = y;
            }
        for (int x = 0; x < wa.width && y1 >= 0; ++x)
            if (columns[static_cast<std::size_t>(x)] >= kMinRun) {
                if (x0 < 0) x0 = x;
                x1 = x;
            }
        if (x1 < 0) x0 = y0 = y1 = -1;
    };
    // The window may still be laid out (a compositor resizing it): the box
    // counts once it stays put for a fifth of a second.
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    for (int attempt = 0; attempt < 200; ++attempt) {
        int a0, b0, a1, b1;
        findBox(a0, b0, a1, b1);
        const bool bSame = a1 >= 0 && a0 == x0 && b0 == y0 && a1 == x1 && b1 == y1;
        x0 = a0;
        y0 = b0;
        x1 = a1;
        y1 = b1;
        if (bSame) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(a1 >= 0 ? 200 : 50));
    }
    if (x1 < 0) {
        std::fprintf(stderr, "bare_pick: no cube on screen in %s\n", pName);
        return false;
    }
    t.cx = ox + (x0 + x1 + 1) / 2;
    t.cy = oy + (y0 + y1 + 1) / 2;
    // The pointer comes in from the corner, as a user's would.
    XTestFakeMotionEvent(pDisplay, -1, 2, 2, CurrentTime);
    XSync(pDisplay, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.fx = t.cx + 30;
    t.fy = t.cy + 10;
    return true;
}

// One right click on t, face and centre in turn: milliseconds from the
// release to the highlight on screen, or a negative value when it never shows.
double Click(Display* pDisplay, Target& t) {
    const bool bFace = t.nClicks++ % 2 == 0;
    const int x = bFace ? t.fx : t.cx, y = bFace ? t.fy : t.cy;
    bool (*const want)(Rgb) = bFace ? IsYellow : IsCyan;
    // Read beside the pointer's hot spot, left of the arrow a compositor
    // may draw there, and still on the element: inside the triangle, on
    // the diagonal (which runs from lower left to upper right).
    const int px = x - 2, py = bFace ? y - 2 : y + 2;
    XTestFakeMotionEvent(pDisplay, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(pDisplay, 3, True, CurrentTime);
    XSync(pDisplay, False);
    const Clock::time_point start = Clock::now();
    XTestFakeButtonEvent(pDisplay, 3, False, CurrentTime);
    XFlush(pDisplay);
    while (Clock::now() - start < std::chrono::seconds(5)) {
        if (want(PixelAt(pDisplay, px, py))) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const Rgb seen = PixelAt(pDisplay, px, py);
    std::fprintf(stderr, "bare_pick: click %d never showed its highlight at %d, %d (%d %d %d there)\n", t.nClicks, px,
                 py, seen.r, seen.g, seen.b);
    return -1.0;
}

struct Stats {
    double median, min, max;
};

Stats StatsOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    return {median, v.front(), v.back()};
}

void Print(const char* pszWhat, const char* pszName, const Stats& s) {
    std::printf("%s %s median %.3f min %.3f max %.3f\n", pszWhat, pszName, s.median, s.min, s.max);
}

Display* OpenDriver() {
    Display* pDisplay = XOpenDisplay(nullptr);
    int ev, er, major, minor;
    if (pDisplay == nullptr || !XTestQueryExtension(pDisplay, &ev, &er, &major, &minor)) {
        std::fprintf(stderr, "bare_pick: no display with XTest\n");
        return nullptr;
    }
    return pDisplay;
}

int RunViewSize(const char* pName) {
    Display* pDisplay = OpenDriver();
    Target t;
    if (pDisplay == nullptr || !FindTarget(pDisplay, pName, t)) return 1;
    // The deepest window under the cube's centre is the one the view draws in.
    Window w = DefaultRootWindow(pDisplay);
    for (;;) {
        int x, y;
        Window child = 0;
        if (!XTranslateCoordinates(pDisplay, DefaultRootWindow(pDisplay), w, t.cx, t.cy, &x, &y, &child) ||
            child == 0)
            break;
        w = child;
    }
    XWindowAttributes wa, top;
    int nTopX = 0, nTopY = 0;
    Window child = 0;
    if (!XGetWindowAttributes(pDisplay, w, &wa) || !XGetWindowAttributes(pDisplay, t.top, &top) ||
        !XTranslateCoordinates(pDisplay, t.top, DefaultRootWindow(pDisplay), 0, 0, &nTopX, &nTopY, &child))
        return 1;
    std::printf("%dx%d %d\n", wa.width, wa.height, nTopX + top.width);
    return 0;
}

int RunCompare(const char* pA, const char* pB, int n) {
    Display* pDisplay = OpenDriver();
    Target a, b;
    if (pDisplay == nullptr || !FindTarget(pDisplay, pA, a) || !FindTarget(pDisplay, pB, b)) return 1;
    // A few unmeasured clicks each, so neither pays for a first use.
    for (int i = 0; i < 4; ++i) {
        if (Click(pDisplay, a) < 0 || Click(pDisplay, b) < 0) return 1;
    }
    std::vector<double> ta, tb, ratios;
    for (int i = 0; i < n; ++i) {
        const double fa = Click(pDisplay, a);
        const double fb = Click(pDisplay, b);
        if (fa < 0 || fb < 0) return 1;
        ta.push_back(fa);
        tb.push_back(fb);
        ratios.push_back(fb / fa);
    }
    Print("click_ms", pA, StatsOf(ta));
    Print("click_ms", pB, StatsOf(tb));
    Print("ratio", "B/A", StatsOf(ratios));
    return 0;
}

// The bytes of a rectangle of the screen, for telling frames apart.
std::vector<char> Grab(Display* pDisplay, int x, int y, int cx, int cy) {
    XImage* pImage = XGetImage(pDisplay, DefaultRootWindow(pDisplay), x, y, cx, cy, AllPlanes, ZPixmap);
    if (pImage == nullptr) return {};
    std::vector<char> bytes(pImage->data, pImage->data + static_cast<std::size_t>(pImage->bytes_per_line) * cy);
    XDestroyImage(pImage);
    return bytes;
}

int RunDrag(const char* pName, int n, int nIntervalMs) {
    Display* pDisplay = OpenDriver();
    Target t;
    if (pDisplay == nullptr || !FindTarget(pDisplay, pName, t)) return 1;
    // The cube turns inside a square of about 180 pixels around the centre;
    // its upper part, clear of the pointer moving along the centre line
    // (a nested compositor draws it into the picture), tells the frames.
    const int x0 = t.cx - 90, y0 = t.cy - 90, cx = 180, cy = 80;
    const auto interval = std::chrono::milliseconds(nIntervalMs);
    int x = t.cx, y = t.cy;
    XTestFakeMotionEvent(pDisplay, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(pDisplay, 1, True, CurrentTime);
    XSync(pDisplay, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<double> times;
    Clock::time_point next = Clock::now();
    for (int i = 0; i < n; ++i) {
        std::vector<char> before = Grab(pDisplay, x0, y0, cx, cy);
        next += interval;
        // Back and forth, so the pointer stays on the model.
        x += (i / 20) % 2 == 0 ? 2 : -2;
        XTestFakeMotionEvent(pDisplay, -1, x, y, CurrentTime);
        XFlush(pDisplay);
        const Clock::time_point start = Clock::now();
        while (Clock::now() < next) {
            if (Grab(pDisplay, x0, y0, cx, cy) != before) {
                times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                break;
            }
        }
        std::this_thread::sleep_until(next);
    }
    XTestFakeButtonEvent(pDisplay, 1, False, CurrentTime);
    XSync(pDisplay, False);
    std::printf("drag_frames %s %zu of %d\n", pName, times.size(), n);
    if (!times.empty()) Print("motion_to_frame_ms", pName, StatsOf(times));
    return 0;
}

int RunFirst(const char* pName, int n, int nDelayMs) {
    Display* pDisplay = OpenDriver();
    Target t;
    if (pDisplay == nullptr || !FindTarget(pDisplay, pName, t)) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
    const double fFirst = Click(pDisplay, t);
    if (fFirst < 0) return 1;
    std::vector<double> later;
    for (int i = 0; i < n; ++i) {
        const double f = Click(pDisplay, t);
        if (f < 0) return 1;
        later.push_back(f);
    }
    std::printf("first_ms %.3f\n", fFirst);
    Print("later_ms", pName, StatsOf(later));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "select") == 0) return RunSelect(std::atoi(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "app") == 0) return RunApp(argc >= 3 ? argv[2] : nullptr);
    if (argc >= 3 && std::strcmp(argv[1], "viewsize") == 0) return RunViewSize(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "compare") == 0 && std::atoi(argv[4]) > 0)
        return RunCompare(argv[2], argv[3], std::atoi(argv[4]));
    if (argc >= 5 && std::strcmp(argv[1], "drag") == 0 && std::atoi(argv[3]) > 0 && std::atoi(argv[4]) > 0)
        return RunDrag(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc >= 5 && std::strcmp(argv[1], "first") == 0 && std::atoi(argv[3]) > 0)
        return RunFirst(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: bare_pick select N | app [WxH[+X+Y]] | viewsize NAME | compare A B N | drag NAME N MS |\n"
                 "       first NAME N DELAY_MS\n");
    return 2;
}
