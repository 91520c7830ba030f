// The application as started by its InitInstance, driven through the
// framework's commands (WM_COMMAND to the main frame, as menus, toolbar and
// accelerators send them): New, Open, Save, Save As, the recent-file
// entries and the About box, on the real template, frame, view and document.
#include <AfxRes.h>
#include <CDocument.h>
#include <CFrameWnd.h>
#include <CKestrovaApp.h>
#include <CKestrovaDoc.h>
#include <CKestrovaView.h>
#include <CRecentFileList.h>
#include <CSingleDocTemplate.h>
#include <windows/DialogWindow.h>
#include <GlReadBack.h>
#include <KestrovaResources.h>
#include <Resource.h>
#include <windows/ResourceImages.h>
#include <TempDir.h>
#include <TestHooks.h>
#include <WinUser.h>
#include <windows/QtWindow.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::testing::CountEvents;
using platform::testing::Event;

// Compares matrices and pixels exactly, with no tolerance: equal pictures mean that camera,
// projection and shown frame are all unchanged.
struct Picture {
    testsupport::Matrix modelView{};
    testsupport::Matrix projection{};
    testsupport::ShownFrame pixels{0, 0};
    bool operator==(const Picture&) const = default;
};

// The application is started once and shared by the whole suite, so the document, camera,
// selection and recent-file list carry over from one test to the next. A test must bring about the
// state it relies on, by New or by opening a file of its own. Only the temporary directory, the
// queued dialog answers and the event counts are fresh for each test.
class AppCommandsTest : public ::testing::Test {
protected:
    // The environment and the resource module are set before InitInstance, so that start-up
    // already runs with them: a temporary configuration directory keeps the user's own settings
    // out of the tests. The events are cleared just before the call, so the counts taken just
    // after it belong to start-up alone. They have to be saved here, because SetUp clears the
    // events again before the first test can look.
    static void SetUpTestSuite() {
        s_config = testsupport::MakeTempDir("kestrova-app-config");
        ::setenv("XDG_CONFIG_HOME", s_config.c_str(), 1);
        ::setenv("KESTROVA_NO_DIALOGS", "1", 1);
        AfxSetResourceModule(&KestrovaResources());
        platform::testing::ClearEvents();
        QElapsedTimer timer;
        timer.start();
        // Only recorded here; SetUp asserts it, so that a failed start is reported by each test
        // instead of crashing the first one that touches the main window.
        s_bStarted = theApp.InitInstance() != FALSE;
        s_nStartupMs = timer.elapsed();
        s_nStartupPaints = CountEvents(Event::Paint);
        s_nStartupSwaps = CountEvents(Event::SwapBuffers);
        if (s_bStarted && Frame() != nullptr && View() != nullptr) {
            s_bOnScreenAtStart = platform::IsOnScreen(platform::WidgetOf(Frame()->GetSafeHwnd())->windowHandle()) &&
                                 platform::IsOnScreen(platform::NativeWindowOf(View()->GetSafeHwnd()));
        }
    }
    static void TearDownTestSuite() {
        // A start that failed may have left no main window. The window goes before ExitInstance,
        // while the application object is still in working order.
        if (theApp.m_pMainWnd != nullptr) theApp.m_pMainWnd->DestroyWindow();
        theApp.ExitInstance();
    }

    void SetUp() override {
        // The order matters: View() dereferences Frame(), so the frame has to be known to exist
        // first. A fatal failure in SetUp makes the framework skip the test body, which may
        // therefore use Frame() without checking it.
        ASSERT_TRUE(s_bStarted);
        ASSERT_NE(Frame(), nullptr);
        ASSERT_TRUE(platform::testing::WaitUntilExposed(View()->GetSafeHwnd()));
        platform::testing::ClearFileDialogAnswers();
        m_files = testsupport::MakeTempDir("kestrova-app-files");
        platform::testing::ClearEvents();
    }
    void TearDown() override {
        // An answer that a failed test queued but never used would otherwise be taken by a dialog
        // it was not meant for.
        platform::testing::ClearFileDialogAnswers();
        std::error_code ec;
        fs::remove_all(m_files, ec);
    }

