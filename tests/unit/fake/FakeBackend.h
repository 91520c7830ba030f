// A window backend with no window system behind it, for display-free tests
// of the framework core: it records what the framework asks of each native
// window and answers from fields a test sets. Links the core only.
#pragma once

#include <NativeWindow.h>
#include <SystemCalls.h>
#include <WindowBackend.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fake {

// What every fake native window keeps of what it was told.
template <class THost>
class Window : public THost {
public:
    using THost::THost;

    void SetTitle(std::string_view title) override { m_strTitle = title; }
    void SetVisible(bool bShow) noexcept override { m_bVisible = bShow; }
    bool IsVisible() const noexcept override { return m_bVisible; }
    void ClientSize(int& cx, int& cy) const noexcept override {
        cx = m_nWidth;
        cy = m_nHeight;
    }
    UINT Dpi() const noexcept override { return m_nDpi; }
    void RequestPaint(bool) noexcept override { ++m_nPaintRequests; }
    bool PaintIfPending() noexcept override { return false; }
    void SetAccessibleName(std::string_view name) override { m_strAccessibleName = name; }

    std::string m_strTitle;
    std::string m_strAccessibleName;
    bool m_bVisible = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    UINT m_nDpi = 96;
    int m_nPaintRequests = 0;
};

}  // namespace fake

namespace fake {

// The fake's device contexts, one per view window, and its rendering
// contexts, each on the device context it was made for. Handles are their
// addresses; types of the fake's own, since where the window system
// defines the handles' types (Windows) they are not the framework's to fill.
struct DeviceContext {
    int m_nPixelFormat = 0;
};
struct RenderingContext {
    HDC hDC;
};
inline HDC ToHandle(DeviceContext* pDC) noexcept { return reinterpret_cast<HDC>(pDC); }
inline DeviceContext* FromHandle(HDC hDC) noexcept { return reinterpret_cast<DeviceContext*>(hDC); }
inline HGLRC ToHandle(RenderingContext* pRC) noexcept { return reinterpret_cast<HGLRC>(pRC); }
inline RenderingContext* FromHandle(HGLRC hGLRC) noexcept { return reinterpret_cast<RenderingContext*>(hGLRC); }

class View final : public Window<platform::NativeWindow> {
public:
    using Window::Window;

    DeviceContext m_dc;
};

class FrameWindow final : public Window<platform::FrameWindowHost> {
public:
    using Window::Window;
    // The bars' windows go with the frame's, as child windows do.
    ~FrameWindow() override;

    void SetFirstSize(int cx, int cy) override {
        m_nWidth = cx;
        m_nHeight = cy;
    }
    void InstallMenu(const MenuResource& menu) override { m_pMenu = &menu; }
    void InstallAccelerators(const AccelResource& accelerators) override { m_pAccelerators = &accelerators; }
    void SetIcon(UINT nIDResource) override { m_nIcon = nIDResource; }
    void SetClientWindow(HWND hClient) override { m_hClient = hClient; }
    void DockBar(HWND hBar, DWORD dwSide, DWORD dwAllowed) override { m_docked[hBar] = {dwSide, dwAllowed}; }
    // The menu's text for nID, mnemonic and accelerator text left in.
    std::string MenuItemName(UINT nID) const override;
    void RequestIdleUpdate() override { ++m_nIdleUpdates; }

    struct Dock {
        DWORD dwSide;
        DWORD dwAllowed;
    };
    const MenuResource* m_pMenu = nullptr;
    const AccelResource* m_pAccelerators = nullptr;
    UINT m_nIcon = 0;
    HWND m_hClient = nullptr;
    std::map<HWND, Dock> m_docked;
    int m_nIdleUpdates = 0;
    std::vector<std::unique_ptr<platform::WindowGuard>> m_children;
};

class ToolBar final : public Window<platform::ToolBarHost> {
public:
    using Window::Window;

    bool SetButtons(const std::vector<UINT>& ids, UINT, int, int, bool, bool) override {
        if (!m_bAcceptButtons) return false;
        m_ids = ids;
        m_enabled.assign(ids.size(), true);
        return true;
    }
    int ItemCount() const noexcept override { return static_cast<int>(m_ids.size()); }
    UINT ItemID(int nIndex) const noexcept override {
        return nIndex >= 0 && nIndex < ItemCount() ? m_ids[static_cast<std::size_t>(nIndex)] : 0;
    }
    void EnableItem(int nIndex, bool bEnabled) noexcept override {
        if (nIndex >= 0 && nIndex < ItemCount()) m_enabled[static_cast<std::size_t>(nIndex)] = bEnabled;
    }

    bool m_bAcceptButtons = true;  // false: the bitmap "is missing"
    std::vector<UINT> m_ids;
    std::vector<bool> m_enabled;
};

class StatusBar final : public Window<platform::StatusBarHost> {
public:
    using Window::Window;

