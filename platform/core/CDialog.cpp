#include "CDialog.h"

#include "AfxRes.h"
#include "CWinApp.h"
#include "NativeWindow.h"
#include "Resources.h"
#include "WindowBackend.h"

constinit const CRuntimeClass CDialog::s_runtimeClass{"CDialog", &CWnd::s_runtimeClass, nullptr};
constinit const MessageEntry CDialog::s_messageEntries[] = {
    ::OnCommand<IDOK, &CDialog::OnOK>(),
    ::OnCommand<IDCANCEL, &CDialog::OnCancel>(),
};
constinit const MessageMap CDialog::s_messageMap{&CWnd::s_messageMap, s_messageEntries};

namespace {

platform::DialogHost* HostOf(HWND hWnd) noexcept { return dynamic_cast<platform::DialogHost*>(platform::FromHandle(hWnd)); }

}  // namespace

CDialog::~CDialog() {
    if (m_hWnd != nullptr) DestroyWindow();
}

int CDialog::DoModal() {
    const DialogTemplate* pTemplate = AfxFindDialog(m_nIDTemplate);
    platform::WindowBackend* pBackend = platform::GetBackend();
    if (pTemplate == nullptr || pBackend == nullptr || m_hWnd != nullptr) return -1;
    CWnd* pOwner = m_pParentWnd;
    if (pOwner == nullptr) {
        CWinApp* pApp = AfxGetApp();
        pOwner = pApp ? pApp->m_pMainWnd : nullptr;
    }
    HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    platform::DialogHost* pWindow = pBackend->CreateDialogWindow(this, *pTemplate, hOwner);
    if (pWindow == nullptr) return -1;
    m_hWnd = pWindow->Handle();
    OnInitDialog();
    // The modal loop handles whatever comes: the owner may close under the
    // box (and take the box's window with it), a handler may even end this
    // object. Afterwards only the guards are asked.
    const platform::WindowGuard owner(hOwner);
    const platform::WindowGuard window(m_hWnd);
    const int nResult = pWindow->RunModal();
    const bool bWindowLeft = static_cast<bool>(window);
    if (bWindowLeft) DestroyWindow();
    // As when a modal box ends on Windows, its owner is the active window
    // again (no window manager may be there to hand the focus back).
    if (platform::NativeWindow* pLeft = platform::FromHandle(owner.Get())) pLeft->Activate();
    // A box that went away without an answer counts as cancelled.
    return bWindowLeft ? nResult : IDCANCEL;
}

void CDialog::EndDialog(int nResult) {
    if (platform::DialogHost* pHost = HostOf(m_hWnd)) pHost->EndModal(nResult);
}

void CDialog::MapDialogRect(RECT* pRect) const noexcept {
    const platform::DialogHost* pHost = HostOf(m_hWnd);
    if (pRect == nullptr || pHost == nullptr) return;
    *pRect = platform::MapDialogUnits(pHost->BaseUnits(), pRect->left, pRect->top, pRect->right - pRect->left,
                                      pRect->bottom - pRect->top);
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
