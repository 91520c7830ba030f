// An OpenGL view with a virtual-trackball camera: a left drag turns the
// model, a middle drag pans it pixel for pixel, the wheel zooms.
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

    COpenGLTrackView() noexcept;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Maps the client point (px, py), y downward, of a width × height client
    // (both at least 1) onto the unit trackball. Points outside the client
    // are allowed; far ones land on the equator. Uses no view state.
    static Vec3f PointToTrackball(float px, float py, float width, float height) noexcept;

    // One motion step at client point (x, y) in the current track mode.
    // Needs the view's context current with GL_MODELVIEW selected.
    void TrackMotion(int x, int y);
    // Turns m_mRotation by angle degrees about (ax, ay, az), the new turn on
    // the left (about axes fixed to the view), and reloads the camera.
    void ApplyRotation(float angle, float ax, float ay, float az);

    bool SetupProjection() override;
    bool SetupCamera() override;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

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
