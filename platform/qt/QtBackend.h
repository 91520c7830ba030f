// Internal: the toolkit's backend: the native windows of this folder, the
// toolkit's message loop, the settings file, its file dialogs and message
// boxes, the keyboard's lock states. AfxWinInit makes and installs it;
// AfxWinTerm removes it before the toolkit goes, and with it the decoded
// resource images.
#pragma once

#include "ResourceImages.h"
#include "WindowBackend.h"

namespace platform {

class QtBackend final : public WindowBackend {
public:
    HWND CreateViewWindow(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy) override;
    FrameWindowHost* CreateFrameWindow(CWnd* pWnd) override;
    ToolBarHost* CreateToolBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle) override;
    StatusBarHost* CreateStatusBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwStyle) override;
    DialogHost* CreateDialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner) override;

    int RunMessageLoop() override;
    void QuitMessageLoop(int nExitCode) noexcept override;

    std::unique_ptr<ProfileStore> OpenProfileStore(const char* lpszKey, const char* lpszAppName) override;

    // Not without a widget application, nor on the platforms that have no
    // real screen ("offscreen", "minimal").
    bool CanShowDialogs() const noexcept override;
    std::string PromptFileName(FileDialogKind nKind, const std::string& strFolder, const std::string& strName,
                               HWND hOwner) override;
    // XDG_DOCUMENTS_DIR of the user's folder names (xdg-user-dirs), else
    // ~/Documents, where the folder exists.
    std::string DocumentsFolder() const override;
    void ShowMessageBox(const std::string& strTitle, const std::string& strText, HWND hOwner) override;

    // KeyboardLocks.h says how and when.
    KeyLocks ReadKeyLocks() noexcept override;
    void AddKeyLocksListener(KeyLocksListener& listener) override;
    void RemoveKeyLocksListener(KeyLocksListener& listener) noexcept override;

private:
    ResourceImageCache m_images;
};

}  // namespace platform
