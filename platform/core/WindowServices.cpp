// Native windows' common part, the installed backend and system calls, and
// the test seams' state.
#include "WinUser.h"

#include "CWnd.h"
#include "EventLog.h"
#include "NativeWindow.h"
#include "SystemCalls.h"
#include "WindowBackend.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace {

// Neither pointer owns its object: the setters below replace it without deleting the old one, and
// callers must allow for null.
platform::WindowBackend* g_pBackend = nullptr;
platform::SystemCalls* g_pSystemCalls = nullptr;

constexpr std::size_t kLogSize = 1024;
// A ring: event number n goes to slot n % kLogSize, so once it is full each new event overwrites
// the oldest.
std::array<platform::testing::LoggedEvent, kLogSize> g_log{};
std::size_t g_nLogged = 0;  // total ever logged since the last clear

}  // namespace

namespace platform {

// Detach clears the window object's handle so that it does not keep pointing here. Each guard in
// the list is then set to null, which is how its holder learns that the window has gone and why
// its later Unlink returns without touching this freed list.
NativeWindow::~NativeWindow() {
    Detach();
    for (WindowGuard* pGuard = m_pGuards; pGuard != nullptr; pGuard = pGuard->m_pNext) pGuard->m_pWindow = nullptr;
}

// Once detached there is no object to answer, and the result is 0.
LRESULT NativeWindow::Send(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    return m_pWnd ? m_pWnd->SendMessage(nMessage, wParam, lParam) : 0;
}

// Clears both directions of the link, the object's handle first, while m_pWnd still leads to it. A
// second call does nothing.
void NativeWindow::Detach() noexcept {
    if (m_pWnd != nullptr) m_pWnd->m_hWnd = nullptr;
    m_pWnd = nullptr;
}

NativeWindow* FromHandle(HWND hWnd) noexcept {
    if (hWnd == nullptr) return nullptr;
    WindowBackend* pBackend = GetBackend();
    // With no backend installed, the handle is taken as the native window's own address, as
    // WindowBackend does by default.
    return pBackend != nullptr ? pBackend->WindowFromHandle(hWnd) : reinterpret_cast<NativeWindow*>(hWnd);
}

WindowGuard::WindowGuard(HWND hWnd) noexcept : m_pWindow(nullptr) { Reset(hWnd); }

// m_pWindow must be null before Reset runs, because Reset first calls Unlink, which would
// otherwise follow links not yet set.
WindowGuard::WindowGuard(NativeWindow* pWindow) noexcept : m_pWindow(nullptr) { Reset(pWindow); }

WindowGuard::~WindowGuard() { Unlink(); }

// Leaves the old window's list before joining the new one at its head. The guard is a node of that
// list itself, so nothing is allocated; a null window leaves it in no list.
void WindowGuard::Reset(NativeWindow* pWindow) noexcept {
    Unlink();
    m_pWindow = pWindow;
    m_pPrevious = nullptr;
    m_pNext = nullptr;
    if (m_pWindow == nullptr) return;
    m_pNext = m_pWindow->m_pGuards;
    if (m_pNext != nullptr) m_pNext->m_pPrevious = this;
    m_pWindow->m_pGuards = this;
}

// A guard without a previous one is the head, so the window's own pointer moves on instead. The
// guard's fields keep their old values: the caller must overwrite them, as Reset does, or be
// ending the guard.
void WindowGuard::Unlink() noexcept {
    if (m_pWindow == nullptr) return;
    if (m_pPrevious != nullptr) m_pPrevious->m_pNext = m_pNext;
    else m_pWindow->m_pGuards = m_pNext;
    if (m_pNext != nullptr) m_pNext->m_pPrevious = m_pPrevious;
}

// Maps both corners, not the size, so controls that touch in dialog units still touch in pixels.
// Adding half the divisor rounds to nearest: with units.cx 7, x 3 and cx 3, the left is 23 / 4 = 5
// and the right 44 / 4 = 11.
RECT MapDialogUnits(const DialogBaseUnits& units, int x, int y, int cx, int cy) noexcept {
    auto mapX = [&](int v) { return (v * units.cx + 2) / 4; };
    auto mapY = [&](int v) { return (v * units.cy + 4) / 8; };
    return RECT{mapX(x), mapY(y), mapX(x + cx), mapY(y + cy)};
}

WindowBackend* GetBackend() noexcept { return g_pBackend; }
void SetBackend(WindowBackend* pBackend) noexcept { g_pBackend = pBackend; }

SystemCalls* GetSystemCalls() noexcept { return g_pSystemCalls; }
void SetSystemCalls(SystemCalls* pCalls) noexcept { g_pSystemCalls = pCalls; }

namespace detail {

bool g_bEventLogStarted = false;

// Does not test g_bEventLogStarted itself; whatever reaches it is logged.
void AppendEvent(testing::Event event, UINT nMessage) noexcept {
    g_log[g_nLogged % kLogSize] = testing::LoggedEvent{event, nMessage};
    ++g_nLogged;
}

}  // namespace detail

namespace testing {

void StartEventLog() noexcept { detail::g_bEventLogStarted = true; }

std::size_t EventCount() noexcept { return g_nLogged < kLogSize ? g_nLogged : kLogSize; }

// Index 0 is the oldest event still held, and i must be below EventCount(). After 1030 events
// first is 6, so i = 0 reads slot 6 and i = 1023 reads slot 5, the newest.
LoggedEvent EventAt(std::size_t i) noexcept {
    const std::size_t first = g_nLogged < kLogSize ? 0 : g_nLogged - kLogSize;
    return g_log[(first + i) % kLogSize];
}

// Resetting the count is enough: old entries stay in the array, but EventCount() is 0 and logging
// starts again at slot 0.
void ClearEvents() noexcept { g_nLogged = 0; }

void PumpEvents() noexcept {
    if (WindowBackend* pBackend = GetBackend()) pBackend->PumpEvents();
}

bool WaitUntilExposed(HWND hWnd, int nTimeoutMs) noexcept {
    WindowBackend* pBackend = GetBackend();
    return pBackend != nullptr && pBackend->WaitUntilExposed(hWnd, nTimeoutMs);
}

void ObservePresents(PresentObserver pObserver) noexcept {
    if (WindowBackend* pBackend = GetBackend()) pBackend->ObservePresents(pObserver);
}

void HoldSelectionWarmUps(bool bHold) noexcept {
    if (WindowBackend* pBackend = GetBackend()) pBackend->HoldSelectionWarmUps(bHold);
}

// An nMessage of 0 matches every message of that event. Events already overwritten in the ring are
// not counted.
int CountEvents(Event event, UINT nMessage) noexcept {
    int n = 0;
    for (std::size_t i = 0; i < EventCount(); ++i) {
        const LoggedEvent e = EventAt(i);
        if (e.event == event && (nMessage == 0 || e.nMessage == nMessage)) ++n;
    }
    return n;
}

}  // namespace testing
namespace {

#if defined(_WIN32)
constexpr const char* kSeparators = "\\/";
constexpr bool kDriveRoots = true;
#else
constexpr const char* kSeparators = "/";
constexpr bool kDriveRoots = false;
#endif

}  // namespace

// A path that ends in a separator gives an empty name.
std::string FileNameOf(const std::string& strPath) {
    const std::size_t nSlash = strPath.find_last_of(kSeparators);
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

std::string FolderOf(const std::string& strPath) {
    const std::size_t nSlash = strPath.find_last_of(kSeparators);
    if (nSlash == std::string::npos) return {};
    // The only separator is the leading one, so it is kept: "/a" gives "/", where the general case
    // would give an empty string.
    if (nSlash == 0) return strPath.substr(0, 1);
    // "C:\a" has its separator at index 2 and gives "C:\"; without it, "C:" would mean the current
    // folder on that drive.
    if (kDriveRoots && nSlash == 2 && strPath[1] == ':') return strPath.substr(0, 3);
    return strPath.substr(0, nSlash);
}

std::string StandardAbsolutePath(const std::string& strPath) {
    // An empty path stays empty and is not resolved against the current folder.
    if (strPath.empty()) return {};
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(strPath, ec);
    // The fallback is still normalised below, so "a/../b" becomes "b" even then.
    if (ec) path = strPath;
    return path.lexically_normal().string();
}

// The part that exists has its links resolved and the rest is only normalised, so a file not yet
// saved still gets a usable form. On an error the path comes back exactly as given.
std::string StandardCanonicalPath(const std::string& strPath) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(strPath, ec);
    return ec ? strPath : canonical.string();
}

std::string WindowBackend::AbsolutePath(const std::string& strPath) const { return StandardAbsolutePath(strPath); }

std::string WindowBackend::CanonicalPath(const std::string& strPath) const { return StandardCanonicalPath(strPath); }

}  // namespace platform
