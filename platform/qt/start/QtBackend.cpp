#include "start/QtBackend.h"

#include "AfxRes.h"
#include "CCommandLineInfo.h"
#include "CWinApp.h"
#include "windows/DialogWindow.h"
#include "windows/FrameWindow.h"
#include "input/KeyboardLocks.h"
#include "surfaces/LegacyGL.h"
#include "start/QtToolkit.h"
#include "surfaces/SelectionWarmUp.h"
#include "settings/SettingsStore.h"
#include "start/StartupProbe.h"
#include "windows/StatusBarWindow.h"
#include "windows/ToolBarWindow.h"
#include "start/ToolkitEnd.h"
#include "start/ToolkitStart.h"
#include "windows/UiFont.h"
#include "windows/ViewWindow.h"
#include "WinUser.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

// Dialogs are owned by their owner's window while it is on screen.
QWidget* DialogOwner(HWND hOwner) noexcept {
    QWidget* pWidget = WidgetOf(hOwner);
    return pWidget && pWidget->isVisible() ? pWidget : nullptr;
}

}  // namespace

NativeWindow* QtBackend::CreateViewWindow(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy) {
    auto* pWindow = new ViewWindow(pWnd);
    // The class name lets tools (and end-to-end tests) find the view's native window.
    pWindow->setTitle(QString::fromUtf8(lpszClassName ? lpszClassName : ""));
    if (QWidget* pParent = WidgetOf(hParent)) {
        pWindow->Embed(pParent);
    } else if (cx > 0 && cy > 0) {
        const qreal dpr = pWindow->devicePixelRatio();
        pWindow->resize(qRound(cx / dpr), qRound(cy / dpr));
    }
    return pWindow;
}

FrameWindowHost* QtBackend::CreateFrameWindow(CWnd* pWnd) { return new FrameWindow(pWnd); }

ToolBarHost* QtBackend::CreateToolBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle) {
    auto* pFrame = dynamic_cast<FrameWindow*>(&frame);
    return pFrame ? new ToolBarWindow(pWnd, *pFrame, nID, dwCtrlStyle, dwStyle) : nullptr;
}

StatusBarHost* QtBackend::CreateStatusBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwStyle) {
    auto* pFrame = dynamic_cast<FrameWindow*>(&frame);
    return pFrame ? new StatusBarWindow(pWnd, *pFrame, nID, dwStyle) : nullptr;
}

DialogHost* QtBackend::CreateDialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner) {
    QWidget* pOwner = WidgetOf(hOwner);
    return new DialogWindow(pWnd, dlgTemplate, pOwner ? pOwner->window() : nullptr);
}

int QtBackend::RunMessageLoop() { return QApplication::exec(); }

void QtBackend::QuitMessageLoop(int nExitCode) noexcept {
    // exit(), not quit(): quit() asks every window to close first, which
    // would re-enter a frame's destruction through WM_CLOSE.
    QCoreApplication::exit(nExitCode);
}

std::unique_ptr<ProfileStore> QtBackend::OpenProfileStore(const char* lpszKey, const char* lpszAppName) {
    return std::make_unique<SettingsStore>(lpszKey, lpszAppName);
}

bool QtBackend::CanShowDialogs() const noexcept {
    const char* pszValue = std::getenv("KESTROVA_NO_DIALOGS");
    if (pszValue != nullptr && *pszValue != '\0' && std::strcmp(pszValue, "0") != 0) return false;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    return CurrentWindowSystem() != WindowSystem::Offscreen;
}

std::string QtBackend::PromptFileName(FileDialogKind nKind, const std::string& strFolder, const std::string& strName,
                                      HWND hOwner) {
    const bool bOpen = nKind == FileDialogKind::Open;
    // On the heap and guarded: the owner may close while the dialog runs,
    // and it deletes its children with it.
    const QPointer<QFileDialog> dialog(
        new QFileDialog(DialogOwner(hOwner), QString::fromUtf8(bOpen ? "開く" : "名前を付けて保存")));
    dialog->setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setDirectory(QFile::decodeName(strFolder.c_str()));
    if (!strName.empty()) dialog->selectFile(QFile::decodeName(strName.c_str()));
    const int nResult = dialog->exec();
    if (dialog.isNull()) return {};
    std::string strPath;
    if (nResult == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        strPath = QFile::encodeName(dialog->selectedFiles().constFirst()).toStdString();
    }
    delete dialog.data();
    return strPath;
}

std::string QtBackend::DocumentsFolder() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return QFile::encodeName(folder).toStdString();
}

void QtBackend::ShowMessageBox(const std::string& strTitle, const std::string& strText, HWND hOwner) {
    // On the heap and guarded, as the file dialog.
    const QPointer<QMessageBox> box(new QMessageBox(QMessageBox::Warning, QString::fromStdString(strTitle),
                                                    QFile::decodeName(strText.c_str()), QMessageBox::Ok,
                                                    DialogOwner(hOwner)));
    box->exec();
    delete box.data();
}