    static CFrameWnd* Frame() { return dynamic_cast<CFrameWnd*>(theApp.m_pMainWnd); }
    // Needs a main window, since Frame() is dereferenced unchecked; Doc() in turn needs an active
    // view of this class.
    static CKestrovaView* View() { return dynamic_cast<CKestrovaView*>(Frame()->GetActiveView()); }
    static CDocument* Doc() { return View()->GetDocument(); }
    static CRecentFileList& Recent() { return *theApp.GetRecentFileList(); }
    static std::string Caption() {
        return platform::WidgetOf(Frame()->GetSafeHwnd())->windowTitle().toStdString();
    }
    // SendMessage returns after the command's handler has run. Pumping the events afterwards lets
    // what the handler merely requested, such as a repaint, happen before the test looks. The zero
    // high word of the parameter marks a menu command.
    static void Command(UINT nID) {
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
        platform::testing::PumpEvents();
    }
    // Asks the way a menu does before it opens: the update is sent through the frame and whatever
    // handler answers leaves its verdict in cmdUI.
    static bool Enabled(UINT nID) {
        CCmdUI cmdUI(nID);
        AfxUpdateCommandUI(*Frame(), cmdUI);
        return cmdUI.m_bEnabled;
    }
    // Returns a copy, most recent first, so a test can keep it and compare it after further
    // commands have changed the list.
    static std::vector<std::string> RecentEntries() {
        std::vector<std::string> entries;
        for (int i = 0; i < Recent().GetSize(); ++i) entries.push_back(Recent()[i]);
        return entries;
    }
    std::string WriteFile(const char* name, const std::string& content = "some bytes\n") const {
        const fs::path path = m_files / name;
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk when the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    void Open(const std::string& strPath) {
        // Queued before the command is sent, because the dialog is asked for and answered while
        // Command is still running.
        platform::testing::QueueFileDialogAnswer(strPath.c_str());
        Command(ID_FILE_OPEN);
    }
    // What the view shows and the matrices it holds, after a fresh paint.
    static Picture Paint(int* pnPaints = nullptr) {
        // Counts by difference instead of clearing the events, so that a test's own totals over
        // several steps stay valid.
        const int nBefore = CountEvents(Event::Paint);
        View()->Invalidate(FALSE);
        platform::testing::PumpEvents();
        if (pnPaints != nullptr) *pnPaints = CountEvents(Event::Paint) - nBefore;
        return Read();
    }
    // The last frame shown (Mesa keeps it in the back buffer after a swap).
    static Picture Read() {
        // Asks for no repaint. Comparing this with an earlier Paint() therefore shows what a
        // command did by itself: a view that was wrongly left alone or wrongly redrawn is not
        // hidden by a fresh frame.
        RECT rc{};
        GetClientRect(View()->GetSafeHwnd(), &rc);
        Picture picture;
        picture.modelView = testsupport::ReadMatrix(GL_MODELVIEW_MATRIX);
        picture.projection = testsupport::ReadMatrix(GL_PROJECTION_MATRIX);
        picture.pixels = testsupport::ShownFrame(rc.right, rc.bottom);
        return picture;
    }

    static inline fs::path s_config;
    static inline bool s_bStarted = false;
    static inline qint64 s_nStartupMs = 0;
    static inline bool s_bOnScreenAtStart = false;
    static inline int s_nStartupPaints = 0;
    static inline int s_nStartupSwaps = 0;
    fs::path m_files;
};

// Judges start-up by the values saved in SetUpTestSuite, then checks that the objects made from
// the template are the ones the running application uses.
TEST_F(AppCommandsTest, StartsWithOneUntitledDocumentInTheShownMainWindow) {
    // A window system slower than the wait (a loaded machine) brings the
    // window on screen later, and its first paint comes with the expose;
    // then start-up must have waited the whole time for it.
    if (s_bOnScreenAtStart) {
        EXPECT_GE(s_nStartupPaints, 1) << "the view is painted before InitInstance returns";
        EXPECT_GE(s_nStartupSwaps, 1) << "and its first frame is on screen";
    } else {
        EXPECT_GE(s_nStartupMs, platform::kFirstShowWaitMs) << "not on screen yet, and start-up did not wait for it";
    }
    EXPECT_NE(dynamic_cast<CKestrovaDoc*>(Doc()), nullptr);
    EXPECT_NE(View(), nullptr);
    auto* pTemplate = dynamic_cast<CSingleDocTemplate*>(theApp.GetFirstDocTemplate());
    ASSERT_NE(pTemplate, nullptr);
    EXPECT_EQ(pTemplate->GetDocument(), Doc());
    // The std::string on the right makes this a comparison of the characters; two plain C strings
    // would be compared by address.
    EXPECT_EQ(Frame()->GetRuntimeClass()->m_lpszClassName, std::string("CMainFrame"));
    for (const char* name : {"CKestrovaDoc", "CMainFrame", "CKestrovaView"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(CRuntimeClass::FromName(name), nullptr);
    }
    // Other tests may have run before and left a file open, so the untitled state is made anew
    // before title, caption and path are checked.
    Command(ID_FILE_NEW);
    EXPECT_EQ(Doc()->GetTitle(), "無題");
    EXPECT_EQ(Caption(), "無題 - Kestrova");
    EXPECT_TRUE(Doc()->GetPathName().empty());
    EXPECT_TRUE(platform::WidgetOf(Frame()->GetSafeHwnd())->isVisible());
    EXPECT_EQ(Recent().GetMaxSize(), 4);
}

TEST_F(AppCommandsTest, FileCommandsAreRoutedAndEnabled) {
    for (UINT nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_APP_ABOUT, ID_APP_EXIT}) {
        SCOPED_TRACE(nID);
        EXPECT_TRUE(Enabled(nID));
    }
}

TEST_F(AppCommandsTest, SaveWritesAnEmptyFileThatOpensAgainWithoutAskingToSave) {
    // Makes the document untitled, so that the Save below has no path to fall back on and must go
    // through the dialog.
    Command(ID_FILE_NEW);
    const std::string strNew = (m_files / "saved.kst").string();
    platform::testing::QueueFileDialogAnswer(strNew.c_str());
    Command(ID_FILE_SAVE);  // untitled: asks for a path first
    ASSERT_TRUE(fs::exists(strNew));
    EXPECT_EQ(fs::file_size(strNew), 0u);
    EXPECT_EQ(Doc()->GetTitle(), "saved.kst");
    EXPECT_EQ(Caption(), "saved.kst - Kestrova");
    EXPECT_EQ(Doc()->GetPathName(), strNew);
    EXPECT_EQ(Recent()[0], strNew);

    // Save As over a file with content truncates it.
    const std::string strFull = WriteFile("full.kst", std::string(1000, 'x'));
    platform::testing::QueueFileDialogAnswer(strFull.c_str());
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(fs::file_size(strFull), 0u);
    EXPECT_EQ(Doc()->GetPathName(), strFull);
    EXPECT_EQ(RecentEntries()[0], strFull);
    EXPECT_EQ(RecentEntries()[1], strNew);

    // Save to the known path asks nothing.
    std::ofstream(strFull) << "more";
    Command(ID_FILE_SAVE);
    EXPECT_EQ(fs::file_size(strFull), 0u);

    // New comes in between so that the title checked next can only come from Open.
    Command(ID_FILE_NEW);
    Open(strNew);
    EXPECT_EQ(Doc()->GetTitle(), "saved.kst");
    EXPECT_EQ(Recent()[0], strNew);

    // The events were not cleared since SetUp, so both counts cover the whole test: the three
    // dialogs are the first Save, the Save As and the last Open.
    EXPECT_EQ(CountEvents(Event::MessageBox), 0) << "nothing may ask to save or report a failure";
    EXPECT_EQ(CountEvents(Event::FileDialog), 3) << "only the untitled Save, Save As and Open ask for a path";
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(AppCommandsTest, CancelledFileDialogsChangeNothing) {
    // Gives the document a title and a recent entry of its own, so that any change made by a
    // cancelled command would show.
    Open(WriteFile("kept.txt"));
    const std::vector<std::string> recent = RecentEntries();
    // Plain Save is left out because a document that has a path saves without asking.
    for (UINT nID : {ID_FILE_OPEN, ID_FILE_SAVE_AS}) {
        SCOPED_TRACE(nID);
        platform::testing::QueueFileDialogAnswer("");
        Command(nID);
        EXPECT_EQ(Doc()->GetTitle(), "kept.txt");
        EXPECT_EQ(RecentEntries(), recent);
    }
    EXPECT_EQ(CountEvents(Event::MessageBox), 0);
}

// The toolkit's file dialogs open where the framework says, here beside
// the current document's file (with its name proposed for Save As), not
// in the process's working directory.
TEST_F(AppCommandsTest, FileDialogsOpenBesideTheCurrentDocument) {
    const std::string strFile = WriteFile("beside.txt");
    Open(strFile);
    ASSERT_EQ(Doc()->GetPathName(), strFile);
    // If the process happened to run in the test's directory, a dialog that opened in the working
    // directory would pass unnoticed.
    ASSERT_NE(fs::current_path(), m_files);
    ::setenv("KESTROVA_NO_DIALOGS", "0", 1);
    for (UINT nID : {ID_FILE_OPEN, ID_FILE_SAVE_AS}) {
        SCOPED_TRACE(nID);
        QString folder;
        QString selected;
        // Seen and cancelled once it runs.
        QTimer watch;
        // Command does not return while the dialog is up, so the test has to act from inside the
        // dialog's own event loop. The timer looks every 20 ms, notes what the dialog proposes and
        // rejects it, which ends the loop and lets Command return.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                folder = pDialog->directory().absolutePath();
                selected = pDialog->selectedFiles().join(QLatin1Char('\n'));
                pDialog->reject();
            }
        });
        watch.start(20);
        Command(nID);
        watch.stop();
        // These checks are EXPECT on purpose of order: an ASSERT would leave the test before the
        // variable is set back to "1" below, and later tests would meet real dialogs.
        EXPECT_EQ(folder.toStdString(), m_files.string());
        if (nID == ID_FILE_SAVE_AS) {
            EXPECT_EQ(selected.toStdString(), strFile);
        }
        EXPECT_EQ(Doc()->GetPathName(), strFile);
    }
    ::setenv("KESTROVA_NO_DIALOGS", "1", 1);
}

