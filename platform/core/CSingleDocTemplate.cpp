#include "CSingleDocTemplate.h"

#include "CDocument.h"
#include "CFrameWnd.h"
#include "CWinApp.h"
#include "NativeWindow.h"

constinit const CRuntimeClass CSingleDocTemplate::s_runtimeClass{"CSingleDocTemplate", &CDocTemplate::s_runtimeClass,
                                                                  nullptr};

CSingleDocTemplate::~CSingleDocTemplate() { delete m_pOnlyDoc; }

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* lpszPathName) {
    const bool bNew = lpszPathName == nullptr;
    if (CDocument* pDoc = m_pOnlyDoc) {
        // The one document is re-used. Opening validates the file before the
        // document lets go of anything, so a failure leaves it as it was.
        if (bNew) {
            if (!pDoc->OnNewDocument()) return nullptr;
            SetDefaultTitle(pDoc);
        } else {
            if (!pDoc->OnOpenDocument(lpszPathName)) return nullptr;
            pDoc->SetPathName(lpszPathName);
        }
        pDoc->UpdateAllViews(nullptr);
        return pDoc;
    }

    CDocument* pDoc = CreateNewDocument();
    if (pDoc == nullptr) return nullptr;
    CFrameWnd* pFrame = CreateNewFrame(pDoc);
    if (pFrame == nullptr) {
        delete pDoc;
        return nullptr;
    }
    m_pOnlyDoc = pDoc;
    // Making the document ready may run a message box's loop, under which
    // the new frame can be closed and freed; from here on only the guard is
    // asked about it.
    const platform::WindowGuard frame(pFrame->GetSafeHwnd());
    const bool bReady = bNew ? pDoc->OnNewDocument() : pDoc->OnOpenDocument(lpszPathName);
    if (!bReady || !frame) {
        m_pOnlyDoc = nullptr;
        if (frame) pFrame->DestroyWindow();
        delete pDoc;
        return nullptr;
    }
    if (bNew) {
        SetDefaultTitle(pDoc);
    } else {
        pDoc->SetPathName(lpszPathName);
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == nullptr) pApp->m_pMainWnd = pFrame;
    return pDoc;
}
