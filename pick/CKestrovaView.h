// The picking view: the trackball view showing a fixed cube (8 vertices,
// 18 edges, 12 triangles) whose elements the right mouse button picks
// through OpenGL's selection mode. The picked element is drawn highlighted.
#pragma once

#include <COpenGLTrackView.h>

#include <GL/gl.h>

class CKestrovaView : public COpenGLTrackView {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    // Modes of ProcessScene.
    enum : int {
        SCENE_DRAW = 1,
        SCENE_SELECT = 2,
        SCENE_APPLY_HIT = 3,
    };

    // Group names of the three kinds of element. Their order is the
    // preference on equal depth: a point before an edge before a face.
    static constexpr GLuint NAME_POINTS = 6912;
    static constexpr GLuint NAME_LINES = 6913;
    static constexpr GLuint NAME_TRIANGLES = 6914;

    static constexpr int MAX_SELECTION_NAMES = 10;
    static constexpr GLsizei SELECT_BUFFER_SIZE = 512;
    // Side of the square pick region around the cursor, in ratio-1 pixels
    // (times the device pixel ratio in device pixels).
    static constexpr double PICK_REGION_SIZE = 10.0;

    // The model in world coordinates: a cube of side 10 centred on the
    // origin. An element's index is its row, and its GL name in its group.
    static constexpr GLfloat CUBE_VERTICES[8][3] = {
        {-5.0f, -5.0f, -5.0f}, {5.0f, -5.0f, -5.0f}, {5.0f, 5.0f, -5.0f}, {-5.0f, 5.0f, -5.0f},
        {-5.0f, -5.0f, 5.0f},  {5.0f, -5.0f, 5.0f},  {5.0f, 5.0f, 5.0f},  {-5.0f, 5.0f, 5.0f},
    };
    // The 12 cube edges, then one diagonal per face (the line along which
    // the face's two triangles meet). Each is drawn from its first vertex.
    static constexpr int CUBE_EDGES[18][2] = {
        {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4},
        {1, 5}, {2, 6}, {3, 7}, {1, 3}, {5, 2}, {4, 6}, {0, 7}, {2, 7}, {5, 0},
    };
    // Two triangles per face, all wound clockwise seen from outside; both
    // sides are filled, so nothing depends on the winding.
    static constexpr int CUBE_TRIANGLES[12][3] = {
        {0, 1, 3}, {1, 2, 3}, {1, 5, 2}, {5, 6, 2}, {5, 4, 6}, {4, 7, 6},
        {4, 0, 7}, {0, 3, 7}, {3, 2, 7}, {2, 6, 7}, {4, 5, 0}, {5, 1, 0},
    };

    // Nothing selected: all ten slots 0 (no group name is 0).
    CKestrovaView() noexcept;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Draws the model for the screen: ProcessScene(SCENE_DRAW, nullptr).
    bool RenderScene() override;

    // SCENE_DRAW, SCENE_SELECT: draws the faces, then the edges, then the
    // points, each element under the names (group, index) on top of the name
    // stack and in its own glBegin/glEnd; the render mode the caller chose
    // decides whether pixels or hit records come out. The selected element
    // is drawn in its highlight style. Leaves every attribute, the name
    // stack and the matrices as it found them; pNames is ignored.
    // SCENE_APPLY_HIT: copies the 10 names at pNames into the selection;
    // with pNames null it does nothing. Nothing is drawn.
    // Needs the view's context current. Allocates nothing.
    void ProcessScene(int nMode, const GLuint* pNames);

    // One selection pass through the 10 × 10 pixel region centred on client
    // point (x, y) (y downward), under the view's projection and the camera
    // the context already holds; the axes take no part. When something is
    // hit, the nearest hit becomes the selection. Returns what the closing
    // glRenderMode(GL_RENDER) gives: the number of hit records, 0 for none,
    // negative on buffer overflow (then nothing is stored). When every hit
    // record carries more than MAX_SELECTION_NAMES names, none is chosen and
    // the selection stays as it was. Leaves GL_MODELVIEW selected and both
    // matrices unchanged. Requests no repaint. Allocates nothing.
    int PickAt(int x, int y);

    // Walks nHits (at least 1) selection-mode hit records from the start of
    // pBuffer and writes the names of the nearest into the 10 slots of
    // pResult, slots after its names set to 0. A record counts by its
    // maximum depth, taken as the float nearest to word × 2^-31; on equal
    // depth the smaller name 1 (unsigned) wins, and on a full tie the record
    // met first stays. A record with fewer than two names takes part with
    // name 1 counted as 0. Records with more than MAX_SELECTION_NAMES names
    // are skipped; when every record is skipped pResult is left untouched.
    // Needs no OpenGL context.
    static void ChooseNearestHit(const GLuint* pBuffer, GLuint nHits, GLuint* pResult) noexcept;

protected:
    // Tells screen readers what the mouse does here (IDS_VIEW_DESCRIPTION).
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // The release of the right button picks at its point; a hit requests a
    // repaint, a miss passes the message on to default processing.
    void OnRButtonUp(UINT nFlags, CPoint point);

    // Names of the last chosen hit: slot 0 the base name, slot 1 the group,
    // slot 2 the element index, the rest 0. Only slots 1 and 2 are read.
    GLuint m_nSelection[MAX_SELECTION_NAMES];

private:
    static const MessageEntry s_messageEntries[];

    bool IsSelected(GLuint nGroup, int nIndex) const noexcept;
};
