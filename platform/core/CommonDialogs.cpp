#include "CommonDialogs.h"

#include "CWinApp.h"
#include "CWnd.h"
#include "EventLog.h"
#include "NativeWindow.h"
#include "WindowBackend.h"

#include <cstdio>
#include <deque>

namespace {

std::deque<std::string>& QueuedAnswers() {
    static std::deque<std::string> s_answers;
    return s_answers;
}

// Dialogs are owned by the main window (the backend sees whether it is on
// screen).
HWND DialogOwner() noexcept {
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->m_pMainWnd ? pApp->m_pMainWnd->GetSafeHwnd() : nullptr;
}

}  // namespace

namespace platform {

bool DialogsSuppressed() noexcept {
    const WindowBackend* pBackend = GetBackend();
    return pBackend == nullptr || !pBackend->CanShowDialogs();
}

std::string PromptFileName(FileDialogKind nKind, const std::string& strProposal) {
    LogEvent(testing::Event::FileDialog);
    if (!QueuedAnswers().empty()) {
        std::string strAnswer = std::move(QueuedAnswers().front());
        QueuedAnswers().pop_front();
        return strAnswer;
    }
    if (DialogsSuppressed()) return {};
    return GetBackend()->PromptFileName(nKind, strProposal, DialogOwner());
}

std::string FileErrorText(FileError nError, const char* lpszPathName, const std::string& strReason) {
    std::string strText = "ファイル \"";
    strText += lpszPathName ? lpszPathName : "";
    strText += nError == FileError::Open ? "\" を開けません。" : "\" に保存できません。";
    if (!strReason.empty()) strText += "\n" + strReason;
    return strText;
}

void ReportError(const std::string& strText) {
    LogEvent(testing::Event::MessageBox);
    std::string strLine = strText;
    for (char& c : strLine) {
        if (c == '\n') c = ' ';
    }
    std::fprintf(stderr, "kestrova: %s\n", strLine.c_str());
    std::fflush(stderr);
    if (DialogsSuppressed()) return;
    CWinApp* pApp = AfxGetApp();
    GetBackend()->ShowMessageBox(pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "", strText, DialogOwner());
}

namespace testing {

void QueueFileDialogAnswer(const char* lpszPath) { QueuedAnswers().emplace_back(lpszPath ? lpszPath : ""); }
void ClearFileDialogAnswers() noexcept { QueuedAnswers().clear(); }

}  // namespace testing
}  // namespace platform
