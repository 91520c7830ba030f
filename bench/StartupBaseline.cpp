// The yardstick of startup_compare.sh: a bare Qt main window with a menu
// bar, a toolbar, a status bar and an OpenGL child window that draws a
// scene like kestrova's (three axes, a cube's 12 triangles, 18 lines and 8
// points, depth-tested, orthographic) on exposure, so the software
// renderer's own start-up cost is the same on both sides. With --clear it
// only clears, the barest window there is. With KESTROVA_FIRST_FRAME set it reports its first
// swap as kestrova does ("first-frame <CLOCK_REALTIME ns>"; "close" then
// closes the window).
#include <QAction>
#include <QApplication>
#include <QExposeEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

class GlWindow final : public QWindow {
public:
    GlWindow(QMainWindow* pMain, bool bScene) : m_pMain(pMain), m_bScene(bScene) {
        setSurfaceType(QSurface::OpenGLSurface);
    }

protected:
    void exposeEvent(QExposeEvent*) override {
        if (!isExposed()) return;
        if (!m_pContext) {
            m_pContext = std::make_unique<QOpenGLContext>();
            m_pContext->setFormat(requestedFormat());
            if (!m_pContext->create()) return;
        }
        if (!m_pContext->makeCurrent(this)) return;
        const int cx = width();
        const int cy = height();
        glViewport(0, 0, cx, cy);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-cx / 20.0, cx / 20.0, -cy / 20.0, cy / 20.0, -100.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (m_bScene) DrawScene();
        glFinish();
        m_pContext->swapBuffers(this);
        if (!m_bReported) ReportFirstFrame();
    }

private:
    static void DrawScene() {
        static constexpr GLfloat v[8][3] = {{-5, -5, -5}, {5, -5, -5}, {5, 5, -5}, {-5, 5, -5},
                                            {-5, -5, 5},  {5, -5, 5},  {5, 5, 5},  {-5, 5, 5}};
        static constexpr int e[18][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4},
                                         {1, 5}, {2, 6}, {3, 7}, {1, 3}, {5, 2}, {4, 6}, {0, 7}, {2, 7}, {5, 0}};
        static constexpr int t[12][3] = {{0, 1, 3}, {1, 2, 3}, {1, 5, 2}, {5, 6, 2}, {5, 4, 6}, {4, 7, 6},
                                         {4, 0, 7}, {0, 3, 7}, {3, 2, 7}, {2, 6, 7}, {4, 5, 0}, {5, 1, 0}};
        glLineWidth(2.0f);
        glBegin(GL_LINES);
        glColor3f(1, 0, 0); glVertex3f(0, 0, 0); glVertex3f(10, 0, 0);
        glColor3f(0, 1, 0); glVertex3f(0, 0, 0); glVertex3f(0, 10, 0);
        glColor3f(0, 0, 1); glVertex3f(0, 0, 0); glVertex3f(0, 0, 10);
        glEnd();
        glColor3f(0.5f, 0.5f, 0.0f);
        glBegin(GL_TRIANGLES);
        for (const auto& tri : t) for (int i : tri) glVertex3fv(v[i]);
        glEnd();
        glColor3f(0.0f, 0.5f, 0.5f);
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        for (const auto& edge : e) for (int i : edge) glVertex3fv(v[i]);
        glEnd();
        glColor3f(0.5f, 0.0f, 0.5f);
        glPointSize(3.0f);
        glBegin(GL_POINTS);
        for (const auto& p : v) glVertex3fv(p);
        glEnd();
    }

    void ReportFirstFrame() {
        m_bReported = true;
        const char* pszMode = std::getenv("KESTROVA_FIRST_FRAME");
        if (pszMode == nullptr || *pszMode == '\0') return;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        if (std::strcmp(pszMode, "close") == 0) {
            QMetaObject::invokeMethod(m_pMain, [this] { m_pMain->close(); }, Qt::QueuedConnection);
        }
    }

    QMainWindow* m_pMain;
    bool m_bScene;
    std::unique_ptr<QOpenGLContext> m_pContext;
    bool m_bReported = false;
};

}  // namespace

int main(int argc, char** argv) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    const bool bScene = !(argc > 1 && std::strcmp(argv[1], "--clear") == 0);
    // The same user-interface font as kestrova, so neither pays for font
    // fallbacks the other does not.
    QFont font = app.font();
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    app.setFont(font);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("無題 - Baseline"));
    const char* menus[][4] = {
        {"ファイル(&F)", "新規作成\tCtrl+N(&N)", "開く...\tCtrl+O(&O)", "アプリケーションの終了(&X)"},
        {"編集(&E)", "元に戻す\tCtrl+Z(&U)", "切り取り\tCtrl+X(&T)", "貼り付け\tCtrl+V(&P)"},
        {"表示(&V)", "ツール バー(&T)", "ステータス バー(&S)", nullptr},
        {"ヘルプ(&H)", "バージョン情報(&A)...", nullptr, nullptr},
    };
    for (const auto& menu : menus) {
        QMenu* pMenu = window.menuBar()->addMenu(QString::fromUtf8(menu[0]));
        for (int i = 1; i < 4 && menu[i]; ++i) pMenu->addAction(QString::fromUtf8(menu[i]));
    }
    QToolBar* pToolBar = window.addToolBar(QStringLiteral("toolbar"));
    for (int i = 0; i < 8; ++i) pToolBar->addAction(QString::number(i));
    for (const char* pane : {"レディ", "CAP", "NUM", "SCRL"}) {
        window.statusBar()->addWidget(new QLabel(QString::fromUtf8(pane)));
    }
    auto* pGlWindow = new GlWindow(&window, bScene);
    window.setCentralWidget(QWidget::createWindowContainer(pGlWindow, &window));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
