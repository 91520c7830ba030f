// A trackball view with its state open to tests, and helpers that drive it
// through the platform's messages and read OpenGL back.
#pragma once

#include <COpenGLTrackView.h>
#include <WinUser.h>

#include <array>
#include <cstring>

class TestTrackView : public COpenGLTrackView {
public:
    using COpenGLTrackView::m_fScale;
    using COpenGLTrackView::m_hRC;
    using COpenGLTrackView::m_mRotation;
    using COpenGLTrackView::m_nHeight;
    using COpenGLTrackView::m_nLastX;
    using COpenGLTrackView::m_nLastY;
    using COpenGLTrackView::m_nTrackMode;
    using COpenGLTrackView::m_nWidth;
    using COpenGLTrackView::m_vCenter;
    using COpenGLTrackView::m_vLastTrack;

    // The casts to WORD keep the low 16 bits, so a negative coordinate packs as its two's
    // complement and cannot spill into the other half of the message parameter.
    LRESULT Mouse(UINT nMessage, int x, int y, UINT nFlags = 0) {
        return SendMessage(nMessage, nFlags, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    // The delta travels in the high word and the key flags are 0. A delta of -120 is packed as
    // 0xFF88, which reads back as -120 once taken as a signed short.
    LRESULT Wheel(short zDelta, int x = 1000, int y = 700) {
        return SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(zDelta)),
                           MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }

    std::array<GLfloat, 16> Rotation() const {
        std::array<GLfloat, 16> m{};
        std::memcpy(m.data(), m_mRotation, sizeof m_mRotation);
        return m;
    }
};

// Needs a current OpenGL context and a pname that yields at most 16 values, since glGetFloatv
// writes straight into the array.
inline std::array<GLfloat, 16> ReadMatrix(GLenum pname) {
    std::array<GLfloat, 16> m{};
    glGetFloatv(pname, m.data());
    return m;
}

// Stricter than comparing floats: 0.0 and -0.0 differ here, while two NaNs with equal bits match.
inline bool SameBits(const std::array<GLfloat, 16>& a, const std::array<GLfloat, 16>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(GLfloat) * 16) == 0;
}
