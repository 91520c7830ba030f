// What a GL-layer test reads back from the current context: matrices,
// integer state and the frame last shown.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testsupport {

using Matrix = std::array<GLfloat, 16>;

inline Matrix ReadMatrix(GLenum pname) {
    Matrix m{};
    glGetFloatv(pname, m.data());
    return m;
}

// Equal to the last bit, where == would take -0 for 0.
inline bool SameBits(const Matrix& a, const Matrix& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

inline GLint ReadInteger(GLenum pname) {
    GLint n = 0;
    glGetIntegerv(pname, &n);
    return n;
}

inline std::array<GLint, 4> ReadViewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

struct Rgb {
    int r, g, b;

    // Loose classes for rendered lines, which no blending makes exact.
    bool IsRed() const noexcept { return r > 200 && g < 60 && b < 60; }
    bool IsGreen() const noexcept { return g > 200 && r < 60 && b < 60; }
    bool IsBlack() const noexcept { return r == 0 && g == 0 && b == 0; }
};

// The cx × cy pixels of the frame last shown. Mesa's software swap copies
// the back buffer to the window and keeps it, so the back buffer still
// holds the frame shown (its front buffer reads back black under Xvfb).
// Leaves the read buffer and the pixel store as it found them.
class ShownFrame {
public:
    ShownFrame(int cx, int cy) : m_cx(cx), m_cy(cy), m_pixels(static_cast<std::size_t>(cx) * cy * 3) {
        GLint nReadBuffer = 0;
        glGetIntegerv(GL_READ_BUFFER, &nReadBuffer);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, cx, cy, GL_RGB, GL_UNSIGNED_BYTE, m_pixels.data());
        glReadBuffer(static_cast<GLenum>(nReadBuffer));
        glPopClientAttrib();
    }
    int Width() const noexcept { return m_cx; }
    int Height() const noexcept { return m_cy; }
    // Client coordinates, y downward.
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(m_cy - 1 - y) * m_cx + x) * 3;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }
    // Pixels of colour c in the client rectangle [x0, x1) × [y0, y1).
    int Count(Rgb c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Matches(At(x, y), c) ? 1 : 0;
        return n;
    }
    int CountAll(Rgb c) const { return Count(c, 0, 0, m_cx, m_cy); }
    // Pixels for which pred holds.
    template <class Pred>
    int CountWhere(Pred pred) const {
        int n = 0;
        for (int y = 0; y < m_cy; ++y)
            for (int x = 0; x < m_cx; ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
    bool operator==(const ShownFrame& o) const { return m_cx == o.m_cx && m_cy == o.m_cy && m_pixels == o.m_pixels; }

    static bool Matches(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    }

private:
    int m_cx, m_cy;
    std::vector<std::uint8_t> m_pixels;
};

}  // namespace testsupport
