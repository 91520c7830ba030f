// Commands by number along view → document → frame → application, each
// falling back along its own chain of maps; the update pass enables exactly
// what some table handles unless an update handler decides.
#include <AfxRes.h>
#include <CDocument.h>
#include <CFrameWnd.h>
#include <CView.h>
#include <CWinApp.h>
#include <TestHooks.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Who ran which command, across all targets, in order.
std::vector<std::string> g_handled;

// Each number is mapped in a chosen set of tables, so the text left in g_handled tells which
// target won. The single numbers 32800 to 32807 lie below the range 32810 to 32819, so none of
// them can reach the frame's range handler by accident.
constexpr UINT ID_VIEW_ONLY = 32800;         // view and document both map it
constexpr UINT ID_VIEW_BASE = 32801;         // the view's base class maps it
constexpr UINT ID_DOC = 32802;
constexpr UINT ID_FRAME = 32803;
constexpr UINT ID_APP = 32804;
constexpr UINT ID_NOBODY = 32805;
constexpr UINT ID_UPDATE_DISABLES = 32806;   // handled by the app, the document's update handler disables it
constexpr UINT ID_UPDATE_ONLY = 32807;       // no handler, the frame's update handler enables and checks it
constexpr UINT ID_RANGE_FIRST = 32810;       // the frame's range handler
constexpr UINT ID_RANGE_LAST = 32819;
constexpr UINT ID_RANGE_UPDATE = 32813;      // inside the range; the view's update handler checks it

// Gives the view a chain of two test maps, so that a command can miss in the derived table and
// still be found in a base class's.
class CBaseTestView : public CView {
public:
    // Public because the map of a derived class takes its address as the next link of the chain.
    static const MessageMap s_messageMap;
    // Routing asks the object for its map through this virtual call. A class that adds entries
    // without overriding it would be searched from its base class's map on, and its own entries
    // would not be found.
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }
    void OnDraw(CDC*) override {}

protected:
    void OnViewBase() { g_handled.push_back("base view"); }

private:
    static const MessageEntry s_messageEntries[];
};
// The initializer of a static member is in class scope, so it may name the protected handlers.
// constinit makes the build fail if the table ever needed work at run time, so no map can be read
// before it is filled.
constinit const MessageEntry CBaseTestView::s_messageEntries[] = {
    OnCommand<ID_VIEW_BASE, &CBaseTestView::OnViewBase>(),
};
constinit const MessageMap CBaseTestView::s_messageMap{&CView::s_messageMap, s_messageEntries};

class CTestView : public CBaseTestView {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

protected:
    void OnViewOnly() { g_handled.push_back("view"); }
    // Sets the check mark as well as the enabled state, so the row for 32813 can tell this handler
    // from the pass's own answer, which would leave the command enabled but unchecked.
    void OnUpdateRange(CCmdUI* pCmdUI) {
        pCmdUI->Enable(true);
        pCmdUI->SetCheck(1);
    }

private:
    static const MessageEntry s_messageEntries[];
};
// ID_RANGE_UPDATE has an update entry here but no command entry. Running 32813 therefore passes
// the view by and ends in the frame's range handler, while its look is decided here.
constinit const MessageEntry CTestView::s_messageEntries[] = {
    OnCommand<ID_VIEW_ONLY, &CTestView::OnViewOnly>(),
    OnUpdateCommand<ID_RANGE_UPDATE, &CTestView::OnUpdateRange>(),
};
constinit const MessageMap CTestView::s_messageMap{&CBaseTestView::s_messageMap, s_messageEntries};

class CTestDoc : public CDocument {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

protected:
    // No row expects this text, so the first row fails if the document is asked before the view or
    // in addition to it.
    void OnViewOnly() { g_handled.push_back("document (shadowed)"); }
    void OnDoc() { g_handled.push_back("document"); }
    // Leaves the check mark alone, so the row that uses it expects the 0 it started with.
    void OnUpdateDisables(CCmdUI* pCmdUI) { pCmdUI->Enable(false); }

private:
    static const MessageEntry s_messageEntries[];
};
constinit const MessageEntry CTestDoc::s_messageEntries[] = {
    OnCommand<ID_VIEW_ONLY, &CTestDoc::OnViewOnly>(),
    OnCommand<ID_DOC, &CTestDoc::OnDoc>(),
    OnUpdateCommand<ID_UPDATE_DISABLES, &CTestDoc::OnUpdateDisables>(),
};
constinit const MessageMap CTestDoc::s_messageMap{&CDocument::s_messageMap, s_messageEntries};