    void SetPanes(const std::vector<UINT>& ids) override {
        m_ids = ids;
        m_texts.assign(ids.size(), std::string());
        m_states.assign(ids.size(), State::Unset);
    }
    int PaneCount() const noexcept override { return static_cast<int>(m_ids.size()); }
    UINT PaneID(int nIndex) const noexcept override {
        return nIndex >= 0 && nIndex < PaneCount() ? m_ids[static_cast<std::size_t>(nIndex)] : 0;
    }
    void SetPaneText(int nIndex, std::string_view text) override {
        if (nIndex >= 0 && nIndex < PaneCount()) m_texts[static_cast<std::size_t>(nIndex)] = text;
    }
    std::string PaneText(int nIndex) const override {
        return nIndex >= 0 && nIndex < PaneCount() ? m_texts[static_cast<std::size_t>(nIndex)] : std::string();
    }
    void SetIndicatorState(int nIndex, bool bOn) override {
        if (nIndex >= 0 && nIndex < PaneCount())
            m_states[static_cast<std::size_t>(nIndex)] = bOn ? State::On : State::Off;
    }

    // What screen readers would hear of a pane's state; Unset until told.
    enum class State { Unset, Off, On };
    std::vector<UINT> m_ids;
    std::vector<std::string> m_texts;
    std::vector<State> m_states;
};

class Dialog final : public Window<platform::DialogHost> {
public:
    using Window::Window;

    // The modal loop runs the backend's script for dialogs, if any.
    int RunModal() override;
    void EndModal(int nResult) override {
        m_nResult = nResult;
        m_bEnded = true;
    }
    platform::DialogBaseUnits BaseUnits() const noexcept override { return {6, 13}; }

    std::function<void(Dialog&)> m_script;
    int m_nResult = 0;
    bool m_bEnded = false;
};

class ProfileStore final : public platform::ProfileStore {
public:
    // Writes fail while strWriteFailure (the backend's) is not empty, which
    // is then what WriteFailure says.
    ProfileStore(std::map<std::string, platform::ProfileEntries>& sections, const std::string& strWriteFailure)
        : m_sections(sections), m_strWriteFailure(strWriteFailure) {}

    std::optional<std::string> Value(const char* lpszSection, const char* lpszEntry) const override;
    bool WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) override;
    bool UpdateSection(const char* lpszSection,
                       const std::function<platform::ProfileEntries(const platform::ProfileEntries&)>& merge) override;
    std::string WriteFailure() const override { return m_strWriteFailure; }

private:
    std::map<std::string, platform::ProfileEntries>& m_sections;
    const std::string& m_strWriteFailure;
};