TEST_F(AppCommandsTest, FailedSaveIsReportedAndLeavesTheDocumentAsItWas) {
    const std::string strOpened = WriteFile("opened.txt");
    Open(strOpened);
    fs::create_directory(m_files / "a-directory");
    const std::string strFifo = (m_files / "fifo").string();
    // Opening a FIFO for writing normally blocks until somebody reads from it, and nobody does
    // here, so a save that simply opened it would hang instead of reporting a failure.
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    const std::vector<std::string> recent = RecentEntries();
    const std::string targets[] = {(m_files / "no-such-dir" / "x.kst").string(), (m_files / "a-directory").string(),
                                   strFifo};
    for (const std::string& strTarget : targets) {
        SCOPED_TRACE(strTarget);
        // Cleared for each target, so the count of one below means one message per failure and not
        // one in all.
        platform::testing::ClearEvents();
        platform::testing::QueueFileDialogAnswer(strTarget.c_str());
        Command(ID_FILE_SAVE_AS);
        EXPECT_EQ(CountEvents(Event::MessageBox), 1);
        EXPECT_EQ(Doc()->GetPathName(), strOpened);
        EXPECT_EQ(Doc()->GetTitle(), "opened.txt");
        EXPECT_EQ(Caption(), "opened.txt - Kestrova");
        EXPECT_EQ(RecentEntries(), recent);
    }
    // The failed save must not have replaced the FIFO by a regular file of the same name.
    EXPECT_TRUE(fs::is_fifo(strFifo));
}