class CTestFrame : public CFrameWnd {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

protected:
    void OnFrame() { g_handled.push_back("frame"); }
    // Writes the number it was given into the record, so that a range handler called with a wrong
    // number, such as the first of its range, does not pass for a right one.
    void OnRange(UINT nID) { g_handled.push_back("frame range " + std::to_string(nID)); }
    void OnUpdateOnly(CCmdUI* pCmdUI) {
        pCmdUI->Enable(true);
        pCmdUI->SetCheck(1);
    }

private:
    static const MessageEntry s_messageEntries[];
};
// One entry covers 32810 to 32819, both ends included. ID_UPDATE_ONLY has no command entry in this
// or the other tables, so running it does nothing although it shows as enabled.
constinit const MessageEntry CTestFrame::s_messageEntries[] = {
    OnCommand<ID_FRAME, &CTestFrame::OnFrame>(),
    OnCommandRange<ID_RANGE_FIRST, ID_RANGE_LAST, &CTestFrame::OnRange>(),
    OnUpdateCommand<ID_UPDATE_ONLY, &CTestFrame::OnUpdateOnly>(),
};
constinit const MessageMap CTestFrame::s_messageMap{&CFrameWnd::s_messageMap, s_messageEntries};

class CTestApp : public CWinApp {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

protected:
    void OnApp() { g_handled.push_back("application"); }
    // Runs even though the document shows the command as disabled: the enabled state concerns the
    // update pass, and a WM_COMMAND sent straight to the frame is not held back by it.
    void OnDisabledByDoc() { g_handled.push_back("application (disabled)"); }

private:
    static const MessageEntry s_messageEntries[];
};
constinit const MessageEntry CTestApp::s_messageEntries[] = {
    OnCommand<ID_APP, &CTestApp::OnApp>(),
    OnCommand<ID_UPDATE_DISABLES, &CTestApp::OnDisabledByDoc>(),
};
constinit const MessageMap CTestApp::s_messageMap{&CWinApp::s_messageMap, s_messageEntries};

class CommandRoutingTest : public ::testing::Test {
protected:
    // g_handled is global and outlives the fixture, so it is emptied here. The two calls below
    // make the two links of the route: the view to its document, and the frame to its active view.
    void SetUp() override {
        g_handled.clear();
        m_doc.AddView(&m_view);
        m_frame.SetActiveView(&m_view);
    }
    // The frame lets go of the view while both still exist, before the members are destroyed.
    void TearDown() override { m_frame.SetActiveView(nullptr); }

    // What a menu item or accelerator does: WM_COMMAND to the frame.
    void Invoke(UINT nID) { m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0); }

    // Members are destroyed in reverse order, so the frame goes first, then the view, then its
    // document, and the application last.
    CTestApp m_app;
    CTestDoc m_doc;
    CTestView m_view;
    CTestFrame m_frame;
};

struct RouteCase {
    const char* name;
    UINT nID;
    std::vector<std::string> handled;  // what running the command did
    bool bEnabled;                     // what the update pass shows
    int nCheck;
    bool bUpdateHandler = false;       // an update handler decides (and leaves what it does not set)
};

