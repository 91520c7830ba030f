// An OpenGL view with a virtual-trackball camera: a left drag turns the
// model, a middle drag pans it pixel for pixel, the wheel zooms.
//
// Camera state: m_mRotation (the accumulated turn of the model about the
// world origin), m_vCenter (the point shown at the middle of the client
// area) and m_fScale (pixels per world unit). A model point p lands at eye
// coordinates m_mRotation·p − (cx, cy, cz + 500). The state lives as long as
// the view: nothing resets it, and a resize rebuilds both matrices from it.
//
// Numbers: stored values are single precision; each formula is evaluated in
// double precision from its operands and rounded to single precision where
// a value is stored (the source is compiled without contraction of
// multiply-adds, so the roundings happen exactly there).
//
// Input before the view has a client size (no rendering context yet, width
// or height 0): presses, releases and wheel turns still change the track
// mode and the capture, but a motion step then does nothing at all (no
// field changes, no OpenGL call, no repaint), and a press maps onto the
// trackball's pole (0, 0, 1).
//
// Zoom: a step whose resulting scale would leave [MIN_SCALE, MAX_SCALE]
// (which also keeps it finite, positive and normal) leaves the scale as it
// was, so no amount of wheel turning makes the projection degenerate; the
// projection is still rebuilt and a repaint still requested. Wheel deltas
// below one notch (high-resolution wheels) are applied per message as they
// come: delta / 3, truncated toward zero, pixels of zoom each.
//
// Pixels: points are device pixels, m_fScale counts ratio-1 pixels per
// world unit (see COpenGLBaseView). A pan follows the pointer at any ratio;
// a zoom step goes by the travel in ratio-1 pixels (device travel / ratio),
// and a wheel notch zooms by the same factor at every ratio.
//
// Motion steps rebuild only the matrix their mode affects and request a
// repaint; they never draw, and none of them allocates.
#pragma once

#include "COpenGLBaseView.h"

// Three single-precision components.
struct Vec3f {
    float x;
    float y;
    float z;
};

class COpenGLTrackView : public COpenGLBaseView {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    enum : int {
        TRACK_NONE = 0,
        TRACK_ROTATE = 1,
        TRACK_PAN = 2,
        TRACK_ZOOM = 3,
    };

    // The usable zoom scales, in pixels per world unit (2^-20 and 2^20).
    // Beyond the upper one a pixel is finer than single-precision model
    // coordinates resolve, and the model's on-screen coordinates head for
    // the range where rasterisers drop lines; below the lower one the whole
    // model is far under a pixel and a one-pixel pan moves the centre a
    // million units. Inside them the projection is finite and non-empty for
    // any client size.
    static constexpr float MIN_SCALE = 0x1p-20f;
    static constexpr float MAX_SCALE = 0x1p20f;

    // One rotate step's turn: angle in degrees about an unnormalised axis.
    struct TrackballTurn {
        float fAngle;
        Vec3f vAxis;
    };

    COpenGLTrackView() noexcept;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Maps the client point (px, py), y downward, of a width × height client
    // onto the unit trackball. Points outside the client are allowed; far
    // ones land on the equator. A width or height below 1 (no client yet)
    // gives the pole (0, 0, 1). Uses no view state.
    static Vec3f PointToTrackball(float px, float py, float width, float height) noexcept;

    // The turn from trackball vector vFrom to vTo: 180 times the chord
    // between them, in degrees, about vFrom × vTo (not normalised). Equal
    // vectors give angle 0 about (0, 0, 0).
    static TrackballTurn TurnBetween(const Vec3f& vFrom, const Vec3f& vTo) noexcept;

    // One motion step at client point (x, y) in the current track mode.
    // Needs the view's context current with GL_MODELVIEW selected (unless the
    // view has no client size yet, when it does nothing).
    void TrackMotion(int x, int y);
    // Turns m_mRotation by angle degrees about (ax, ay, az), the new turn on
    // the left (about axes fixed to the view), and reloads the camera.
    // Needs the view's context current with GL_MODELVIEW selected.
    void ApplyRotation(float angle, float ax, float ay, float az);

    // Multiplies glOrtho(∓W·0.5/s, ∓H·0.5/s, 0.1, 1000) onto the current
    // matrix, s = m_fScale. Returns true.
    bool SetupProjection() override;
    // Multiplies the look-at from (cx, cy, cz + 500) to m_vCenter, +y up, then
    // m_mRotation, onto the current matrix. Returns true.
    bool SetupCamera() override;

protected:
    // Each handler ends with the message's default processing.
    void OnLButtonDown(UINT nFlags, CPoint point);
    // Ends whichever drag is active (left and middle release alike).
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    // One zoom step, then no drag; returns the default processing's result.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

    // One zoom step for fTravel ratio-1 pixels of upward travel: the scale
    // times 2^(fTravel · 0.002), the projection rebuilt, a repaint requested.
    void Zoom(double fTravel);

    int m_nTrackMode;
    int m_nLastX;
    int m_nLastY;
    Vec3f m_vLastTrack;
    Vec3f m_vCenter;
    float m_fScale;
    GLfloat m_mRotation[16];

private:
    static const MessageEntry s_messageEntries[];
};
