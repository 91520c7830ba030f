// The single-document template on its own classes: what a failing document,
// frame or view leaves behind (nothing), and that New and Open re-use the
// one document, frame and view.
#include <CDocument.h>
#include <CFrameWnd.h>
#include <CSingleDocTemplate.h>
#include <CView.h>
#include <CWinApp.h>
#include <TempDir.h>
#include <TestHooks.h>
#include <WinUser.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Constructors add one and destructors take one away, so after a failed open any count other than
// 0 means an object was left behind or destroyed twice.
struct Counts {
    int docs = 0;
    int frames = 0;
    int views = 0;
};
Counts g_live;
// These flags are read at the moment of each call, so a test can switch a failure on for one
// attempt and off again for the next with the same template.
bool g_bFailNewDocument = false;
bool g_bFailFramePreCreate = false;
bool g_bFailFrameCreate = false;
bool g_bFailViewCreate = false;

class CTestDoc : public CDocument {
public:
    static const CRuntimeClass s_runtimeClass;
    CTestDoc() noexcept { ++g_live.docs; }
    ~CTestDoc() override { --g_live.docs; }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    // The failure comes before the base class gets to do anything, so a refused New has not yet
    // touched the title or contents of an open document.
    BOOL OnNewDocument() override { return g_bFailNewDocument ? FALSE : CDocument::OnNewDocument(); }
};
// constinit guarantees initialisation at compile time, so the template can use the description
// whatever order static objects are set up in. The last member is the function that creates an
// instance from it.
constinit const CRuntimeClass CTestDoc::s_runtimeClass{"CTestDoc", &CDocument::s_runtimeClass,
                                                        &AfxCreateObject<CTestDoc>};

// Offers two places to fail: PreCreateWindow, before there is a window, and OnCreate, when the
// base class has already done its part. The template has to clean up after both.
class CTestFrame : public CFrameWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;
    CTestFrame() noexcept { ++g_live.frames; }
    ~CTestFrame() override { --g_live.frames; }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        return g_bFailFramePreCreate ? FALSE : CFrameWnd::PreCreateWindow(cs);
    }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) {
        if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
        // The injected failure comes only after the base class has succeeded, so it leaves a
        // half-built frame to take down. A result of -1 from WM_CREATE stops the creation.
        return g_bFailFrameCreate ? -1 : 0;
    }
    static const MessageEntry s_messageEntries[];
};
constinit const CRuntimeClass CTestFrame::s_runtimeClass{"CTestFrame", &CFrameWnd::s_runtimeClass,
                                                          &AfxCreateObject<CTestFrame>};
constinit const MessageEntry CTestFrame::s_messageEntries[] = {On<WM_CREATE, &CTestFrame::OnCreate>()};
// Messages without an entry here are looked up in the map of CFrameWnd, which the first member
// points to.
constinit const MessageMap CTestFrame::s_messageMap{&CFrameWnd::s_messageMap, s_messageEntries};

class CTestView : public CView {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;
    CTestView() noexcept { ++g_live.views; }
    ~CTestView() override { --g_live.views; }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }
    void OnDraw(CDC*) override {}
    // By the time the view is created the document and the frame already exist, so a failure here
    // makes the template undo the most.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override { return g_bFailViewCreate ? FALSE : CView::PreCreateWindow(cs); }
};
constinit const CRuntimeClass CTestView::s_runtimeClass{"CTestView", &CView::s_runtimeClass,
                                                         &AfxCreateObject<CTestView>};
// No entries of its own: every message goes on to the map of CView.
constinit const MessageMap CTestView::s_messageMap{&CView::s_messageMap, {}};

class DocTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KESTROVA_NO_DIALOGS", "1", 1);
        g_live = {};
        g_bFailNewDocument = g_bFailFramePreCreate = g_bFailFrameCreate = g_bFailViewCreate = false;
        m_pTemplate = new CSingleDocTemplate(128, &CTestDoc::s_runtimeClass, &CTestFrame::s_runtimeClass,
                                             &CTestView::s_runtimeClass);
        // The application takes the template over, which is why the fixture never deletes it.
        m_app.AddDocTemplate(m_pTemplate);
    }
    void TearDown() override {
        // Runs while m_app is still alive, since members are destroyed only after TearDown. A
        // failed test may have left no main window, hence the check.
        if (m_app.m_pMainWnd != nullptr) m_app.m_pMainWnd->DestroyWindow();
        if (!m_files.empty()) std::filesystem::remove_all(m_files);
    }

    // A file that opens, in a folder of this run's own.
    std::string MakeFile(const char* pszName) {
        // The folder is made on the first call, so tests that need no file create none, and
        // TearDown takes an empty path to mean there is nothing to remove.
        if (m_files.empty()) m_files = testsupport::MakeTempDir("kestrova-doc-template");
        const std::filesystem::path path = m_files / pszName;
        // The stream is a temporary and closes at the end of the statement, so the contents are on
        // file before the path is handed out.
        std::ofstream(path) << "x";
        return path.string();
    }

    CWinApp m_app{"DocTemplateTest"};
    std::filesystem::path m_files;
    CSingleDocTemplate* m_pTemplate = nullptr;
};

TEST_F(DocTemplateTest, RegistersItsClassesAndReusesOneDocumentFrameAndView) {
    EXPECT_TRUE(m_pTemplate->IsRegistered());
    EXPECT_EQ(CRuntimeClass::FromName("CTestDoc"), &CTestDoc::s_runtimeClass);
    EXPECT_EQ(CRuntimeClass::FromName("CTestFrame"), &CTestFrame::s_runtimeClass);
    EXPECT_EQ(CRuntimeClass::FromName("CTestView"), &CTestView::s_runtimeClass);

    CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(pDoc, nullptr);
    ASSERT_NE(m_app.m_pMainWnd, nullptr);
    CWnd* pFrame = m_app.m_pMainWnd;
    const std::string strPath = MakeFile("doc-template-test.txt");
    // A null path means New and a real one means Open. The three calls alternate between them, and
    // each must give back the document made by the first.
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(strPath.c_str()), pDoc);
    EXPECT_EQ(pDoc->GetTitle(), "doc-template-test.txt");
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(nullptr), pDoc);
    EXPECT_EQ(pDoc->GetTitle(), "無題");
    EXPECT_EQ(m_app.m_pMainWnd, pFrame);
    // The same pointers alone would not show a second set created on the side and forgotten; the
    // counts rule that out.
    EXPECT_EQ(g_live.docs, 1);
    EXPECT_EQ(g_live.frames, 1);
    EXPECT_EQ(g_live.views, 1);
}

TEST_F(DocTemplateTest, AFailingFirstDocumentLeavesNothingBehind) {
    struct Row {
        const char* name;
        // Null for the row whose path is itself the cause of the failure.
        bool* pFault;
        const char* path;
    };
    const Row rows[] = {
        {"OnNewDocument fails", &g_bFailNewDocument, nullptr},
        {"the file cannot be opened", nullptr, "/nonexistent/doc-template-test"},
        {"the frame's PreCreateWindow fails", &g_bFailFramePreCreate, nullptr},
        {"the frame's creation fails", &g_bFailFrameCreate, nullptr},
        {"the view's creation fails", &g_bFailViewCreate, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.pFault) *row.pFault = true;
        EXPECT_EQ(m_pTemplate->OpenDocumentFile(row.path), nullptr);
        // Switched off at once, so that each row runs with its own fault alone and the attempt
        // after the loop with none.
        if (row.pFault) *row.pFault = false;
        // Windows may be deleted through queued events, so the queue has to be emptied before the
        // counts can be trusted to show 0.
        platform::testing::PumpEvents();
        EXPECT_EQ(m_app.m_pMainWnd, nullptr);
        EXPECT_EQ(m_pTemplate->GetDocument(), nullptr);
        EXPECT_EQ(g_live.docs, 0);
        EXPECT_EQ(g_live.frames, 0);
        EXPECT_EQ(g_live.views, 0);
    }
    // Nothing of the failures sticks: the next attempt succeeds.
    EXPECT_NE(m_pTemplate->OpenDocumentFile(nullptr), nullptr);
    EXPECT_NE(m_app.m_pMainWnd, nullptr);
}

