/*
 * Asks for file names and reports errors through Qt's modal dialogs, with ways round them for
 * tests and for runs without a screen. A file request is logged, then answered from the queue of
 * prepared answers, then given up as cancelled if dialogs are suppressed, and only then shown. An
 * error is logged and written to stderr in every case, and shown in a box unless dialogs are
 * suppressed.
 */
#include "CommonDialogs.h"

#include "CWinApp.h"
#include "CWnd.h"
#include "WindowHost.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// Made at the first call, so it can be used during static initialisation too.
std::deque<std::string>& QueuedAnswers() {
    static std::deque<std::string> s_answers;
    return s_answers;
}

// Dialogs are owned by the main window when it is on screen.
QWidget* DialogOwner() noexcept {
    CWinApp* pApp = AfxGetApp();
    HWND hWnd = pApp && pApp->m_pMainWnd ? pApp->m_pMainWnd->GetSafeHwnd() : nullptr;
    QWidget* pWidget = hWnd ? hWnd->Widget() : nullptr;
    // With no visible main window the dialog has no owner and stands alone.
    return pWidget && pWidget->isVisible() ? pWidget : nullptr;
}

QString ApplicationTitle() {
    CWinApp* pApp = AfxGetApp();
    return QString::fromUtf8(pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "");
}

}  // namespace

namespace platform {

bool DialogsSuppressed() noexcept {
    const char* pszValue = std::getenv("KESTROVA_NO_DIALOGS");
    // An empty value or "0" counts as not set.
    if (pszValue != nullptr && *pszValue != '\0' && std::strcmp(pszValue, "0") != 0) return true;
    // Widgets need a QApplication; a core or GUI-only application object is not enough.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return true;
    const QString platformName = QGuiApplication::platformName();
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

std::string PromptFileName(FileDialogKind nKind, const std::string& strProposal) {
    LogEvent(testing::Event::FileDialog);
    // Before the suppression test, so that a prepared answer also works without a screen. An empty
    // answer reads as a cancelled dialog.
    if (!QueuedAnswers().empty()) {
        std::string strAnswer = std::move(QueuedAnswers().front());
        QueuedAnswers().pop_front();
        return strAnswer;
    }
    if (DialogsSuppressed()) return {};

    const bool bOpen = nKind == FileDialogKind::Open;
    // On the heap and guarded: the owner may close while the dialog runs,
    // and it deletes its children with it.
    const QPointer<QFileDialog> dialog(new QFileDialog(DialogOwner(), QString::fromUtf8(bOpen ? "開く" : "名前を付けて保存")));
    dialog->setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // File names are bytes in the file system's encoding, so they go through decodeName here and
    // encodeName on the way back.
    if (!strProposal.empty()) dialog->selectFile(QFile::decodeName(strProposal.c_str()));
    const int nResult = dialog->exec();
    // The owner was deleted during exec and took the dialog with it, so nobody is left to ask for
    // the choice.
    if (dialog.isNull()) return {};
    std::string strPath;
    if (nResult == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        strPath = QFile::encodeName(dialog->selectedFiles().constFirst()).toStdString();
    }
    delete dialog.data();
    return strPath;
}

// For Open, "a.txt" and the reason "X" this gives ファイル "a.txt" を開けません。 with X on a second line. A
// null path leaves the quotes empty.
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
    // Keeps each report on one line of stderr; the box below still shows the line breaks. In UTF-8
    // no byte of a longer character equals '\n', so Japanese text stays whole.
    for (char& c : strLine) {
        if (c == '\n') c = ' ';
    }
    std::fprintf(stderr, "kestrova: %s\n", strLine.c_str());
    std::fflush(stderr);
    if (DialogsSuppressed()) return;
    // On the heap and guarded, as the file dialog.
    const QPointer<QMessageBox> box(new QMessageBox(QMessageBox::Warning, ApplicationTitle(),
                                                    QFile::decodeName(strText.c_str()), QMessageBox::Ok, DialogOwner()));
    box->exec();
    // Does nothing if the owner has already deleted the box.
    delete box.data();
}

namespace testing {

// Answers are used in the order queued, one per request. Null is queued as an empty one, a
// cancelled dialog.
void QueueFileDialogAnswer(const char* lpszPath) { QueuedAnswers().emplace_back(lpszPath ? lpszPath : ""); }
void ClearFileDialogAnswers() noexcept { QueuedAnswers().clear(); }

}  // namespace testing
}  // namespace platform
