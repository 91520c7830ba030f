/*
 * Carries out the framework's platform calls with Win32 ones. Requests for windows, paths and key
 * locks are passed straight on to this folder's classes and free functions, while the message
 * loops, the file dialog and the folder lookup are worked out here. Text is turned into wide
 * strings by Wide on its way to the system and back by Narrow. RunMessageLoop and PumpEvents both
 * hand what they take from the thread's queue to DeliverMessage, so a message gets the same
 * treatment in either, and a quit met while pumping is left for the outer loop.
 */
#include "Win32Backend.h"

#include "DialogWindow.h"
#include "Frames.h"
#include "KeyLocks.h"
#include "PathRules.h"
#include "RegistryStore.h"
#include "ViewWindow.h"
#include "Win32Window.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>

namespace platform::win32 {

namespace {

// Climbs from a child, such as a view, to the window at the top of its parent chain, so that a
// modal box disables the whole frame. Null stays null: the box then has no owner.
HWND TopLevelOf(HWND hWnd) noexcept { return hWnd != nullptr ? ::GetAncestor(hWnd, GA_ROOT) : nullptr; }

// The folder's path, or an empty string when the lookup fails or the path is no existing
// directory, which lets DocumentsFolder try its second choice.
std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR pszPath = nullptr;
    std::string strPath;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &pszPath)) && pszPath != nullptr) {
        const DWORD dwAttributes = ::GetFileAttributesW(pszPath);
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            strPath = Narrow(pszPath);
    }
    ::CoTaskMemFree(pszPath);
    return strPath;
}

}  // namespace

NativeWindow* Win32Backend::CreateViewWindow(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy) {
    return ViewWindow::Create(pWnd, hParent, lpszClassName, cx, cy);
}

// The win32:: is needed: inside this method the bare name means the method itself, which would
// call itself without end. The same holds for the other forwarders that share their function's
// name.
FrameWindowHost* Win32Backend::CreateFrameWindow(CWnd* pWnd) { return win32::CreateFrameWindow(pWnd); }

ToolBarHost* Win32Backend::CreateToolBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle,
                                         DWORD dwStyle) {
    return win32::CreateToolBar(pWnd, frame, nID, dwCtrlStyle, dwStyle);
}

StatusBarHost* Win32Backend::CreateStatusBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwStyle) {
    return win32::CreateStatusBar(pWnd, frame, nID, dwStyle);
}

DialogHost* Win32Backend::CreateDialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner) {
    return DialogWindow::Create(pWnd, dlgTemplate, hOwner);
}

NativeWindow* Win32Backend::WindowFromHandle(HWND hWnd) noexcept { return BoundWindow(hWnd); }

int Win32Backend::RunMessageLoop() {
    MSG msg{};
    for (;;) {
        // The result has three cases, not two: 0 is WM_QUIT, whose wParam carries the code given
        // to QuitMessageLoop, and -1 is an error, which a plain truth test would take for a
        // message.
        const BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == 0) return static_cast<int>(msg.wParam);
        if (bGot == -1) return 1;
        DeliverMessage(msg);
    }
}

void Win32Backend::QuitMessageLoop(int nExitCode) noexcept { ::PostQuitMessage(nExitCode); }