TEST_F(AppCommandsTest, FailedOpenIsReportedAndLeavesDocumentAndViewAsTheyWere) {
    const std::string strOpened = WriteFile("current.txt");
    Open(strOpened);
    fs::create_directory(m_files / "dir");
    const std::string strFifo = (m_files / "fifo").string();
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    const std::string strSecret = WriteFile("secret.txt");
    ::chmod(strSecret.c_str(), 0);
    struct Row {
        const char* name;
        std::string path;
    };
    // Each row can be named in the dialog but is no readable regular file. /dev/zero never ends,
    // so reading it to the end would not return, and a FIFO without a writer would block on
    // opening.
    std::vector<Row> rows = {{"missing", (m_files / "missing.txt").string()},
                             {"directory", (m_files / "dir").string()},
                             {"FIFO", strFifo},
                             {"character device", "/dev/zero"}};
    // The superuser may read a file of mode 0, so the row is added only where the system really
    // refuses access; otherwise the open would succeed and the test fail for no reason.
    if (::access(strSecret.c_str(), R_OK) != 0) rows.push_back({"no permission", strSecret});
    const std::vector<std::string> recent = RecentEntries();
    // Taken after the file was opened and painted, so the pictures read in the loop can differ
    // from it only through a failed open.
    const Picture before = Paint();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::testing::ClearEvents();
        Open(row.path);
        EXPECT_EQ(CountEvents(Event::MessageBox), 1);
        EXPECT_EQ(Doc()->GetPathName(), strOpened);
        EXPECT_EQ(Doc()->GetTitle(), "current.txt");
        EXPECT_EQ(Caption(), "current.txt - Kestrova");
        EXPECT_EQ(RecentEntries(), recent);
        EXPECT_TRUE(Read() == before) << "the view must not change";
    }
}

