#include "DialogWindow.h"

#include "ResourceImages.h"

#include <AfxRes.h>

#include <cstring>

namespace platform::win32 {

namespace {

constexpr DWORD kTypeMask = 0x001F;

// The dialog being made, until its WM_NCDESTROY if creation fails after it.
DialogWindow* g_pCreating = nullptr;

void Align(std::vector<WORD>& words) {
    if (words.size() % 2 != 0) words.push_back(0);
}

void PutDword(std::vector<WORD>& words, DWORD dw) {
    words.push_back(LOWORD(dw));
    words.push_back(HIWORD(dw));
}

void PutText(std::vector<WORD>& words, std::string_view text) {
    for (const wchar_t c : Wide(text)) words.push_back(static_cast<WORD>(c));
    words.push_back(0);
}

bool IsClass(const DialogItemTemplate& item, const char* pszClass) noexcept {
    if (item.windowClass.size() != std::strlen(pszClass)) return false;
    for (std::size_t i = 0; i < item.windowClass.size(); ++i) {
        char c = item.windowClass[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != pszClass[i]) return false;
    }
    return true;
}

// The predefined classes by their atoms, as a resource compiler writes them.
void PutClass(std::vector<WORD>& words, const DialogItemTemplate& item) {
    if (IsClass(item, "BUTTON")) {
        words.push_back(0xFFFF);
        words.push_back(0x0080);
    } else if (IsClass(item, "STATIC")) {
        words.push_back(0xFFFF);
        words.push_back(0x0082);
    } else {
        PutText(words, item.windowClass);
    }
}

bool IsIcon(const DialogItemTemplate& item) noexcept {
    return IsClass(item, "STATIC") && (item.style & kTypeMask) == SS_ICON;
}

}  // namespace

std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dlgTemplate) {
    std::vector<WORD> words;
    words.push_back(1);       // dlgVer
    words.push_back(0xFFFF);  // signature: the extended form
    PutDword(words, dlgTemplate.helpID);
    PutDword(words, dlgTemplate.exStyle);
    // A dialog made hidden is shown by its modal loop, once its owner is
    // disabled.
    PutDword(words, (dlgTemplate.style | DS_SETFONT) & ~static_cast<DWORD>(WS_VISIBLE));
    words.push_back(static_cast<WORD>(dlgTemplate.items.size()));
    words.push_back(static_cast<WORD>(dlgTemplate.x));
    words.push_back(static_cast<WORD>(dlgTemplate.y));
    words.push_back(static_cast<WORD>(dlgTemplate.cx));
    words.push_back(static_cast<WORD>(dlgTemplate.cy));
    words.push_back(0);  // no menu
    words.push_back(0);  // the dialog class
    PutText(words, dlgTemplate.caption);
    // The template's font; without one, the shell's dialog font at 8 points.
    words.push_back(dlgTemplate.pointSize != 0 ? dlgTemplate.pointSize : 8);
    words.push_back(dlgTemplate.weight);
    words.push_back(static_cast<WORD>(dlgTemplate.italic | dlgTemplate.charset << 8));
    PutText(words, dlgTemplate.fontName.empty() ? std::string_view("MS Shell Dlg") : dlgTemplate.fontName);
    for (const DialogItemTemplate& item : dlgTemplate.items) {
        Align(words);
        PutDword(words, item.helpID);
        PutDword(words, item.exStyle);
        PutDword(words, item.style);
        words.push_back(static_cast<WORD>(item.x));
        words.push_back(static_cast<WORD>(item.y));
        words.push_back(static_cast<WORD>(item.cx));
        words.push_back(static_cast<WORD>(item.cy));
        PutDword(words, static_cast<DWORD>(item.id));
        PutClass(words, item);
        // An icon's picture is set once the dialog is made (its image comes
        // from the resource module, not from the program's resources).
        PutText(words, IsIcon(item) ? std::string_view() : item.title);
        words.push_back(0);  // no creation data
    }
    return words;
}

