#include "COpenGLTrackView.h"

#include <WinUser.h>

#include <GL/glu.h>
#include <cmath>

constinit const CRuntimeClass COpenGLTrackView::s_runtimeClass{"COpenGLTrackView", &COpenGLBaseView::s_runtimeClass,
                                                               &AfxCreateObject<COpenGLTrackView>};
constinit const MessageEntry COpenGLTrackView::s_messageEntries[] = {
    On<WM_LBUTTONDOWN, &COpenGLTrackView::OnLButtonDown>(),
    On<WM_LBUTTONUP, &COpenGLTrackView::OnLButtonUp>(),
    On<WM_MBUTTONDOWN, &COpenGLTrackView::OnMButtonDown>(),
    On<WM_MBUTTONUP, &COpenGLTrackView::OnMButtonUp>(),
    On<WM_MOUSEMOVE, &COpenGLTrackView::OnMouseMove>(),
    On<WM_MOUSEWHEEL, &COpenGLTrackView::OnMouseWheel>(),
};
constinit const MessageMap COpenGLTrackView::s_messageMap{&COpenGLBaseView::s_messageMap, s_messageEntries};

namespace {

constexpr double HALF_PI = 1.5707963267948966;
// Zoom per pixel of vertical difference: 500 pixels double the scale. The
// factor is the single-precision constant, widened.
constexpr double ZOOM_PER_PIXEL = static_cast<double>(0.002f);

constexpr float Round(double v) noexcept { return static_cast<float>(v); }

// Differences of window points are 32-bit and wrap rather than overflow.
constexpr int Difference(int a, int b) noexcept {
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

constexpr GLfloat IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

COpenGLTrackView::COpenGLTrackView() noexcept
    : m_nTrackMode(TRACK_NONE),
      m_nLastX(0),
      m_nLastY(0),
      m_vLastTrack{0.0f, 0.0f, 1.0f},
      m_vCenter{0.0f, 0.0f, 0.0f},
      m_fScale(10.0f),
      m_mRotation{} {
    for (int i = 0; i < 16; ++i) m_mRotation[i] = IDENTITY[i];
}

Vec3f COpenGLTrackView::PointToTrackball(float px, float py, float width, float height) noexcept {
    // No client to map onto: the pole is what the centre would give.
    if (!(width >= 1.0f) || !(height >= 1.0f)) return Vec3f{0.0f, 0.0f, 1.0f};
    const double w = width;
    const double h = height;

    // The client spans −0.5..0.5 in x and, flipped, 0.5..−0.5 in y.
    const float x = Round((2.0 * px - w) / w * 0.5);
    const float y = Round((h - 2.0 * py) / h * 0.5);
    const double s = static_cast<double>(x) * x + static_cast<double>(y) * y;

    // Only the distance from the centre is clamped, to the equator; far
    // points keep their direction through the unclamped x and y.
    float d = Round(std::sqrt(static_cast<double>(Round(s))));
    if (!(d < 1.0f)) d = 1.0f;
    const float z = Round(std::cos(d * HALF_PI));

    const float n = Round(std::sqrt(static_cast<double>(Round(static_cast<double>(z) * z + s))));
    const float k = Round(1.0 / n);
    return Vec3f{Round(static_cast<double>(x) * k), Round(static_cast<double>(y) * k),
                 Round(static_cast<double>(z) * k)};
}

COpenGLTrackView::TrackballTurn COpenGLTrackView::TurnBetween(const Vec3f& vFrom, const Vec3f& vTo) noexcept {
    const Vec3f& l = vFrom;
    const Vec3f& v = vTo;
    const double tx = Round(static_cast<double>(v.x) - l.x);
    const double ty = Round(static_cast<double>(v.y) - l.y);
    const double tz = Round(static_cast<double>(v.z) - l.z);

    // The old vector first, so the model follows the pointer.
    const Vec3f a{Round(static_cast<double>(l.y) * v.z - static_cast<double>(l.z) * v.y),
                  Round(static_cast<double>(l.z) * v.x - static_cast<double>(l.x) * v.z),
                  Round(static_cast<double>(l.x) * v.y - static_cast<double>(l.y) * v.x)};

    // 180 times the chord between the unit vectors stands in for the arc.
    const float c = Round(std::sqrt(static_cast<double>(Round(tx * tx + ty * ty + tz * tz))));
    return TrackballTurn{Round(static_cast<double>(c) * 180.0), a};
}

void COpenGLTrackView::TrackMotion(int x, int y) {
    // Without a client size there is no context to draw with and no
    // trackball to map onto.
    if (m_nWidth < 1 || m_nHeight < 1) return;

    switch (m_nTrackMode) {
    case TRACK_ROTATE: {
        const Vec3f v = PointToTrackball(static_cast<float>(x), static_cast<float>(y), static_cast<float>(m_nWidth),
                                         static_cast<float>(m_nHeight));
        const TrackballTurn turn = TurnBetween(m_vLastTrack, v);
        m_vLastTrack = v;
        ApplyRotation(turn.fAngle, turn.vAxis.x, turn.vAxis.y, turn.vAxis.z);
        break;
    }
    case TRACK_PAN: {
        const int dx = Difference(x, m_nLastX);
        const int dy = Difference(y, m_nLastY);
        m_nLastX = x;
        m_nLastY = y;
        // One device pixel is 1/(scale · ratio) world units: the picture
        // follows the pointer.
        const double fPixelsPerUnit = static_cast<double>(m_fScale) * PixelRatio();
        m_vCenter.x = Round(static_cast<double>(m_vCenter.x) - dx / fPixelsPerUnit);
        m_vCenter.y = Round(static_cast<double>(m_vCenter.y) + dy / fPixelsPerUnit);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        SetupCamera();
        break;
    }
    case TRACK_ZOOM: {
        // The zoom goes by the travel in ratio-1 pixels.
        const double fTravel = Difference(m_nLastY, y) / PixelRatio();
        m_nLastY = y;
        m_nLastX = x;
        Zoom(fTravel);
        return;
    }
    default:
        return;
    }
    // Repaints coalesce: any number of steps before the next frame cost one.
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void COpenGLTrackView::Zoom(double fTravel) {
    const float e = Round(fTravel * ZOOM_PER_PIXEL);
    const float f = Round(std::pow(2.0, static_cast<double>(e)));
    // A scale outside the usable range would make the projection
    // degenerate in single precision; such a step keeps the old scale.
    const float fScale = Round(static_cast<double>(f) * m_fScale);
    if (fScale >= MIN_SCALE && fScale <= MAX_SCALE) m_fScale = fScale;
    // Only the projection depends on the scale.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    SetupProjection();
    glMatrixMode(GL_MODELVIEW);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void COpenGLTrackView::ApplyRotation(float angle, float ax, float ay, float az) {
    // OpenGL forms R · m_mRotation on a scratch copy of the model-view
    // matrix, which the pop then restores.
    glPushMatrix();
    glLoadIdentity();
    glRotatef(angle, ax, ay, az);
    glMultMatrixf(m_mRotation);
    glGetFloatv(GL_MODELVIEW_MATRIX, m_mRotation);
    glPopMatrix();

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetupCamera();
}

bool COpenGLTrackView::SetupProjection() {
    // The scale counts ratio-1 pixels; the client size is in device pixels.
    const double fPixelsPerUnit = static_cast<double>(m_fScale) * PixelRatio();
    const double halfW = m_nWidth * 0.5 / fPixelsPerUnit;
    const double halfH = m_nHeight * 0.5 / fPixelsPerUnit;
    glOrtho(-halfW, halfW, -halfH, halfH, 0.1, 1000.0);
    return true;
}

bool COpenGLTrackView::SetupCamera() {
    const double cx = m_vCenter.x;
    const double cy = m_vCenter.y;
    const double cz = m_vCenter.z;
    gluLookAt(cx, cy, cz + 500.0, cx, cy, cz, 0.0, 1.0, 0.0);
    // The model turns about the world origin, not about the pan centre.
    glMultMatrixf(m_mRotation);
    return true;
}

void COpenGLTrackView::OnLButtonDown(UINT, CPoint point) {
    SetCapture(m_hWnd);
    m_nTrackMode = TRACK_ROTATE;
    m_vLastTrack = PointToTrackball(static_cast<float>(point.x), static_cast<float>(point.y),
                                    static_cast<float>(m_nWidth), static_cast<float>(m_nHeight));
    Default();
}

void COpenGLTrackView::OnLButtonUp(UINT, CPoint) {
    ReleaseCapture();
    m_nTrackMode = TRACK_NONE;
    Default();
}

void COpenGLTrackView::OnMButtonDown(UINT, CPoint point) {
    SetCapture(m_hWnd);
    m_nLastX = point.x;
    m_nTrackMode = TRACK_PAN;
    m_nLastY = point.y;
    Default();
}

void COpenGLTrackView::OnMButtonUp(UINT nFlags, CPoint point) {
    // Either release ends whichever drag is active.
    OnLButtonUp(nFlags, point);
}

void COpenGLTrackView::OnMouseMove(UINT, CPoint point) {
    // The mode alone decides, whether a button is still held or not.
    TrackMotion(point.x, point.y);
    Default();
}

BOOL COpenGLTrackView::OnMouseWheel(UINT, short zDelta, CPoint pt) {
    SetCapture(m_hWnd);
    // A third of the delta, truncated toward zero, as ratio-1 pixels of
    // vertical zoom, so a notch zooms by the same factor at every ratio;
    // fine-grained wheels simply zoom less per message.
    const int q = zDelta / 3;
    m_nLastX = pt.x;
    m_nLastY = pt.y;
    m_nTrackMode = TRACK_ZOOM;
    // The zoom step of a travel of q up and left from the wheel's point,
    // which it leaves as the reference point (without a client size it
    // does nothing, as a motion step).
    if (m_nWidth >= 1 && m_nHeight >= 1) {
        m_nLastX = Difference(pt.x, q);
        m_nLastY = Difference(pt.y, q);
        Zoom(q);
    }
    ReleaseCapture();
    m_nTrackMode = TRACK_NONE;
    return static_cast<BOOL>(Default());
}
