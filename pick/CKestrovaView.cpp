#include "CKestrovaView.h"

#include <Resource.h>
#include <Resources.h>
#include <WinUser.h>

#include <GL/glu.h>

#include <iterator>

constinit const CRuntimeClass CKestrovaView::s_runtimeClass{"CKestrovaView", &COpenGLTrackView::s_runtimeClass,
                                                            &AfxCreateObject<CKestrovaView>};
constinit const MessageEntry CKestrovaView::s_messageEntries[] = {
    On<WM_CREATE, &CKestrovaView::OnCreate>(),
    On<WM_RBUTTONUP, &CKestrovaView::OnRButtonUp>(),
};
constinit const MessageMap CKestrovaView::s_messageMap{&COpenGLTrackView::s_messageMap, s_messageEntries};

namespace {

// OpenGL 1.1's GL_ALL_ATTRIB_BITS: all twenty attribute groups.
constexpr GLbitfield ALL_ATTRIB_BITS_1_1 = 0xFFFFF;

// The single float nearest to nWord × 2^-31. The product is exact in
// double (a 32-bit word times a power of two), so the one rounding is the
// conversion to float, to nearest with ties to even.
float DepthWordToFloat(GLuint nWord) noexcept {
    return static_cast<float>(static_cast<double>(nWord) * 0x1p-31);
}

}  // namespace

CKestrovaView::CKestrovaView() noexcept : m_nSelection{} {}

int CKestrovaView::OnCreate(LPCREATESTRUCT) {
    if (Default() == -1) return -1;
    SetAccessibleDescription(AfxLoadString(IDS_VIEW_DESCRIPTION));
    return 0;
}

bool CKestrovaView::RenderScene() {
    ProcessScene(SCENE_DRAW, nullptr);
    return true;
}

bool CKestrovaView::IsSelected(GLuint nGroup, int nIndex) const noexcept {
    return m_nSelection[1] == nGroup && m_nSelection[2] == static_cast<GLuint>(nIndex);
}