// Each row is run first and then only asked about. The second half must give its answers without
// running a handler.
TEST_F(CommandRoutingTest, EachCommandReachesTheFirstTargetThatMapsItAndIsEnabledExactlyThen) {
    // The range rows use 32810 + 4 = 32814 for the middle, 32819 for the last number taken and
    // 32819 + 1 = 32820 for the first one refused.
    const RouteCase cases[] = {
        {"view before document", ID_VIEW_ONLY, {"view"}, true, 0},
        {"view's base class before document", ID_VIEW_BASE, {"base view"}, true, 0},
        {"document", ID_DOC, {"document"}, true, 0},
        {"frame", ID_FRAME, {"frame"}, true, 0},
        {"application", ID_APP, {"application"}, true, 0},
        {"no table handles it: disabled", ID_NOBODY, {}, false, 0},
        {"update handler disables a handled command", ID_UPDATE_DISABLES, {"application (disabled)"}, false, 0, true},
        {"update handler enables and checks without a handler", ID_UPDATE_ONLY, {}, true, 1, true},
        {"range handler gets the number", ID_RANGE_FIRST + 4, {"frame range 32814"}, true, 0},
        {"range ends are inclusive", ID_RANGE_LAST, {"frame range 32819"}, true, 0},
        {"just past the range", ID_RANGE_LAST + 1, {}, false, 0},
        {"view's update handler decides inside the frame's range", ID_RANGE_UPDATE, {"frame range 32813"}, true, 1,
         true},
    };
    for (const RouteCase& row : cases) {
        SCOPED_TRACE(row.name);
        g_handled.clear();
        Invoke(row.nID);
        EXPECT_EQ(g_handled, row.handled);

        // Emptied again so that the last check of the row sees only what the query and the update
        // pass did.
        g_handled.clear();
        // The query tells whether a handler exists, not how the command looks. It is true for
        // ID_UPDATE_DISABLES, which shows as disabled, and false for ID_UPDATE_ONLY, which shows
        // as enabled.
        EXPECT_EQ(m_frame.OnCmdMsg(row.nID, CN_QUERY_COMMAND, nullptr), !row.handled.empty());
        CCmdUI cmdUI(row.nID);
        // Starts from the opposite of the expected state, so a pass that changes nothing fails in
        // every row.
        cmdUI.m_bEnabled = !row.bEnabled;
        // Without an update handler the pass itself clears the check mark.
        cmdUI.m_nCheck = row.bUpdateHandler ? 0 : 1;
        AfxUpdateCommandUI(m_frame, cmdUI);
        EXPECT_EQ(cmdUI.m_bEnabled, row.bEnabled);
        EXPECT_EQ(cmdUI.m_nCheck, row.nCheck);
        EXPECT_TRUE(g_handled.empty()) << "the update pass ran a command";
    }
}

TEST_F(CommandRoutingTest, UnhandledCommandGoesToDefaultProcessing) {
    platform::testing::StartEventLog();
    platform::testing::ClearEvents();
    Invoke(ID_NOBODY);
    EXPECT_EQ(platform::testing::CountEvents(platform::testing::Event::DefaultProcessing, WM_COMMAND), 1);
    Invoke(ID_FRAME);
    // The log is not cleared between the two commands, so a count still at 1 means that the
    // handled command added nothing.
    EXPECT_EQ(platform::testing::CountEvents(platform::testing::Event::DefaultProcessing, WM_COMMAND), 1);
}

TEST_F(CommandRoutingTest, WithoutAnActiveViewTheDocumentIsOffTheRoute) {
    // Cuts only the frame's link. The view still belongs to the document, which shows that the
    // route to the document runs through the active view.
    m_frame.SetActiveView(nullptr);
    for (const UINT nID : {ID_VIEW_ONLY, ID_DOC}) {
        SCOPED_TRACE(nID);
        Invoke(nID);
        EXPECT_TRUE(g_handled.empty());
        CCmdUI cmdUI(nID);
        AfxUpdateCommandUI(m_frame, cmdUI);
        EXPECT_FALSE(cmdUI.m_bEnabled);
    }
    // The loop has left g_handled empty, so the comparison also proves that nothing before the
    // application took the command.
    Invoke(ID_APP);
    EXPECT_EQ(g_handled, std::vector<std::string>{"application"});
}

TEST_F(CommandRoutingTest, ViewRoutesToItsDocumentOnly) {
    // A view asked directly (its own route) falls back to its document, not
    // to the frame or the application.
    EXPECT_TRUE(m_view.OnCmdMsg(ID_DOC, CN_COMMAND, nullptr));
    EXPECT_EQ(g_handled, std::vector<std::string>{"document"});
    EXPECT_FALSE(m_view.OnCmdMsg(ID_FRAME, CN_COMMAND, nullptr));
    EXPECT_FALSE(m_view.OnCmdMsg(ID_APP, CN_COMMAND, nullptr));
}

}  // namespace