// Installs itself for its lifetime, as backend and as the window system's
// calls. The windows it makes are the framework's to destroy (Destroy
// deletes them); the lists below hold them until then and lose them as they
// go. A view's window has a device context that draws nothing; pixel
// formats and contexts are accepted as long as the calls come in the order
// the window system needs them.
class Backend final : public platform::WindowBackend, public platform::SystemCalls {
public:
    Backend() noexcept {
        platform::SetBackend(this);
        platform::SetSystemCalls(this);
    }
    ~Backend() override {
        platform::SetSystemCalls(nullptr);
        platform::SetBackend(nullptr);
    }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    platform::NativeWindow* CreateViewWindow(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy) override;
    platform::FrameWindowHost* CreateFrameWindow(CWnd* pWnd) override;
    platform::ToolBarHost* CreateToolBar(CWnd* pWnd, platform::FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle,
                                         DWORD dwStyle) override;
    platform::StatusBarHost* CreateStatusBar(CWnd* pWnd, platform::FrameWindowHost& frame, UINT nID,
                                             DWORD dwStyle) override;
    platform::DialogHost* CreateDialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner) override;

    // Runs the loop's script (if any), then gives the code QuitMessageLoop
    // was last given.
    int RunMessageLoop() override;
    void QuitMessageLoop(int nExitCode) noexcept override {
        ++m_nQuits;
        m_nExitCode = nExitCode;
    }

    std::unique_ptr<platform::ProfileStore> OpenProfileStore(const char* lpszKey, const char* lpszAppName) override;

    bool CanShowDialogs() const noexcept override { return m_bCanShowDialogs; }
    // Keeps what was asked; answers with the next of m_fileAnswers (a
    // cancel when there are none).
    std::string PromptFileName(platform::FileDialogKind nKind, const std::string& strFolder, const std::string& strName,
                               HWND) override;
    std::string DocumentsFolder() const override { return m_strDocuments; }
    void ShowMessageBox(const std::string&, const std::string& strText, HWND) override { m_messages.push_back(strText); }
    void AddToRecentDocuments(const std::string& strPath) override { m_recentDocuments.push_back(strPath); }

    platform::KeyLocks ReadKeyLocks() noexcept override { return m_locks; }
    void AddKeyLocksListener(platform::KeyLocksListener& listener) override { m_lockListeners.push_back(&listener); }
    void RemoveKeyLocksListener(platform::KeyLocksListener& listener) noexcept override {
        std::erase(m_lockListeners, &listener);
    }
    // Gives every listener the sign the window system gives after a key.
    void TellKeyLocksListeners();

    // Nothing is ever pending; a window is "exposed" while it is shown.
    void PumpEvents() noexcept override {}
    bool WaitUntilExposed(HWND hWnd, int) noexcept override {
        const platform::NativeWindow* pWindow = platform::FromHandle(hWnd);
        return pWindow != nullptr && pWindow->IsVisible();
    }
    void ObservePresents(platform::testing::PresentObserver pObserver) noexcept override {
        m_pPresentObserver = pObserver;
    }
    void HoldSelectionWarmUps(bool bHold) noexcept override { m_bWarmUpsHeld = bHold; }

    HWND SetCapture(HWND hWnd) noexcept override {
        const HWND hPrevious = m_capture.Get();
        m_capture.Reset(hWnd);
        return hPrevious;
    }
    BOOL ReleaseCapture() noexcept override {
        m_capture.Reset(nullptr);
        return TRUE;
    }
    HWND GetCapture() noexcept override { return m_capture.Get(); }
    HDC GetDC(HWND hWnd) noexcept override;
    int ReleaseDC(HWND hWnd, HDC hDC) noexcept override;
    HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) noexcept override;
    BOOL EndPaint(HWND, const PAINTSTRUCT*) noexcept override { return TRUE; }
    int ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept override;
    BOOL SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept override;
    BOOL SwapBuffers(HDC hDC) noexcept override;
    HGLRC CreateContext(HDC hDC) noexcept override;
    BOOL MakeCurrent(HDC hDC, HGLRC hGLRC) noexcept override;
    BOOL DeleteContext(HGLRC hGLRC) noexcept override;

    // The last window of each kind made, while it exists (a guard each).
    FrameWindow* Frame() const noexcept { return Get<FrameWindow>(m_frames); }
    ToolBar* LastToolBar() const noexcept { return Get<ToolBar>(m_toolBars); }
    StatusBar* LastStatusBar() const noexcept { return Get<StatusBar>(m_statusBars); }

    bool m_bRefuseViews = false;  // the window system refuses a view's window
    bool m_bCanShowDialogs = false;  // message boxes go to m_messages, file dialogs to m_fileDialogs
    struct FileDialogAsked {
        platform::FileDialogKind nKind;
        std::string strFolder;
        std::string strName;
    };
    std::vector<FileDialogAsked> m_fileDialogs;
    std::deque<std::string> m_fileAnswers;
    std::string m_strDocuments = "/home/kestrova-user/ドキュメント";
    std::function<void()> m_loop;
    std::function<void(Dialog&)> m_dialogScript;
    int m_nQuits = 0;
    int m_nExitCode = 0;
    int m_nViewsMade = 0;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_recentDocuments;
    std::map<std::string, platform::ProfileEntries> m_settings;
    // What the stores say when a write fails; empty: writes succeed.
    std::string m_strWriteFailure;
    platform::KeyLocks m_locks;  // what ReadKeyLocks says
    std::vector<platform::KeyLocksListener*> m_lockListeners;
    platform::testing::PresentObserver m_pPresentObserver = nullptr;
    bool m_bWarmUpsHeld = false;
    int m_nDCsHeld = 0;  // device contexts taken and not yet released
    int m_nSwaps = 0;

private:
    template <class T>
    static T* Get(const std::vector<std::unique_ptr<platform::WindowGuard>>& guards) noexcept {
        return guards.empty() ? nullptr : dynamic_cast<T*>(guards.back()->Window());
    }
    // A bar of the frame, watched by the frame and in made.
    template <class TBar>
    static TBar* MakeBar(CWnd* pWnd, platform::FrameWindowHost& frame, DWORD dwStyle,
                         std::vector<std::unique_ptr<platform::WindowGuard>>& made) {
        auto* pWindow = new TBar(pWnd);
        dynamic_cast<FrameWindow&>(frame).m_children.push_back(std::make_unique<platform::WindowGuard>(pWindow));
        pWindow->m_bVisible = (dwStyle & WS_VISIBLE) != 0;
        made.push_back(std::make_unique<platform::WindowGuard>(pWindow));
        return pWindow;
    }
    platform::WindowGuard m_capture{nullptr};
    std::vector<std::unique_ptr<platform::WindowGuard>> m_frames;
    std::vector<std::unique_ptr<platform::WindowGuard>> m_toolBars;
    std::vector<std::unique_ptr<platform::WindowGuard>> m_statusBars;
};

}  // namespace fake
