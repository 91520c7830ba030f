/*
 * Keeps the application object in a file-wide pointer and drives it from start to finish.
 * Constructing a CWinApp registers it, so one must exist before AfxWinMain runs, or that returns
 * 1. AfxWinMain then brings up Qt, lets InitInstance decide whether the message loop runs, and
 * calls ExitInstance either way.
 */
#include "CWinApp.h"

#include "CWnd.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <memory>

constinit const CRuntimeClass CWinApp::s_runtimeClass{"CWinApp", &CCmdTarget::s_runtimeClass, nullptr};
constinit const MessageMap CWinApp::s_messageMap{&CCmdTarget::s_messageMap, {}};

namespace {

CWinApp* g_pApp = nullptr;
int g_argc = 0;
std::unique_ptr<QApplication> g_pQtApp;

}  // namespace

CWinApp::CWinApp(const char* lpszAppName) noexcept : m_pszAppName(lpszAppName) { g_pApp = this; }

CWinApp::~CWinApp() {
    // Only the registered object clears the pointer, so destroying an earlier CWinApp leaves a
    // later one registered.
    if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() { return QApplication::exec(); }

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() noexcept { return g_pApp; }

bool AfxWinInit(int argc, char** argv) {
    if (QCoreApplication::instance() != nullptr) return true;
    // Fixed before the toolkit's application exists, so every surface and
    // context is desktop OpenGL with the legacy pipeline; without it Qt may
    // pick OpenGL ES on EGL platforms.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    // QApplication takes the count by reference and uses it for its whole life, so it needs a
    // variable that outlives this call.
    g_argc = argc;
    g_pQtApp = std::make_unique<QApplication>(g_argc, argv);
    return true;
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !AfxWinInit(argc, argv)) return 1;
    int nResult = 1;
    if (pApp->InitInstance()) {
        pApp->Run();
        nResult = pApp->ExitInstance();
    } else {
        // No message loop will run to close a window that InitInstance made before it returned
        // false.
        if (pApp->m_pMainWnd != nullptr) pApp->m_pMainWnd->DestroyWindow();
        pApp->ExitInstance();
    }
    return nResult;
}
