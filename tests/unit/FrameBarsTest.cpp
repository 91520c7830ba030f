// A frame and its bars on a backend with no window system: where a bar
// docks for the sides the bar and the frame allow, which bars the frame
// knows, the View commands that show and hide them, the toolbar's command
// states, and the caption the frame shows for its document.
#include "FakeBackend.h"

#include <AfxRes.h>
#include <CDocument.h>
#include <CFrameWnd.h>
#include <CStatusBar.h>
#include <CToolBar.h>
#include <CView.h>
#include <CWinApp.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives CFrameWnd with its tool bars, status bar and view over a fake backend, then reads back
// what the fake windows recorded: docking sides, button states, titles and the client window. The
// fixture creates the frame's window before each test and destroys it afterwards. Commands find
// their way through message maps: the test frame handles one command, leaves another without a
// handler and falls back on CFrameWnd's map for the View commands. Frames delete themselves with
// their windows while the bars belong to the test, so either side may go first.
constexpr UINT ID_HANDLED = 32900;  // the frame handles it
constexpr UINT ID_UNHANDLED = 32901;

// Adds a single command to CFrameWnd's map. Its handler is empty because the tests ask only
// whether the command has a route, not what it does.
class CTestFrame : public CFrameWnd {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

private:
    void OnHandled() {}
    static const MessageEntry s_messageEntries[];
};
// Both tables are initialized at compile time, so the link to the base class's map does not depend
// on the order in which static objects are built.
constinit const MessageEntry CTestFrame::s_messageEntries[] = {OnCommand<ID_HANDLED, &CTestFrame::OnHandled>()};
constinit const MessageMap CTestFrame::s_messageMap{&CFrameWnd::s_messageMap, s_messageEntries};

// A frame whose PreCreateWindow may take FWS_ADDTOTITLE away.
class CPlainFrame : public CFrameWnd {
public:
    explicit CPlainFrame(bool bAddToTitle) noexcept : m_bAddToTitle(bAddToTitle) {}
    // Clears the bit in the creation data, before the window exists. With m_bAddToTitle true the
    // style is left as it came, not set, so those rows rely on the frame having the bit already.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        if (!m_bAddToTitle) cs.style &= ~FWS_ADDTOTITLE;
        return TRUE;
    }

private:
    bool m_bAddToTitle;
};

// A view that draws nothing. The creation context names a view by its runtime class, so this one
// carries the function that makes it.
class CTestView : public CView {
public:
    static const CRuntimeClass s_runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    void OnDraw(CDC*) override {}
};
constinit const CRuntimeClass CTestView::s_runtimeClass{"CTestView", &CView::s_runtimeClass,
                                                         &AfxCreateObject<CTestView>};

class FrameBarsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_pFrame->Create("窓", nullptr)); }
    void TearDown() override {
        // A test that destroys the frame itself must set the pointer to null, or this would call
        // into a deleted object.
        if (m_pFrame != nullptr) m_pFrame->DestroyWindow();
    }

    // Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. On failure the caller still gets a bar, but one without a window.
    std::unique_ptr<CToolBar> MakeToolBar(DWORD dwStyle, UINT nID = AFX_IDW_TOOLBAR) {
        auto pBar = std::make_unique<CToolBar>();
        EXPECT_TRUE(pBar->CreateEx(m_pFrame, TBSTYLE_FLAT, dwStyle, CRect(), nID));
        return pBar;
    }

    // Declared first, so the backend is there before the application and the frame are made, and
    // outlives the application.
    fake::Backend m_backend;
    CWinApp m_app{"FrameBarsTest"};
    // Deletes itself when its window is destroyed; null once it has.
    CTestFrame* m_pFrame = new CTestFrame;
};