TEST_F(AppCommandsTest, RecentFileEntriesOpenTheirFilesAndAFailingEntryGoes) {
    std::vector<std::string> files;
    for (const char* name : {"r1", "r2", "r3", "r4", "r5", "r6"}) {
        files.push_back(WriteFile(name));
        Open(files.back());
    }
    // Six files were opened and the list holds four, so r1 and r2 have dropped off and the rest
    // stand newest first: r6, r5, r4, r3.
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{files[5], files[4], files[3], files[2]}));
    for (UINT i = 0; i < 4; ++i) EXPECT_TRUE(Enabled(ID_FILE_MRU_FILE1 + i)) << i;

    Command(ID_FILE_MRU_FILE1 + 2);  // r4
    EXPECT_EQ(Doc()->GetTitle(), "r4");
    // The third entry was r4. Opening it moves it to the front without a duplicate, and the others
    // keep their order: r4, r6, r5, r3.
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{files[3], files[5], files[4], files[2]}));

    // files[4] is r5, now the third entry, so the same command number as before meets a missing
    // file.
    fs::remove(files[4]);
    platform::testing::ClearEvents();
    Command(ID_FILE_MRU_FILE1 + 2);  // r5, now gone
    EXPECT_EQ(CountEvents(Event::MessageBox), 1);
    EXPECT_EQ(Doc()->GetTitle(), "r4");
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{files[3], files[5], files[2]}));
    // With r5 taken out, r3 has moved up to the third place, so that number stays enabled while
    // the fourth has nothing behind it.
    EXPECT_TRUE(Enabled(ID_FILE_MRU_FILE1 + 2));
    EXPECT_FALSE(Enabled(ID_FILE_MRU_FILE1 + 3)) << "no fourth entry any more";
    EXPECT_FALSE(Enabled(ID_FILE_MRU_FILE1 + 4));

    // An empty list leaves the placeholder's number without a file: grayed.
    while (Recent().GetSize() > 0) Recent().Remove(0);
    // The command is then sent although it is disabled: it must neither open anything nor raise a
    // message.
    EXPECT_FALSE(Enabled(ID_FILE_MRU_FILE1));
    platform::testing::ClearEvents();
    Command(ID_FILE_MRU_FILE1);
    EXPECT_EQ(Doc()->GetTitle(), "r4");
    EXPECT_EQ(CountEvents(Event::MessageBox), 0);
}

