// A view whose client area is an OpenGL drawing surface. It owns the
// window's rendering context and client-area device context, records the
// client size, runs the draw cycle (clear, axes, scene, swap) and offers
// three hooks through which derived views supply scene, projection and
// camera.
//
// Pixels: the client size, mouse points and the viewport are device
// pixels. Everything the picture is measured in (its scale, line widths,
// point sizes) is given in the pixels of a ratio-1 display and multiplied by
// the window's device pixel ratio, GetDpiForWindow / 96, which the view takes
// with each accepted size event: at any ratio the view shows the ratio-1
// picture magnified, drawn at device resolution. At ratio 1 every factor is
// exactly 1.
//
// Between events OpenGL holds: matrix mode GL_MODELVIEW, the model-view
// matrix equal to identity times SetupCamera, the projection matrix equal
// to identity times SetupProjection.
#pragma once

#include <CDC.h>
#include <CView.h>
#include <WinGL.h>
#include <WinUser.h>

#include <GL/gl.h>

class COpenGLBaseView : public CView {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    COpenGLBaseView() noexcept;
    // Does no OpenGL or device-context work: everything is released in OnDestroy.
    ~COpenGLBaseView() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;

    // The pixel format every view asks for: double-buffered RGBA, 24 colour
    // bits, 32 depth bits.
    static const PIXELFORMATDESCRIPTOR s_pixelFormat;

    // Hooks, in slot order. Each returns true; no caller reads the result.
    //
    // RenderScene: called by OnDraw once per frame after the axes, with the
    // context current, buffers cleared, depth test on (GL_LEQUAL),
    // GL_MODELVIEW selected and a pushed copy of the camera on top. Draws
    // the scene and leaves the matrix mode at GL_MODELVIEW.
    virtual bool RenderScene();
    // SetupProjection: called with GL_PROJECTION selected, after identity
    // (or the pick matrix) is loaded. Multiplies the projection onto the
    // current matrix; never loads, pushes or changes the matrix mode.
    virtual bool SetupProjection();
    // SetupCamera: called with GL_MODELVIEW selected and identity loaded.
    // Multiplies the viewing transform onto the current matrix; never loads,
    // pushes or changes the matrix mode.
    virtual bool SetupCamera();

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();

    bool CreateGLContext();
    // The axes, their lines fLineWidth device pixels wide.
    static void DrawAxes(GLfloat fLineWidth);
    // Device pixels per ratio-1 pixel, from the last accepted size event
    // (1 before it).
    double PixelRatio() const noexcept { return static_cast<double>(m_nDpi) / USER_DEFAULT_SCREEN_DPI; }

    HGLRC m_hRC;
    CClientDC* m_pDC;
    GLuint m_nAxesList;
    int m_nWidth;
    int m_nHeight;
    UINT m_nDpi;

private:
    static const MessageEntry s_messageEntries[];
};
