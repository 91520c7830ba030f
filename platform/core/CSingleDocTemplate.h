// The single-document template: one document, one frame and one view from
// the first OpenDocumentFile to exit; New and Open re-use them.
#pragma once

#include "CDocTemplate.h"

class CSingleDocTemplate : public CDocTemplate {
public:
    static const CRuntimeClass s_runtimeClass;

    CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                       const CRuntimeClass* pViewClass) noexcept
        : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}
    // Deletes the document; its frame (and view) must be gone by then.
    ~CSingleDocTemplate() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }

    // The first call makes the document, then its frame and view, then
    // initialises the document (new or from the file); if that fails both
    // are destroyed again. Later calls re-initialise the same document and
    // redraw its view; a failing open leaves it as it was.
    CDocument* OpenDocumentFile(const char* lpszPathName) override;

    CDocument* GetDocument() const noexcept { return m_pOnlyDoc; }

private:
    CDocument* m_pOnlyDoc = nullptr;
};
