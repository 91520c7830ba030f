// The frame's native windows on the Win32 backend, made by the framework
// with the application's resources: the menu bar and its states before a
// pop-up opens, accelerators through the message loop's filter, the
// toolbar's buttons, tips, prompts and images, docking on each side, by the
// gripper and floating, the status bar's panes, and the icons.
#include <DockLayout.h>
#include <FrameWindow.h>
#include <Frames.h>
#include <ResourceImages.h>
#include <StatusBarWindow.h>
#include <ToolBarWindow.h>
#include <Win32Window.h>

#include <AfxRes.h>
#include <CFrameWnd.h>
#include <CStatusBar.h>
#include <CToolBar.h>
#include <KestrovaResources.h>
#include <Resource.h>
#include <WindowBackend.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::win32::Narrow;

// What the frame's windows need of a backend: the factories under test,
// handles looked up as this backend binds them, and lock states a test
// sets. Nothing else is asked for here.
class TestBackend final : public platform::WindowBackend {
public:
    // The tests never ask the backend for a view, so null is enough here. The fixture puts a plain
    // STATIC child in the view's place and hands it to the frame through SetClientWindow.
    platform::NativeWindow* CreateViewWindow(CWnd*, HWND, const char*, int, int) override { return nullptr; }
    platform::FrameWindowHost* CreateFrameWindow(CWnd* pWnd) override {
        return platform::win32::CreateFrameWindow(pWnd);
    }
    platform::ToolBarHost* CreateToolBar(CWnd* pWnd, platform::FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle,
                                         DWORD dwStyle) override {
        return platform::win32::CreateToolBar(pWnd, frame, nID, dwCtrlStyle, dwStyle);
    }
    platform::StatusBarHost* CreateStatusBar(CWnd* pWnd, platform::FrameWindowHost& frame, UINT nID,
                                             DWORD dwStyle) override {
        return platform::win32::CreateStatusBar(pWnd, frame, nID, dwStyle);
    }
    platform::DialogHost* CreateDialogWindow(CWnd*, const DialogTemplate&, HWND) override { return nullptr; }
    // Goes through the same lookup with which the fixture turns the framework's window handles
    // into the concrete Win32 window objects.
    platform::NativeWindow* WindowFromHandle(HWND hWnd) noexcept override { return platform::win32::BoundWindow(hWnd); }
    int RunMessageLoop() override { return 0; }
    void QuitMessageLoop(int) noexcept override {}
    std::unique_ptr<platform::ProfileStore> OpenProfileStore(const char*, const char*) override { return nullptr; }
    bool CanShowDialogs() const noexcept override { return false; }
    std::string PromptFileName(platform::FileDialogKind, const std::string&, const std::string&, HWND) override {
        return {};
    }
    std::string DocumentsFolder() const override { return {}; }
    void ShowMessageBox(const std::string&, const std::string&, HWND) override {}
    // Hands out whatever the test last stored in m_locks, so the indicator checks don't depend on
    // the real state of the keyboard. The listener functions below do nothing, so changing m_locks
    // notifies nobody; a test has to send a message that makes the frame read the locks again.
    platform::KeyLocks ReadKeyLocks() noexcept override { return m_locks; }
    void AddKeyLocksListener(platform::KeyLocksListener&) override {}
    void RemoveKeyLocksListener(platform::KeyLocksListener&) noexcept override {}
    void PumpEvents() noexcept override {}
    bool WaitUntilExposed(HWND, int) noexcept override { return true; }
    void ObservePresents(platform::testing::PresentObserver) noexcept override {}
    void HoldSelectionWarmUps(bool) noexcept override {}

    platform::KeyLocks m_locks;
};

// The order fixes the pane numbers the tests use. The separator is pane 0, the message pane, and
// CAPS, NUM and SCRL are panes 1 to 3, which is why loops over the indicators start at 1 and index
// their own tables with i - 1.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The main frame's bars as the application makes them, and commands whose
// routes a test turns on and off: New (enabled or not), Copy (checked or
// not), Cut (no handler: never enabled) and Next Pane (an accelerator
// without a menu item).
class CTestFrame : public CFrameWnd {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // These flags are what the update handlers below answer with. Changing one has no effect on a
    // menu or button until the route is queried again, by opening the pop-up, by an idle update or
    // by an accelerator.
    bool m_bNewEnabled = true;
    bool m_bCopyChecked = false;
    bool m_bNextPaneEnabled = true;
    // The counters record how often a command really ran. Tests compare them before and after an
    // action, since the commands have no other visible result.
    int m_nNew = 0;
    int m_nNextPane = 0;
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;

private:
    // Each failing step returns -1, which makes the creation of the window fail, so LoadFrame in
    // SetUp reports it before a test body runs. The base class goes first, then the bars are made
    // and filled, and docking is enabled on both the bar and the frame before the bar is docked.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) {
        if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
        constexpr DWORD dwBarStyle = static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_TOP | CBRS_GRIPPER |
                                     CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, dwBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) return -1;
        if (!m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) return -1;
        if (!m_wndStatusBar.Create(this, static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
            return -1;
        // The pane count comes from the array itself, so adding an indicator needs no change here.
        // The status bar test does expect exactly four panes, though.
        if (!m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) return -1;
        m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_wndToolBar);
        return 0;
    }
    void OnFileNew() { ++m_nNew; }
    void OnUpdateFileNew(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bNewEnabled); }
    // Empty, but needed: Copy must have a handler in the message map to stand apart from Cut,
    // which has none and is expected to stay grayed. Tests look at Copy's state and never at an
    // effect.
    void OnEditCopy() {}
    // Enabled is fixed, so the check mark is the one thing that varies for this command. The
    // pop-up test relies on that when it expects Copy ungrayed in every row.
    void OnUpdateEditCopy(CCmdUI* pCmdUI) {
        pCmdUI->Enable(true);
        pCmdUI->SetCheck(m_bCopyChecked ? 1 : 0);
    }
    void OnNextPane() { ++m_nNextPane; }
    void OnUpdateNextPane(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bNextPaneEnabled); }

    static const MessageEntry s_messageEntries[];
};
// With constinit the table is filled at compile time, so it is complete before dynamic
// initialization begins and doesn't depend on the order in which translation units are
// initialized. The entries name private handlers, which works because this is the definition of a
// static member.
constinit const MessageEntry CTestFrame::s_messageEntries[] = {
    On<WM_CREATE, &CTestFrame::OnCreate>(),
    OnCommand<ID_FILE_NEW, &CTestFrame::OnFileNew>(),
    OnUpdateCommand<ID_FILE_NEW, &CTestFrame::OnUpdateFileNew>(),
    OnCommand<ID_EDIT_COPY, &CTestFrame::OnEditCopy>(),
    OnUpdateCommand<ID_EDIT_COPY, &CTestFrame::OnUpdateEditCopy>(),
    OnCommand<ID_NEXT_PANE, &CTestFrame::OnNextPane>(),
    OnUpdateCommand<ID_NEXT_PANE, &CTestFrame::OnUpdateNextPane>(),
};
// Links to the map of CFrameWnd, so messages and commands without an entry above can still find
// the base class's handlers.
constinit const MessageMap CTestFrame::s_messageMap{&CFrameWnd::s_messageMap, s_messageEntries};

