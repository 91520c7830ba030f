/*
 * Ties a document to at most one view and keeps the pointers on both sides in step: attaching,
 * detaching and destruction each clear the back pointer of the view that loses its document.
 * Reading and writing are left to overrides.
 */
#include "CDocument.h"

#include "CView.h"

constinit const CRuntimeClass CDocument::s_runtimeClass{"CDocument", &CCmdTarget::s_runtimeClass, nullptr};
constinit const MessageMap CDocument::s_messageMap{&CCmdTarget::s_messageMap, {}};

CDocument::~CDocument() {
    if (m_pView != nullptr) m_pView->m_pDocument = nullptr;
}

void CDocument::AddView(CView* pView) noexcept {
    if (pView == nullptr) return;
    // A different view replaces the current one, which is left without a document; adding the
    // current view again changes nothing.
    if (m_pView != nullptr && m_pView != pView) m_pView->m_pDocument = nullptr;
    m_pView = pView;
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) noexcept {
    if (pView == nullptr || m_pView != pView) return;
    pView->m_pDocument = nullptr;
    m_pView = nullptr;
}

void CDocument::SetTitle(const std::string& strTitle) { m_strTitle = strTitle; }

void CDocument::SetPathName(const std::string& strPathName, bool) {
    m_strPathName = strPathName;
    const std::size_t slash = strPathName.find_last_of('/');
    // "/home/a/b.txt" gives the title "b.txt"; a path without a slash becomes the title whole.
    SetTitle(slash == std::string::npos ? strPathName : strPathName.substr(slash + 1));
}

BOOL CDocument::OnNewDocument() {
    m_strPathName.clear();
    m_bModified = false;
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*) { return TRUE; }
BOOL CDocument::OnSaveDocument(const char*) { return TRUE; }
void CDocument::Serialize(CArchive&) {}

void CDocument::UpdateAllViews() noexcept {
    if (m_pView != nullptr) m_pView->Invalidate(FALSE);
}
