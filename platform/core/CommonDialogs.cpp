/*
 * Turns requests for a file name or an error message into calls on the window backend, with
 * fallbacks when it can show nothing. A prompt takes its answer from the test queue first, then
 * from the backend, and passes a non-empty path to the application object, whose last folder later
 * steers FileDialogFolder. Errors are written to standard error before any box opens.
 */
#include "CommonDialogs.h"

#include "CWinApp.h"
#include "CWnd.h"
#include "EventLog.h"
#include "NativeWindow.h"
#include "WindowBackend.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>

namespace {

std::deque<std::string>& QueuedAnswers() {
    static std::deque<std::string> s_answers;
    return s_answers;
}

// Dialogs are owned by the main window (the backend sees whether it is on
// screen).
HWND DialogOwner() noexcept {
    CWinApp* pApp = AfxGetApp();
    // A null owner results while there is no application object or main window yet.
    return pApp && pApp->m_pMainWnd ? pApp->m_pMainWnd->GetSafeHwnd() : nullptr;
}

}  // namespace

namespace platform {

// A missing backend counts as suppressed, so once this returns false callers use GetBackend()
// without a null check.
bool DialogsSuppressed() noexcept {
    const WindowBackend* pBackend = GetBackend();
    return pBackend == nullptr || !pBackend->CanShowDialogs();
}

std::string FileDialogFolder(const std::string& strCurrentPath) {
    const auto isFolder = [](const std::filesystem::path& folder) {
        // The error_code overload keeps an unreadable path from throwing; it just counts as no
        // folder.
        std::error_code ec;
        return !folder.empty() && std::filesystem::is_directory(folder, ec);
    };
    if (!strCurrentPath.empty()) {
        const std::filesystem::path folder = std::filesystem::path(strCurrentPath).parent_path();
        // A bare title such as "a.txt" has an empty parent and falls through; "/home/u/a.txt"
        // gives "/home/u".
        if (folder.is_absolute() && isFolder(folder)) return folder.string();
    }
    if (const CWinApp* pApp = AfxGetApp(); pApp != nullptr && isFolder(pApp->GetLastFolder()))
        return pApp->GetLastFolder();
    const WindowBackend* pBackend = GetBackend();
    return pBackend != nullptr ? pBackend->DocumentsFolder() : std::string();
}

std::string PromptFileName(FileDialogKind nKind, const std::string& strProposal, const std::string& strCurrentPath) {
    LogEvent(testing::Event::FileDialog);
    std::string strAnswer;
    // A queued empty string is still taken, and acts as a cancelled dialog.
    if (!QueuedAnswers().empty()) {
        strAnswer = std::move(QueuedAnswers().front());
        QueuedAnswers().pop_front();
    } else if (!DialogsSuppressed()) {
        const std::string strName = std::filesystem::path(strProposal).filename().string();
        strAnswer = GetBackend()->PromptFileName(nKind, FileDialogFolder(strCurrentPath), strName, DialogOwner());
    }
    // Whatever the dialog's loop closed, the application object stays.
    if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && !strAnswer.empty()) pApp->NoteFileUsed(strAnswer);
    return strAnswer;
}

std::string FileErrorText(FileError nError, const char* lpszPathName, const std::string& strReason) {
    std::string strText = "ファイル \"";
    strText += lpszPathName ? lpszPathName : "";
    strText += nError == FileError::Open ? "\" を開けません。" : "\" に保存できません。";
    // The reason starts a second line, which ReportError flattens to a space on standard error.
    if (!strReason.empty()) strText += "\n" + strReason;
    return strText;
}

void ReportError(const std::string& strText, bool bShowBox) {
    LogEvent(testing::Event::MessageBox);
    std::string strLine = strText;
    for (char& c : strLine) {
        if (c == '\n') c = ' ';
    }
    std::fprintf(stderr, "kestrova: %s\n", strLine.c_str());
    std::fflush(stderr);
    if (!bShowBox || DialogsSuppressed()) return;
    CWinApp* pApp = AfxGetApp();
    // The box gets strText with its line breaks intact.
    GetBackend()->ShowMessageBox(pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "", strText, DialogOwner());
}

namespace testing {

void QueueFileDialogAnswer(const char* lpszPath) { QueuedAnswers().emplace_back(lpszPath ? lpszPath : ""); }
void ClearFileDialogAnswers() noexcept { QueuedAnswers().clear(); }

}  // namespace testing
}  // namespace platform