// The frame's new size reaches the view as the window system gives it (the
// view's window is a native child: a subsurface on Wayland), in device
// pixels, and each size is drawn: viewport and projection follow it and a
// frame of that size is shown, with no repaint asked for by anyone.
TEST_F(AppCommandsTest, ViewTakesEachSizeOfTheFrameAndShowsAFrameAtIt) {
    QWidget* pFrame = platform::WidgetOf(Frame()->GetSafeHwnd());
    const QSize original = pFrame->size();
    const qreal dpr = pFrame->devicePixelRatioF();
    auto viewport = [] {
        std::array<GLint, 4> v{};
        glGetIntegerv(GL_VIEWPORT, v.data());
        return v;
    };
    const Picture start = Read();
    // glOrtho's x scale times the width in pixels is twice the zoom (pixels
    // per world unit), which a size keeps.
    const float fTwiceZoom = start.projection[0] * static_cast<float>(viewport()[2]);
    // Each size has to differ from the one before it, because the wait below ends only when the
    // viewport has changed. The last row also hands the shared window back at its original size.
    const struct {
        const char* name;
        QSize size;  // the frame's, in logical pixels
    } rows[] = {
        {"wider and taller", original + QSize(120, 80)},
        {"smaller than at start", original - QSize(100, 60)},
        {"odd sizes", original + QSize(37, 23)},
        {"back to the start", original},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::array<GLint, 4> before = viewport();
        platform::testing::ClearEvents();
        pFrame->resize(row.size);
        RECT rc{};
        auto shown = [&] {
            GetClientRect(View()->GetSafeHwnd(), &rc);
            // Three things together: the viewport matches the client area, it is no longer the old
            // one, and a frame has been swapped since the resize. The match alone would already
            // hold before the resize takes effect.
            return viewport() == std::array<GLint, 4>{0, 0, rc.right, rc.bottom} && viewport() != before &&
                   CountEvents(Event::SwapBuffers) > 0;
        };
        QElapsedTimer timer;
        timer.start();
        // Waiting for more events sleeps until one arrives; with a quiet window system the
        // 20-second limit would never be looked at. The 10 ms tick wakes the loop so that it is.
        QTimer wake;  // so that each wait below ends in time
        wake.start(10);
        while (!shown() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_TRUE(shown()) << "no frame at the new size; viewport " << viewport()[2] << " x " << viewport()[3]
                             << ", client " << rc.right << " x " << rc.bottom;
        // The client area is the view's widget in device pixels.
        const QWidget* pView = platform::WidgetOf(View()->GetSafeHwnd());
        // The widget's size is in logical pixels and need not give a whole number: at a ratio of
        // 1.5 a width of 641 is 961.5 and rounds to 962.
        EXPECT_EQ(rc.right, qRound(pView->width() * dpr));
        EXPECT_EQ(rc.bottom, qRound(pView->height() * dpr));
        EXPECT_GE(CountEvents(Event::Paint), 1);
        const Picture picture = Read();
        EXPECT_FLOAT_EQ(picture.projection[0] * static_cast<float>(rc.right), fTwiceZoom);
        EXPECT_EQ(picture.modelView, start.modelView) << "a size keeps the camera";
    }
}

TEST_F(AppCommandsTest, NewAndOpenKeepCameraAndSelectionAndRedrawTheView) {
    RECT rc{};
    GetClientRect(View()->GetSafeHwnd(), &rc);
    const int cx = rc.right / 2;
    const int cy = rc.bottom / 2;
    // Turn the model, then pick what lies at the centre.
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
    // Dragging away from the start gives a camera that differs from the one a new document might
    // bring, so a command that reset the camera would show in the comparison below.
    View()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cx + 37, cy + 21));
    View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cx + 37, cy + 21));
    const Picture turned = Paint();
    View()->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(cx + 3, cy + 2));
    const Picture picked = Paint();
    // Without a visible highlight the check that the selection survives would pass whatever
    // happened to it, so the test stops here.
    ASSERT_FALSE(picked.pixels == turned.pixels) << "the pick must have highlighted something";

    const std::string strFile = WriteFile("model.txt");
    // Open is a member that works on this fixture and needs the capture; Command is static and
    // does not.
    const std::function<void()> commands[] = {[] { Command(ID_FILE_NEW); }, [&] { Open(strFile); }};
    for (const auto& command : commands) {
        platform::testing::ClearEvents();
        command();
        EXPECT_GE(CountEvents(Event::Paint), 1) << "the view is redrawn";
        // Read and not Paint, so the frame compared is the one the command itself caused to be
        // drawn.
        EXPECT_TRUE(Read() == picked) << "camera and selection stay as they were";
        EXPECT_EQ(CountEvents(Event::MessageBox), 0);
    }
}

