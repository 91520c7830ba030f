// Internal: a modal dialog from a template of the resource module, made by
// the system from an in-memory DLGTEMPLATEEX (so its dialog units are the
// system's for the template's font), with a modal loop of its own: the
// owner is disabled while it runs, Enter, Esc and Tab work through
// IsDialogMessage, and the buttons' commands go to the dialog's object.
#pragma once

#include "Win32Window.h"

#include <Resources.h>

#include <vector>

namespace platform::win32 {

// The template as the system reads it: DLGTEMPLATEEX, then per item a
// DWORD-aligned DLGITEMTEMPLATEEX, the texts in UTF-16.
std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dlgTemplate);

class DialogWindow final : public SystemWindow<DialogHost>, private MessageFilter {
public:
    // Owned by hOwner's top-level window (none: unowned); null when the
    // system makes no dialog.
    static DialogWindow* Create(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner);


    int RunModal() override;
    void EndModal(int nResult) override;
    // MapDialogRect's for the dialog's real font.
    DialogBaseUnits BaseUnits() const noexcept override;

private:
    explicit DialogWindow(CWnd* pWnd) noexcept : SystemWindow(pWnd) {}
    ~DialogWindow() override;

    static INT_PTR CALLBACK DialogProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam);
    bool PreTranslate(MSG& msg) noexcept override;

    bool m_bEnded = false;
    int m_nResult = 0;
};

}  // namespace platform::win32
