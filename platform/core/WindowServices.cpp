// Window-handle services, the installed backend and the test seams' state.
#include "WinUser.h"

#include "CWnd.h"
#include "EventLog.h"
#include "NativeWindow.h"
#include "WindowBackend.h"

#include <array>

namespace {

// Capture is a record only: while a button is held the window system keeps
// delivering the pointer to the pressed window, outside it too, which is all
// a drag needs; a capture held with no button down changes nothing there.
HWND g_hCapture = nullptr;

platform::WindowBackend* g_pBackend = nullptr;

std::array<int, static_cast<std::size_t>(platform::testing::Fault::kCount)> g_faults{};

constexpr std::size_t kLogSize = 1024;
std::array<platform::testing::LoggedEvent, kLogSize> g_log{};
std::size_t g_nLogged = 0;  // total ever logged since the last clear

}  // namespace

HWND__::~HWND__() {
    Detach();
    for (platform::WindowGuard* pGuard = m_pGuards; pGuard != nullptr; pGuard = pGuard->m_pNext) pGuard->m_hWnd = nullptr;
}

LRESULT HWND__::Send(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    return m_pWnd ? m_pWnd->SendMessage(nMessage, wParam, lParam) : 0;
}

void HWND__::Detach() noexcept {
    if (g_hCapture == this) g_hCapture = nullptr;
    if (m_pWnd != nullptr) m_pWnd->m_hWnd = nullptr;
    m_pWnd = nullptr;
}

HWND SetCapture(HWND hWnd) noexcept {
    HWND hPrevious = g_hCapture;
    g_hCapture = hWnd;
    return hPrevious;
}

BOOL ReleaseCapture() noexcept {
    g_hCapture = nullptr;
    return TRUE;
}

HWND GetCapture() noexcept { return g_hCapture; }

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL bErase) noexcept {
    if (hWnd == nullptr) return FALSE;
    hWnd->RequestPaint(bErase != FALSE);
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd) noexcept {
    if (hWnd == nullptr) return FALSE;
    return hWnd->PaintNow() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) noexcept {
    if (hWnd == nullptr) return FALSE;
    hWnd->SetVisible(nCmdShow != SW_HIDE);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) noexcept {
    if (hWnd == nullptr || lpRect == nullptr) return FALSE;
    int cx = 0;
    int cy = 0;
    hWnd->ClientSize(cx, cy);
    *lpRect = RECT{0, 0, cx, cy};
    return TRUE;
}

UINT GetDpiForWindow(HWND hWnd) noexcept { return hWnd ? hWnd->Dpi() : 0; }

CWnd* AfxWndFromHandle(HWND hWnd) noexcept { return hWnd ? hWnd->m_pWnd : nullptr; }

namespace platform {

WindowGuard::WindowGuard(HWND hWnd) noexcept : m_hWnd(hWnd) {
    if (hWnd == nullptr) return;
    m_pNext = hWnd->m_pGuards;
    if (m_pNext != nullptr) m_pNext->m_pPrevious = this;
    hWnd->m_pGuards = this;
}

WindowGuard::~WindowGuard() {
    if (m_hWnd == nullptr) return;
    if (m_pPrevious != nullptr) m_pPrevious->m_pNext = m_pNext;
    else m_hWnd->m_pGuards = m_pNext;
    if (m_pNext != nullptr) m_pNext->m_pPrevious = m_pPrevious;
}

void ReleaseDC(HDC hDC) noexcept {
    if (hDC == nullptr) return;
    if (--hDC->m_nRefs == 0) delete hDC;
}

RECT MapDialogUnits(const DialogBaseUnits& units, int x, int y, int cx, int cy) noexcept {
    auto mapX = [&](int v) { return (v * units.cx + 2) / 4; };
    auto mapY = [&](int v) { return (v * units.cy + 4) / 8; };
    return RECT{mapX(x), mapY(y), mapX(x + cx), mapY(y + cy)};
}

WindowBackend* GetBackend() noexcept { return g_pBackend; }
void SetBackend(WindowBackend* pBackend) noexcept { g_pBackend = pBackend; }

bool ShouldFail(testing::Fault fault) noexcept {
    int& n = g_faults[static_cast<std::size_t>(fault)];
    if (n == 0) return false;
    --n;
    return true;
}

namespace detail {

bool g_bEventLogStarted = false;

void AppendEvent(testing::Event event, UINT nMessage) noexcept {
    g_log[g_nLogged % kLogSize] = testing::LoggedEvent{event, nMessage};
    ++g_nLogged;
}

}  // namespace detail

namespace testing {

void FailNext(Fault fault, int nTimes) noexcept { g_faults[static_cast<std::size_t>(fault)] = nTimes; }
void ClearFaults() noexcept { g_faults.fill(0); }

void StartEventLog() noexcept { detail::g_bEventLogStarted = true; }

std::size_t EventCount() noexcept { return g_nLogged < kLogSize ? g_nLogged : kLogSize; }

LoggedEvent EventAt(std::size_t i) noexcept {
    const std::size_t first = g_nLogged < kLogSize ? 0 : g_nLogged - kLogSize;
    return g_log[(first + i) % kLogSize];
}

void ClearEvents() noexcept { g_nLogged = 0; }

int CountEvents(Event event, UINT nMessage) noexcept {
    int n = 0;
    for (std::size_t i = 0; i < EventCount(); ++i) {
        const LoggedEvent e = EventAt(i);
        if (e.event == event && (nMessage == 0 || e.nMessage == nMessage)) ++n;
    }
    return n;
}

}  // namespace testing
}  // namespace platform
