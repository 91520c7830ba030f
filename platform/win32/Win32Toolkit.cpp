#include "Win32Toolkit.h"

#include "Win32Backend.h"
#include "Win32Window.h"

#include <entry/BuiltToolkit.h>

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <memory>

namespace platform::win32 {

namespace {

struct ToolkitState {
    std::unique_ptr<Win32Backend> pBackend;
    bool bOleStarted = false;
    std::function<void()> onSignal;
    bool bSignalled = false;
};

ToolkitState& State() {
    static ToolkitState s_state;
    return s_state;
}

// Read by the console's thread too.
std::atomic<HWND> g_hSignalWindow{nullptr};

constexpr wchar_t kSignalClass[] = L"Kestrova.ExitSignals";
constexpr UINT kExitSignal = WM_APP + 1;

void SetUpProcess() noexcept {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    // Fails when the program's manifest set it already, which is as good.
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
}

void RunSignal() {
    ToolkitState& state = State();
    if (state.bSignalled || !state.onSignal) return;
    state.bSignalled = true;
    // Taken out first: the handler ends the run, and this with it.
    const std::function<void()> onSignal = state.onSignal;
    onSignal();
}

LRESULT CALLBACK SignalWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    switch (nMessage) {
    case kExitSignal: RunSignal(); return 0;
    case WM_ENDSESSION:
        // The session ends once this returns: the run ends now, its
        // settings written as the Exit command writes them.
        if (wParam != FALSE) RunSignal();
        return 0;
    default: return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

// On the console's own thread: the loop's thread is told, and acts.
BOOL WINAPI OnConsoleSignal(DWORD dwCtrlType) {
    switch (dwCtrlType) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        if (const HWND hWnd = g_hSignalWindow.load()) ::PostMessageW(hWnd, kExitSignal, 0, 0);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

std::vector<std::string> Win32Toolkit::Arguments(int argc, char** argv) const {
    std::vector<std::string> arguments;
    int nCount = 0;
    if (LPWSTR* ppWide = ::CommandLineToArgvW(::GetCommandLineW(), &nCount)) {
        if (nCount == argc) {
            for (int i = 0; i < nCount; ++i) arguments.push_back(Narrow(ppWide[i]));
        }
        ::LocalFree(ppWide);
        if (nCount == argc) return arguments;
    }
    // Arguments someone else prepared (a test's): in the ANSI code page,
    // as the C runtime gives main its own.
    for (int i = 0; i < argc; ++i) {
        const int nUnits = ::MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(nUnits > 0 ? nUnits : 1), L'\0');
        if (nUnits > 0) ::MultiByteToWideChar(CP_ACP, 0, argv[i], -1, wide.data(), nUnits);
        arguments.push_back(Narrow(wide.c_str()));
    }
    return arguments;
}

bool Win32Toolkit::PrepareProcess() noexcept {
    SetUpProcess();
    return true;
}

bool Win32Toolkit::Start(int, char**) {
    ToolkitState& state = State();
    if (state.pBackend != nullptr) return true;
    SetUpProcess();
    // The common dialogs' folder views need this thread in a single-
    // threaded apartment.
    state.bOleStarted = SUCCEEDED(::OleInitialize(nullptr));
    state.pBackend = std::make_unique<Win32Backend>();
    SetBackend(state.pBackend.get());
    return true;
}

void Win32Toolkit::WatchExitSignals(std::function<void()> onSignal) {
    ToolkitState& state = State();
    state.onSignal = std::move(onSignal);
    state.bSignalled = false;
    if (g_hSignalWindow.load() == nullptr) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &SignalWindowProc;
        wc.hInstance = ModuleInstance();
        wc.lpszClassName = kSignalClass;
        ::RegisterClassExW(&wc);
        // A hidden top-level window: the session's end is told to those.
        g_hSignalWindow = ::CreateWindowExW(0, kSignalClass, kSignalClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                            ModuleInstance(), nullptr);
    }
    ::SetConsoleCtrlHandler(&OnConsoleSignal, TRUE);
}

void Win32Toolkit::End() noexcept {
    ToolkitState& state = State();
    ::SetConsoleCtrlHandler(&OnConsoleSignal, FALSE);
    if (const HWND hWnd = g_hSignalWindow.exchange(nullptr)) ::DestroyWindow(hWnd);
    state.onSignal = nullptr;
    SetBackend(nullptr);
    state.pBackend.reset();
    if (state.bOleStarted) ::OleUninitialize();
    state.bOleStarted = false;
}

}  // namespace platform::win32

namespace platform {

Toolkit& BuiltToolkit() noexcept {
    static win32::Win32Toolkit s_toolkit;
    return s_toolkit;
}

}  // namespace platform