TEST_F(FrameBarsTest, ABarDocksOnTheFirstSideOfItsAlignmentThatBothAllow) {
    constexpr DWORD ANY = CBRS_ALIGN_ANY, TOP = CBRS_ALIGN_TOP, BOTTOM = CBRS_ALIGN_BOTTOM, LEFT = CBRS_ALIGN_LEFT,
                    RIGHT = CBRS_ALIGN_RIGHT;
    struct Row {
        const char* name;
        DWORD dwAlign;  // the bar's style: where it sits first
        DWORD dwBarDocking;
        DWORD dwFrameDocking;
        DWORD dwSide;
        DWORD dwAllowed;
    };
    // The sides both allow are the common bits of the two masks; the bar takes the first of its
    // alignment among them. With TOP | RIGHT, a bar allowing ANY and a frame allowing LEFT |
    // RIGHT, the common sides are LEFT | RIGHT, so top drops out and right is left. With LEFT
    // against a frame allowing BOTTOM nothing matches: the bar sits at the top, while the allowed
    // mask stays BOTTOM.
    const Row rows[] = {
        {"top where everything is allowed", TOP, ANY, ANY, TOP, ANY},
        {"bottom where everything is allowed", BOTTOM, ANY, ANY, BOTTOM, ANY},
        {"of several sides the first, top, bottom, left, right", LEFT | RIGHT | BOTTOM, ANY, ANY, BOTTOM, ANY},
        {"left before right", LEFT | RIGHT, ANY, ANY, LEFT, ANY},
        {"the frame takes away the first side", TOP | RIGHT, ANY, LEFT | RIGHT, RIGHT, LEFT | RIGHT},
        {"the bar takes away the first side", TOP | BOTTOM, BOTTOM, ANY, BOTTOM, BOTTOM},
        {"the sides both allow only", ANY, LEFT | TOP, RIGHT | TOP, TOP, TOP},
        {"no side of the alignment allowed: top, and the bar may go nowhere else", LEFT, ANY, BOTTOM, TOP, BOTTOM},
        {"a bar that does not dock stays where it is", TOP, 0, ANY, TOP, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bar lives for one row only, so each row docks a new one in the same frame.
        const std::unique_ptr<CToolBar> pBar = MakeToolBar(static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | row.dwAlign);
        pBar->EnableDocking(row.dwBarDocking);
        // The frame is shared by all rows, so this call has to replace the sides of the row
        // before. Were they added up, the LEFT | RIGHT row would still allow ANY.
        m_pFrame->EnableDocking(row.dwFrameDocking);
        m_pFrame->DockControlBar(pBar.get());
        const auto& docked = m_backend.Frame()->m_docked;
        const auto it = docked.find(pBar->GetSafeHwnd());
        ASSERT_NE(it, docked.end());
        EXPECT_EQ(it->second.dwSide, row.dwSide);
        EXPECT_EQ(it->second.dwAllowed, row.dwAllowed);
    }
}

TEST_F(FrameBarsTest, TheFrameKnowsItsBarsUntilTheyGo) {
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_TOOLBAR), nullptr);
    std::unique_ptr<CToolBar> pToolBar = MakeToolBar(static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_TOP);
    auto pStatusBar = std::make_unique<CStatusBar>();
    ASSERT_TRUE(pStatusBar->Create(m_pFrame));
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_TOOLBAR), pToolBar.get());
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_STATUS_BAR), pStatusBar.get());
    EXPECT_EQ(pToolBar->GetDockingFrame(), m_pFrame);

    pToolBar.reset();
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_TOOLBAR), nullptr) << "a deleted bar leaves its frame";
    // A pointer to the deleted tool bar left in the frame's list would be followed here.
    m_pFrame->OnIdleUpdateCmdUI();  // walks the bars it still has
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_STATUS_BAR), pStatusBar.get());

    // A frame that goes first lets go of its bars, whose windows go with its own.
    m_pFrame->DestroyWindow();
    // The frame has deleted itself with its window; null keeps TearDown from destroying it again.
    m_pFrame = nullptr;
    // The status bar object outlives the frame, so its pointer back to the frame must have been
    // cleared.
    EXPECT_EQ(pStatusBar->GetDockingFrame(), nullptr);
    EXPECT_FALSE(pStatusBar->IsVisible());
}

TEST_F(FrameBarsTest, ABarIsMadeOnlyOnceAndOnlyInAFrameWithAWindow) {
    const std::unique_ptr<CToolBar> pBar = MakeToolBar(static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_TOP);
    EXPECT_FALSE(pBar->CreateEx(m_pFrame)) << "a second window for the same bar";
    CToolBar orphan;
    EXPECT_FALSE(orphan.CreateEx(nullptr));
    CFrameWnd windowless;
    // This frame object exists but Create was never called on it, so there is no window to be a
    // parent.
    EXPECT_FALSE(orphan.CreateEx(&windowless));
    EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
}

