// The picking view's model, names, highlight styles and selection pass,
// written straight against OpenGL 1.1, for the bare yardsticks of the
// comparison scripts (BarePick.cpp on Xlib/GLX, QtPick.cpp on the toolkit).
// The view's start camera: 10 pixels per world unit, the eye at z = 500.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

namespace bare {

// The view's client size, fixed at start-up.
inline int g_nWidth = 800;
inline int g_nHeight = 600;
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

inline GLuint g_selection[10] = {};

inline void Scene() {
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
inline void Projection() {
    glOrtho(-g_nWidth * 0.5 / 10.0, g_nWidth * 0.5 / 10.0, -g_nHeight * 0.5 / 10.0, g_nHeight * 0.5 / 10.0, 0.1, 1000.0);
}

inline int Pick(int x, int y) {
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

inline GLuint g_nAxesList = 0;

// The same three axes as the view, compiled once.
inline void CompileAxes() {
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

// A left drag's step: the model turns by half a degree per pixel moved,
// about the view's x and y axes, and the camera is loaded again.
inline float g_fTurnX = 0.0f, g_fTurnY = 0.0f;
inline void Turn(int dx, int dy) {
    g_fTurnX += 0.5f * static_cast<float>(dy);
    g_fTurnY += 0.5f * static_cast<float>(dx);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 500, 0, 0, 0, 0, 1, 0);
    glRotatef(g_fTurnX, 1.0f, 0.0f, 0.0f);
    glRotatef(g_fTurnY, 0.0f, 1.0f, 0.0f);
}

// A new client size: viewport and projection follow, the camera stays.
inline void Resize(int cx, int cy) {
    g_nWidth = cx;
    g_nHeight = cy;
    glViewport(0, 0, cx, cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Projection();
    glMatrixMode(GL_MODELVIEW);
}

// Clear, axes, model, finish; the caller swaps.
inline void DrawFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(g_nAxesList);
    glPushMatrix();
    Scene();
    glPopMatrix();
    glFinish();
}

// The view's state after its first size event: viewport, start projection
// and camera, depth test, the axes compiled.
inline void SetUpView() {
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
}

}  // namespace bare
