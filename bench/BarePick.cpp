// A bare Xlib/GLX program with the same cube, names and selection pass as
// the picking view, as the yardstick for bench/pick_compare.sh and
// bench/startup_compare.sh; and the XTest driver that measures right click
// to highlighted pixel on screen.
//
//   bare_pick select N              time N selection passes at the centre of an 800 x 600 view
//   bare_pick app [WxH[+X+Y]]       a window of that client size (default 800x600+0+0) that
//                                   picks on right release and redraws at once; with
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
//   bare_pick first NAME N DELAY    once the cube shows in the window titled like NAME, wait
//                                   DELAY ms, right-click once, then N more times; prints
//                                   the first click's time and the later clicks' median
//
// In each window the clicks start on the face and then alternate with the
// centre, so that every click changes what the screen shows.
#include <GL/gl.h>
#include <GL/glu.h>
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

using Clock = std::chrono::steady_clock;

// The view's client size, fixed at start-up.
int g_nWidth = 800;
int g_nHeight = 600;
constexpr GLuint NAME_POINTS = 6912, NAME_LINES = 6913, NAME_TRIANGLES = 6914;

constexpr GLfloat VERTICES[8][3] = {
    {-5, -5, -5}, {5, -5, -5}, {5, 5, -5}, {-5, 5, -5}, {-5, -5, 5}, {5, -5, 5}, {5, 5, 5}, {-5, 5, 5},
};
constexpr int EDGES[18][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4},
    {1, 5}, {2, 6}, {3, 7}, {1, 3}, {5, 2}, {4, 6}, {0, 7}, {2, 7}, {5, 0},
};
constexpr int TRIANGLES[12][3] = {
    {0, 1, 3}, {1, 2, 3}, {1, 5, 2}, {5, 6, 2}, {5, 4, 6}, {4, 7, 6},
    {4, 0, 7}, {0, 3, 7}, {3, 2, 7}, {2, 6, 7}, {4, 5, 0}, {5, 1, 0},
};

GLuint g_selection[10] = {};

void Scene() {
    glPushAttrib(0xFFFFF);
    glPushName(NAME_TRIANGLES);
    glColor3f(0.5f, 0.5f, 0.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (GLuint i = 0; i < 12; ++i) {
        const bool bHi = g_selection[1] == NAME_TRIANGLES && g_selection[2] == i;
        if (bHi) {
            glPushAttrib(GL_CURRENT_BIT);
            glColor3f(1.0f, 1.0f, 0.0f);
        }
        glPushName(i);
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < 3; ++k) glVertex3fv(VERTICES[TRIANGLES[i][k]]);
        glEnd();
        glPopName();
        if (bHi) glPopAttrib();
    }
    glPopName();
    glPushName(NAME_LINES);
    glLineWidth(2.0f);
    glColor3f(0.0f, 0.5f, 0.5f);
    for (GLuint i = 0; i < 18; ++i) {
        const bool bHi = g_selection[1] == NAME_LINES && g_selection[2] == i;
        if (bHi) {
            glPushAttrib(GL_LINE_BIT | GL_CURRENT_BIT);
            glLineWidth(5.0f);
            glColor3f(0.0f, 1.0f, 1.0f);
        }
        glPushName(i);
        glBegin(GL_LINES);
        glVertex3fv(VERTICES[EDGES[i][0]]);
        glVertex3fv(VERTICES[EDGES[i][1]]);
        glEnd();
        glPopName();
        if (bHi) glPopAttrib();
    }
    glPopName();
    glPushName(NAME_POINTS);
    glPointSize(5.0f);
    glColor3f(0.5f, 0.0f, 0.5f);
    for (GLuint i = 0; i < 8; ++i) {
        const bool bHi = g_selection[1] == NAME_POINTS && g_selection[2] == i;
        if (bHi) {
            glPushAttrib(GL_POINT_BIT | GL_CURRENT_BIT);
            glPointSize(10.0f);
            glColor3f(1.0f, 0.0f, 1.0f);
        }
        glPushName(i);
        glBegin(GL_POINTS);
        glVertex3fv(VERTICES[i]);
        glEnd();
        glPopName();
        if (bHi) glPopAttrib();
    }
    glPopName();
    glPopAttrib();
}

// The view's start projection: 10 pixels per world unit, centred.
void Projection() {
    glOrtho(-g_nWidth * 0.5 / 10.0, g_nWidth * 0.5 / 10.0, -g_nHeight * 0.5 / 10.0, g_nHeight * 0.5 / 10.0, 0.1, 1000.0);
}

