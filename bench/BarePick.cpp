// A bare Xlib/GLX program with the same cube, names and selection pass as
// the picking view, as the yardstick for bench/pick_compare.sh; and the
// XTest driver that measures right click to highlighted pixel on screen.
//
//   bare_pick select N        time N selection passes at the view centre
//   bare_pick app             a window that picks on right release and redraws at once
//   bare_pick latency NAME N  right-click N times alternately on the face and the
//                             centre of the cube in the top-level window whose title
//                             contains NAME, timing each until the pixel changes
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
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

void Projection() { glOrtho(-40.0, 40.0, -30.0, 30.0, 0.1, 1000.0); }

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
    gluPickMatrix(x, HEIGHT - y, 10.0, 10.0, viewport);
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

void Frame(Display* pDisplay, Window window) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(g_nAxesList);
    glPushMatrix();
    Scene();
    glPopMatrix();
    glFinish();
    glXSwapBuffers(pDisplay, window);
}

struct GlWindow {
    Display* pDisplay = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
};

bool OpenGlWindow(GlWindow& w) {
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
    w.window = XCreateWindow(w.pDisplay, root, 0, 0, WIDTH, HEIGHT, 0, pVisual->depth, InputOutput, pVisual->visual,
                             CWColormap | CWEventMask, &swa);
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
    glViewport(0, 0, WIDTH, HEIGHT);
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

int RunApp() {
    GlWindow w;
    if (!OpenGlWindow(w)) return 1;
    for (;;) {
        XEvent e;
        XNextEvent(w.pDisplay, &e);
        if (e.type == Expose && e.xexpose.count == 0) Frame(w.pDisplay, w.window);
        if (e.type == ButtonRelease && e.xbutton.button == Button3 && Pick(e.xbutton.x, e.xbutton.y) > 0)
            Frame(w.pDisplay, w.window);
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

int RunLatency(const char* pName, int n) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (pDisplay == nullptr) return 1;
    int ev, er, major, minor;
    if (!XTestQueryExtension(pDisplay, &ev, &er, &major, &minor)) return 1;
    const Window root = DefaultRootWindow(pDisplay);
    Window window = 0;
    for (int i = 0; i < 200 && window == 0; ++i) {
        window = FindWindow(pDisplay, root, pName);
        if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (window == 0) {
        std::fprintf(stderr, "bare_pick: no window titled like %s\n", pName);
        return 1;
    }
    XWindowAttributes wa;
    XGetWindowAttributes(pDisplay, window, &wa);
    int ox = 0, oy = 0;
    Window child;
    XTranslateCoordinates(pDisplay, window, root, 0, 0, &ox, &oy, &child);

    // The cube's front face: the bounding box of its plain face colour.
    constexpr Rgb OLIVE{128, 128, 0}, YELLOW{255, 255, 0}, CYAN{0, 255, 255};
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int attempt = 0; attempt < 100 && x1 < 0; ++attempt) {
        XImage* pImage = XGetImage(pDisplay, root, ox, oy, wa.width, wa.height, AllPlanes, ZPixmap);
        for (int y = 0; pImage && y < wa.height; ++y)
            for (int x = 0; x < wa.width; ++x) {
                const unsigned long p = XGetPixel(pImage, x, y);
                const Rgb c{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                            static_cast<int>(p & 0xFF)};
                if (!Near(c, OLIVE)) continue;
                if (x < x0) x0 = x;
                if (y < y0) y0 = y;
                if (x > x1) x1 = x;
                if (y > y1) y1 = y;
            }
        if (pImage) XDestroyImage(pImage);
        if (x1 < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (x1 < 0) {
        std::fprintf(stderr, "bare_pick: no cube on screen\n");
        return 1;
    }
    const int cx = ox + (x0 + x1 + 1) / 2, cy = oy + (y0 + y1 + 1) / 2;
    const int fx = cx + 30, fy = cy + 10;  // inside the lower right front triangle

    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const bool bFace = i % 2 == 0;
        const int x = bFace ? fx : cx, y = bFace ? fy : cy;
        const Rgb want = bFace ? YELLOW : CYAN;
        XTestFakeMotionEvent(pDisplay, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(pDisplay, 3, True, CurrentTime);
        XSync(pDisplay, False);
        const Clock::time_point start = Clock::now();
        XTestFakeButtonEvent(pDisplay, 3, False, CurrentTime);
        XFlush(pDisplay);
        bool bSeen = false;
        while (!bSeen && Clock::now() - start < std::chrono::seconds(5)) bSeen = Near(PixelAt(pDisplay, x, y), want);
        if (!bSeen) {
            std::fprintf(stderr, "bare_pick: click %d never showed its highlight\n", i);
            return 1;
        }
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::printf("click_to_frame_ms %.3f\n", total / n);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "select") == 0) return RunSelect(std::atoi(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "app") == 0) return RunApp();
    if (argc >= 4 && std::strcmp(argv[1], "latency") == 0) return RunLatency(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: bare_pick select N | app | latency NAME N\n");
    return 2;
}
