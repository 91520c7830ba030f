// Internal: the toolkit's backend: the native windows (windows/), the
// toolkit's message loop, the settings file, its file dialogs and message
// boxes, the keyboard's lock states, and the window system's calls on
// handles that the framework's stand-ins forward (capture here, device
// contexts and OpenGL in surfaces/WinGL.cpp). The toolkit's start (QtToolkit.h)
// makes and installs it; its end removes it before the toolkit goes, and
// with it the decoded resource images.
#pragma once

#include "windows/ResourceImages.h"
#include "SystemCalls.h"
#include "WindowBackend.h"

namespace platform {

class QtBackend final : public WindowBackend, public SystemCalls {
public:
    NativeWindow* CreateViewWindow(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy) override;
    FrameWindowHost* CreateFrameWindow(CWnd* pWnd) override;
    ToolBarHost* CreateToolBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle) override;
    StatusBarHost* CreateStatusBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwStyle) override;
    DialogHost* CreateDialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner) override;

    int RunMessageLoop() override;
    void QuitMessageLoop(int nExitCode) noexcept override;

    std::unique_ptr<ProfileStore> OpenProfileStore(const char* lpszKey, const char* lpszAppName) override;

    // Not with KESTROVA_NO_DIALOGS set to anything but "" or "0" (runs
    // nobody watches), nor without a widget application, nor on the
    // platforms that have no real screen ("offscreen", "minimal").
    bool CanShowDialogs() const noexcept override;
    std::string PromptFileName(FileDialogKind nKind, const std::string& strFolder, const std::string& strName,
                               HWND hOwner) override;
    // XDG_DOCUMENTS_DIR of the user's folder names (xdg-user-dirs), else
    // ~/Documents, where the folder exists.
    std::string DocumentsFolder() const override;
    void ShowMessageBox(const std::string& strTitle, const std::string& strText, HWND hOwner) override;

    // input/KeyboardLocks.h says how and when.
    KeyLocks ReadKeyLocks() noexcept override;
    void AddKeyLocksListener(KeyLocksListener& listener) override;
    void RemoveKeyLocksListener(KeyLocksListener& listener) noexcept override;

    void PumpEvents() noexcept override;
    bool WaitUntilExposed(HWND hWnd, int nTimeoutMs) noexcept override;
    void ObservePresents(testing::PresentObserver pObserver) noexcept override { m_pPresentObserver = pObserver; }
    void HoldSelectionWarmUps(bool bHold) noexcept override;

    // Capture is a record only: while a button is held the window system
    // keeps delivering the pointer to the pressed window, outside it too,
    // which is all a drag needs; a capture held with no button down
    // changes nothing there.
    HWND SetCapture(HWND hWnd) noexcept override;
    BOOL ReleaseCapture() noexcept override;
    HWND GetCapture() noexcept override { return m_capture.Get(); }

    // Only a view's window has a drawing surface.
    HDC GetDC(HWND hWnd) noexcept override;
    int ReleaseDC(HWND hWnd, HDC hDC) noexcept override;
    HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) noexcept override;
    BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) noexcept override;

    int ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept override;
    BOOL SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept override;
    BOOL SwapBuffers(HDC hDC) noexcept override;
    HGLRC CreateContext(HDC hDC) noexcept override;
    BOOL MakeCurrent(HDC hDC, HGLRC hGLRC) noexcept override;
    BOOL DeleteContext(HGLRC hGLRC) noexcept override;

private:
    ResourceImageCache m_images;
    WindowGuard m_capture{nullptr};
    testing::PresentObserver m_pPresentObserver = nullptr;
};

}  // namespace platform
