// The document: it holds no data (the model lives in the view), so the
// framework's New, Open and Save work on files but read and write nothing.
#pragma once

#include <CDocument.h>

class CKestrovaDoc : public CDocument {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    CKestrovaDoc() noexcept = default;
    ~CKestrovaDoc() override = default;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Ready as a new, untitled document exactly when the base class is.
    BOOL OnNewDocument() override;
};
