// Document templates: tie a document class, a frame class and a view class
// to one resource number (menu, accelerators, icon and document string) and
// create the three through their run-time classes.
#pragma once

#include "CCmdTarget.h"

#include <string>

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
public:
    static const CRuntimeClass s_runtimeClass;

    // Fields of the document string (string nIDResource), separated by line feeds.
    enum DocStringIndex {
        windowTitle = 0,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    ~CDocTemplate() override = default;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }

    // Field nIndex of the document string; false (and an empty string) when
    // the string or the field is missing or empty.
    bool GetDocString(std::string& rString, DocStringIndex nIndex) const;

    // Makes or re-uses a document. lpszPathName null: a new, untitled
    // document; otherwise that file is opened. Null when the document, its
    // frame or view cannot be made or the file cannot be opened; whatever
    // existed before is then unchanged.
    virtual CDocument* OpenDocumentFile(const char* lpszPathName) = 0;

    // A new document of the template's class, not yet attached anywhere;
    // null when the class cannot be created.
    virtual CDocument* CreateNewDocument();
    // A new frame with its view on pDoc, through the frame's LoadFrame with
    // the template's resource number; null when creation fails (nothing of
    // it is left behind then).
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc);
    // The untitled name: document string field docName, else "無題".
    virtual void SetDefaultTitle(CDocument* pDocument);

    // True when all three classes are registered with the framework.
    bool IsRegistered() const noexcept { return m_bRegistered; }

    const UINT m_nIDResource;
    const CRuntimeClass* const m_pDocClass;
    const CRuntimeClass* const m_pFrameClass;
    const CRuntimeClass* const m_pViewClass;

protected:
    // Registers the three classes with AfxRegisterClass.
    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                 const CRuntimeClass* pViewClass) noexcept;

private:
    bool m_bRegistered;
};