DialogWindow* DialogWindow::Create(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner) {
    const std::vector<WORD> words = BuildDialogTemplate(dlgTemplate);
    auto* pWindow = new DialogWindow(pWnd);
    const HWND hOwnerTop = hOwner != nullptr ? ::GetAncestor(hOwner, GA_ROOT) : nullptr;
    g_pCreating = pWindow;
    const HWND hDlg =
        ::CreateDialogIndirectParamW(ModuleInstance(), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), hOwnerTop,
                                     &DialogWindow::DialogProc, reinterpret_cast<LPARAM>(pWindow));
    // Unless its WM_NCDESTROY took it, the object of a failed dialog is
    // still this function's.
    const bool bStillOurs = g_pCreating == pWindow;
    g_pCreating = nullptr;
    if (hDlg == nullptr) {
        if (bStillOurs) delete pWindow;
        return nullptr;
    }
    // The About box's picture: the application's icon at the system's size.
    for (const DialogItemTemplate& item : dlgTemplate.items) {
        if (!IsIcon(item)) continue;
        const UINT nDpi = ::GetDpiForWindow(hDlg);
        const int cx = ::GetSystemMetricsForDpi(SM_CXICON, nDpi);
        // Kept for the process by the loader, shared with the windows' icons.
        if (const HICON hIcon = LoadIconResource(item.nTitleResource, cx))
            ::SendDlgItemMessageW(hDlg, item.id, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0);
    }
    return pWindow;
}

DialogWindow::~DialogWindow() { RemoveMessageFilter(*this); }

DialogBaseUnits DialogWindow::BaseUnits() const noexcept {
    RECT rect{0, 0, 4, 8};
    ::MapDialogRect(Handle(), &rect);
    return DialogBaseUnits{rect.right, rect.bottom};
}

void DialogWindow::EndModal(int nResult) {
    m_nResult = nResult;
    m_bEnded = true;
}

bool DialogWindow::PreTranslate(MSG& msg) noexcept { return ::IsDialogMessageW(Handle(), &msg) != FALSE; }

int DialogWindow::RunModal() {
    const HWND hDlg = Handle();
    const HWND hOwner = ::GetWindow(hDlg, GW_OWNER);
    // The owner takes no input while the dialog runs, as with the system's
    // own modal dialogs; it is enabled again before the dialog hides, so
    // that the system activates it, not some other application's window.
    const bool bDisabledOwner = hOwner != nullptr && ::EnableWindow(hOwner, FALSE) == FALSE;
    AddMessageFilter(*this);
    ::ShowWindow(hDlg, SW_SHOW);
    const WindowGuard self(this);
    MSG msg{};
    bool bQuit = false;
    while (self && !m_bEnded) {
        const BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == 0) {
            bQuit = true;
            break;
        }
        if (bGot == -1) break;
        DeliverMessage(msg);
    }
    // A dialog the end of the loop took away counts as cancelled.
    const int nResult = self && m_bEnded ? m_nResult : IDCANCEL;
    if (self) RemoveMessageFilter(*this);
    if (bDisabledOwner && ::IsWindow(hOwner)) ::EnableWindow(hOwner, TRUE);
    if (self) ::ShowWindow(hDlg, SW_HIDE);
    if (hOwner != nullptr && ::IsWindow(hOwner)) ::SetActiveWindow(hOwner);
    // The loop the quit was meant for runs outside this one.
    if (bQuit) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return nResult;
}

INT_PTR CALLBACK DialogWindow::DialogProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_INITDIALOG) {
        auto* pWindow = reinterpret_cast<DialogWindow*>(lParam);
        pWindow->SetHandle(hDlg);
        BindWindow(hDlg, pWindow);
        // The default button takes the focus (the system's choice).
        return TRUE;
    }
    auto* pWindow = static_cast<DialogWindow*>(BoundWindow(hDlg));
    if (pWindow == nullptr) return FALSE;
    switch (nMessage) {
    case WM_COMMAND:
        // Buttons, Enter (IDOK), Esc and the close box (IDCANCEL).
        pWindow->Send(WM_COMMAND, wParam, lParam);
        return TRUE;
    case WM_DESTROY:
        // The system takes the dialog (its owner went): its object is
        // told and let go.
        if (pWindow->m_pWnd != nullptr) {
            pWindow->Send(WM_DESTROY, 0, 0);
            if (BoundWindow(hDlg) == pWindow) pWindow->Detach();
        }
        return TRUE;
    case WM_NCDESTROY:
        UnbindWindow(hDlg);
        if (g_pCreating == pWindow) g_pCreating = nullptr;
        delete pWindow;
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace platform::win32
