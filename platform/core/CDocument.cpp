/*
 * Carries a document through new, open and save, and keeps its link to a single view. The save
 * commands go through DoSave, which settles the path, lets OnSaveDocument write the file through
 * Serialize, and then has SetPathName update path, title and recent files. Document and view point
 * at each other, so whichever link changes, both sides are updated together.
 */
#include "CDocument.h"

#include "AfxRes.h"
#include "CArchive.h"
#include "CFile.h"
#include "CFrameWnd.h"
#include "CRecentFileList.h"
#include "CView.h"
#include "CWinApp.h"
#include "CommonDialogs.h"
#include "WindowBackend.h"

constinit const CRuntimeClass CDocument::s_runtimeClass{"CDocument", &CCmdTarget::s_runtimeClass, nullptr};
constinit const MessageEntry CDocument::s_messageEntries[] = {
    OnCommand<ID_FILE_SAVE, &CDocument::OnFileSave>(),
    OnCommand<ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs>(),
};
constinit const MessageMap CDocument::s_messageMap{&CCmdTarget::s_messageMap, s_messageEntries};

CDocument::~CDocument() {
    // The view may outlive the document, so its back pointer is cleared.
    if (m_pView != nullptr) m_pView->m_pDocument = nullptr;
}

void CDocument::AddView(CView* pView) noexcept {
    if (pView == nullptr) return;
    // There is room for one view only; the one being replaced must not keep pointing here.
    if (m_pView != nullptr && m_pView != pView) m_pView->m_pDocument = nullptr;
    m_pView = pView;
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) noexcept {
    if (pView == nullptr || m_pView != pView) return;
    pView->m_pDocument = nullptr;
    m_pView = nullptr;
}

void CDocument::SetTitle(const std::string& strTitle) {
    m_strTitle = strTitle;
    if (m_pView != nullptr) {
        if (CFrameWnd* pFrame = m_pView->GetParentFrame()) pFrame->OnUpdateFrameTitle();
    }
}

void CDocument::SetPathName(const std::string& strPathName, bool bAddToMRU) {
    // The path is normalised first, so the title and the recent-file list are both derived from
    // the same form.
    m_strPathName = CRecentFileList::NormalisePath(strPathName);
    SetTitle(platform::FileNameOf(m_strPathName));
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->NoteFileUsed(m_strPathName);
        if (bAddToMRU) pApp->AddToRecentFileList(m_strPathName);
    }
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* lpszPathName) {
    CFile file;
    std::string strReason;
    if (!file.Open(lpszPathName, CFile::modeRead, &strReason)) {
        platform::ReportError(platform::FileErrorText(platform::FileError::Open, lpszPathName, strReason));
        return FALSE;
    }
    // The old contents go only once the file is open, so a failed open costs the user nothing.
    DeleteContents();
    SetModifiedFlag(false);
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* lpszPathName) {
    CFile file;
    std::string strReason;
    if (!file.Open(lpszPathName, CFile::modeWrite | CFile::modeCreate, &strReason)) {
        platform::ReportError(platform::FileErrorText(platform::FileError::Save, lpszPathName, strReason));
        return FALSE;
    }
    {
        // The inner block ends the archive before the file under it is closed.
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
    }
    // Closing can fail as well; the modified flag is cleared only after it succeeds.
    if (!file.Close(&strReason)) {
        platform::ReportError(platform::FileErrorText(platform::FileError::Save, lpszPathName, strReason));
        return FALSE;
    }
    SetModifiedFlag(false);
    return TRUE;
}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::DoSave(const char* lpszPathName, BOOL bReplace) {
    std::string strPath = lpszPathName ? lpszPathName : "";
    if (strPath.empty()) {
        // Proposes the current file, or the title for an untitled document.
        const std::string strProposal = m_strPathName.empty() ? m_strTitle : m_strPathName;
        // The dialog's loop may close the frame; the document lives on (its
        // template deletes it only once the application's loop has ended).
        strPath = platform::PromptFileName(platform::FileDialogKind::SaveAs, strProposal, m_strPathName);
        if (strPath.empty()) return FALSE;
    }
    if (!OnSaveDocument(strPath.c_str())) return FALSE;
    // With bReplace false the file is written but the document keeps its former path and title.
    if (bReplace) SetPathName(strPath);
    return TRUE;
}

// An untitled document has an empty path, which makes DoSave ask for one.
void CDocument::OnFileSave() { DoSave(m_strPathName.c_str()); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }

void CDocument::UpdateAllViews(CView* pSender) noexcept {
    if (m_pView != nullptr && m_pView != pSender) m_pView->Invalidate(FALSE);
}