TEST_F(DocTemplateTest, ALaterFailingNewLeavesTheDocumentAsItWas) {
    const std::string strPath = MakeFile("doc-template-later.txt");
    CDocument* pDoc = m_pTemplate->OpenDocumentFile(strPath.c_str());
    ASSERT_NE(pDoc, nullptr);
    g_bFailNewDocument = true;
    // The failed New reports null although the template still has a document: the caller learns
    // that nothing new was made, and the opened file keeps its title, document and window.
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(pDoc->GetTitle(), "doc-template-later.txt");
    EXPECT_EQ(m_pTemplate->GetDocument(), pDoc);
    EXPECT_NE(m_app.m_pMainWnd, nullptr);
}

// Work already queued when UpdateWindow starts closes the window: a close
// box clicked at start-up, say. UpdateWindow delivers it while it waits for
// the screen or paints, and must then leave the window alone (it may have
// been freed) and report that it went away.
TEST_F(DocTemplateTest, UpdateWindowSurvivesAndReportsAWindowClosedByWorkItDelivers) {
    struct Row {
        const char* name;
        bool bOnScreenFirst;  // the frame is already on screen when UpdateWindow starts
        int nCloseTakesMs;    // how long the closing work runs on after the close
    };
    // Past the wait's one-second limit the paint goes on with the closed
    // window's deletion already queued: the first row reaches the freed
    // window if the paint touches it, on any machine at any speed.
    const Row rows[] = {
        {"closed while waiting for the screen, which takes too long", false, 1100},
        {"closed while waiting for the screen", false, 0},
        {"closed by work delivered while painting", true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A template of its own: a closed frame leaves its document behind.
        auto* pTemplate = new CSingleDocTemplate(128, &CTestDoc::s_runtimeClass, &CTestFrame::s_runtimeClass,
                                                 &CTestView::s_runtimeClass);
        m_app.AddDocTemplate(pTemplate);
        ASSERT_NE(pTemplate->OpenDocumentFile(nullptr), nullptr);
        CWnd* pFrame = m_app.m_pMainWnd;
        ASSERT_NE(pFrame, nullptr);
        // Taken while the frame is alive. After the close pFrame may point to freed memory, so
        // from then on UpdateWindow is given only the handle.
        HWND hWnd = pFrame->GetSafeHwnd();
        pFrame->ShowWindow(SW_SHOW);
        if (row.bOnScreenFirst) {
            ASSERT_TRUE(platform::testing::WaitUntilExposed(hWnd));
            ASSERT_TRUE(::UpdateWindow(hWnd)) << "a frame on screen paints";
        }
        // A queued call does not run here but when events are next delivered, which is inside the
        // UpdateWindow below. The pointer and the delay are captured by value, so the call depends
        // on no local variable.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pFrame, nMs = row.nCloseTakesMs] {
                pFrame->SendMessage(WM_CLOSE);
                // In the first row the work runs on for 1100 ms after the close, past the
                // one-second limit, so the wait has run out by the time UpdateWindow gets control
                // back.
                std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
            },
            Qt::QueuedConnection);
        EXPECT_FALSE(::UpdateWindow(hWnd));
        EXPECT_EQ(m_app.m_pMainWnd, nullptr) << "the close ran while UpdateWindow was busy";
        // Delivers the deletions the close has queued, so that the counts below can reach 0. The
        // document count is not checked, because the closed frame leaves its document with the
        // template.
        platform::testing::PumpEvents();
        EXPECT_EQ(g_live.frames, 0);
        EXPECT_EQ(g_live.views, 0);
    }
}

}  // namespace
