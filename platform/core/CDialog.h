// Modal dialogs built from a dialog template: sizes and positions in dialog
// units, converted with the metrics of the template's font. The template's
// static texts, icons and push buttons become the dialog's controls.
#pragma once

#include "CWnd.h"

class CDialog : public CWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    // pParentWnd null: the application's main window (when there is one)
    // owns the dialog while it runs.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) noexcept
        : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}
    ~CDialog() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Creates the dialog from its template, runs it modally over its owner
    // and destroys its window again. The value given to EndDialog (IDOK,
    // IDCANCEL, ...), or -1 when the template is missing. A dialog whose
    // window went away meanwhile (its owner closed under it) gives IDCANCEL.
    virtual int DoModal();
    // Ends the modal loop with nResult.
    void EndDialog(int nResult);

    // Dialog units to pixels of this dialog, with its font's base units:
    // x · baseX / 4 and y · baseY / 8. Needs the dialog's window.
    void MapDialogRect(RECT* pRect) const noexcept;

    // After the controls exist, before the dialog shows. True: the default
    // focus.
    virtual BOOL OnInitDialog();
    // The OK button (or Enter): ends with IDOK.
    virtual void OnOK();
    // Escape, the close box or a Cancel button: ends with IDCANCEL.
    virtual void OnCancel();

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    static const MessageEntry s_messageEntries[];
};
