/*
 * Creates the documents and frames of one template through their run-time classes and reads the
 * fields of its document string. A new document gets a pointer back to the template, while a new
 * frame is handed the document, the view class and the template in a create context.
 */
#include "CDocTemplate.h"

#include "AfxRes.h"
#include "CDocument.h"
#include "CFrameWnd.h"
#include "Resources.h"

#include <memory>

constinit const CRuntimeClass CDocTemplate::s_runtimeClass{"CDocTemplate", &CCmdTarget::s_runtimeClass, nullptr};

namespace {

// The framework's name for a document that has no file yet.
constexpr const char* kUntitled = "無題";

}  // namespace

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass) noexcept
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
    // The chain stops at the first null class or failed registration; registrations already made
    // by then are not undone here.
    m_bRegistered = pDocClass != nullptr && pFrameClass != nullptr && pViewClass != nullptr &&
                    AfxRegisterClass(pDocClass) && AfxRegisterClass(pFrameClass) && AfxRegisterClass(pViewClass);
}

bool CDocTemplate::GetDocString(std::string& rString, DocStringIndex nIndex) const {
    rString.clear();
    std::string_view text = AfxLoadString(m_nIDResource);
    // Drops one field per pass: for "App\nDoc\nNew" and docName (1), one pass leaves "Doc\nNew",
    // and the cut at the next line feed gives "Doc".
    for (int i = 0; i < nIndex; ++i) {
        const std::size_t nBreak = text.find('\n');
        if (nBreak == std::string_view::npos) return false;
        text.remove_prefix(nBreak + 1);
    }
    // Without a further line feed, find gives npos and substr takes the rest, which is how the
    // last field is read.
    rString = text.substr(0, text.find('\n'));
    return !rString.empty();
}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* pDoc = AfxCreateObjectAs<CDocument>(m_pDocClass);
    if (pDoc == nullptr) return nullptr;
    pDoc->m_pDocTemplate = this;
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc) {
    auto* pFrame = AfxCreateObjectAs<CFrameWnd>(m_pFrameClass);
    if (pFrame == nullptr) return nullptr;
    // The context lives on this stack frame, so pointers to it are valid only until LoadFrame
    // returns.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    // A frame whose creation fails has deleted itself (PostNcDestroy), so
    // nothing of it may be touched afterwards.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
    return pFrame;
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    if (pDocument == nullptr) return;
    std::string strTitle;
    if (!GetDocString(strTitle, docName)) strTitle = kUntitled;
    pDocument->SetTitle(strTitle);
}