TEST_F(AppCommandsTest, ToolkitDialogsSpeakJapaneseInAJapaneseFont) {
    // The toolkit's own button and dialog texts come from its Japanese
    // translation whatever the environment's locale is.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "キャンセル");
    // translate returns its source text when it finds no translation, so any difference proves
    // that one is loaded, without fixing its wording.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    // QFontInfo tells which font was really found, where the QFont only tells what was asked for.
    const QFontInfo font(QApplication::font());
    EXPECT_TRUE(font.family().contains(QStringLiteral("IPA")) || font.family().contains(QStringLiteral("Noto")))
        << font.family().toStdString();
}

TEST_F(AppCommandsTest, InterfaceFontIsProportionalAndHoldsLatinAndJapaneseItself) {
    // The first family alone, as text layout meets it before any fallback.
    QFont primary = QApplication::font();
    ASSERT_FALSE(primary.families().isEmpty());
    // One family and no merging: both are needed, or a glyph missing from this face could be
    // borrowed from another and the check below would pass wrongly.
    primary.setFamilies({primary.families().first()});
    primary.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(primary);
    for (const char32_t c : std::u32string_view(U"ファイル新規作成開く上書き保存レディOpen Kestrova...")) {
        EXPECT_TRUE(metrics.inFontUcs4(c)) << "U+" << std::hex << static_cast<unsigned>(c) << " in "
                                           << primary.family().toStdString();
    }
    // Latin letters of a fixed-pitch face are all as wide as each other.
    EXPECT_LT(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')))
        << primary.family().toStdString() << " is fixed-pitch";
    // Four letters each, so a fixed-pitch face would make the two strings equally wide.
    EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("illi")), metrics.horizontalAdvance(QStringLiteral("WMMW")));
}

// Runs the About box through ID_APP_ABOUT; inspectAndClose runs once the
// box is up (the command returns only after it has closed again).
struct AboutRun {
    // Stays false if the box never came up. The inspection has not run at all then, so a caller
    // must check this before it trusts the silence of the checks inside.
    bool bSeen = false;
    bool bModal = false;
    bool bForced = false;  // still up after ten seconds, and hidden by the test
    QWidget* pOwner = nullptr;
};

// SendMessage blocks until the box is closed, so inspection and rescue both run from timers in the
// box's event loop. inspectAndClose is called once and has to close the box itself.
AboutRun RunAbout(CFrameWnd* pFrame, const std::function<void(platform::DialogWindow&)>& inspectAndClose) {
    AboutRun run;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* pDialog = dynamic_cast<platform::DialogWindow*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || !pDialog->isVisible()) return;
        // Stopped before the inspection, so that events handled during it cannot start a second
        // one.
        poll.stop();
        run.bSeen = true;
        run.bModal = pDialog->isModal();
        run.pOwner = pDialog->parentWidget();
        inspectAndClose(*pDialog);
    });
    poll.start();
    // A box that failed to close must not hang the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&run] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            run.bForced = true;
            // Hiding a modal dialog ends its event loop, so the command returns and the test can
            // report the failure through bForced.
            pModal->hide();
        }
    });
    guard.start(10000);
    // Sent directly because Command is a protected member of the fixture, out of reach for this
    // free function.
    pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_APP_ABOUT), 0), 0);
    platform::testing::PumpEvents();
    return run;
}

