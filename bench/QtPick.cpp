// The toolkit's floor for picking and dragging: a bare Qt top-level OpenGL
// window, without frame, with the same cube, names, highlight and selection
// pass as the picking view (BareScene.h), written the toolkit's way: it
// draws on exposure and on its own update requests, which a right release
// that hits and every left-drag move ask for, and swaps through the
// toolkit. With KESTROVA_FIRST_FRAME set it reports its first frame as
// kestrova does.
//
//   qt_pick [WxH]    the window's size (default 800x530, kestrova's view)
#include "BareScene.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

class PickWindow final : public QWindow {
public:
    PickWindow() {
        setSurfaceType(QSurface::OpenGLSurface);
        setFlag(Qt::FramelessWindowHint);
        setTitle(QStringLiteral("bare_qt_pick"));
    }

protected:
    void exposeEvent(QExposeEvent*) override {
        if (isExposed()) Render();
    }

    bool event(QEvent* pEvent) override {
        if (pEvent->type() == QEvent::UpdateRequest) {
            Render();
            return true;
        }
        return QWindow::event(pEvent);
    }

    void resizeEvent(QResizeEvent*) override {
        if (m_pContext == nullptr || !m_pContext->makeCurrent(this)) return;
        bare::Resize(DevicePixels(width()), DevicePixels(height()));
    }

    void mousePressEvent(QMouseEvent* pEvent) override {
        if (pEvent->button() == Qt::LeftButton) m_last = pEvent->position();
    }

    void mouseMoveEvent(QMouseEvent* pEvent) override {
        if (!(pEvent->buttons() & Qt::LeftButton) || m_pContext == nullptr || !m_pContext->makeCurrent(this)) return;
        const QPointF d = (pEvent->position() - m_last) * devicePixelRatio();
        m_last = pEvent->position();
        bare::Turn(static_cast<int>(std::lround(d.x())), static_cast<int>(std::lround(d.y())));
        requestUpdate();
    }

    void mouseReleaseEvent(QMouseEvent* pEvent) override {
        if (pEvent->button() != Qt::RightButton || m_pContext == nullptr || !m_pContext->makeCurrent(this)) return;
        const QPointF p = pEvent->position() * devicePixelRatio();
        if (bare::Pick(static_cast<int>(p.x()), static_cast<int>(p.y())) > 0) requestUpdate();
    }

private:
    int DevicePixels(int n) const { return static_cast<int>(std::lround(n * devicePixelRatio())); }

    void Render() {
        if (m_pContext == nullptr) {
            m_pContext = std::make_unique<QOpenGLContext>();
            m_pContext->setFormat(requestedFormat());
            if (!m_pContext->create() || !m_pContext->makeCurrent(this)) return;
            bare::g_nWidth = DevicePixels(width());
            bare::g_nHeight = DevicePixels(height());
            bare::SetUpView();
        }
        if (!m_pContext->makeCurrent(this)) return;
        bare::DrawFrame();
        m_pContext->swapBuffers(this);
        if (!m_bReported) ReportFirstFrame();
    }

    void ReportFirstFrame() {
        m_bReported = true;
        const char* pszMode = std::getenv("KESTROVA_FIRST_FRAME");
        if (pszMode == nullptr || *pszMode == '\0') return;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        if (std::strcmp(pszMode, "close") == 0) QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }

    std::unique_ptr<QOpenGLContext> m_pContext;
    QPointF m_last;
    bool m_bReported = false;
};

}  // namespace

int main(int argc, char** argv) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    int cx = 800, cy = 530;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &cx, &cy) != 2) {
        std::fprintf(stderr, "usage: qt_pick [WxH]\n");
        return 2;
    }
    PickWindow window;
    window.resize(cx, cy);
    window.show();
    return app.exec();
}