// Empties this thread's message queue and returns without waiting for more. Tests call it after an
// action so that posted messages, painting and idle work are done before they look at the result.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The filter has to see a message before it is translated or dispatched. When it returns
        // true the message is used up, for instance as an accelerator, and dispatching it as well
        // would deliver the key a second time.
        if (platform::win32::FilterMessage(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Reads an item's text by position, because TRUE is passed for the by-position argument. That way
// separators, which have no useful ID, can be read too.
std::wstring MenuText(HMENU hMenu, UINT nPosition) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    // One less than the buffer, which starts zeroed, so the text stays terminated even when it is
    // cut off. If the call fails, the result is an empty string.
    info.cch = 255;
    ::GetMenuItemInfoW(hMenu, nPosition, TRUE, &info);
    return text;
}

std::string Utf8(const std::wstring& text) { return Narrow(text); }

// Gives a window's outer rectangle in the client coordinates of hParent. MapWindowPoints takes the
// RECT as two points, hence the cast and the count of 2, and a null source window means screen
// coordinates.
RECT RectIn(HWND hWnd, HWND hParent) {
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

class FrameWindowTest : public ::testing::Test {
protected:
    // The resource module and the backend must be in place before LoadFrame, which reads the menu,
    // bars and icon from the one and gets its native windows from the other. A failed ASSERT here
    // keeps the test body from running with null pointers.
    void SetUp() override {
        AfxSetResourceModule(&KestrovaResources());
        platform::SetBackend(&m_backend);
        // The fixture never deletes this object. TearDown destroys just its window, and the test
        // that closes the frame sets the pointer to null once the window is gone.
        m_pFrame = new CTestFrame;
        ASSERT_TRUE(m_pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
        m_hFrame = m_pFrame->GetSafeHwnd();
        m_pHost = dynamic_cast<platform::win32::FrameWindow*>(platform::win32::BoundWindow(m_hFrame));
        ASSERT_NE(m_pHost, nullptr);
        // The view stands in a plain child window: what matters here is the
        // rectangle it is given.
        m_hView = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hFrame, nullptr,
                                    platform::win32::ModuleInstance(), nullptr);
        // The view was created with no size at all, so whatever rectangle ViewRect reports later
        // was given to it by the frame's layout.
        m_pHost->SetClientWindow(m_hView);
        ::ShowWindow(m_hFrame, SW_SHOWNORMAL);
        Pump();
        m_pBar = dynamic_cast<platform::win32::ToolBarWindow*>(
            platform::win32::BoundWindow(m_pFrame->m_wndToolBar.GetSafeHwnd()));
        m_pStatus = dynamic_cast<platform::win32::StatusBarWindow*>(
            platform::win32::BoundWindow(m_pFrame->m_wndStatusBar.GetSafeHwnd()));
        ASSERT_NE(m_pBar, nullptr);
        ASSERT_NE(m_pStatus, nullptr);
    }
    // The window may be gone already, or the pointer null, after a test that closes the frame. The
    // backend is a member of the fixture, so it is taken out last: destroying the window and
    // handling the remaining messages may still call it, and nothing may keep the pointer after
    // the fixture ends.
    void TearDown() override {
        if (m_pFrame != nullptr && m_pFrame->GetSafeHwnd() != nullptr) m_pFrame->DestroyWindow();
        Pump();
        platform::SetBackend(nullptr);
    }

    // Positions follow the menu bar: 0 is File, 1 Edit, 2 View and 3 Help.
    HMENU Popup(int nPosition) const { return ::GetSubMenu(::GetMenu(m_hFrame), nPosition); }
    // The states of a pop-up's items as they show when it opens.
    UINT OpenedState(HMENU hMenu, UINT nID) {
        ::SendMessageW(m_hFrame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
        // Windows sends WM_INITMENUPOPUP just before it shows a pop-up, so sending it by hand
        // updates the items without a menu loop that would block the test. One such message
        // refreshes the whole pop-up, and other items of the same menu can then be read with
        // GetMenuState alone.
        return ::GetMenuState(hMenu, nID, MF_BYCOMMAND);
    }
    std::string StatusText(int nPane) const {
        wchar_t text[256] = {};
        ::SendMessageW(m_pStatus->Handle(), SB_GETTEXTW, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(text));
        std::wstring shown = text;
        // In a status bar control a leading tab is not text but a request to centre what follows,
        // so it is dropped before the comparison.
        if (!shown.empty() && shown.front() == L'\t') shown.erase(0, 1);
        return Narrow(shown);
    }
    // This and the next two helpers all measure in the frame's client coordinates, so their
    // results can be compared with each other and with Client directly.
    RECT ViewRect() const { return RectIn(m_hView, m_hFrame); }
    RECT BarRect() const { return RectIn(m_pBar->Handle(), m_hFrame); }
    RECT StatusRect() const { return RectIn(m_pStatus->Handle(), m_hFrame); }
    RECT Client() const {
        RECT rc{};
        ::GetClientRect(m_hFrame, &rc);
        return rc;
    }

    TestBackend m_backend;
    CTestFrame* m_pFrame = nullptr;
    HWND m_hFrame = nullptr;
    HWND m_hView = nullptr;
    platform::win32::FrameWindow* m_pHost = nullptr;
    platform::win32::ToolBarWindow* m_pBar = nullptr;
    platform::win32::StatusBarWindow* m_pStatus = nullptr;
};

TEST_F(FrameWindowTest, TheMenuBarHasTheResourceItemsWithTheirTextsAsWritten) {
    HMENU hMenu = ::GetMenu(m_hFrame);
    ASSERT_NE(hMenu, nullptr);
    ASSERT_EQ(::GetMenuItemCount(hMenu), 4);
    const char* const bar[] = {"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"};
    for (UINT i = 0; i < 4; ++i) {
        SCOPED_TRACE(bar[i]);
        EXPECT_EQ(Utf8(MenuText(hMenu, i)), bar[i]);
        EXPECT_NE(::GetSubMenu(hMenu, static_cast<int>(i)), nullptr);
    }
    struct Row {
        int nPopup;
        UINT nPosition;
        UINT nID;  // 0: a separator
        const char* text;
    } const rows[] = {
        {0, 0, ID_FILE_NEW, "新規作成\tCtrl+N(&N)"},
        {0, 3, ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
        {0, 4, 0, ""},
        {0, 5, ID_FILE_MRU_FILE1, "最近使ったファイル"},
        {0, 7, ID_APP_EXIT, "アプリケーションの終了(&X)"},
        {1, 1, 0, ""},
        {1, 4, ID_EDIT_PASTE, "貼り付け\tCtrl+V(&P)"},
        {2, 0, ID_VIEW_TOOLBAR, "ツール バー(&T)"},
        {3, 0, ID_APP_ABOUT, "バージョン情報 Kestrova(&A)..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        HMENU hPopup = Popup(row.nPopup);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE;
        ASSERT_TRUE(::GetMenuItemInfoW(hPopup, row.nPosition, TRUE, &info));
        // A row with ID 0 must be a separator and a row with another ID must not be, so this one
        // comparison covers both kinds. ID and text are checked for real items only.
        EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, row.nID == 0);
        if (row.nID != 0) {
            EXPECT_EQ(info.wID, row.nID);
            EXPECT_EQ(Utf8(MenuText(hPopup, row.nPosition)), row.text);
        }
    }
    // New, Open, Save and Save As, a separator, the recent-file placeholder at position 5, another
    // separator and Exit make eight. The recent-file test builds its counts on the seven that are
    // not the placeholder.
    EXPECT_EQ(::GetMenuItemCount(Popup(0)), 8);
    // The name is the item's text without its shortcut and mnemonic. From "名前を付けて保存(&A)..." the
    // "(&A)" goes and the dots stay, and from "新規作成\tCtrl+N(&N)" everything from the tab on goes.
    // Next Pane has an accelerator but no menu item, so its name is empty.
    EXPECT_EQ(m_pHost->MenuItemName(ID_FILE_SAVE_AS), "名前を付けて保存...");
    EXPECT_EQ(m_pHost->MenuItemName(ID_FILE_NEW), "新規作成");
    EXPECT_EQ(m_pHost->MenuItemName(ID_VIEW_TOOLBAR), "ツール バー");
    EXPECT_EQ(m_pHost->MenuItemName(ID_NEXT_PANE), "");
}

TEST_F(FrameWindowTest, APopUpShowsItsItemsAsTheirRoutesSayWhenItOpens) {
    struct Row {
        const char* name;
        bool bNewEnabled;
        bool bCopyChecked;
        bool bToolBarShown;
    } const rows[] = {
        {"all on", true, true, true},
        {"new off, copy unchecked", false, false, true},
        {"toolbar hidden", true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pFrame->m_bNewEnabled = row.bNewEnabled;
        m_pFrame->m_bCopyChecked = row.bCopyChecked;
        m_pFrame->ShowControlBar(&m_pFrame->m_wndToolBar, row.bToolBarShown);
        // Sending the message for the File menu refreshes New and the recent-file placeholder
        // together, so the placeholder is read below without opening the menu again.
        const UINT nNew = OpenedState(Popup(0), ID_FILE_NEW);
        EXPECT_EQ((nNew & MF_GRAYED) != 0, !row.bNewEnabled);
        // Recent files: none, so the placeholder stays grayed.
        EXPECT_NE(::GetMenuState(Popup(0), ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, 0u);
        EXPECT_EQ(Utf8(MenuText(Popup(0), 5)), "最近使ったファイル");
        // Opening Edit updates Copy and Cut at once. Copy must come out ungrayed with its check
        // mark following the row, while Cut must be grayed whatever the row says.
        const UINT nCopy = OpenedState(Popup(1), ID_EDIT_COPY);
        EXPECT_EQ(nCopy & MF_GRAYED, 0u);
        EXPECT_EQ((nCopy & MF_CHECKED) != 0, row.bCopyChecked);
        // Nobody handles Cut.
        EXPECT_NE(::GetMenuState(Popup(1), ID_EDIT_CUT, MF_BYCOMMAND) & MF_GRAYED, 0u);
        const UINT nToolBar = OpenedState(Popup(2), ID_VIEW_TOOLBAR);
        EXPECT_EQ((nToolBar & MF_CHECKED) != 0, row.bToolBarShown);
    }
}

// The frame's own side, with a recent-file list of the test's instead of
// the application's.
class RecentFilesClient final : public platform::FrameClient {
public:
    // Keeps a reference and owns nothing, so the wrapped client must outlive this object. Whatever
    // does not concern recent files is passed on to it.
    explicit RecentFilesClient(platform::FrameClient& frame) noexcept : m_frame(frame) {}
    // An ID in the recent-file range is enabled when its offset lies within the list. With two
    // paths, offsets 0 and 1 are enabled and 2 is not. With no paths even offset 0 is disabled,
    // and that is the placeholder's own ID, so it shows grayed.
    platform::CommandState QueryCommandState(UINT nID) override {
        if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE16)
            return {nID - ID_FILE_MRU_FILE1 < m_paths.size(), false};
        return m_frame.QueryCommandState(nID);
    }
    std::vector<std::string> RecentFiles() const override { return m_paths; }
    void ShowPrompt(UINT nID) override { m_frame.ShowPrompt(nID); }
    void OnIdle() override { m_frame.OnIdle(); }
    void PaintActiveView() noexcept override { m_frame.PaintActiveView(); }

    std::vector<std::string> m_paths;

private:
    platform::FrameClient& m_frame;
};

// A path is shown by its file name unless another entry has the same name. The two same.kst files
// therefore appear with their full paths, while z.kst beside them keeps the short form. An
// ampersand in a name is doubled so that the menu doesn't take it for a mnemonic. The last row
// goes back to an empty list, to see the placeholder return after real entries.
TEST_F(FrameWindowTest, TheFileMenuShowsTheRecentFilesInThePlaceholdersPlace) {
    // The frame's own client is kept so that it can be wrapped here and put back at the end.
    platform::FrameClient* pFrameClient = m_pHost->Client();
    ASSERT_NE(pFrameClient, nullptr);
    RecentFilesClient client(*pFrameClient);
    m_pHost->SetClient(&client);
    struct Row {
        const char* name;
        std::vector<std::string> paths;
        std::vector<const char*> texts;  // none: the placeholder
    } const rows[] = {
        {"two files", {"C:\\文書\\立方体.kst", "C:\\文書\\b.kst"}, {"&1 立方体.kst", "&2 b.kst"}},
        {"the same name twice",
         {"C:\\x\\same.kst", "D:\\y\\same.kst", "C:\\z.kst"},
         {"&1 C:\\x\\same.kst", "&2 D:\\y\\same.kst", "&3 z.kst"}},
        {"an ampersand shows as written", {"C:\\a&b.kst"}, {"&1 a&&b.kst"}},
        {"none again", {}, {}},
    };
    HMENU hFile = Popup(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client.m_paths = row.paths;
        ::SendMessageW(m_hFrame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hFile), 0);
        // An empty list still takes one position, that of the placeholder. With two files the menu
        // has 7 + 2 = 9 items: the entries at 5 and 6, the separator at 7 and Exit at 5 + 2 + 1 =
        // 8.
        const std::size_t nEntries = std::max<std::size_t>(row.texts.size(), 1);
        ASSERT_EQ(::GetMenuItemCount(hFile), static_cast<int>(7 + nEntries));
        for (std::size_t i = 0; i < nEntries; ++i) {
            const UINT nPosition = 5 + static_cast<UINT>(i);
            // The entries carry consecutive IDs from ID_FILE_MRU_FILE1 on, so an ID minus the
            // first one is the index into the list, as QueryCommandState above assumes.
            EXPECT_EQ(::GetMenuItemID(hFile, static_cast<int>(nPosition)), ID_FILE_MRU_FILE1 + i);
            const UINT nState = ::GetMenuState(hFile, nPosition, MF_BYPOSITION);
            if (row.texts.empty()) {
                EXPECT_EQ(Utf8(MenuText(hFile, nPosition)), "最近使ったファイル");
                EXPECT_NE(nState & MF_GRAYED, 0u);
            } else {
                EXPECT_EQ(Utf8(MenuText(hFile, nPosition)), row.texts[i]);
                EXPECT_EQ(nState & MF_GRAYED, 0u);
            }
        }
        // The separator and Exit follow the entries.
        EXPECT_EQ(::GetMenuItemID(hFile, static_cast<int>(5 + nEntries + 1)), static_cast<UINT>(ID_APP_EXIT));
    }
    // The wrapper is a local object and the frame holds a pointer to it, so the former client must
    // be back before this function returns. TearDown still sends messages to the frame.
    m_pHost->SetClient(pFrameClient);
}

TEST_F(FrameWindowTest, AMenuItemHighlightedShowsItsPromptAndTheIdleTextAfter) {
    ::SendMessageW(m_hFrame, WM_MENUSELECT, MAKEWPARAM(ID_FILE_OPEN, MF_HILITE), reinterpret_cast<LPARAM>(Popup(0)));
    // The prompt is checked twice, through the framework's status bar object and in the native
    // control, so that the two can't drift apart unnoticed.
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(0), "既存のファイルを開く");
    EXPECT_EQ(StatusText(0), "既存のファイルを開く");
    ::SendMessageW(m_hFrame, WM_MENUSELECT, MAKEWPARAM(SC_CLOSE, MF_HILITE | MF_SYSMENU),
                   reinterpret_cast<LPARAM>(::GetSystemMenu(m_hFrame, FALSE)));
    EXPECT_EQ(StatusText(0), "作業中のウィンドウを閉じ、変更したファイルの保存を指示");
    ::SendMessageW(m_hFrame, WM_MENUSELECT, MAKEWPARAM(0, MF_HILITE | MF_POPUP),
                   reinterpret_cast<LPARAM>(::GetMenu(m_hFrame)));
    // With MF_POPUP the low word is the position of a pop-up and not a command ID. An entry that
    // opens a pop-up has no prompt, and the pane must be emptied instead of keeping the text of
    // the item before.
    EXPECT_EQ(StatusText(0), "");
    ::SendMessageW(m_hFrame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // Flags of 0xFFFF together with a null menu are how Windows reports that the menu has closed,
    // and that is what brings the idle text back.
    EXPECT_EQ(StatusText(0), "レディ");
}

TEST_F(FrameWindowTest, AnAcceleratorRunsItsCommandOnlyWhileTheRouteEnablesIt) {
    struct Row {
        const char* name;
        BYTE vk;
        bool bControl;
        bool bEnabled;
        // Pointers to members let one loop serve both commands: each row names the counter its
        // command raises and the flag that enables it.
        int CTestFrame::*pCount;
        bool CTestFrame::*pEnabled;
    } const rows[] = {
        {"Ctrl+N enabled", 'N', true, true, &CTestFrame::m_nNew, &CTestFrame::m_bNewEnabled},
        {"Ctrl+N disabled", 'N', true, false, &CTestFrame::m_nNew, &CTestFrame::m_bNewEnabled},
        {"F6 enabled", VK_F6, false, true, &CTestFrame::m_nNextPane, &CTestFrame::m_bNextPaneEnabled},
        {"F6 disabled (no menu item grays it)", VK_F6, false, false, &CTestFrame::m_nNextPane,
         &CTestFrame::m_bNextPaneEnabled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pFrame->*row.pEnabled = row.bEnabled;
        const int nBefore = m_pFrame->*row.pCount;
        // Starting from zeroed keys in every row releases the Ctrl of the row before, so F6 is
        // tried without it.
        BYTE keys[256] = {};
        // The high bit, 0x80, marks a key as down. Accelerator translation looks at this thread's
        // keyboard state for Ctrl and not at the message, so a key-down for N alone would not
        // count as Ctrl+N.
        if (row.bControl) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        ASSERT_TRUE(::SetKeyboardState(keys));
        // To the view, as keys go while it has the focus.
        MSG msg{m_hView, WM_KEYDOWN, row.vk, 1, 0, {}};
        // The message goes straight to the filter, which makes its return value visible. Pump then
        // runs anything the filter may have posted before the counter is read.
        const bool bTaken = platform::win32::FilterMessage(msg);
        Pump();
        // The key is expected to be taken even when its command is disabled. Being disabled shows
        // only in the counter, which goes up by 1 for an enabled row and stays put otherwise.
        EXPECT_TRUE(bTaken);
        EXPECT_EQ(m_pFrame->*row.pCount, nBefore + (row.bEnabled ? 1 : 0));
    }
    // A key for another top-level window is none of the frame's.
    HWND hOther = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    platform::win32::ModuleInstance(), nullptr);
    BYTE keys[256] = {};
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    // New is enabled again here, so the key being left alone can only come from the window it is
    // addressed to.
    m_pFrame->m_bNewEnabled = true;
    const int nBefore = m_pFrame->m_nNew;
    MSG msg{hOther, WM_KEYDOWN, 'N', 1, 0, {}};
    EXPECT_FALSE(platform::win32::FilterMessage(msg));
    EXPECT_EQ(m_pFrame->m_nNew, nBefore);
    ::DestroyWindow(hOther);
    // The keyboard state belongs to the thread and outlives the test. Left as it was, Ctrl would
    // still seem to be held down in the tests after this one.
    BYTE none[256] = {};
    ::SetKeyboardState(none);
}

TEST_F(FrameWindowTest, TheToolbarHasTheResourceButtonsWithImagesTipsAndPrompts) {
    HWND hToolBar = m_pBar->ToolBarControl();
    // Zeros stand for separators, and the index in the array is the button's index in the bar. Ten
    // entries less two separators leave eight buttons, the least number of images expected below.
    const UINT ids[] = {ID_FILE_NEW, ID_FILE_OPEN,  ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                        0,           ID_FILE_PRINT, ID_APP_ABOUT};
    ASSERT_EQ(m_pFrame->m_wndToolBar.GetCount(), static_cast<int>(std::size(ids)));
    for (int i = 0; i < static_cast<int>(std::size(ids)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_pFrame->m_wndToolBar.GetItemID(i), ids[i]);
        TBBUTTON button{};
        ASSERT_TRUE(::SendMessageW(hToolBar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)));
        EXPECT_EQ((button.fsStyle & BTNS_SEP) != 0, ids[i] == 0);
    }
    // 16 × 15 images at 96 dpi, and a grey set for disabled buttons.
    auto hImages = reinterpret_cast<HIMAGELIST>(::SendMessageW(hToolBar, TB_GETIMAGELIST, 0, 0));
    ASSERT_NE(hImages, nullptr);
    int cx = 0;
    int cy = 0;
    ::ImageList_GetIconSize(hImages, &cx, &cy);
    // The pictures grow by whole factors. At 144 dpi, for example, PictureScale gives 2 and an
    // image is 32 by 30 pixels.
    EXPECT_EQ(cx, 16 * platform::win32::PictureScale(m_pHost->Dpi()));
    EXPECT_EQ(cy, 15 * platform::win32::PictureScale(m_pHost->Dpi()));
    EXPECT_GE(::ImageList_GetImageCount(hImages), 8);
    auto hDisabled = reinterpret_cast<HIMAGELIST>(::SendMessageW(hToolBar, TB_GETDISABLEDIMAGELIST, 0, 0));
    ASSERT_NE(hDisabled, nullptr);
    // Both sets show the bar through the button face (the images' corners)
    // and differ where the picture is.
    for (const auto& [name, hList] : {std::pair{"enabled", hImages}, std::pair{"disabled", hDisabled}}) {
        SCOPED_TRACE(name);
        HDC hDC = ::CreateCompatibleDC(nullptr);
        BITMAPINFO bmi{};
        // The negative height makes the bitmap run from the top down, and 32 bits a pixel keep the
        // red of the background exact, so it can be compared for equality.
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* pBits = nullptr;
        HBITMAP hTarget = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        HGDIOBJ hOld = ::SelectObject(hDC, hTarget);
        // Red serves as the marker: a pixel that is still red after drawing was left transparent
        // by the image list.
        HBRUSH hRed = ::CreateSolidBrush(RGB(255, 0, 0));
        const RECT all{0, 0, cx, cy};
        ::FillRect(hDC, &all, hRed);
        ::ImageList_Draw(hList, 0, hDC, 0, 0, ILD_TRANSPARENT);
        ::GdiFlush();
        EXPECT_EQ(::GetPixel(hDC, 0, 0), RGB(255, 0, 0));
        int nPainted = 0;
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) nPainted += ::GetPixel(hDC, x, y) != RGB(255, 0, 0);
        // More than an eighth of the pixels must be painted, which is more than 30 of the 240 in a
        // 16 by 15 image. This catches an image that is blank or wholly transparent.
        EXPECT_GT(nPainted, cx * cy / 8);
        ::SelectObject(hDC, hOld);
        ::DeleteObject(hRed);
        ::DeleteObject(hTarget);
        ::DeleteDC(hDC);
    }

    // Tips: the text after the line feed of each command's string.
    for (const auto& [nID, tip] : {std::pair{ID_FILE_NEW, "新規ファイル"}, std::pair{ID_APP_ABOUT, "バージョン情報"}}) {
        SCOPED_TRACE(tip);
        // The notification a tooltip sends when it needs its text is built by hand. It goes to the
        // bar's window, the toolbar control's parent, with the command ID in idFrom, and the
        // handler answers by setting lpszText.
        NMTTDISPINFOW info{};
        info.hdr.hwndFrom = reinterpret_cast<HWND>(::SendMessageW(hToolBar, TB_GETTOOLTIPS, 0, 0));
        info.hdr.idFrom = nID;
        info.hdr.code = TTN_GETDISPINFOW;
        ::SendMessageW(m_pBar->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_EQ(Narrow(info.lpszText), tip);
    }

    // Fly-by prompts while the pointer rests on a button, idle after.
    RECT rcOpen{};
    ::SendMessageW(hToolBar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rcOpen));
    ::SendMessageW(hToolBar, WM_MOUSEMOVE, 0,
                   MAKELPARAM((rcOpen.left + rcOpen.right) / 2, (rcOpen.top + rcOpen.bottom) / 2));
    EXPECT_EQ(StatusText(0), "既存のファイルを開く");
    ::SendMessageW(hToolBar, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(StatusText(0), "レディ");

    // The buttons follow the routes at the idle moment; a click runs one.
    m_pFrame->m_bNewEnabled = false;
    // Button states are not recomputed when a flag changes. The idle update has to be requested,
    // and Pump has to run it, before the control shows the new state.
    m_pHost->RequestIdleUpdate();
    Pump();
    EXPECT_FALSE(::SendMessageW(hToolBar, TB_ISBUTTONENABLED, ID_FILE_NEW, 0));
    EXPECT_FALSE(::SendMessageW(hToolBar, TB_ISBUTTONENABLED, ID_EDIT_CUT, 0));
    EXPECT_TRUE(::SendMessageW(hToolBar, TB_ISBUTTONENABLED, ID_EDIT_COPY, 0));
    m_pFrame->m_bNewEnabled = true;
    m_pHost->RequestIdleUpdate();
    Pump();
    // An ASSERT, since the click below would do nothing on a disabled button and the failure would
    // then point at the wrong place.
    ASSERT_TRUE(::SendMessageW(hToolBar, TB_ISBUTTONENABLED, ID_FILE_NEW, 0));
    RECT rc{};
    ::SendMessageW(hToolBar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::SendMessageW(hToolBar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(hToolBar, WM_LBUTTONUP, 0, at);
    Pump();
    // The frame is new for this test and nothing before the click ran the command, so the count
    // must be exactly 1.
    EXPECT_EQ(m_pFrame->m_nNew, 1);
}

// The space split along side dwSide: the bar's part nThickness deep there,
// the view's the rest.
void SplitSpace(const RECT& space, DWORD dwSide, LONG nThickness, RECT& bar, RECT& view) {
    // Both rectangles start as the whole space, and the switch then moves just the edge they
    // share. Splitting 0,0 400,300 on the left with a thickness of 30 gives the bar 0,0 30,300 and
    // the view 30,0 400,300. A value that is none of the three named sides counts as the bottom.
    bar = view = space;
    switch (dwSide) {
    case CBRS_ALIGN_LEFT: bar.right = view.left = space.left + nThickness; break;
    case CBRS_ALIGN_RIGHT: bar.left = view.right = space.right - nThickness; break;
    case CBRS_ALIGN_TOP: bar.bottom = view.top = space.top + nThickness; break;
    default: bar.top = view.bottom = space.bottom - nThickness; break;
    }
}

// Comparing rectangles as text makes a failed check print both sets of coordinates, for example
// "0,0 30,300".
std::string RectText(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

TEST_F(FrameWindowTest, ADockedBarTakesItsSideAndTheViewTheRest) {
    struct Row {
        const char* name;
        DWORD dwSide;
    } const rows[] = {
        {"left", CBRS_ALIGN_LEFT},
        {"bottom", CBRS_ALIGN_BOTTOM},
        {"right", CBRS_ALIGN_RIGHT},
        {"top", CBRS_ALIGN_TOP},
    };
    HWND hToolBar = m_pBar->ToolBarControl();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pHost->DockBar(m_pBar->Handle(), row.dwSide, CBRS_ALIGN_ANY);
        Pump();
        const RECT client = Client();
        const RECT bar = BarRect();
        const RECT status = StatusRect();
        EXPECT_EQ(status.bottom, client.bottom);
        const bool bVertical = row.dwSide == CBRS_ALIGN_LEFT || row.dwSide == CBRS_ALIGN_RIGHT;
        // The thickness is taken from the bar as it stands, and the expected rectangles are built
        // from it. The test thus fixes where the bar and the view lie, with no gap or overlap, but
        // not how thick the bar has to be.
        const LONG nThickness = bVertical ? bar.right - bar.left : bar.bottom - bar.top;
        ASSERT_GT(nThickness, 0);
        // The bar and the view share the space above the status bar.
        RECT expectedBar{};
        RECT expectedView{};
        SplitSpace({client.left, client.top, client.right, status.top}, row.dwSide, nThickness, expectedBar,
                   expectedView);
        EXPECT_EQ(RectText(bar), RectText(expectedBar));
        EXPECT_EQ(RectText(ViewRect()), RectText(expectedView));
        // Buttons side by side along a horizontal bar, one above the other
        // down a vertical one, which is taller than wide.
        RECT first{};
        RECT second{};
        ::SendMessageW(hToolBar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
        ::SendMessageW(hToolBar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
        if (bVertical) {
            EXPECT_EQ(second.left, first.left);
            EXPECT_GT(second.top, first.top);
            EXPECT_LT(bar.right - bar.left, bar.bottom - bar.top);
        } else {
            EXPECT_EQ(second.top, first.top);
            EXPECT_GT(second.left, first.left);
        }
    }
}

TEST_F(FrameWindowTest, TheGripperDragsTheBarToASideOrOutToFloatAndBack) {
    HWND hBar = m_pBar->Handle();
    // In screen coordinates, like the drop points made from it below; the drag converts each of
    // them to the bar's own coordinates.
    const RECT area = m_pHost->DockArea();
    // A drag by the gripper (a few pixels in from the bar's leading edge)
    // let go at a point on the screen.
    const auto drag = [&](POINT ptDrop) {
        RECT rcBar{};
        ::GetWindowRect(hBar, &rcBar);
        const POINT ptGrip{4, (rcBar.bottom - rcBar.top) / 2};
        // The bar may have changed direction with the drop before, so its present shape decides
        // where the gripper is: at the left end of a wide bar, at the top of a tall one.
        const bool bVertical = rcBar.right - rcBar.left < rcBar.bottom - rcBar.top;
        const POINT ptStart = bVertical ? POINT{(rcBar.right - rcBar.left) / 2, 4} : ptGrip;
        // Mouse messages carry client coordinates of the window that gets them, so the drop point
        // is converted for the bar. It may come out negative when the target lies above or to the
        // left of the bar.
        POINT ptClient = ptDrop;
        ::ScreenToClient(hBar, &ptClient);
        ::SendMessageW(hBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptStart.x, ptStart.y));
        ::SendMessageW(hBar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ptClient.x, ptClient.y));
        ::SendMessageW(hBar, WM_LBUTTONUP, 0, MAKELPARAM(ptClient.x, ptClient.y));
        Pump();
    };
    const LONG nMiddleY = (area.top + area.bottom) / 2;
    const LONG nMiddleX = (area.left + area.right) / 2;
    struct Row {
        const char* name;
        POINT ptDrop;
        DWORD dwSide;
    } const rows[] = {
        {"near the left edge", {area.left + 3, nMiddleY}, CBRS_ALIGN_LEFT},
        {"near the right edge, outside", {area.right + 5, nMiddleY}, CBRS_ALIGN_RIGHT},
        {"near the bottom edge", {nMiddleX, area.bottom - 4}, CBRS_ALIGN_BOTTOM},
        {"near the top edge", {nMiddleX, area.top + 2}, CBRS_ALIGN_TOP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        drag(row.ptDrop);
        // A docked bar has a side and no floating window. Once it floats, the checks below expect
        // the reverse, a side of 0 and a window.
        EXPECT_EQ(m_pBar->Side(), row.dwSide);
        EXPECT_EQ(m_pBar->FloatingWindow(), nullptr);
    }
    // In the middle of the view it floats, in a tool window the frame owns,
    // and the view takes the whole area above the status bar.
    drag({nMiddleX, nMiddleY});
    HWND hFloat = m_pBar->FloatingWindow();
    ASSERT_NE(hFloat, nullptr);
    EXPECT_EQ(m_pBar->Side(), 0u);
    EXPECT_EQ(::GetParent(hBar), hFloat);
    EXPECT_EQ(::GetWindow(hFloat, GW_OWNER), m_hFrame);
    EXPECT_NE(::GetWindowLongW(hFloat, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_TRUE(::IsWindowVisible(hFloat));
    EXPECT_EQ(ViewRect().top, Client().top);
    // Its buttons still run commands.
    m_pFrame->m_bNewEnabled = true;
    // The command is sent to the bar while it is a child of the floating window. It must still
    // reach the frame, though the frame is no longer the bar's parent.
    const int nNew = m_pFrame->m_nNew;
    ::SendMessageW(hBar, WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, BN_CLICKED),
                   reinterpret_cast<LPARAM>(m_pBar->ToolBarControl()));
    EXPECT_EQ(m_pFrame->m_nNew, nNew + 1);

    // A double click on its caption docks it on the side it left.
    ::SendMessageW(hFloat, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    Pump();
    EXPECT_FALSE(::IsWindow(hFloat));
    // The last row of the loop docked the bar at the top before it was dragged out, so the top is
    // the side it must return to.
    EXPECT_EQ(m_pBar->Side(), static_cast<DWORD>(CBRS_ALIGN_TOP));
    EXPECT_EQ(::GetParent(hBar), m_hFrame);
    EXPECT_EQ(ViewRect().top, BarRect().bottom);

    // Closing the floating window hides the bar, as the View menu says; the
    // View command shows it there again.
    drag({nMiddleX, nMiddleY});
    // The handle must be fetched again, because docking destroyed the earlier floating window.
    hFloat = m_pBar->FloatingWindow();
    ASSERT_NE(hFloat, nullptr);
    ::SendMessageW(hFloat, WM_CLOSE, 0, 0);
    Pump();
    // Closing hides this window without destroying it, unlike docking. The same handle is checked
    // again further down, when the View command makes it visible.
    EXPECT_FALSE(::IsWindowVisible(hFloat));
    EXPECT_FALSE(m_pFrame->m_wndToolBar.IsVisible());
    EXPECT_EQ(OpenedState(Popup(2), ID_VIEW_TOOLBAR) & MF_CHECKED, 0u);
    m_pHost->RunCommand(ID_VIEW_TOOLBAR);
    Pump();
    EXPECT_TRUE(m_pFrame->m_wndToolBar.IsVisible());
    EXPECT_TRUE(::IsWindowVisible(hFloat));
    EXPECT_NE(OpenedState(Popup(2), ID_VIEW_TOOLBAR) & MF_CHECKED, 0u);
}

TEST_F(FrameWindowTest, AnActivatedOrFocusedFrameGivesTheFocusToItsShownView) {
    // Another window of the program's own holds the activation before.
    HWND hOther = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                    platform::win32::ModuleInstance(), nullptr);
    ASSERT_NE(hOther, nullptr);
    struct Row {
        const char* name;
        bool bViewShown;
        void (*give)(HWND hFrame);
    } const rows[] = {
        {"activated", true, [](HWND hFrame) { ::SetActiveWindow(hFrame); }},
        {"given the focus", true, [](HWND hFrame) { ::SetFocus(hFrame); }},
        {"activated, its view hidden", false, [](HWND hFrame) { ::SetActiveWindow(hFrame); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ::ShowWindow(m_hView, row.bViewShown ? SW_SHOWNA : SW_HIDE);
        ::SetActiveWindow(hOther);
        Pump();
        // Each row has to start with the other window active. Otherwise the frame might already
        // have the focus where it is expected, and the row would prove nothing.
        ASSERT_EQ(::GetActiveWindow(), hOther);
        row.give(m_hFrame);
        Pump();
        EXPECT_EQ(::GetActiveWindow(), m_hFrame);
        // A hidden view must not get the focus, so in that row the frame keeps it for itself.
        EXPECT_EQ(::GetFocus(), row.bViewShown ? m_hView : m_hFrame);
    }
    ::ShowWindow(m_hView, SW_SHOWNA);
    ::DestroyWindow(hOther);
}

TEST_F(FrameWindowTest, TheStatusBarHasAStretchingMessagePaneAndLockIndicators) {
    HWND hStatus = m_pStatus->Handle();
    ASSERT_EQ(::SendMessageW(hStatus, SB_GETPARTS, 0, 0), 4);
    // The control reports the right edge of each pane. A pane's width is therefore the difference
    // between its edge and the one before it.
    const auto parts = [&] {
        std::array<int, 4> edges{};
        ::SendMessageW(hStatus, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges.data()));
        return edges;
    };
    const std::array<int, 4> before = parts();
    // The indicators are as wide as their texts in the bar's font, with a
    // margin; the message pane takes the rest.
    HDC hDC = ::GetDC(hStatus);
    // Text extents depend on the font, so the control's own font is selected for measuring, and
    // the old one is put back before the device context is released.
    HGDIOBJ hOld = ::SelectObject(hDC, reinterpret_cast<HGDIOBJ>(::SendMessageW(hStatus, WM_GETFONT, 0, 0)));
    const wchar_t* const texts[] = {L"CAP", L"NUM", L"SCRL"};
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        SIZE extent{};
        ::GetTextExtentPoint32W(hDC, texts[i - 1], static_cast<int>(wcslen(texts[i - 1])), &extent);
        const int nWidth = before[static_cast<std::size_t>(i)] - before[static_cast<std::size_t>(i - 1)];
        EXPECT_GT(nWidth, extent.cx);
        // The margin must be there but stay below 24 pixels at 96 dpi, scaled to the frame's dpi:
        // at 144 dpi the limit is 36.
        EXPECT_LT(nWidth, extent.cx + ::MulDiv(24, static_cast<int>(m_pHost->Dpi()), 96));
    }
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(hStatus, hDC);
    RECT rcWindow{};
    ::GetWindowRect(m_hFrame, &rcWindow);
    ::SetWindowPos(m_hFrame, nullptr, 0, 0, rcWindow.right - rcWindow.left + 100, rcWindow.bottom - rcWindow.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    const std::array<int, 4> after = parts();
    // Widening the frame by 100 moves the message pane's right edge by the same 100. The distance
    // from there to the last edge stays equal, so the indicators move along without stretching.
    EXPECT_EQ(after[0], before[0] + 100);
    EXPECT_EQ(after[3] - after[0], before[3] - before[0]);

    // Activation, and a menu closing, bring the indicators up to date: a
    // lock key pressed in another program or in a menu shows then.
    struct Row {
        const char* name;
        platform::KeyLocks locks;
        UINT nMessage;
        WPARAM wParam;
    } const rows[] = {
        {"caps only, activated", {true, false, false}, WM_ACTIVATE, WA_ACTIVE},
        {"num and scroll, a menu closed", {false, true, true}, WM_EXITMENULOOP, FALSE},
        {"none, activated by a click", {false, false, false}, WM_ACTIVATE, WA_CLICKACTIVE},
        {"caps, a menu closed", {true, false, false}, WM_EXITMENULOOP, FALSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The new lock state is stored before the message is sent, since the frame reads the locks
        // while handling it. Each row differs from the one before, so an indicator that was not
        // refreshed shows up as a failure.
        m_backend.m_locks = row.locks;
        ::SendMessageW(m_hFrame, row.nMessage, row.wParam, 0);
        Pump();
        const bool on[] = {row.locks.bCaps, row.locks.bNum, row.locks.bScroll};
        const char* const shown[] = {"CAP", "NUM", "SCRL"};
        for (int i = 1; i < 4; ++i) {
            // An indicator that is off shows an empty pane, not a dimmed text.
            EXPECT_EQ(StatusText(i), on[i - 1] ? shown[i - 1] : "");
            EXPECT_EQ(m_pStatus->IndicatorState(i), on[i - 1]);
        }
    }
    m_pFrame->SetMessageText("準備完了");
    EXPECT_EQ(StatusText(0), "準備完了");
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(0), "準備完了");
    // Hidden, the view takes its place.
    m_pFrame->ShowControlBar(&m_pFrame->m_wndStatusBar, FALSE);
    EXPECT_EQ(ViewRect().bottom, Client().bottom);
    m_pFrame->ShowControlBar(&m_pFrame->m_wndStatusBar, TRUE);
    EXPECT_EQ(ViewRect().bottom, StatusRect().top);
}

TEST_F(FrameWindowTest, TheWindowShowsTheIconResourceAtTheSystemsSizes) {
    const UINT nDpi = m_pHost->Dpi();
    struct Row {
        const char* name;
        WPARAM nKind;
        int nSide;
    } const rows[] = {
        {"big", ICON_BIG, ::GetSystemMetricsForDpi(SM_CXICON, nDpi)},
        {"small", ICON_SMALL, ::GetSystemMetricsForDpi(SM_CXSMICON, nDpi)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto hIcon = reinterpret_cast<HICON>(::SendMessageW(m_hFrame, WM_GETICON, row.nKind, 0));
        ASSERT_NE(hIcon, nullptr);
        ICONINFO info{};
        // GetIconInfo makes copies of the icon's bitmaps, which the caller must delete, as the end
        // of the loop does. The icon itself still belongs to the window and is left alone.
        ASSERT_TRUE(::GetIconInfo(hIcon, &info));
        BITMAP bitmap{};
        ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, row.nSide);
        // An icon without colour has no colour bitmap, just a mask. That is why the measuring
        // above falls back on the mask and this deletion is conditional.
        if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
    }
    EXPECT_NE(::GetClassLongPtrW(m_hFrame, GCLP_HICON), 0u);
    EXPECT_NE(::GetClassLongPtrW(m_hFrame, GCLP_HICONSM), 0u);
}

TEST_F(FrameWindowTest, TheFirstSizeFitsTheWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(m_hFrame, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    // SetFirstSize takes sizes meant for 96 dpi. At 144 dpi, 640 by 480 is expected to become 960
    // by 720, while a size beyond the work area is cut down to it.
    const int nScale = static_cast<int>(m_pHost->Dpi());
    struct Row {
        const char* name;
        int cx;
        int cy;
        LONG nWidth;
        LONG nHeight;
    } const rows[] = {
        {"fits", 640, 480, ::MulDiv(640, nScale, 96), ::MulDiv(480, nScale, 96)},
        {"larger than the screen", 20000, 15000, work.right - work.left, work.bottom - work.top},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pHost->SetFirstSize(row.cx, row.cy);
        RECT rc{};
        ::GetWindowRect(m_hFrame, &rc);
        EXPECT_EQ(rc.right - rc.left, row.nWidth);
        EXPECT_EQ(rc.bottom - rc.top, row.nHeight);
        RECT inside{};
        ::IntersectRect(&inside, &rc, &work);
        // The intersection equals the window's rectangle just when the whole window lies within
        // the work area, so this checks the position as well as the size.
        EXPECT_TRUE(::EqualRect(&inside, &rc));
    }
}

TEST_F(FrameWindowTest, ClosingTheFrameEndsItWithItsBarsDockedOrFloating) {
    for (const bool bFloating : {false, true}) {
        SCOPED_TRACE(bFloating ? "floating" : "docked");
        // The first pass ends with the frame destroyed, so the second builds a fresh one. TearDown
        // runs first to drain the messages and take the backend out before SetUp installs it
        // again.
        if (m_pFrame == nullptr || m_pFrame->GetSafeHwnd() == nullptr) {
            TearDown();
            SetUp();
        }
        if (bFloating) m_pBar->Float({300, 300});
        HWND hFloat = m_pBar->FloatingWindow();
        EXPECT_EQ(hFloat != nullptr, bFloating);
        // The handles are copied while the bars exist. After the frame has closed, the checks use
        // these copies and no longer go through m_pBar and m_pStatus.
        HWND hBar = m_pBar->Handle();
        HWND hStatus = m_pStatus->Handle();
        // Watches the window and turns false once it has been destroyed.
        const platform::WindowGuard frame(m_hFrame);
        // The frame decides: the framework's OnClose destroys it.
        ::SendMessageW(m_hFrame, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_FALSE(frame);
        EXPECT_FALSE(::IsWindow(m_hFrame));
        EXPECT_FALSE(::IsWindow(hBar));
        EXPECT_FALSE(::IsWindow(hStatus));
        EXPECT_TRUE(hFloat == nullptr || !::IsWindow(hFloat));
        // TearDown and the check at the top of the loop both test this pointer, and must not reach
        // the frame whose window has just been closed.
        m_pFrame = nullptr;
    }
}

TEST(ResourceImagesTest, EveryIconImageUnderTheNumberIsThereAndTheBestOneIsMade) {
    AfxSetResourceModule(&KestrovaResources());
    std::size_t nImages = 0;
    for (const BinaryResource& entry : KestrovaResources().icons) {
        if (entry.nID == IDR_MAINFRAME) nImages += platform::win32::IcoImages(entry.bytes).size();
    }
    // The images are added up over every icon entry with this number, so the total does not depend
    // on how they are spread over the entries.
    EXPECT_EQ(nImages, 12u);
    for (const int nSide : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(nSide);
        HICON hIcon = platform::win32::LoadIconResource(IDR_MAINFRAME, nSide);
        ASSERT_NE(hIcon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(hIcon, &info));
        BITMAP bitmap{};
        ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, nSide);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
    }
    // A number with no resource gives null and not some substitute icon.
    EXPECT_EQ(platform::win32::LoadIconResource(4242, 32), nullptr);
    const unsigned char truncated[] = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 22, 0, 0, 0};
    // Data that ends too early must give an empty list, so that no image reaching past the end is
    // handed on.
    EXPECT_TRUE(platform::win32::IcoImages(truncated).empty());
}

TEST(ResourceImagesTest, TheToolbarBitmapIsEnlargedPixelForPixel) {
    AfxSetResourceModule(&KestrovaResources());
    int cx1 = 0;
    int cy1 = 0;
    HBITMAP hOne = platform::win32::LoadBitmapResource(IDR_MAINFRAME, 1, cx1, cy1);
    ASSERT_NE(hOne, nullptr);
    EXPECT_EQ(cy1, 15);
    // Room for at least eight pictures of 16 pixels, one for each real button of the bar.
    EXPECT_GE(cx1, 16 * 8);
    for (const int nScale : {2, 3}) {
        SCOPED_TRACE(nScale);
        int cx = 0;
        int cy = 0;
        HBITMAP hScaled = platform::win32::LoadBitmapResource(IDR_MAINFRAME, nScale, cx, cy);
        ASSERT_NE(hScaled, nullptr);
        ASSERT_EQ(cx, cx1 * nScale);
        ASSERT_EQ(cy, cy1 * nScale);
        // For a DIB section GetObject fills in this larger structure, whose bmBits points straight
        // at the pixels. They are read below as one DWORD each.
        DIBSECTION one{};
        DIBSECTION scaled{};
        ::GetObjectW(hOne, sizeof(one), &one);
        ::GetObjectW(hScaled, sizeof(scaled), &scaled);
        const auto* pOne = static_cast<const DWORD*>(one.dsBm.bmBits);
        const auto* pScaled = static_cast<const DWORD*>(scaled.dsBm.bmBits);
        int nWrong = 0;
        for (int y = 0; y < cy; ++y) {
            for (int x = 0; x < cx; ++x) {
                // Every pixel of the enlarged bitmap must equal the one it came from. At scale 2,
                // the pixel at x 5, y 3 belongs to x 2, y 1. The mask leaves out the top byte,
                // which is not part of the colour.
                if ((pScaled[y * cx + x] & 0xFFFFFF) != (pOne[(y / nScale) * cx1 + x / nScale] & 0xFFFFFF)) ++nWrong;
            }
        }
        // Mismatches are counted and checked once, so a wrong bitmap gives one failure and not
        // thousands.
        EXPECT_EQ(nWrong, 0);
        ::DeleteObject(hScaled);
    }
    ::DeleteObject(hOne);
    int cx = 0;
    int cy = 0;
    EXPECT_EQ(platform::win32::LoadBitmapResource(4242, 1, cx, cy), nullptr);
    struct Row {
        UINT nDpi;
        int nScale;
    } const scales[] = {{96, 1}, {120, 1}, {144, 2}, {192, 2}, {288, 3}, {480, 4}};
    // The scale is a whole number: 120 dpi, 1.25 times the base, stays at 1, while 144 dpi, 1.5
    // times, already gives 2. At 480 dpi, five times the base, the result is 4.
    for (const Row& row : scales) EXPECT_EQ(platform::win32::PictureScale(row.nDpi), row.nScale) << row.nDpi;
}

TEST(DockLayoutTest, ADropPointDocksOnTheNearestAllowedSideWithinReach) {
    const RECT area{100, 100, 500, 400};
    constexpr DWORD ANY = CBRS_ALIGN_ANY;
    struct Row {
        const char* name;
        POINT pt;
        DWORD dwAllowed;
        DWORD dwSide;
    } const rows[] = {
        {"inside near the top", {300, 110}, ANY, CBRS_ALIGN_TOP},
        {"outside above the top", {300, 80}, ANY, CBRS_ALIGN_TOP},
        {"inside near the bottom", {300, 395}, ANY, CBRS_ALIGN_BOTTOM},
        {"near the left", {105, 250}, ANY, CBRS_ALIGN_LEFT},
        {"outside right", {520, 250}, ANY, CBRS_ALIGN_RIGHT},
        {"the middle floats", {300, 250}, ANY, 0},
        {"too far out floats", {300, 60}, ANY, 0},
        {"beside the area floats", {560, 110}, ANY, 0},
        {"a corner goes to the nearer edge", {103, 110}, ANY, CBRS_ALIGN_LEFT},
        {"a side not allowed floats", {105, 250}, CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM, 0},
        {"a corner takes the allowed edge", {103, 110}, CBRS_ALIGN_TOP, CBRS_ALIGN_TOP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The reach is 30 pixels to either side of an edge. A point at y 80 is 20 above the top
        // and docks, one at y 60 is 40 above and floats. The point 560,110 is close to the height
        // of the top edge but 60 beyond the right one, so it floats too. At 103,110 the left is 3
        // away and the top 10, so the left wins unless only the top is allowed.
        EXPECT_EQ(platform::win32::DockSideAt(area, row.pt, row.dwAllowed, 30), row.dwSide);
    }
}

TEST(DockLayoutTest, TopAndBottomBarsSpanTheWidthAndSideBarsTheHeightBetween) {
    const RECT client{0, 0, 400, 300};
    const platform::win32::DockedExtent bars[] = {
        {CBRS_ALIGN_LEFT, 30},   {CBRS_ALIGN_TOP, 20},   {CBRS_ALIGN_TOP, 25},
        {CBRS_ALIGN_BOTTOM, 10}, {CBRS_ALIGN_RIGHT, 40},
    };
    RECT rects[5]{};
    RECT status{};
    RECT view{};
    // The results come back in the order of the input, whatever order the layout works in:
    // rects[0] is the left bar, although its height depends on the top and bottom bars listed
    // after it.
    platform::win32::LayOutFrame(client, bars, 22, rects, status, view);
    const auto same = [](const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; };
    // The status bar takes the lowest 22 rows, 278 to 300. The two top bars stack to 20 and then
    // 45, and the bottom bar sits on the status bar from 268. The side bars get the height left
    // between, 45 to 268, and the view what remains from 30 to 360.
    EXPECT_TRUE(same(status, {0, 278, 400, 300}));
    EXPECT_TRUE(same(rects[1], {0, 0, 400, 20}));
    EXPECT_TRUE(same(rects[2], {0, 20, 400, 45}));
    EXPECT_TRUE(same(rects[3], {0, 268, 400, 278}));
    EXPECT_TRUE(same(rects[0], {0, 45, 30, 268}));
    EXPECT_TRUE(same(rects[4], {360, 45, 400, 268}));
    EXPECT_TRUE(same(view, {30, 45, 360, 268}));
    // A frame too small for its bars leaves the view empty, never inside out.
    platform::win32::LayOutFrame({0, 0, 50, 40}, bars, 22, rects, status, view);
    // Here the horizontal bars and the status bar want 20 + 25 + 10 + 22 = 77 rows of the 40 there
    // are, and the side bars 70 columns of 50. Plain subtraction would put the view's right edge
    // left of its left one, so the layout has to limit the edges.
    EXPECT_LE(view.left, view.right);
    EXPECT_LE(view.top, view.bottom);
    EXPECT_GE(view.top, 0);
}

}  // namespace