int Pick(int x, int y) {
    GLint viewport[4];
    GLuint buffer[512];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(512, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(x, g_nHeight - y, 10.0, 10.0, viewport);
    Projection();
    glMatrixMode(GL_MODELVIEW);
    Scene();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glFlush();
    glMatrixMode(GL_MODELVIEW);
    const GLint nHits = glRenderMode(GL_RENDER);
    const GLuint* p = buffer;
    float best = 0.0f;
    bool bAny = false;
    for (GLint h = 0; h < nHits; ++h) {
        const GLuint n = p[0];
        const float z = static_cast<float>(static_cast<double>(p[2]) * 0x1p-31);
        if (n <= 10 && (!bAny || z < best || (z == best && n >= 2 && p[4] < g_selection[1]))) {
            bAny = true;
            best = z;
            for (GLuint k = 0; k < 10; ++k) g_selection[k] = k < n ? p[3 + k] : 0;
        }
        p += 3 + n;
    }
    return nHits;
}

GLuint g_nAxesList = 0;

// The same three axes as the view, compiled once.
void CompileAxes() {
    g_nAxesList = glGenLists(1);
    glNewList(g_nAxesList, GL_COMPILE);
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3ub(255, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(10, 0, 0);
    glColor3ub(0, 255, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 10, 0);
    glColor3ub(0, 0, 255);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 10);
    glEnd();
    glPopAttrib();
    glEndList();
}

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
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(g_nAxesList);
    glPushMatrix();
    Scene();
    glPopMatrix();
    glFinish();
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
    swa.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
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
    glClearColor(0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glViewport(0, 0, g_nWidth, g_nHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 500, 0, 0, 0, 0, 1, 0);
    CompileAxes();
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
    for (;;) {
        XEvent e;
        XNextEvent(w.pDisplay, &e);
        bool bEnd = false;
        if (e.type == Expose && e.xexpose.count == 0) bEnd = Frame(w.pDisplay, w.window);
        if (e.type == ButtonRelease && e.xbutton.button == Button3 && Pick(e.xbutton.x, e.xbutton.y) > 0)
            bEnd = Frame(w.pDisplay, w.window);
        if (bEnd) return 0;
    }
}

// The top-level window whose title contains pName, searched depth first.
Window FindWindow(Display* pDisplay, Window w, const char* pName) {
    char* pTitle = nullptr;
    if (XFetchName(pDisplay, w, &pTitle) && pTitle != nullptr) {
        const bool bMatch = std::strstr(pTitle, pName) != nullptr;
        XFree(pTitle);
        if (bMatch) return w;
    }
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

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3; }

constexpr Rgb OLIVE{128, 128, 0}, YELLOW{255, 255, 0}, CYAN{0, 255, 255};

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
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, ox = 0, oy = 0;
    for (int attempt = 0; attempt < 200 && x1 < 0; ++attempt) {
        XWindowAttributes wa;
        Window child;
        if (!XGetWindowAttributes(pDisplay, t.top, &wa) ||
            !XTranslateCoordinates(pDisplay, t.top, root, 0, 0, &ox, &oy, &child))
            return false;
        XImage* pImage = XGetImage(pDisplay, root, ox, oy, wa.width, wa.height, AllPlanes, ZPixmap);
        for (int y = 0; pImage && y < wa.height; ++y)
            for (int x = 0; x < wa.width; ++x) {
                const unsigned long p = XGetPixel(pImage, x, y);
                const Rgb c{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                            static_cast<int>(p & 0xFF)};
                if (!Near(c, OLIVE)) continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        if (pImage) XDestroyImage(pImage);
        if (x1 < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (x1 < 0) {
        std::fprintf(stderr, "bare_pick: no cube on screen in %s\n", pName);
        return false;
    }
    t.cx = ox + (x0 + x1 + 1) / 2;
    t.cy = oy + (y0 + y1 + 1) / 2;
    t.fx = t.cx + 30;
    t.fy = t.cy + 10;
    return true;
}

// One right click on t, face and centre in turn: milliseconds from the
// release to the highlight on screen, or a negative value when it never shows.
double Click(Display* pDisplay, Target& t) {
    const bool bFace = t.nClicks++ % 2 == 0;
    const int x = bFace ? t.fx : t.cx, y = bFace ? t.fy : t.cy;
    const Rgb want = bFace ? YELLOW : CYAN;
    XTestFakeMotionEvent(pDisplay, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(pDisplay, 3, True, CurrentTime);
    XSync(pDisplay, False);
    const Clock::time_point start = Clock::now();
    XTestFakeButtonEvent(pDisplay, 3, False, CurrentTime);
    XFlush(pDisplay);
    while (Clock::now() - start < std::chrono::seconds(5)) {
        if (Near(PixelAt(pDisplay, x, y), want)) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::fprintf(stderr, "bare_pick: click %d never showed its highlight\n", t.nClicks);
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
    if (argc >= 5 && std::strcmp(argv[1], "first") == 0 && std::atoi(argv[3]) > 0)
        return RunFirst(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: bare_pick select N | app [WxH[+X+Y]] | viewsize NAME | compare A B N | first NAME N DELAY_MS\n");
    return 2;
}
