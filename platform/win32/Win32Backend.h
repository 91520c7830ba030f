// Internal: the backend on the Win32 calls. The native windows of this
// folder (Frames.h for the frame and its bars), the system's message loop
// with the filters of Win32Window.h, the settings in the user's registry,
// the common dialogs and message boxes, the keyboard's lock states, and the
// file system's rules for paths. The views' own calls (device contexts,
// WGL, capture, painting) are the system's, made by the framework itself.
#pragma once

#include <WindowBackend.h>

namespace platform::win32 {

class Win32Backend final : public WindowBackend {
public:
    NativeWindow* CreateViewWindow(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy) override;
    FrameWindowHost* CreateFrameWindow(CWnd* pWnd) override;
    ToolBarHost* CreateToolBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle) override;
    StatusBarHost* CreateStatusBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwStyle) override;
    DialogHost* CreateDialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner) override;

    NativeWindow* WindowFromHandle(HWND hWnd) noexcept override;

    int RunMessageLoop() override;
    void QuitMessageLoop(int nExitCode) noexcept override;

    // HKEY_CURRENT_USER\Software\<key>\<application> (RegistryStore.h).
    std::unique_ptr<ProfileStore> OpenProfileStore(const char* lpszKey, const char* lpszAppName) override;

    // Not with KESTROVA_NO_DIALOGS set to anything but "" or "0" (runs
    // nobody watches), as on the other backend.
    bool CanShowDialogs() const noexcept override;
    // The common dialogs; Save As asks before it replaces a file.
    std::string PromptFileName(FileDialogKind nKind, const std::string& strFolder, const std::string& strName,
                               HWND hOwner) override;
    // The known folder Documents, else the user's profile folder.
    std::string DocumentsFolder() const override;
    void ShowMessageBox(const std::string& strTitle, const std::string& strText, HWND hOwner) override;

    // Drive-letter and UNC paths, compared without case (PathRules.h).
    bool IsAbsolutePath(std::string_view path) const noexcept override;
    std::string AbsolutePath(const std::string& strPath) const override;
    std::string CanonicalPath(const std::string& strPath) const override;
    bool IsSamePath(std::string_view a, std::string_view b) const noexcept override;
    // The shell's recent documents.
    void AddToRecentDocuments(const std::string& strPath) override;

    KeyLocks ReadKeyLocks() noexcept override;
    void AddKeyLocksListener(KeyLocksListener& listener) override;
    void RemoveKeyLocksListener(KeyLocksListener& listener) noexcept override;

    void PumpEvents() noexcept override;
    // Shown, and painted once (its first WM_PAINT handled).
    bool WaitUntilExposed(HWND hWnd, int nTimeoutMs) noexcept override;
    // Frames are presented by the system's SwapBuffers, which the backend
    // does not see: nothing to observe here.
    void ObservePresents(testing::PresentObserver) noexcept override {}
    // Selection mode needs no warm-up on this system's OpenGL: nothing to hold.
    void HoldSelectionWarmUps(bool) noexcept override {}
};

}  // namespace platform::win32