std::unique_ptr<ProfileStore> Win32Backend::OpenProfileStore(const char* lpszKey, const char* lpszAppName) {
    std::string strPath = "Software";
    // With key "K" and application "App" the path is Software\K\App; without a key it is
    // Software\App.
    if (lpszKey != nullptr && *lpszKey != '\0') strPath += std::string("\\") + lpszKey;
    strPath += std::string("\\") + (lpszAppName ? lpszAppName : "");
    return std::make_unique<RegistryStore>(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", std::move(strPath));
}

bool Win32Backend::CanShowDialogs() const noexcept {
    const char* pszValue = std::getenv("KESTROVA_NO_DIALOGS");
    return pszValue == nullptr || *pszValue == '\0' || std::strcmp(pszValue, "0") == 0;
}

std::string Win32Backend::PromptFileName(FileDialogKind nKind, const std::string& strFolder, const std::string& strName,
                                         HWND hOwner) {
    const bool bOpen = nKind == FileDialogKind::Open;
    // As on the other backend: the dialog's own title, every file shown.
    const std::wstring title = Wide(bOpen ? "開く" : "名前を付けて保存");
    // The filter is a list of pairs ended by an empty string, so the written \0 and the literal's
    // own terminator are both needed at the end.
    static constexpr wchar_t kFilter[] = L"すべてのファイル (*.*)\0*.*\0";
    const std::wstring folder = Wide(strFolder);
    std::wstring buffer(32768, L'\0');
    const std::wstring name = Wide(strName);
    // The buffer takes the suggested name in and brings the chosen path out. At most 32767
    // characters are copied, so the last one stays the terminator however long the name is.
    std::copy(name.begin(), name.begin() + std::min(name.size(), buffer.size() - 1), buffer.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = TopLevelOf(hOwner);
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    ofn.Flags |= bOpen ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT;
    const BOOL bChosen = bOpen ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    if (!bChosen) return {};
    // Through c_str, so that the text ends at the first null and not after all 32768 characters.
    return Narrow(buffer.c_str());
}

std::string Win32Backend::DocumentsFolder() const {
    std::string strFolder = KnownFolder(FOLDERID_Documents);
    if (strFolder.empty()) strFolder = KnownFolder(FOLDERID_Profile);
    return strFolder;
}

void Win32Backend::ShowMessageBox(const std::string& strTitle, const std::string& strText, HWND hOwner) {
    ::MessageBoxW(TopLevelOf(hOwner), Wide(strText).c_str(), Wide(strTitle).c_str(), MB_ICONWARNING | MB_OK);
}

bool Win32Backend::IsAbsolutePath(std::string_view path) const noexcept { return win32::IsAbsolutePath(path); }

std::string Win32Backend::AbsolutePath(const std::string& strPath) const { return win32::AbsolutePath(strPath); }

std::string Win32Backend::CanonicalPath(const std::string& strPath) const { return win32::CanonicalPath(strPath); }

bool Win32Backend::IsSamePath(std::string_view a, std::string_view b) const noexcept { return win32::IsSamePath(a, b); }

void Win32Backend::AddToRecentDocuments(const std::string& strPath) {
    if (strPath.empty()) return;
    const std::wstring path = Wide(strPath);
    ::SHAddToRecentDocs(SHARD_PATHW, path.c_str());
}

KeyLocks Win32Backend::ReadKeyLocks() noexcept { return ReadKeyboardLocks(); }

void Win32Backend::AddKeyLocksListener(KeyLocksListener& listener) { AddKeyboardLocksListener(listener); }

void Win32Backend::RemoveKeyLocksListener(KeyLocksListener& listener) noexcept {
    RemoveKeyboardLocksListener(listener);
}

void Win32Backend::PumpEvents() noexcept {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has already taken the quit from the queue. Pumping must stop once it is posted
        // again, or this loop would keep fetching its own quit.
        if (msg.message == WM_QUIT) {
            // For the loop that runs outside.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DeliverMessage(msg);
    }
}

bool Win32Backend::WaitUntilExposed(HWND hWnd, int nTimeoutMs) noexcept {
    const WindowGuard window(hWnd);
    const ULONGLONG nStart = ::GetTickCount64();
    for (;;) {
        PumpEvents();
        // Handling messages may have destroyed the window, so this is asked before hWnd is used
        // again.
        if (!window) return false;
        // Shown, its first paint handled (nothing left to paint).
        if (::IsWindowVisible(hWnd) && !::GetUpdateRect(hWnd, nullptr, FALSE)) return true;
        // Checked after the pumping and the paint test, so even a timeout of 0 gets one full try.
        // Each wait lasts up to 20 ms, so false can come slightly late.
        if (::GetTickCount64() - nStart > static_cast<ULONGLONG>(nTimeoutMs)) return false;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}  // namespace platform::win32
