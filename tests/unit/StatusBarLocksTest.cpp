// The status bar's lock indicators on a backend with no window system: which
// pane shows which lock, when a pane shows its string and when it is blank,
// what screen readers are told of its state, that the panes follow what the
// backend tells of changes, and that panes of other ids and bars without
// lock panes are left alone.
#include "FakeBackend.h"

#include <AfxRes.h>
#include <CFrameWnd.h>
#include <CStatusBar.h>
#include <CWinApp.h>
#include <Resources.h>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Strings of their own, each unlike the others, so that a lock shown in
// another lock's pane shows as the wrong text.
constexpr StringResource kStrings[] = {
    {ID_INDICATOR_CAPS, "大文字"},
    {ID_INDICATOR_NUM, "数字"},
    {ID_INDICATOR_SCRL, "スクロール"},
    {ID_INDICATOR_OVR, "上書き"},
};
constexpr ResourceModule kModule{kStrings, {}, {}, {}, {}, {}, {}, nullptr};

using State = fake::StatusBar::State;
constexpr State Unset = State::Unset, Off = State::Off, On = State::On;

// The locks in another order than their ids, around a message pane and a
// pane that is no lock's.
constexpr UINT kMixedPanes[] = {ID_INDICATOR_SCRL, ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_OVR, ID_INDICATOR_NUM};
constexpr int kMessagePane = 1;

struct Row {
    const char* name;
    platform::KeyLocks locks;
    std::vector<std::string> texts;  // per pane of kMixedPanes
    std::vector<State> states;
};

// In this order each row changes at least one lock from the row before it.
const Row kRows[] = {
    {"all off", {false, false, false}, {"", "", "", "上書き", ""}, {Off, Unset, Off, Unset, Off}},
    {"Caps Lock", {true, false, false}, {"", "", "大文字", "上書き", ""}, {Off, Unset, On, Unset, Off}},
    {"Num Lock", {false, true, false}, {"", "", "", "上書き", "数字"}, {Off, Unset, Off, Unset, On}},
    {"Scroll Lock", {false, false, true}, {"スクロール", "", "", "上書き", ""}, {On, Unset, Off, Unset, Off}},
    {"all on", {true, true, true}, {"スクロール", "", "大文字", "上書き", "数字"}, {On, Unset, On, Unset, On}},
    {"Caps and Scroll", {true, false, true}, {"スクロール", "", "大文字", "上書き", ""}, {On, Unset, On, Unset, Off}},
    {"all off again", {false, false, false}, {"", "", "", "上書き", ""}, {Off, Unset, Off, Unset, Off}},
};

class StatusBarLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetResourceModule(&kModule);
        ASSERT_TRUE(m_pFrame->Create("窓", nullptr));
    }
    void TearDown() override {
        if (m_pFrame != nullptr) m_pFrame->DestroyWindow();
        AfxSetResourceModule(nullptr);
    }

    // A status bar of the frame with the given panes; its window in *ppWindow.
    template <std::size_t N>
    std::unique_ptr<CStatusBar> MakeBar(const UINT (&ids)[N], fake::StatusBar** ppWindow) {
        auto pBar = std::make_unique<CStatusBar>();
        EXPECT_TRUE(pBar->Create(m_pFrame));
        EXPECT_TRUE(pBar->SetIndicators(ids, static_cast<int>(N)));
        *ppWindow = dynamic_cast<fake::StatusBar*>(platform::FromHandle(pBar->GetSafeHwnd()));
        return pBar;
    }

    fake::Backend m_backend;
    CWinApp m_app{"StatusBarLocksTest"};
    // Deletes itself when its window is destroyed; null once it has.
    CFrameWnd* m_pFrame = new CFrameWnd;
};