void CKestrovaView::ProcessScene(int nMode, const GLuint* pNames) {
    if (nMode == SCENE_APPLY_HIT) {
        if (pNames == nullptr) return;
        for (int k = 0; k < MAX_SELECTION_NAMES; ++k) m_nSelection[k] = pNames[k];
        return;
    }
    if (nMode != SCENE_DRAW && nMode != SCENE_SELECT) return;

    // Every group style below is undone by this one push, so a frame or a
    // pick leaves colour, widths, sizes and polygon mode as it found them.
    glPushAttrib(ALL_ATTRIB_BITS_1_1);
    // Widths and sizes are ratio-1 pixels, drawn r device pixels each.
    const GLfloat r = static_cast<GLfloat>(PixelRatio());

    // The name stack may not change inside glBegin/glEnd, so each element
    // gets a pair of its own. A highlight push is matched by its pop
    // because the selection cannot change in between.
    glPushName(NAME_TRIANGLES);
    glColor3f(0.5f, 0.5f, 0.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (int i = 0; i < std::ssize(CUBE_TRIANGLES); ++i) {
        const bool bHighlight = IsSelected(NAME_TRIANGLES, i);
        if (bHighlight) {
            glPushAttrib(GL_CURRENT_BIT);
            glColor3f(1.0f, 1.0f, 0.0f);
        }
        glPushName(static_cast<GLuint>(i));
        glBegin(GL_TRIANGLES);
        glVertex3fv(CUBE_VERTICES[CUBE_TRIANGLES[i][0]]);
        glVertex3fv(CUBE_VERTICES[CUBE_TRIANGLES[i][1]]);
        glVertex3fv(CUBE_VERTICES[CUBE_TRIANGLES[i][2]]);
        glEnd();
        glPopName();
        if (bHighlight) glPopAttrib();
    }
    glPopName();

    glPushName(NAME_LINES);
    glLineWidth(2.0f * r);
    glColor3f(0.0f, 0.5f, 0.5f);
    for (int i = 0; i < std::ssize(CUBE_EDGES); ++i) {
        const bool bHighlight = IsSelected(NAME_LINES, i);
        if (bHighlight) {
            glPushAttrib(GL_LINE_BIT | GL_CURRENT_BIT);
            glLineWidth(5.0f * r);
            glColor3f(0.0f, 1.0f, 1.0f);
        }
        glPushName(static_cast<GLuint>(i));
        glBegin(GL_LINES);
        glVertex3fv(CUBE_VERTICES[CUBE_EDGES[i][0]]);
        glVertex3fv(CUBE_VERTICES[CUBE_EDGES[i][1]]);
        glEnd();
        glPopName();
        if (bHighlight) glPopAttrib();
    }
    glPopName();

    glPushName(NAME_POINTS);
    glPointSize(5.0f * r);
    glColor3f(0.5f, 0.0f, 0.5f);
    for (int i = 0; i < std::ssize(CUBE_VERTICES); ++i) {
        const bool bHighlight = IsSelected(NAME_POINTS, i);
        if (bHighlight) {
            glPushAttrib(GL_POINT_BIT | GL_CURRENT_BIT);
            glPointSize(10.0f * r);
            glColor3f(1.0f, 0.0f, 1.0f);
        }
        glPushName(static_cast<GLuint>(i));
        glBegin(GL_POINTS);
        glVertex3fv(CUBE_VERTICES[i]);
        glEnd();
        glPopName();
        if (bHighlight) glPopAttrib();
    }
    glPopName();

    glPopAttrib();
}

int CKestrovaView::PickAt(int x, int y) {
    GLint viewport[4];
    GLuint selectBuffer[SELECT_BUFFER_SIZE];
    // Starts as the current selection, so that a pass in which no record
    // qualifies stores back what was there.
    GLuint result[MAX_SELECTION_NAMES];
    for (int k = 0; k < MAX_SELECTION_NAMES; ++k) result[k] = m_nSelection[k];

    glGetIntegerv(GL_VIEWPORT, viewport);
    // OpenGL writes the buffer only until the closing glRenderMode(GL_RENDER)
    // below, so a local array is enough.
    glSelectBuffer(SELECT_BUFFER_SIZE, selectBuffer);
    glRenderMode(GL_SELECT);
    // The base name under which the model pushes group and element.
    glInitNames();
    glPushName(0);

    // The pick region narrows the view's own projection; the camera stays
    // as the context holds it, so what is picked is what the screen shows.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Client y runs downward, window y upward. The centre is the device
    // pixel under the pointer; the region is 10 ratio-1 pixels wide.
    const GLdouble fRegion = PICK_REGION_SIZE * PixelRatio();
    gluPickMatrix(static_cast<GLdouble>(x), static_cast<GLdouble>(m_nHeight - y), fRegion, fRegion, viewport);
    SetupProjection();
    glMatrixMode(GL_MODELVIEW);

    // The model only: the axes would otherwise cause hits.
    ProcessScene(SCENE_SELECT, nullptr);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glFlush();
    glMatrixMode(GL_MODELVIEW);

    const GLint nHits = glRenderMode(GL_RENDER);
    if (nHits > 0) {
        ChooseNearestHit(selectBuffer, static_cast<GLuint>(nHits), result);
        ProcessScene(SCENE_APPLY_HIT, result);
    }
    return nHits;
}

void CKestrovaView::ChooseNearestHit(const GLuint* pBuffer, GLuint nHits, GLuint* pResult) noexcept {
    const GLuint* pRecord = pBuffer;
    bool bAccepted = false;
    float fBest = 0.0f;
    for (GLuint nRecord = 0; nRecord < nHits; ++nRecord) {
        const GLuint nNames = pRecord[0];
        const GLuint* pNames = pRecord + 3;
        // Only records whose names fit the result take part.
        if (nNames <= static_cast<GLuint>(MAX_SELECTION_NAMES)) {
            // The maximum depth decides: an element reaching deeper inside
            // the region loses to one that stays nearer.
            const float z = DepthWordToFloat(pRecord[2]);
            // A record without a name 1 competes as if it were 0.
            const GLuint nName1 = nNames >= 2 ? pNames[1] : 0;
            if (!bAccepted || z < fBest || (z == fBest && nName1 < pResult[1])) {
                bAccepted = true;
                fBest = z;
                GLuint k = 0;
                for (; k < nNames; ++k) pResult[k] = pNames[k];
                for (; k < static_cast<GLuint>(MAX_SELECTION_NAMES); ++k) pResult[k] = 0;
            }
        }
        pRecord += 3 + nNames;
    }
}

void CKestrovaView::OnRButtonUp(UINT, CPoint point) {
    const int nHits = PickAt(point.x, point.y);
    if (nHits > 0) {
        // The next paint draws the new highlight; the background is drawn
        // whole every frame, so it need not be erased.
        InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
        return;
    }
    Default();
}
