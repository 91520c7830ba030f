// The single-document template on its own classes, on a backend with no
// window system: what a failing document, frame or view leaves behind
// (nothing), and that New and Open re-use the one document, frame and view.
#include "FakeBackend.h"

#include <CDocument.h>
#include <CFrameWnd.h>
#include <CSingleDocTemplate.h>
#include <CView.h>
#include <CWinApp.h>
#include <CountedDocClasses.h>
#include <TempDir.h>
#include <WinUser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Opens documents through one CSingleDocTemplate on a fake backend and checks what
// OpenDocumentFile returns, whether the application has a main window, and how many documents,
// frames and views are alive. The counts in g_live and the fault switches are globals shared with
// the counted classes, so SetUp resets both before each test. A test then turns on a fault or
// makes a real file where it needs one. TearDown destroys a main window that is still there and
// afterwards removes the files.
class DocTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_live = {};
        // A test may end with its switch still on, as the one for a later failing New does.
        // Without this reset the next test's first document would fail too.
        g_bFailNewDocument = g_bFailFramePreCreate = g_bFailFrameCreate = g_bFailViewCreate = false;
        m_pTemplate = new CSingleDocTemplate(128, &CTestDoc::s_runtimeClass, &CTestFrame::s_runtimeClass,
                                             &CTestView::s_runtimeClass);
        // The fixture keeps a plain pointer and never deletes the template itself, as this call
        // hands it to the application.
        m_app.AddDocTemplate(m_pTemplate);
    }
    void TearDown() override {
        // Must come before the members go, since the window needs the application and the backend.
        // The pointer is null when no open succeeded or the test closed the frame.
        if (m_app.m_pMainWnd != nullptr) m_app.m_pMainWnd->DestroyWindow();
        // The path stays empty unless MakeFile was called.
        if (!m_files.empty()) std::filesystem::remove_all(m_files);
    }

    // A file that opens, in a folder of this run's own.
    std::string MakeFile(const char* pszName) {
        // The first call makes the folder and later calls in the same test share it.
        if (m_files.empty()) m_files = testsupport::MakeTempDir("kestrova-doc-template");
        const std::filesystem::path path = m_files / pszName;
        // The temporary stream is closed at the end of the statement, so the content is on file
        // before the path is returned.
        std::ofstream(path) << "x";
        return path.string();
    }

    // Declared before the application so that it is built first and destroyed last.
    fake::Backend m_backend;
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
    // The same pointer with a new title shows that the document was loaded again, not replaced.
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(strPath.c_str()), pDoc);
    EXPECT_EQ(pDoc->GetTitle(), "doc-template-test.txt");
    // A null path means New. The title returns to the untitled one, and the counts below still
    // stand at one of each.
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(nullptr), pDoc);
    EXPECT_EQ(pDoc->GetTitle(), "無題");
    EXPECT_EQ(m_app.m_pMainWnd, pFrame);
    EXPECT_EQ(g_live.docs, 1);
    EXPECT_EQ(g_live.frames, 1);
    EXPECT_EQ(g_live.views, 1);
}

TEST_F(DocTemplateTest, AFailingFirstDocumentLeavesNothingBehind) {
    struct Row {
        const char* name;
        bool* pFault;
        const char* path;
    };
    // The faults follow the order of the work, from the document to the view's window. The file
    // row has no switch, as its path alone makes the open fail.
    const Row rows[] = {
        {"OnNewDocument fails", &g_bFailNewDocument, nullptr},
        {"the file cannot be opened", nullptr, "/nonexistent/doc-template-test"},
        {"the frame's PreCreateWindow fails", &g_bFailFramePreCreate, nullptr},
        {"the frame's creation fails", &g_bFailFrameCreate, nullptr},
        {"the view's creation fails", &g_bFailViewCreate, nullptr},
        {"the window system refuses the view's window", &m_backend.m_bRefuseViews, nullptr},
    };
    // The rows share one template, so each also shows that the failure before it left the template
    // usable.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.pFault) *row.pFault = true;
        EXPECT_EQ(m_pTemplate->OpenDocumentFile(row.path), nullptr);
        // Switched off before the next row, which must fail by its own fault alone.
        if (row.pFault) *row.pFault = false;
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
    // Null reports that this New failed. It does not mean that the template lost its document,
    // which the checks below find unchanged.
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(pDoc->GetTitle(), "doc-template-later.txt");
    EXPECT_EQ(m_pTemplate->GetDocument(), pDoc);
    EXPECT_NE(m_app.m_pMainWnd, nullptr);
}

TEST_F(DocTemplateTest, TheFirstFrameIsTheMainWindowWithItsViewAsClientAndGoesWithIt) {
    CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(pDoc, nullptr);
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_app.m_pMainWnd);
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(pFrame->GetActiveView(), nullptr);
    EXPECT_EQ(pFrame->GetActiveView()->GetDocument(), pDoc);
    // Compares the handle the backend received as client with the view's own, so a view that was
    // created but never placed in the frame fails here.
    EXPECT_EQ(m_backend.Frame()->m_hClient, pFrame->GetActiveView()->GetSafeHwnd());
    // Closing destroys the frame object as well as its window, so pFrame and its view must not be
    // used after this line.
    pFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(m_backend.m_nQuits, 1) << "the main window's end ends the loop";
    EXPECT_EQ(g_live.frames, 0);
    EXPECT_EQ(g_live.views, 0);
    EXPECT_EQ(g_live.docs, 1) << "the document stays with its template";
}

}  // namespace