TEST_F(StatusBarLocksTest, EachLockPaneShowsItsStringExactlyWhileItsLockIsOn) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        m_backend.m_locks = row.locks;
        fake::StatusBar* pWindow = nullptr;
        const std::unique_ptr<CStatusBar> pBar = MakeBar(kMixedPanes, &pWindow);
        ASSERT_NE(pWindow, nullptr);
        EXPECT_EQ(pWindow->m_texts, row.texts);
        EXPECT_EQ(pWindow->m_states, row.states) << "screen readers hear the locks' states, of lock panes only";
        for (int i = 0; i < pBar->GetCount(); ++i)
            EXPECT_EQ(pBar->GetPaneText(i), row.texts[static_cast<std::size_t>(i)]);
    }
}

TEST_F(StatusBarLocksTest, LockPanesFollowEveryChangeTheBackendTellsOf) {
    // Two bars, so that each keeps its own account of what it shows.
    fake::StatusBar* pFirst = nullptr;
    fake::StatusBar* pSecond = nullptr;
    const std::unique_ptr<CStatusBar> pFirstBar = MakeBar(kMixedPanes, &pFirst);
    const std::unique_ptr<CStatusBar> pSecondBar = MakeBar(kMixedPanes, &pSecond);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_TRUE(pFirstBar->SetPaneText(kMessagePane, "作業中"));
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        m_backend.m_locks = row.locks;
        m_backend.TellKeyLocksListeners();
        for (const fake::StatusBar* pWindow : {pFirst, pSecond}) {
            std::vector<std::string> texts = row.texts;
            if (pWindow == pFirst) texts[kMessagePane] = "作業中";
            EXPECT_EQ(pWindow->m_texts, texts) << "the message pane keeps what it was given";
            EXPECT_EQ(pWindow->m_states, row.states);
        }
    }
}

TEST_F(StatusBarLocksTest, ABarListensOnlyWhileItHasLockPanes) {
    constexpr UINT kNoLocks[] = {ID_SEPARATOR, ID_INDICATOR_OVR};
    struct Case {
        const char* name;
        bool bLockPanesFirst;  // given kMixedPanes before kNoLocks
    };
    const Case cases[] = {{"never had lock panes", false}, {"had lock panes, then none", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_backend.m_locks = {};
        fake::StatusBar* pWindow = nullptr;
        const std::unique_ptr<CStatusBar> pBar =
            c.bLockPanesFirst ? MakeBar(kMixedPanes, &pWindow) : MakeBar(kNoLocks, &pWindow);
        ASSERT_NE(pWindow, nullptr);
        if (c.bLockPanesFirst) {
            EXPECT_EQ(m_backend.m_lockListeners.size(), 1u);
            ASSERT_TRUE(pBar->SetIndicators(kNoLocks, static_cast<int>(std::size(kNoLocks))));
        }
        EXPECT_TRUE(m_backend.m_lockListeners.empty()) << "a bar without lock panes costs the window system nothing";
        m_backend.m_locks = {true, true, true};
        m_backend.TellKeyLocksListeners();
        EXPECT_EQ(pWindow->m_texts, (std::vector<std::string>{"", "上書き"}));
        EXPECT_EQ(pWindow->m_states, (std::vector<State>{Unset, Unset}));
    }
}

TEST_F(StatusBarLocksTest, ABarStopsListeningWhenItGoesAndIgnoresSignsOnceItsWindowIsGone) {
    fake::StatusBar* pWindow = nullptr;
    std::unique_ptr<CStatusBar> pBar = MakeBar(kMixedPanes, &pWindow);
    ASSERT_EQ(m_backend.m_lockListeners.size(), 1u);
    pBar.reset();
    EXPECT_TRUE(m_backend.m_lockListeners.empty()) << "the backend must never tell a bar that has gone";

    // The frame's window takes the bar's with it; the bar object stays.
    pBar = MakeBar(kMixedPanes, &pWindow);
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
    ASSERT_EQ(pBar->GetSafeHwnd(), nullptr);
    m_backend.m_locks = {true, true, true};
    m_backend.TellKeyLocksListeners();
    EXPECT_EQ(pBar->GetCount(), 0);
    pBar.reset();
    EXPECT_TRUE(m_backend.m_lockListeners.empty());
}

}  // namespace
