/*
 * Answers the framework's calls from plain fields and records them, so tests can steer and inspect
 * it without a display. Windows are handed out as raw pointers the caller must destroy; the
 * backend keeps at most a guard on each, and a frame deletes the bars still alive when it goes.
 * Dialogs and the message loop run a test's function instead of waiting for input. Drawing calls
 * depend on order: a context needs a device context whose pixel format is set, and becomes current
 * only on that one. Opened stores share the backend's settings.
 */
#include "FakeBackend.h"

#include <Resources.h>

#include <algorithm>
#include <new>

namespace fake {

FrameWindow::~FrameWindow() {
    // A bar destroyed earlier leaves its guard empty, so no bar is deleted twice.
    for (const auto& pChild : m_children) {
        if (platform::NativeWindow* pWindow = pChild->Window()) delete pWindow;
    }
}

std::string FrameWindow::MenuItemName(UINT nID) const {
    // No menu, ID 0 and an unknown ID all give an empty string. Popups are passed over even if
    // their wID matches.
    if (m_pMenu == nullptr || nID == 0) return {};
    for (const MenuItemTemplate& item : m_pMenu->items) {
        if (!(item.fItemFlags & MF_POPUP) && item.wID == nID) return std::string(item.text);
    }
    return {};
}

int Dialog::RunModal() {
    const auto* pBackend = dynamic_cast<const Backend*>(platform::GetBackend());
    if (pBackend != nullptr && pBackend->m_dialogScript) {
        // The script may end the dialog's window, or more: only the guard
        // may be asked afterwards.
        const platform::WindowGuard self(this);
        pBackend->m_dialogScript(*this);
        // Once the window is gone, m_nResult may not be read, so the answer is 0.
        if (!self) return 0;
    }
    return m_nResult;
}

std::optional<std::string> ProfileStore::Value(const char* lpszSection, const char* lpszEntry) const {
    // Looked up with find, since operator[] would add an empty section on a mere read.
    const auto section = m_sections.find(lpszSection);
    if (section == m_sections.end()) return std::nullopt;
    for (const auto& [strName, strValue] : section->second) {
        if (strName == lpszEntry) return strValue;
    }
    return std::nullopt;
}

bool ProfileStore::WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) {
    // Checked before the section is looked up, so a refused write does not create one.
    if (!m_strWriteFailure.empty()) return false;
    platform::ProfileEntries& entries = m_sections[lpszSection];
    // Erasing and then appending moves a rewritten entry to the end: a, b becomes b, a after
    // writing a. A null value just erases.
    std::erase_if(entries, [&](const auto& entry) { return entry.first == lpszEntry; });
    if (lpszValue != nullptr) entries.emplace_back(lpszEntry, lpszValue);
    return true;
}

bool ProfileStore::UpdateSection(const char* lpszSection,
                                 const std::function<platform::ProfileEntries(const platform::ProfileEntries&)>& merge) {
    if (!m_strWriteFailure.empty()) return false;
    platform::ProfileEntries& entries = m_sections[lpszSection];
    entries = merge(entries);
    return true;
}

platform::NativeWindow* Backend::CreateViewWindow(CWnd* pWnd, HWND, const char* lpszClassName, int cx, int cy) {
    if (m_bRefuseViews) return nullptr;
    ++m_nViewsMade;
    auto* pWindow = new View(pWnd);
    pWindow->m_strTitle = lpszClassName ? lpszClassName : "";
    pWindow->m_nWidth = cx;
    pWindow->m_nHeight = cy;
    return pWindow;
}

platform::FrameWindowHost* Backend::CreateFrameWindow(CWnd* pWnd) {
    auto* pWindow = new FrameWindow(pWnd);
    m_frames.push_back(std::make_unique<platform::WindowGuard>(pWindow));
    return pWindow;
}

platform::ToolBarHost* Backend::CreateToolBar(CWnd* pWnd, platform::FrameWindowHost& frame, UINT, DWORD,
                                              DWORD dwStyle) {
    return MakeBar<ToolBar>(pWnd, frame, dwStyle, m_toolBars);
}

platform::StatusBarHost* Backend::CreateStatusBar(CWnd* pWnd, platform::FrameWindowHost& frame, UINT,
                                                  DWORD dwStyle) {
    return MakeBar<StatusBar>(pWnd, frame, dwStyle, m_statusBars);
}

