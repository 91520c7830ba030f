// The yardstick of startup_compare.sh: a bare Qt main window doing the
// interface work kestrova's start-up does, written straight against the
// toolkit: the Japanese locale and the toolkit's Japanese translator, a read
// of the recent-file entries from a settings file, the same four menus with
// the same 13 items and 3 separators, the same 13 window-wide keyboard
// shortcuts, 8 icon buttons cut from one strip and 2 separators on a
// toolbar, a window icon in six sizes, four status-bar panes, and an OpenGL
// child window that draws a scene like kestrova's (three axes, a cube's 12
// triangles, 18 lines and 8 points, depth-tested, orthographic) on
// exposure, so the software renderer's own start-up cost is the same on
// both sides. With --clear it only clears, the barest window there is.
// On Wayland the OpenGL child draws when the main window is exposed, as
// kestrova's view does. With KESTROVA_FIRST_FRAME set it reports its first swap as kestrova does
// ("first-frame <CLOCK_REALTIME ns>"; "close" then closes the window).
#include <QAction>
#include <QApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTranslator>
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

    // The toolkit's Wayland platforms never expose a child window (it is a
    // subsurface, shown whenever its top-level is): there it draws when the
    // top-level window is exposed.
    void FollowTopLevel(QWindow* pTop) {
        if (pTop != nullptr && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            pTop->installEventFilter(this);
    }

protected:
    void exposeEvent(QExposeEvent*) override {
        if (isExposed()) Render();
    }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Expose && static_cast<QWindow*>(pWatched)->isExposed()) Render();
        return QWindow::eventFilter(pWatched, pEvent);
    }

private:
    void Render() {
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

    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);

    // The recent-file list, as a settings store keeps it.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Baseline"),
                       QStringLiteral("Baseline"));
    settings.setFallbacksEnabled(false);
    QStringList recent;
    for (int i = 1; i <= 4; ++i) {
        const QString path = settings.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!path.isEmpty()) recent.append(path);
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("無題 - Baseline"));
    // Kestrova's menus: items, and separators as empty strings.
    const char* menus[][9] = {
        {"ファイル(&F)", "新規作成\tCtrl+N(&N)", "開く...\tCtrl+O(&O)", "上書き保存\tCtrl+S(&S)",
         "名前を付けて保存(&A)...", "", "最近使ったファイル", "", "アプリケーションの終了(&X)"},
        {"編集(&E)", "元に戻す\tCtrl+Z(&U)", "", "切り取り\tCtrl+X(&T)", "コピー\tCtrl+C(&C)", "貼り付け\tCtrl+V(&P)"},
        {"表示(&V)", "ツール バー(&T)", "ステータス バー(&S)"},
        {"ヘルプ(&H)", "バージョン情報 Baseline(&A)..."},
    };
    int nTriggered = 0;
    for (const auto& menu : menus) {
        QMenu* pMenu = window.menuBar()->addMenu(QString::fromUtf8(menu[0]));
        for (int i = 1; i < 9 && menu[i]; ++i) {
            if (*menu[i] == '\0') {
                pMenu->addSeparator();
                continue;
            }
            QAction* pAction = pMenu->addAction(QString::fromUtf8(menu[i]));
            pAction->setData(i);
            QObject::connect(pAction, &QAction::triggered, [&nTriggered] { ++nTriggered; });
        }
    }
    // Kestrova's accelerators, window-wide.
    const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_N),      QKeySequence(Qt::CTRL | Qt::Key_O),
        QKeySequence(Qt::CTRL | Qt::Key_S),      QKeySequence(Qt::CTRL | Qt::Key_Z),
        QKeySequence(Qt::CTRL | Qt::Key_X),      QKeySequence(Qt::CTRL | Qt::Key_C),
        QKeySequence(Qt::CTRL | Qt::Key_V),      QKeySequence(Qt::ALT | Qt::Key_Backspace),
        QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Insert),
        QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::Key_F6),
        QKeySequence(Qt::SHIFT | Qt::Key_F6),
    };
    for (const QKeySequence& key : keys) {
        auto* pShortcut = new QShortcut(key, &window);
        pShortcut->setContext(Qt::WindowShortcut);
        QObject::connect(pShortcut, &QShortcut::activated, [&nTriggered] { ++nTriggered; });
    }
    // A window icon in kestrova's six sizes, and 8 toolbar buttons cut from
    // one strip of 16 x 15 images, the background made transparent as
    // kestrova does.
    QIcon windowIcon;
    for (int nSide : {16, 32, 48, 64, 128, 256}) {
        QImage image(nSide, nSide, QImage::Format_ARGB32);
        image.fill(qRgb(0, 128, 128));
        windowIcon.addPixmap(QPixmap::fromImage(image));
    }
    window.setWindowIcon(windowIcon);
    QImage strip(16 * 8, 15, QImage::Format_RGB32);
    strip.fill(qRgb(192, 192, 192));
    {
        QPainter painter(&strip);
        for (int i = 0; i < 8; ++i) painter.fillRect(i * 16 + 3, 3, 10, 9, QColor::fromHsv(i * 45, 200, 200));
    }
    QToolBar* pToolBar = window.addToolBar(QStringLiteral("toolbar"));
    pToolBar->setIconSize(QSize(16, 15));
    for (int i = 0; i < 8; ++i) {
        if (i == 3 || i == 6) pToolBar->addSeparator();
        QImage image = strip.copy(i * 16, 0, 16, 15).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 15; ++y) {
            auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < 16; ++x)
                if ((pLine[x] | 0xFF000000u) == qRgb(192, 192, 192)) pLine[x] = qRgba(0, 0, 0, 0);
        }
        QAction* pAction = pToolBar->addAction(QIcon(QPixmap::fromImage(image)), QString::number(i));
        pAction->setToolTip(QString::number(i));
        QObject::connect(pAction, &QAction::triggered, [&nTriggered] { ++nTriggered; });
    }
    for (const char* pane : {"レディ", "CAP", "NUM", "SCRL"}) {
        window.statusBar()->addWidget(new QLabel(QString::fromUtf8(pane)));
    }
    auto* pGlWindow = new GlWindow(&window, bScene);
    window.setCentralWidget(QWidget::createWindowContainer(pGlWindow, &window));
    window.resize(800, 600);
    window.show();
    pGlWindow->FollowTopLevel(window.windowHandle());
    return app.exec();
}
