// Views with their state open to tests, and input sent to them as the
// platform delivers it. ViewProbe<TView> opens what every OpenGL view has;
// TrackViewProbe<TView> adds the trackball's state, for the trackball view
// and the views built on it.
#pragma once

#include <COpenGLTrackView.h>
#include <WinUser.h>

#include <array>
#include <cstring>

namespace testsupport {

template <class TView>
class ViewProbe : public TView {
public:
    using TView::m_hRC;
    using TView::m_nAxesList;
    using TView::m_nHeight;
    using TView::m_nWidth;
    using TView::m_pDC;

    LRESULT Mouse(UINT nMessage, int x, int y, UINT nFlags = 0) {
        return this->SendMessage(nMessage, nFlags, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    LRESULT Wheel(short zDelta, int x = 1000, int y = 700) {
        return this->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(zDelta)),
                                 MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
};

template <class TView>
class TrackViewProbe : public ViewProbe<TView> {
public:
    using TView::m_fScale;
    using TView::m_mRotation;
    using TView::m_nLastX;
    using TView::m_nLastY;
    using TView::m_nTrackMode;
    using TView::m_vCenter;
    using TView::m_vLastTrack;

    std::array<GLfloat, 16> Rotation() const {
        std::array<GLfloat, 16> m{};
        std::memcpy(m.data(), m_mRotation, sizeof m_mRotation);
        return m;
    }
};

}  // namespace testsupport