KeyLocks QtBackend::ReadKeyLocks() noexcept { return ReadKeyboardLocks(); }

void QtBackend::AddKeyLocksListener(KeyLocksListener& listener) { AddKeyboardLocksListener(listener); }

void QtBackend::RemoveKeyLocksListener(KeyLocksListener& listener) noexcept { RemoveKeyboardLocksListener(listener); }

HWND QtBackend::SetCapture(HWND hWnd) noexcept {
    const HWND hPrevious = m_capture.Get();
    m_capture.Reset(hWnd);
    return hPrevious;
}

BOOL QtBackend::ReleaseCapture() noexcept {
    m_capture.Reset(nullptr);
    return TRUE;
}

void QtBackend::HoldSelectionWarmUps(bool bHold) noexcept { HoldWarmUps(bHold); }

void QtBackend::PumpEvents() noexcept {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QtBackend::WaitUntilExposed(HWND hWnd, int nTimeoutMs) noexcept {
    const WindowGuard window(hWnd);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!window) return false;
        QWindow* pWindow = NativeWindowOf(hWnd);
        if (pWindow == nullptr && WidgetOf(hWnd) != nullptr) pWindow = WidgetOf(hWnd)->windowHandle();
        if (pWindow != nullptr && IsOnScreen(pWindow)) {
            PumpEvents();
            return static_cast<bool>(window);
        }
        if (timer.elapsed() > nTimeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

}  // namespace platform

namespace {

// Never among the static destructors: when the toolkit ends the process
// itself (exit() once the display has gone), the process must end with
// them as they are; torn down that late, they crash.
std::unique_ptr<QApplication>& g_pQtApp = *new std::unique_ptr<QApplication>;
std::unique_ptr<QTranslator>& g_pTranslator = *new std::unique_ptr<QTranslator>;
std::unique_ptr<platform::QtBackend>& g_pBackend = *new std::unique_ptr<platform::QtBackend>;

// Qt's own dialogs speak Japanese whatever the environment's locale says;
// the user interface is Japanese throughout.
void SetUpLanguage(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto pTranslator = std::make_unique<QTranslator>();
    if (pTranslator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(pTranslator.get());
        g_pTranslator = std::move(pTranslator);
    }
    platform::SetUpUiFont(app);
}

}  // namespace

bool platform::QtToolkit::Start(int argc, char** argv) {
    if (QCoreApplication::instance() != nullptr) return true;
    // Fixed before the toolkit's application exists, so that every surface
    // and context has it.
    QSurfaceFormat format = platform::LegacyDesktopGL(QSurfaceFormat());
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    // The toolkit gets its own switches only (ToolkitStart.h).
    platform::SetProcessArguments(argc, argv);
    CCommandLineInfo cmdInfo;
    cmdInfo.ParseArguments(argc, argv);
    g_pQtApp = platform::StartToolkit(argc > 0 ? argv[0] : nullptr, cmdInfo.m_toolkitArguments);
    // Named after the installed desktop entry (the build defines the id),
    // so that shells find its name and icon for the windows: the Wayland
    // app id and the X11 hints.
    QGuiApplication::setDesktopFileName(QStringLiteral(KESTROVA_APP_ID));
    SetUpLanguage(*g_pQtApp);
    g_pBackend = std::make_unique<platform::QtBackend>();
    platform::SetBackend(g_pBackend.get());
    platform::SetSystemCalls(g_pBackend.get());
    return true;
}

void platform::QtToolkit::End() noexcept {
    // The toolkit goes while the process is still whole, not among the
    // static destructors, whose order it cannot rely on; the windows whose
    // deletion was deferred go first, then what the backend holds.
    if (QCoreApplication::instance() != nullptr) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::SetSystemCalls(nullptr);
    platform::SetBackend(nullptr);
    g_pBackend.reset();
    g_pTranslator.reset();
    platform::SettleToolkitReaders();
    g_pQtApp.reset();
}

namespace platform {

void NoteFrameSwapped(QWindow* pSurface) noexcept {
    static bool s_bSeen = false;
    if (s_bSeen) return;
    s_bSeen = true;
    const char* pszMode = std::getenv("KESTROVA_FIRST_FRAME");
    if (pszMode == nullptr || *pszMode == '\0') return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    if (std::strcmp(pszMode, "close") == 0) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [surface = QPointer<QWindow>(pSurface)] {
                if (surface.isNull()) return;
                const QWindow* pTop = surface.data();
                while (pTop->parent() != nullptr) pTop = pTop->parent();
                for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                    if (pWidget->windowHandle() == pTop && dynamic_cast<FrameWindow*>(pWidget) != nullptr) {
                        pWidget->close();
                        return;
                    }
                }
            },
            Qt::QueuedConnection);
    }
}

}  // namespace platform
