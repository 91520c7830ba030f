// UpdateWindow on a frame the single-document template made, when work it
// delivers while it waits or paints closes that frame. (The template's own
// logic is tested without a display, in tests/unit/DocTemplateTest.cpp.)
#include <CDocument.h>
#include <CFrameWnd.h>
#include <CSingleDocTemplate.h>
#include <CView.h>
#include <CWinApp.h>
#include <CountedDocClasses.h>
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

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KESTROVA_NO_DIALOGS", "1", 1);
        g_live = {};
        m_pTemplate = new CSingleDocTemplate(128, &CTestDoc::s_runtimeClass, &CTestFrame::s_runtimeClass,
                                             &CTestView::s_runtimeClass);
        m_app.AddDocTemplate(m_pTemplate);
    }
    void TearDown() override {
        if (m_app.m_pMainWnd != nullptr) m_app.m_pMainWnd->DestroyWindow();
    }

    CWinApp m_app{"UpdateWindowTest"};
    CSingleDocTemplate* m_pTemplate = nullptr;
};

// Work already queued when UpdateWindow starts closes the window: a close
// box clicked at start-up, say. UpdateWindow delivers it while it waits for
// the screen or paints, and must then leave the window alone (it may have
// been freed) and report that it went away.
TEST_F(UpdateWindowTest, UpdateWindowSurvivesAndReportsAWindowClosedByWorkItDelivers) {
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
        HWND hWnd = pFrame->GetSafeHwnd();
        pFrame->ShowWindow(SW_SHOW);
        if (row.bOnScreenFirst) {
            ASSERT_TRUE(platform::testing::WaitUntilExposed(hWnd));
            ASSERT_TRUE(::UpdateWindow(hWnd)) << "a frame on screen paints";
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pFrame, nMs = row.nCloseTakesMs] {
                pFrame->SendMessage(WM_CLOSE);
                std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
            },
            Qt::QueuedConnection);
        EXPECT_FALSE(::UpdateWindow(hWnd));
        EXPECT_EQ(m_app.m_pMainWnd, nullptr) << "the close ran while UpdateWindow was busy";
        platform::testing::PumpEvents();
        EXPECT_EQ(g_live.frames, 0);
        EXPECT_EQ(g_live.views, 0);
    }
}

}  // namespace