TEST_F(AppCommandsTest, AboutBoxIsLaidOutFromItsTemplateInDialogUnits) {
    const DialogTemplate* pTemplate = AfxFindDialog(IDD_ABOUTBOX);
    ASSERT_NE(pTemplate, nullptr);
    const std::string strTitle = Doc()->GetTitle();
    // Runs while the box is up. An ASSERT that fails in here leaves only this function, so the
    // click on OK is not reached; the guard then hides the box after ten seconds and bForced is
    // reported as well.
    const AboutRun run = RunAbout(Frame(), [&](platform::DialogWindow& dialog) {
        const platform::DialogBaseUnits units = dialog.m_units;
        EXPECT_GT(units.cx, 0);
        EXPECT_GT(units.cy, 0);
        // The font's base units, as the window system defines them.
        const platform::DialogBaseUnits expected = platform::BaseUnitsOf(dialog.font());
        EXPECT_EQ(units.cx, expected.cx);
        EXPECT_EQ(units.cy, expected.cy);
        // Four horizontal units make one base width and eight vertical ones a base height; the
        // added 2 and 4 round to the nearest pixel. With base units of 7 and 15, 235 units give
        // 1647 / 4 = 411 pixels and 55 units give 829 / 8 = 103.
        EXPECT_EQ(dialog.width(), (235 * units.cx + 2) / 4);
        EXPECT_EQ(dialog.height(), (55 * units.cy + 4) / 8);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "バージョン情報 Kestrova");
        EXPECT_TRUE(dialog.font().family().contains(QStringLiteral("IPA")) ||
                    dialog.font().family().contains(QStringLiteral("Noto")))
            << dialog.font().family().toStdString();
        EXPECT_EQ(dialog.font().pointSize(), 9);

        // The children come in the order in which they were created, so the indexes below follow
        // the order of the controls: icon, version line, second line.
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 3);
        EXPECT_TRUE(labels[0]->pixmap().toImage() == platform::LoadIconResource(IDR_MAINFRAME).pixmap(32, 32).toImage())
            << "the application icon";
        // Only the position is checked for the icon, unlike the texts, whose whole rectangle comes
        // from the template. With base units of 7 and 15 it is (19, 32).
        EXPECT_EQ(labels[0]->pos(), QPoint((11 * units.cx + 2) / 4, (17 * units.cy + 4) / 8));
        EXPECT_EQ(labels[1]->text().toStdString(), "Kestrova Version 1.0");
        EXPECT_EQ(labels[1]->geometry(), platform::MapDialogUnitsToRect(units, 40, 10, 119, 8));
        EXPECT_FALSE(labels[2]->text().isEmpty());
        EXPECT_EQ(labels[2]->geometry(), platform::MapDialogUnitsToRect(units, 40, 25, 119, 8));
        const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text().toStdString(), "OK");
        EXPECT_TRUE(buttons[0]->isDefault());
        EXPECT_EQ(buttons[0]->geometry(), platform::MapDialogUnitsToRect(units, 178, 7, 50, 16));
        // Every control fits inside the client area.
        for (QWidget* pChild : dialog.findChildren<QWidget*>()) EXPECT_TRUE(dialog.rect().contains(pChild->geometry()));

        if (const char* pszDir = std::getenv("KESTROVA_SCREENSHOT_DIR")) {
            dialog.grab().save(QString::fromUtf8(pszDir) + QStringLiteral("/about.png"));
        }
        // Last, because it closes the box: the dialog should not be used after this.
        buttons[0]->click();
    });
    EXPECT_TRUE(run.bSeen);
    EXPECT_FALSE(run.bForced) << "OK did not close the box";
    EXPECT_TRUE(run.bModal);
    EXPECT_EQ(run.pOwner, platform::WidgetOf(Frame()->GetSafeHwnd())) << "the main window owns the box";
    // A box that left its modal state behind would keep blocking input to the main window in the
    // tests that follow.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Doc()->GetTitle(), strTitle);
}

}  // namespace