TEST_F(FrameBarsTest, ViewCommandsShowAndHideTheBarWithTheirIdAndCheckWhileItShows) {
    const std::unique_ptr<CToolBar> pToolBar = MakeToolBar(static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_TOP);
    // Asks the frame for a command's state and returns the enabled flag with the check mark, so
    // {true, 1} is an enabled, checked item and {false, 0} a disabled, unchecked one.
    auto Check = [this](UINT nID) {
        CCmdUI cmdUI(nID);
        AfxUpdateCommandUI(*m_pFrame, cmdUI);
        return std::pair{cmdUI.m_bEnabled, cmdUI.m_nCheck};
    };
    EXPECT_EQ(Check(ID_VIEW_TOOLBAR), (std::pair{true, 1}));
    EXPECT_EQ(Check(ID_VIEW_STATUS_BAR), (std::pair{false, 0})) << "no status bar: disabled";
    // The same command works both ways: sent first it hides the visible bar, sent again it shows
    // it.
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_FALSE(pToolBar->IsVisible());
    EXPECT_EQ(Check(ID_VIEW_TOOLBAR), (std::pair{true, 0}));
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_TRUE(pToolBar->IsVisible());
    EXPECT_EQ(Check(ID_VIEW_TOOLBAR), (std::pair{true, 1}));
}

TEST_F(FrameBarsTest, TheIdleUpdateEnablesExactlyTheButtonsWhoseCommandsHaveARoute) {
    const std::unique_ptr<CToolBar> pBar = MakeToolBar(static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_TOP);
    // Goes through the handle to the fake window behind the bar, where button states are recorded;
    // the cast gives null if the window is of another kind.
    auto* pWindow = dynamic_cast<fake::ToolBar*>(platform::FromHandle(pBar->GetSafeHwnd()));
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(pWindow->SetButtons({ID_HANDLED, 0, ID_UNHANDLED, ID_VIEW_TOOLBAR}, 0, 16, 15, true, true));
    m_pFrame->OnIdleUpdateCmdUI();
    // One flag for each item, the separator included. Item 0 has the test frame's handler and item
    // 3 is routed by CFrameWnd, while item 2 has none and goes from enabled to disabled.
    EXPECT_EQ(pWindow->m_enabled, (std::vector<bool>{true, true, false, true})) << "separators are left alone";
    EXPECT_EQ(pBar->GetCount(), 4);
    EXPECT_EQ(pBar->GetItemID(2), ID_UNHANDLED);
    // Four items have the indexes 0 to 3; an index just past the end gives 0.
    EXPECT_EQ(pBar->GetItemID(4), 0u);
}

TEST_F(FrameBarsTest, TheCaptionJoinsTheDocumentsTitleWhileTheFrameAddsIt) {
    struct Row {
        const char* name;
        bool bAddToTitle;
        bool bView;
        bool bDocument;
        const char* caption;
    };
    const Row rows[] = {
        {"document and window title", true, true, true, "文書 - 窓"},
        {"no document: the window title", true, true, false, "窓"},
        {"no view: the window title", true, false, true, "窓"},
        {"without FWS_ADDTOTITLE the window title only", false, true, true, "窓"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the frame is made and still alive when DestroyWindow runs at the end of
        // the row, so the view never outlasts its document.
        CDocument doc;
        doc.SetTitle("文書");
        CCreateContext context;
        // Without a view class the frame gets no view, and so no link to the document, even though
        // the context names one.
        context.m_pNewViewClass = row.bView ? &CTestView::s_runtimeClass : nullptr;
        context.m_pCurrentDoc = row.bDocument ? &doc : nullptr;
        auto* pFrame = new CPlainFrame(row.bAddToTitle);
        ASSERT_TRUE(pFrame->Create("窓", &context));
        // The fixture's frame still has its window, so the checks below rely on Frame() giving the
        // window made last.
        const fake::FrameWindow* pWindow = m_backend.Frame();
        ASSERT_NE(pWindow, nullptr);
        EXPECT_EQ(pWindow->m_strTitle, row.caption);
        if (row.bView) {
            CView* pView = pFrame->GetActiveView();
            ASSERT_NE(pView, nullptr);
            const auto* pViewWindow = dynamic_cast<fake::Window<platform::NativeWindow>*>(platform::FromHandle(pView->GetSafeHwnd()));
            ASSERT_NE(pViewWindow, nullptr);
            EXPECT_EQ(pViewWindow->m_strAccessibleName, row.bDocument ? "文書" : "窓")
                << "screen readers name the view after its document";
            EXPECT_EQ(pWindow->m_hClient, pView->GetSafeHwnd()) << "the view is the client window";
            if (row.bDocument) {
                // The title changes after the frame was built, and nothing else is called before
                // the check: the document itself has to bring about the new caption.
                doc.SetTitle("改題");
                EXPECT_EQ(pWindow->m_strTitle, row.bAddToTitle ? "改題 - 窓" : "窓") << "a new title shows at once";
            }
        }
        pFrame->DestroyWindow();
    }
}

}  // namespace