platform::DialogHost* Backend::CreateDialogWindow(CWnd* pWnd, const DialogTemplate&, HWND) { return new Dialog(pWnd); }

int Backend::RunMessageLoop() {
    // QuitMessageLoop only stores its code; the loop ends when this function returns.
    if (m_loop) m_loop();
    return m_nExitCode;
}

std::string Backend::PromptFileName(platform::FileDialogKind nKind, const std::string& strFolder,
                                    const std::string& strName, HWND) {
    // Recorded before the answer is looked up, so cancelled prompts count too.
    m_fileDialogs.push_back({nKind, strFolder, strName});
    if (m_fileAnswers.empty()) return {};
    std::string strAnswer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    return strAnswer;
}

void Backend::TellKeyLocksListeners() {
    // A copy: a listener may stop listening when told.
    const std::vector<platform::KeyLocksListener*> listeners = m_lockListeners;
    for (platform::KeyLocksListener* pListener : listeners) {
        // A listener removed earlier in the round may already be destroyed, so the live list is
        // asked before each call. One added during the round waits for the next.
        if (std::find(m_lockListeners.begin(), m_lockListeners.end(), pListener) != m_lockListeners.end())
            pListener->OnKeyLocksMayHaveChanged();
    }
}

HDC Backend::GetDC(HWND hWnd) noexcept {
    auto* pView = dynamic_cast<View*>(platform::FromHandle(hWnd));
    // Only views have a device context; other windows get null and the count of held ones stays as
    // it was.
    if (pView == nullptr) return nullptr;
    ++m_nDCsHeld;
    return ToHandle(&pView->m_dc);
}

int Backend::ReleaseDC(HWND, HDC hDC) noexcept {
    if (hDC == nullptr) return 0;
    --m_nDCsHeld;
    return 1;
}

HDC Backend::BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) noexcept {
    auto* pView = dynamic_cast<View*>(platform::FromHandle(hWnd));
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = pView ? ToHandle(&pView->m_dc) : nullptr;
    if (pView != nullptr) lpPaint->rcPaint = RECT{0, 0, pView->m_nWidth, pView->m_nHeight};
    return lpPaint->hdc;
}

int Backend::ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    if (hDC == nullptr || ppfd == nullptr || !(ppfd->dwFlags & PFD_SUPPORT_OPENGL)) return 0;
    return 1;
}

BOOL Backend::SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    if (hDC == nullptr || ppfd == nullptr || iPixelFormat != 1) return FALSE;
    DeviceContext* pDC = FromHandle(hDC);
    // A format once set stays; asking for the same one again succeeds.
    if (pDC->m_nPixelFormat != 0) return pDC->m_nPixelFormat == iPixelFormat ? TRUE : FALSE;
    pDC->m_nPixelFormat = iPixelFormat;
    return TRUE;
}

BOOL Backend::SwapBuffers(HDC hDC) noexcept {
    if (hDC == nullptr) return FALSE;
    // The observer runs before the count goes up, so during the first swap it sees 0.
    if (m_pPresentObserver != nullptr) m_pPresentObserver(hDC);
    ++m_nSwaps;
    return TRUE;
}

HGLRC Backend::CreateContext(HDC hDC) noexcept {
    if (hDC == nullptr || FromHandle(hDC)->m_nPixelFormat == 0) return nullptr;
    // The function is noexcept: a throwing new would end the program, while this one gives null.
    return ToHandle(new (std::nothrow) RenderingContext{hDC});
}

BOOL Backend::MakeCurrent(HDC hDC, HGLRC hGLRC) noexcept {
    // A null context means releasing the current one, which succeeds with any device context.
    return hGLRC == nullptr || (hDC != nullptr && FromHandle(hGLRC)->hDC == hDC) ? TRUE : FALSE;
}

BOOL Backend::DeleteContext(HGLRC hGLRC) noexcept {
    if (hGLRC == nullptr) return FALSE;
    delete FromHandle(hGLRC);
    return TRUE;
}

std::unique_ptr<platform::ProfileStore> Backend::OpenProfileStore(const char*, const char*) {
    // The store holds references, so it must not outlive the backend, and a failure set after
    // opening still takes effect.
    return std::make_unique<ProfileStore>(m_settings, m_strWriteFailure);
}

}  // namespace fake
