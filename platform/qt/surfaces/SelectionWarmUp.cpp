#include "surfaces/SelectionWarmUp.h"

#include "EventLog.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <GL/gl.h>
#include <malloc.h>

#include <algorithm>
#include <vector>

// Why this exists: Mesa's software rasteriser runs selection mode through
// a vertex path of its own, which it compiles the first time a context
// uses it: the first right click after start-up took tens of milliseconds
// more than every later one. One pass of a single triangle, line and point
// compiles that path, whatever the scene later drawn in selection mode; it
// is run once per context, after its first frame is on screen, when the
// event loop is idle, so it delays neither that frame nor any input.
//
// What it buys is measured by bench/pick_compare.sh, its figure "first right
// click after start-up": under the ordinary scheduler 5.6 to 7.1 ms with the
// pass against 95.2 to 95.9 ms without it (bench/README.md). The first pick's
// work is what SelectionWarmUpTest checks: after the pass it calls no
// operator new, where without it the driver's build makes some 16,000 calls.
//
// The pass leaves everything as it found it: it changes no matrix, no
// matrix mode, no attribute and no current value, writes no pixel, and
// returns to render mode, where the name stack is empty as before. Only the
// context's selection-buffer pointer is left at a buffer of its own, which
// is never written outside selection mode and which every pass sets anew.

namespace platform {

namespace {

struct Entry {
    QPointer<QOpenGLContext> pContext;
    QPointer<QWindow> pSurface;
    bool bDone;
};

std::vector<Entry> g_entries;
QPointer<QTimer> g_pTimer;
bool g_bHeld = false;

void RunSelectionPass() noexcept {
    GLint nMode = 0;
    glGetIntegerv(GL_RENDER_MODE, &nMode);
    if (nMode != GL_RENDER) return;
    static GLuint s_buffer[32];
    glSelectBuffer(static_cast<GLsizei>(std::size(s_buffer)), s_buffer);
    glRenderMode(GL_SELECT);
    glBegin(GL_TRIANGLES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glEnd();
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    glRenderMode(GL_RENDER);
}

// Runs the pass with pContext current, then makes current again whatever
// was before (the views rely on their context staying current).
bool WarmUp(QOpenGLContext* pContext, QWindow* pSurface) noexcept {
    QOpenGLContext* pPrevious = QOpenGLContext::currentContext();
    QSurface* pPreviousSurface = pPrevious != nullptr ? pPrevious->surface() : nullptr;
    if (pPrevious != pContext && (pSurface == nullptr || !pContext->makeCurrent(pSurface))) return false;
    RunSelectionPass();
    if (pPrevious == pContext) return true;
    if (pPrevious != nullptr && pPreviousSurface != nullptr) {
        pPrevious->makeCurrent(pPreviousSurface);
    } else {
        pContext->doneCurrent();
    }
    return true;
}

void RunPending() noexcept {
    if (g_bHeld) return;
    bool bRan = false;
    // A pass handles no events, so no entry comes or goes meanwhile.
    for (Entry& entry : g_entries) {
        if (entry.bDone) continue;
        entry.bDone = true;
        QOpenGLContext* pContext = entry.pContext;
        if (pContext != nullptr && WarmUp(pContext, entry.pSurface)) {
            LogEvent(testing::Event::SelectionWarmUp);
            bRan = true;
        }
    }
    // The driver's compiler frees what it used for the pass, about 1.5 MiB
    // here, scattered over the heap; handed back to the system it no longer
    // counts as resident, so the pass costs memory only for the driver code
    // it has run.
    if (bRan) malloc_trim(0);
}

void StartTimer() {
    if (g_pTimer.isNull()) {
        QCoreApplication* pApp = QCoreApplication::instance();
        if (pApp == nullptr) return;
        // A zero interval: it fires once the events already queued are
        // handled, that is when the application is idle.
        g_pTimer = new QTimer(pApp);
        g_pTimer->setSingleShot(true);
        g_pTimer->setInterval(0);
        QObject::connect(g_pTimer, &QTimer::timeout, g_pTimer, [] { RunPending(); });
    }
    g_pTimer->start();
}

}  // namespace

void NoteFrameShown(QOpenGLContext* pContext, QWindow* pSurface) noexcept {
    if (pContext == nullptr) return;
    for (const Entry& entry : g_entries) {
        if (entry.pContext == pContext) return;
    }
    try {
        g_entries.push_back(Entry{pContext, pSurface, false});
        if (!g_bHeld) StartTimer();
    } catch (...) {
        // Without memory the first pick is merely slower.
    }
}

void ForgetContext(QOpenGLContext* pContext) noexcept {
    std::erase_if(g_entries, [pContext](const Entry& entry) { return entry.pContext == pContext || entry.pContext.isNull(); });
}

void HoldWarmUps(bool bHold) noexcept {
    g_bHeld = bHold;
    if (bHold) return;
    const bool bPending = std::any_of(g_entries.begin(), g_entries.end(), [](const Entry& e) { return !e.bDone; });
    if (bPending) {
        try {
            StartTimer();
        } catch (...) {
        }
    }
}

}  // namespace platform
