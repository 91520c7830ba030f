#include "COpenGLBaseView.h"

#include <GL/glu.h>
#include <new>

constinit const CRuntimeClass COpenGLBaseView::s_runtimeClass{"COpenGLBaseView", &CView::s_runtimeClass,
                                                              &AfxCreateObject<COpenGLBaseView>};
constinit const MessageEntry COpenGLBaseView::s_messageEntries[] = {
    On<WM_ERASEBKGND, &COpenGLBaseView::OnEraseBkgnd>(),
    On<WM_SIZE, &COpenGLBaseView::OnSize>(),
    On<WM_DESTROY, &COpenGLBaseView::OnDestroy>(),
};
constinit const MessageMap COpenGLBaseView::s_messageMap{&CView::s_messageMap, s_messageEntries};

constinit const PIXELFORMATDESCRIPTOR COpenGLBaseView::s_pixelFormat{
    sizeof(PIXELFORMATDESCRIPTOR),
    1,
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
    PFD_TYPE_RGBA,
    24,
    0, 0, 0, 0, 0, 0,
    0, 0,
    0, 0, 0, 0, 0,
    32,
    0,
    0,
    PFD_MAIN_PLANE,
    0,
    0, 0, 0,
};

COpenGLBaseView::COpenGLBaseView() noexcept
    : m_hRC(nullptr), m_pDC(nullptr), m_nAxesList(0), m_nWidth(0), m_nHeight(0), m_nDpi(USER_DEFAULT_SCREEN_DPI) {}

COpenGLBaseView::~COpenGLBaseView() = default;

BOOL COpenGLBaseView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CView::PreCreateWindow(cs);
}

BOOL COpenGLBaseView::OnEraseBkgnd(CDC*) {
    // The whole client area is drawn every frame; erasing would only flicker.
    return TRUE;
}

void COpenGLBaseView::OnSize(UINT, int cx, int cy) {
    Default();
    if (cx < 1 || cy < 1) return;
    if (m_hRC == nullptr) {
        CreateGLContext();
        if (m_hRC == nullptr) return;  // blank until a later size event succeeds
    }
    m_nWidth = cx;
    m_nHeight = cy;
    // A new ratio comes with a size event; the axes' list holds the old
    // line width and is compiled again at the next frame.
    const UINT nDpi = GetDpiForWindow(m_hWnd);
    if (nDpi != 0 && nDpi != m_nDpi) {
        m_nDpi = nDpi;
        if (m_nAxesList != 0) {
            glDeleteLists(m_nAxesList, 1);
            m_nAxesList = 0;
        }
    }
    glViewport(0, 0, cx, cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    SetupProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetupCamera();
}

void COpenGLBaseView::OnDestroy() {
    CView::OnDestroy();
    // The context goes first, while its device context is still held; its
    // display lists (the axes) go with it.
    if (m_hRC != nullptr) {
        wglDeleteContext(m_hRC);
        m_hRC = nullptr;
    }
    if (m_pDC != nullptr) {
        delete m_pDC;
        m_pDC = nullptr;
    }
}

bool COpenGLBaseView::CreateGLContext() {
    // A device-context object left by a failed attempt is the view's one
    // device context and is used again rather than obtained twice. One that
    // never got a device context from the platform would make every retry
    // fail, so it is replaced.
    if (m_pDC != nullptr && m_pDC->GetSafeHdc() == nullptr) {
        delete m_pDC;
        m_pDC = nullptr;
    }
    if (m_pDC == nullptr) {
        m_pDC = new (std::nothrow) CClientDC(this);
        if (m_pDC == nullptr) return false;
    }
    const HDC hDC = m_pDC->GetSafeHdc();
    const int nFormat = ChoosePixelFormat(hDC, &s_pixelFormat);
    if (nFormat == 0) return false;
    if (SetPixelFormat(hDC, nFormat, &s_pixelFormat) != TRUE) return false;
    m_hRC = wglCreateContext(hDC);
    if (m_hRC == nullptr) return false;
    if (wglMakeCurrent(hDC, m_hRC) != TRUE) return false;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    return true;
}

void COpenGLBaseView::OnDraw(CDC*) {
    if (GetDocument() == nullptr || m_pDC == nullptr) return;
    const HDC hDC = m_pDC->GetSafeHdc();
    // Without a context (a failed creation) nothing could show; skip the GL work.
    if (m_hRC == nullptr) return;
    wglMakeCurrent(hDC, m_hRC);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The axes and the scene each draw on a copy of the camera, so neither
    // can change it for later frames.
    glPushMatrix();
    if (m_nAxesList == 0) {
        m_nAxesList = glGenLists(1);
        if (m_nAxesList != 0) {
            glNewList(m_nAxesList, GL_COMPILE);
            DrawAxes(static_cast<GLfloat>(2.0 * PixelRatio()));
            glEndList();
        }
    }
    if (m_nAxesList != 0) glCallList(m_nAxesList);
    glPopMatrix();

    glPushMatrix();
    RenderScene();
    glPopMatrix();

    glFinish();
    SwapBuffers(hDC);
}

void COpenGLBaseView::DrawAxes(GLfloat fLineWidth) {
    static constexpr GLfloat kOrigin[3] = {0.0f, 0.0f, 0.0f};
    static constexpr GLfloat kX[3] = {10.0f, 0.0f, 0.0f};
    static constexpr GLfloat kY[3] = {0.0f, 10.0f, 0.0f};
    static constexpr GLfloat kZ[3] = {0.0f, 0.0f, 10.0f};

    // Every replay restores the colour and line width it set.
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    glLineWidth(fLineWidth);
    glBegin(GL_LINES);
    glColor3ub(255, 0, 0);
    glVertex3fv(kOrigin);
    glVertex3fv(kX);
    glColor3ub(0, 255, 0);
    glVertex3fv(kOrigin);
    glVertex3fv(kY);
    glColor3ub(0, 0, 255);
    glVertex3fv(kOrigin);
    glVertex3fv(kZ);
    glEnd();
    glPopAttrib();
}

bool COpenGLBaseView::RenderScene() { return true; }

bool COpenGLBaseView::SetupProjection() {
    const double w = m_nWidth;
    const double h = m_nHeight;
    // 10 ratio-1 pixels per world unit.
    const double s = 10.0 * PixelRatio();
    glOrtho(-(w * 0.5) / s, (w * 0.5) / s, -(h * 0.5) / s, (h * 0.5) / s, 0.1, 1000.0);
    return true;
}

bool COpenGLBaseView::SetupCamera() {
    gluLookAt(0.0, 0.0, 500.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    return true;
}
