// The About box: a plain modal dialog on template IDD_ABOUTBOX; OK and
// Cancel close it.
#pragma once

#include <CDialog.h>

class CAboutDlg : public CDialog {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    // No parent: the framework makes the main window its owner.
    CAboutDlg() noexcept;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }
};
