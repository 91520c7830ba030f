// The main frame as a user meets it: made from resource 128 on a real
// display, with its menu bar, accelerators, toolbar and status bar, driven
// through the toolkit's input path (synthesised window-system events).
#include <AfxRes.h>
#include <CDocument.h>
#include <CMainFrame.h>
#include <CRecentFileList.h>
#include <CView.h>
#include <CWinApp.h>
#include <KestrovaResources.h>
#include <LockKeys.h>
#include <PlatformFacilities.h>
#include <Resource.h>
#include <windows/ResourceAdapters.h>
#include <windows/ResourceImages.h>
#include <TestHooks.h>
#include <windows/QtWindow.h>
#include <WinUser.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPalette>
#include <QStyle>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using platform::testing::PumpEvents;

// The application's routes as far as the frame is concerned: New and
// About are the application's; Cut has a handler that its update handler
// keeps disabled, so a disabled command's accelerator shows if it runs; the
// pane commands are counted should they ever get past the view.
class CTestApp : public CWinApp {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    void OnNew() { ++m_nNew; }
    void OnAbout() { ++m_nAbout; }
    void OnCutTrap() { ++m_nCut; }
    void OnUpdateCutTrap(CCmdUI* pCmdUI) { pCmdUI->Enable(false); }
    void OnPaneTrap(UINT) { ++m_nPane; }

    int m_nNew = 0;
    int m_nAbout = 0;
    int m_nCut = 0;
    int m_nPane = 0;

private:
    static const MessageEntry s_messageEntries[];
};

// The entries are constant-initialised, so the map is complete before theApp or any other
// dynamically initialised global is constructed.
constinit const MessageEntry CTestApp::s_messageEntries[] = {
    OnCommand<ID_FILE_NEW, &CTestApp::OnNew>(),
    OnCommand<ID_APP_ABOUT, &CTestApp::OnAbout>(),
    OnCommand<ID_EDIT_CUT, &CTestApp::OnCutTrap>(),
    OnUpdateCommand<ID_EDIT_CUT, &CTestApp::OnUpdateCutTrap>(),
    OnCommandRange<ID_NEXT_PANE, ID_PREV_PANE, &CTestApp::OnPaneTrap>(),
};
// The link to CWinApp's map keeps the base class's own routes reachable behind the entries above.
constinit const MessageMap CTestApp::s_messageMap{&CWinApp::s_messageMap, s_messageEntries};

// Paints nothing; keeps every text that is drawn on it, item by item as
// the toolkit lays them out (a mnemonic's underlined letter is an item of
// its own).
class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget& widget)
        : m_size(widget.size()), m_nDpiX(widget.logicalDpiX()), m_nDpiY(widget.logicalDpiY()) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // What was drawn, in drawing order, run together.
    QString Texts() const { return m_engine.m_texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_nDpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_nDpiY;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_texts += item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QString m_texts;
    };
    mutable Engine m_engine;
    QSize m_size;
    int m_nDpiX;
    int m_nDpiY;
};

// WCAG's contrast ratio of two colours: 1 for the same luminance, 21 for
// black on white.
double Contrast(QRgb a, QRgb b) {
    const auto luminance = [](QRgb rgb) {
        const auto linear = [](int n) {
            const double c = n / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far a button's picture stands out from the bar it is drawn on: the
// contrast with the bar's colour (the commonest on the button's edge, 2
// pixels wide, which the picture leaves free) that its 15 most contrasting
// pixels reach, so that a thin outline counts, one stray pixel does not.
double PictureContrast(const QImage& bar, const QRect& button, int nEdge) {
    const QRect inner = button.adjusted(nEdge, nEdge, -nEdge, -nEdge);
    std::map<QRgb, int> counts;
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            if (!inner.contains(x, y)) ++counts[bar.pixel(x, y)];
    const QRgb face =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    std::vector<double> contrasts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) contrasts.push_back(Contrast(bar.pixel(x, y), face));
    std::sort(contrasts.begin(), contrasts.end(), std::greater<>());
    return contrasts.size() >= 15 ? contrasts[14] : 1;
}

// One application object serves every test in the program, so its counters and recent-file list
// carry over unless the fixture clears them.
CTestApp theApp;

// The smallest view a frame can create: it draws nothing, and its runtime class is what the
// creation context hands over for making it.
class CPlainView : public CView {
public:
    static const CRuntimeClass s_runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    void OnDraw(CDC*) override {}
};
constinit const CRuntimeClass CPlainView::s_runtimeClass{"CPlainView", &CView::s_runtimeClass,
                                                         &AfxCreateObject<CPlainView>};

// The frame with a switch: while m_bTakeEveryCommand is set, it takes every
// command itself, enabled, and notes the last one run, so that a test can
// read which command a key runs, whoever would handle it.
class CRecordingFrame : public CMainFrame {
public:
    bool OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override {
        if (!m_bTakeEveryCommand) return CMainFrame::OnCmdMsg(nID, nCode, pCmdUI);
        if (nCode == CN_COMMAND) m_nLastCommand = nID;
        if (nCode == CN_UPDATE_COMMAND_UI && pCmdUI != nullptr) pCmdUI->Enable();
        return true;
    }

    bool m_bTakeEveryCommand = false;
    UINT m_nLastCommand = 0;
};

class MainFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The resources have to be in place before the first LoadFrame, which builds the menus,
        // bars and strings from them.
        AfxSetResourceModule(&KestrovaResources());
        // Sets up the recent-file list with room for four entries; TearDown and the file-menu
        // tests use the list without a null check.
        theApp.LoadStdProfileSettings(4);
    }

    void SetUp() override {
        m_doc.SetTitle("無題");
        auto* pFrame = new CRecordingFrame;
        CCreateContext context;
        context.m_pNewViewClass = &CPlainView::s_runtimeClass;
        context.m_pCurrentDoc = &m_doc;
        ASSERT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context));
        m_pFrame = pFrame;
        theApp.m_pMainWnd = pFrame;
        pFrame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        if (platformtest::Missing(platformtest::Facility::WindowActivation) == nullptr) {
            Window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
        }
        PumpEvents();
        theApp.m_nNew = theApp.m_nAbout = theApp.m_nCut = theApp.m_nPane = 0;
    }

    void TearDown() override {
        // Cleared first, so the application does not point at a frame that is being destroyed.
        theApp.m_pMainWnd = nullptr;
        // Destroying the window also deletes the frame object, so there is no delete here; one
        // would free it twice.
        if (m_pFrame != nullptr && m_pFrame->GetSafeHwnd() != nullptr) m_pFrame->DestroyWindow();
        while (theApp.GetRecentFileList()->GetSize() > 0) theApp.GetRecentFileList()->Remove(0);
        PumpEvents();
    }

    QMainWindow* Window() const { return qobject_cast<QMainWindow*>(platform::WidgetOf(m_pFrame->GetSafeHwnd())); }
    QToolBar* ToolBar() const { return Window()->findChild<QToolBar*>(); }
    QStatusBar* StatusBar() const { return Window()->findChild<QStatusBar*>(); }
    // The status bar's panes in order: message, then the permanent ones.
    std::vector<QLabel*> Panes() const {
        std::vector<QLabel*> panes;
        for (QLabel* pLabel : StatusBar()->findChildren<QLabel*>()) panes.push_back(pLabel);
        // findChildren follows the object tree, not the layout, so the labels are sorted by their
        // left edge. This is what lets tests use index 0 for the message and 1 to 3 for the
        // indicators, and it needs a status bar that has been laid out.
        std::stable_sort(panes.begin(), panes.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        return panes;
    }
    // Needs at least one label in the status bar, since front() on an empty vector is undefined.
    std::string Message() const { return Panes().front()->text().toStdString(); }

    // The index is the position in the menu bar: 0 File, 1 Edit, 2 View, 3 Help. It is not
    // range-checked.
    QMenu* Popup(int nIndex) const { return Window()->menuBar()->actions()[nIndex]->menu(); }
    // Looks only at the menu's direct items, not into submenus, and gives null when no item
    // carries the ID, so callers assert on the result before using it.
    QAction* Item(QMenu* pMenu, UINT nID) const {
        for (QAction* pAction : pMenu->actions())
            if (!pAction->isSeparator() && pAction->data().toUInt() == nID) return pAction;
        return nullptr;
    }
    // Opens pop-up nIndex as the user would (its update pass runs first),
    // over the view: a pointer left on a toolbar button once the pop-up has
    // closed would show that button's prompt.
    QMenu* Open(int nIndex) {
        QMenu* pMenu = Popup(nIndex);
        pMenu->popup(Window()->centralWidget()->mapToGlobal(QPoint(10, 10)));
        // An EXPECT, because the ASSERT macros return without a value and so cannot be used in a
        // function that returns the menu.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pMenu));
        PumpEvents();
        return pMenu;
    }
    void Close(QMenu* pMenu) {
        pMenu->hide();
        PumpEvents();
    }
    QToolButton* Button(UINT nID) const {
        // The command ID is stored as the action's data; the tool bar then maps the action to the
        // widget it made for it. The result is null for an unknown ID and also when that widget is
        // not a tool button.
        for (QAction* pAction : ToolBar()->actions())
            if (pAction->data().toUInt() == nID) return qobject_cast<QToolButton*>(ToolBar()->widgetForAction(pAction));
        return nullptr;
    }

    CDocument m_doc;
    CRecordingFrame* m_pFrame = nullptr;
};

TEST_F(MainFrameTest, ToolbarHasTenItemsWithTheStripImagesInButtonOrder) {
    QToolBar* pBar = ToolBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(Window()->toolBarArea(pBar), Qt::TopToolBarArea);
    EXPECT_EQ(pBar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(pBar->isMovable()) << "the grip";
    EXPECT_TRUE(pBar->isFloatable());
    const QList<QAction*> actions = pBar->actions();
    ASSERT_EQ(actions.size(), 10);
    const QImage strip = platform::LoadBitmapResource(IDR_MAINFRAME);
    int nSlot = 0;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        const bool bSeparator = i == 3 || i == 7;
        EXPECT_EQ(actions[i]->isSeparator(), bSeparator);
        if (bSeparator) continue;
        const QImage source = platform::ToolbarImage(strip, nSlot++, 16, 15);
        const QImage shown =
            actions[i]->icon().pixmap(QSize(16, 15), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, source) << "image of slot " << nSlot - 1;
        // At an integer device pixel ratio each source pixel is a block of
        // ratio × ratio device pixels of its colour, never a blend.
        for (const int nRatio : {2, 3}) {
            SCOPED_TRACE(::testing::Message() << "ratio " << nRatio);
            const QImage enlarged =
                actions[i]->icon().pixmap(QSize(16, 15), nRatio).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(enlarged.size(), QSize(16 * nRatio, 15 * nRatio));
            int nWrong = 0;
            for (int y = 0; y < enlarged.height(); ++y)
                for (int x = 0; x < enlarged.width(); ++x)
                    nWrong += enlarged.pixel(x, y) != source.pixel(x / nRatio, y / nRatio) ? 1 : 0;
            EXPECT_EQ(nWrong, 0);
        }
    }
    EXPECT_EQ(nSlot, 8);
}

// The toolkit shows a button's tip by itself once the pointer has rested on
// it; on a slow machine that comes after the tip asked for below has been
// hidden, and stays up for ten seconds. Only the tips asked for count.
class AskedTipsOnly final : public QObject {
public:
    bool m_bAsking = false;

protected:
    // Returning true swallows the event. Installed on the application object, the filter sees
    // events for every widget, so a tip event gets through only while m_bAsking is set.
    bool eventFilter(QObject*, QEvent* pEvent) override { return pEvent->type() == QEvent::ToolTip && !m_bAsking; }
};

TEST_F(MainFrameTest, ButtonsShowTipsAndFlyByPromptsPrintShowsNeither) {
    if (const char* pszWhy = platformtest::Missing(platformtest::Facility::PointerWarping)) GTEST_SKIP() << pszWhy;
    AskedTipsOnly tips;
    // The filter is a local object; Qt drops it from the application when it is destroyed,
    // including when an ASSERT leaves the test early.
    qApp->installEventFilter(&tips);
    struct Row {
        const char* name;
        UINT nID;
        const char* tip;
        const char* prompt;
    };
    const Row rows[] = {
        {"New", ID_FILE_NEW, "新規ファイル", "新規にファイルを作成"},
        {"Open", ID_FILE_OPEN, "開く", "既存のファイルを開く"},
        {"Save", ID_FILE_SAVE, "保存", "作業中のファイルを上書きして保存"},
        {"Cut, disabled", ID_EDIT_CUT, "切り取り", "選択範囲を切り取ってクリップボードに保存"},
        {"Copy, disabled", ID_EDIT_COPY, "保存", "選択範囲をコピーしてクリップボードに保存"},
        {"Paste, disabled", ID_EDIT_PASTE, "貼り付け", "クリップボードの内容を貼り付け"},
        {"Print", ID_FILE_PRINT, "", ""},
        {"About", ID_APP_ABOUT, "バージョン情報", "プログラム情報、バージョン、著作権を表示します。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QToolButton* pButton = Button(row.nID);
        ASSERT_NE(pButton, nullptr);
        const QPoint centre = pButton->rect().center();
        QTest::mouseMove(pButton, centre);
        // The prompt arrives through the event loop after the pointer has moved, so it is polled
        // for up to two seconds. For Print the expected text is empty, which shows that the prompt
        // of Paste, the row before, was cleared and not left standing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Message() == row.prompt; }, 2000))
            << "message pane: " << Message() << ", expected: " << row.prompt;
        QHelpEvent help(QEvent::ToolTip, centre, pButton->mapToGlobal(centre));
        // sendEvent delivers before it returns, so the flag needs to be up only around this one
        // call; tips the toolkit raises at any other moment are still swallowed.
        tips.m_bAsking = true;
        QApplication::sendEvent(pButton, &help);
        tips.m_bAsking = false;
        // An empty tip in the row means that no tip window may appear at all, as with Print.
        EXPECT_EQ(QToolTip::isVisible(), *row.tip != '\0');
        if (*row.tip != '\0') {
            EXPECT_EQ(QToolTip::text().toStdString(), row.tip);
        }
        // Gone before the next button, so it neither counts nor covers it.
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
    // Leaving the toolbar for the view has to bring the idle text back.
    QTest::mouseMove(Window()->centralWidget(), Window()->centralWidget()->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Message() == "レディ"; }, 2000)) << Message();
}

TEST_F(MainFrameTest, CommandsWithoutARouteAreDisabledEverywhere) {
    struct Row {
        const char* name;
        UINT nID;
        bool bEnabled;
    };
    // Cut is off although it has a handler, because its update handler disables it. Save is on
    // although the test application's own entries do not list it.
    const Row buttons[] = {
        {"New", ID_FILE_NEW, true},    {"Open", ID_FILE_OPEN, false}, {"Save", ID_FILE_SAVE, true},
        {"Cut", ID_EDIT_CUT, false},   {"Copy", ID_EDIT_COPY, false}, {"Paste", ID_EDIT_PASTE, false},
        {"Print", ID_FILE_PRINT, false}, {"About", ID_APP_ABOUT, true},
    };
    // Open is not in this test application's map (the real one maps it).
    for (const Row& row : buttons) {
        SCOPED_TRACE(row.name);
        // Nothing is opened or clicked first, so this checks the state the buttons reached on
        // their own while the fixture pumped events.
        EXPECT_EQ(Button(row.nID)->isEnabled(), row.bEnabled);
    }
    QMenu* pEdit = Open(1);
    for (UINT nID : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
        ASSERT_NE(Item(pEdit, nID), nullptr) << nID;
        EXPECT_FALSE(Item(pEdit, nID)->isEnabled()) << nID;
    }
    Close(pEdit);
}

// A command's menu item and toolbar button are one action, so their enabled
// and checked states cannot disagree, whenever either is looked at.
TEST_F(MainFrameTest, MenuItemAndButtonOfACommandAreOneAction) {
    // Every button but Print has an item in the menus.
    for (UINT nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_APP_ABOUT}) {
        SCOPED_TRACE(nID);
        QAction* pItem = nullptr;
        for (QAction* pTitle : Window()->menuBar()->actions()) {
            // Keeps the first match and goes on through the other menus without replacing it. If
            // no menu has the item, pItem stays null and the comparison below fails.
            if (pItem == nullptr) pItem = Item(pTitle->menu(), nID);
        }
        // An ASSERT, because the next line dereferences the button.
        ASSERT_NE(Button(nID), nullptr);
        EXPECT_EQ(pItem, Button(nID)->defaultAction());
    }
}

TEST_F(MainFrameTest, AcceleratorsRunEnabledCommandsOnlyAlsoWithTheViewFocused) {
    if (const char* pszWhy = platformtest::Missing(platformtest::Facility::WindowActivation)) GTEST_SKIP() << pszWhy;
    QWidget* pView = Window()->centralWidget();
    // The view takes the focus first, so a view that kept the keys to itself would show up as New
    // not running.
    pView->setFocus();
    PumpEvents();
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // A pointer to member lets each row name the counter it watches; it is read through
        // theApp.*row.counter below.
        int CTestApp::*counter;
        int nExpected;
    };
    const Row rows[] = {
        {"Ctrl+N runs New", Qt::Key_N, Qt::ControlModifier, &CTestApp::m_nNew, 1},
        {"Ctrl+X: Cut is disabled", Qt::Key_X, Qt::ControlModifier, &CTestApp::m_nCut, 0},
        {"Shift+Delete: Cut is disabled", Qt::Key_Delete, Qt::ShiftModifier, &CTestApp::m_nCut, 0},
        {"F6 stops at the view", Qt::Key_F6, Qt::NoModifier, &CTestApp::m_nPane, 0},
        {"Shift+F6 stops at the view", Qt::Key_F6, Qt::ShiftModifier, &CTestApp::m_nPane, 0},
        {"N alone is no accelerator", Qt::Key_N, Qt::NoModifier, &CTestApp::m_nNew, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset for each row, because rows share counters: Ctrl+N leaves m_nNew at 1, and the last
        // row expects 0 in the same counter.
        theApp.m_nNew = theApp.m_nCut = theApp.m_nPane = 0;
        QTest::keyClick(Window(), row.key, row.modifiers);
        PumpEvents();
        EXPECT_EQ(theApp.*row.counter, row.nExpected);
    }
}

TEST_F(MainFrameTest, EachAcceleratorRunsItsCommand) {
    if (const char* pszWhy = platformtest::Missing(platformtest::Facility::WindowActivation)) GTEST_SKIP() << pszWhy;
    Window()->centralWidget()->setFocus();
    PumpEvents();
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UINT nCommand;  // 0: none
    };
    const Row rows[] = {
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, ID_FILE_NEW},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, ID_FILE_OPEN},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, ID_EDIT_COPY},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, ID_EDIT_PASTE},
        {"F6", Qt::Key_F6, Qt::NoModifier, ID_NEXT_PANE},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, ID_PREV_PANE},
        {"Ctrl+A is no accelerator", Qt::Key_A, Qt::ControlModifier, 0},
    };
    m_pFrame->m_bTakeEveryCommand = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pFrame->m_nLastCommand = 0;
        QTest::keyClick(Window(), row.key, row.modifiers);
        PumpEvents();
        EXPECT_EQ(m_pFrame->m_nLastCommand, row.nCommand);
    }
    m_pFrame->m_bTakeEveryCommand = false;
}

// Next and previous pane are the framework view's: enabled on the view's own
// route, whatever the application maps, and with no split window to move
// through, F6 and Shift+F6 leave the frame as the user saw it.
TEST_F(MainFrameTest, PaneKeysAreTheViewsCommandsAndChangeNothing) {
    if (const char* pszWhy = platformtest::Missing(platformtest::Facility::WindowActivation)) GTEST_SKIP() << pszWhy;
    // Where the focus is is not compared: with no window manager the window
    // system reports the frame's and the view's native window taking it in
    // its own time, before and after the keys. The end-to-end test compares
    // the whole window around the same keys.
    Window()->centralWidget()->setFocus();
    PumpEvents();
    struct Row {
        const char* name;
        UINT nID;
        Qt::KeyboardModifiers modifiers;
    };
    const Row rows[] = {
        {"F6, next pane", ID_NEXT_PANE, Qt::NoModifier},
        {"Shift+F6, previous pane", ID_PREV_PANE, Qt::ShiftModifier},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CView* pActive = m_pFrame->GetActiveView();
        ASSERT_NE(pActive, nullptr);
        CCmdUI cmdUI(row.nID);
        // The update starts at the view, not at the frame or the application, so the enabled state
        // comes from the view's own route.
        AfxUpdateCommandUI(*pActive, cmdUI);
        EXPECT_TRUE(cmdUI.m_bEnabled) << "the view's own route handles it";
        theApp.m_nPane = 0;
        // Pressed twice, so the second press meets whatever state the first one left behind.
        for (int i = 0; i < 2; ++i) QTest::keyClick(Window(), Qt::Key_F6, row.modifiers);
        PumpEvents();
        // The application maps both IDs to OnPaneTrap, so a command the view let pass could raise
        // this count; zero means it went no further than the view.
        EXPECT_EQ(theApp.m_nPane, 0) << "the view took the command";
        EXPECT_EQ(m_pFrame->GetActiveView(), pActive);
        EXPECT_EQ(Window()->windowTitle().toStdString(), "無題 - Kestrova");
        EXPECT_TRUE(ToolBar()->isVisible());
        EXPECT_TRUE(StatusBar()->isVisible());
        EXPECT_EQ(Message(), "レディ");
    }
}

TEST_F(MainFrameTest, AboutFromTheHelpMenuAndTheToolbarReachesTheApplication) {
    QMenu* pHelp = Open(3);
    QAction* pAbout = Item(pHelp, ID_APP_ABOUT);
    ASSERT_NE(pAbout, nullptr);
    EXPECT_TRUE(pAbout->isEnabled());
    // actionGeometry is in the menu's own coordinates, as mouseClick expects. The click also
    // closes the menu, so Close is not called.
    QTest::mouseClick(pHelp, Qt::LeftButton, {}, pHelp->actionGeometry(pAbout).center());
    PumpEvents();
    EXPECT_EQ(theApp.m_nAbout, 1);
    QTest::mouseClick(Button(ID_APP_ABOUT), Qt::LeftButton);
    PumpEvents();
    // The counter is not reset between the two clicks, so 2 means that each route ran the command
    // exactly once.
    EXPECT_EQ(theApp.m_nAbout, 2);
}

TEST_F(MainFrameTest, ViewItemsToggleTheBarsAndTheirCheckMarks) {
    struct Row {
        const char* name;
        UINT nID;
    };
    const Row rows[] = {
        {"toolbar", ID_VIEW_TOOLBAR},
        {"status bar", ID_VIEW_STATUS_BAR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The cast gives both branches a common type; the conditional operator cannot join a
        // QToolBar pointer and a QStatusBar pointer by itself.
        QWidget* pBar = row.nID == ID_VIEW_TOOLBAR ? static_cast<QWidget*>(ToolBar()) : StatusBar();
        // Each value is the state expected before that round's toggle: shown and then hidden,
        // hidden and then shown, shown and then hidden. The third round proves that a bar brought
        // back can be hidden again.
        for (bool bShownBefore : {true, false, true}) {
            QMenu* pView = Open(2);
            QAction* pItem = Item(pView, row.nID);
            ASSERT_NE(pItem, nullptr);
            EXPECT_TRUE(pItem->isEnabled());
            // Opening the menu ran the update pass, so the check mark has to match the bar's
            // visibility at this moment.
            EXPECT_EQ(pItem->isChecked(), bShownBefore);
            EXPECT_EQ(pBar->isVisible(), bShownBefore);
            // The two branches also differ in how the item is run. A click closes the menu by
            // itself, while trigger() runs the command with the menu still open, so that branch
            // closes it.
            if (bShownBefore) {
                QTest::mouseClick(pView, Qt::LeftButton, {}, pView->actionGeometry(pItem).center());
                PumpEvents();
                EXPECT_FALSE(pBar->isVisible());
            } else {
                pItem->trigger();
                Close(pView);
                EXPECT_TRUE(pBar->isVisible());
            }
        }
        // The three rounds end with the bar hidden; sending the command once more toggles it back,
        // so the next row starts with both bars shown.
        if (!pBar->isVisible()) m_pFrame->SendMessage(WM_COMMAND, row.nID);
    }
}

TEST_F(MainFrameTest, StatusBarShowsIdleTextAndBlankIndicatorPanesWideEnoughForTheirText) {
    const std::vector<QLabel*> panes = Panes();
    // The message pane and three indicators. The size is asserted because the panes are indexed
    // directly below.
    ASSERT_EQ(panes.size(), 4u);
    EXPECT_EQ(Message(), "レディ");
    EXPECT_GT(panes[0]->width(), 3 * panes[1]->width()) << "the message pane stretches";
    // The display of this test starts with every lock off.
    const char* const texts[] = {"CAP", "NUM", "SCRL"};
    // Pane 0 is the message, so the indicators run from 1 to 3 and pane i goes with texts[i - 1].
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(texts[i - 1]);
        EXPECT_TRUE(panes[static_cast<std::size_t>(i)]->text().isEmpty());
        EXPECT_GT(panes[static_cast<std::size_t>(i)]->contentsRect().width(),
                  panes[static_cast<std::size_t>(i)]->fontMetrics().horizontalAdvance(QString::fromUtf8(texts[i - 1])))
            << "wide enough for its text while blank, so nothing moves when it shows";
    }
}

TEST_F(MainFrameTest, StatusBarShowsThePromptOfTheHighlightedItem) {
    if (const char* pszWhy = platformtest::Missing(platformtest::Facility::PointerWarping)) GTEST_SKIP() << pszWhy;
    struct Row {
        const char* name;
        int nPopup;
        UINT nID;
        const char* prompt;
    };
    // The doubled backslash in the Exit row is C++ escaping for a single one, which has to appear
    // in the pane together with the text after it. The Save As row expects only the part of its
    // string before the line feed.
    const Row rows[] = {
        {"Exit: the whole string, backslash and all", 0, ID_APP_EXIT, "アプリケーションを終了し、ファイルの保存を指示\\終了"},
        {"Save As: up to the line feed", 0, ID_FILE_SAVE_AS, "作業中のファイルを新しい名前で保存"},
        {"the grayed recent-file placeholder", 0, ID_FILE_MRU_FILE1, "指定のファイルを開く"},
        {"disabled Cut", 1, ID_EDIT_CUT, "選択範囲を切り取ってクリップボードに保存"},
        {"disabled Undo", 1, ID_EDIT_UNDO, "直前に行った動作を元に戻す"},
        {"status bar toggle", 2, ID_VIEW_STATUS_BAR, "ステータス バーの 表示/非表示"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QMenu* pMenu = Open(row.nPopup);
        QAction* pItem = Item(pMenu, row.nID);
        ASSERT_NE(pItem, nullptr);
        // A menu takes the pointer only once it has moved inside it.
        const QPoint target = pMenu->actionGeometry(pItem).center();
        QTest::mouseMove(pMenu, target + QPoint(0, 30));
        // Moves to two different points, 30 pixels apart, so the menu sees the pointer travel and
        // not just arrive.
        QTest::mouseMove(pMenu, target);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Message() == row.prompt; }, 2000))
            << "message pane: " << Message() << ", expected: " << row.prompt;
        Close(pMenu);
        // Checked after each menu closes, so the next row's prompt cannot be mistaken for one left
        // over from this row.
        EXPECT_EQ(Message(), "レディ");
    }
}

TEST_F(MainFrameTest, IndicatorPanesFollowTheKeyboardLocks) {
    if (const char* pszWhy = platformtest::Missing(platformtest::Facility::XTest)) GTEST_SKIP() << pszWhy;
    using locktest::Lock;
    // Has to come before the loop: until Scroll Lock has a modifier, tapping it changes no state
    // and its row would time out. The last line of the test takes the modifier away again.
    ASSERT_TRUE(locktest::MapScrollLock(true));
    struct Row {
        const char* name;
        Lock lock;
        std::size_t nPane;
        const char* text;
    };
    const Row rows[] = {
        {"Caps Lock", Lock::Caps, 1, "CAP"},
        {"Num Lock", Lock::Num, 2, "NUM"},
        {"Scroll Lock", Lock::Scroll, 3, "SCRL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A tap toggles the lock, so one that was already on would be switched off and every
        // expectation below would be reversed.
        ASSERT_FALSE(locktest::IsLockOn(row.lock)) << "the display must start with the lock off";
        QLabel* pPane = Panes()[row.nPane];
        ASSERT_TRUE(locktest::TapLockKey(row.lock));
        // The key press goes through the X server and comes back to the frame later, so the pane
        // is polled for up to three seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pPane->text() == row.text; }, 3000)) << pPane->text().toStdString();
        // Screen readers hear the state as the pane's description.
        for (std::size_t i = 1; i <= 3; ++i) {
            // Exactly one pane may read as on. The rows before have switched their locks off
            // again, so with Num Lock down, pane 2 is on while 1 and 3 are off and blank.
            EXPECT_EQ(Panes()[i]->accessibleDescription().toStdString(), i == row.nPane ? "オン" : "オフ")
                << "pane " << i;
            if (i != row.nPane) {
                EXPECT_TRUE(Panes()[i]->text().isEmpty()) << "pane " << i;
            }
        }
        // The second tap puts the lock back, which the next row and later users of the display
        // rely on.
        ASSERT_TRUE(locktest::TapLockKey(row.lock));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pPane->text().isEmpty(); }, 3000)) << pPane->text().toStdString();
        EXPECT_EQ(pPane->accessibleDescription().toStdString(), "オフ");
        // Asks the server as well, so a pane that merely went blank while the lock stayed on does
        // not pass.
        EXPECT_FALSE(locktest::IsLockOn(row.lock));
    }
    EXPECT_TRUE(locktest::MapScrollLock(false));
}

TEST_F(MainFrameTest, FileMenuShowsTheRecentFileListOrTheGrayedPlaceholder) {
    QMenu* pFile = Open(0);
    // The placeholder carries the ID of the first recent file, so the same lookup finds it here
    // and the newest entry later.
    ASSERT_NE(Item(pFile, ID_FILE_MRU_FILE1), nullptr);
    EXPECT_EQ(Item(pFile, ID_FILE_MRU_FILE1)->text().toStdString(), "最近使ったファイル");
    EXPECT_FALSE(Item(pFile, ID_FILE_MRU_FILE1)->isEnabled());
    Close(pFile);

    theApp.GetRecentFileList()->Add("/tmp/first.kes");
    // Added last, so it is listed first. Its ampersand has to be doubled in the item's text; a
    // single one would mark the next letter as the mnemonic and not be shown.
    theApp.GetRecentFileList()->Add("/tmp/R&D.kes");
    pFile = Open(0);
    std::vector<std::string> texts;
    for (QAction* pAction : pFile->actions()) texts.push_back(pAction->isSeparator() ? "-" : pAction->text().toStdString());
    const std::vector<std::string> expected = {
        "新規作成\tCtrl+N(&N)", "開く...\tCtrl+O(&O)", "上書き保存\tCtrl+S(&S)", "名前を付けて保存(&A)...", "-",
        "&1 R&&D.kes",         "&2 first.kes",       "-",                    "アプリケーションの終了(&X)"};
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(Item(pFile, ID_FILE_MRU_FILE1)->isEnabled());
    EXPECT_TRUE(Item(pFile, ID_FILE_MRU_FILE1 + 1)->isEnabled());
    Close(pFile);

    // Emptied again, the placeholder comes back in the same place.
    theApp.GetRecentFileList()->Remove(0);
    // Index 0 again, because the remaining entry moved up when the first was removed.
    theApp.GetRecentFileList()->Remove(0);
    pFile = Open(0);
    // One item fewer than the nine above, since a single placeholder replaces two entries. Four
    // commands and a separator come before it, which puts it at index 5.
    EXPECT_EQ(pFile->actions().size(), 8);
    EXPECT_EQ(pFile->actions()[5]->text().toStdString(), "最近使ったファイル");
    EXPECT_FALSE(pFile->actions()[5]->isEnabled());
    Close(pFile);
}

TEST_F(MainFrameTest, RecentFilesWithLongAndSharedNamesKeepTheFileMenuNarrow) {
    QMenu* pFile = Open(0);
    // The baseline has to be taken while the list is empty; the width limit further down is
    // measured against it.
    const int nPlainWidth = pFile->sizeHint().width();
    Close(pFile);
    const std::string strDeep = "/tmp/kestrova/" + std::string(12, 'd') + "/projects/scenes/2024/spring/final/" +
                                "a_very_long_descriptive_model_name_for_the_cube.kes";
    // The newest entry comes first, so adding in this order makes short.kes entry 1, the deep path
    // entry 2 and this one entry 3. The last two share a file name, which is the case under test.
    theApp.GetRecentFileList()->Add("/tmp/elsewhere/a_very_long_descriptive_model_name_for_the_cube.kes");
    theApp.GetRecentFileList()->Add(strDeep);
    theApp.GetRecentFileList()->Add("/tmp/short.kes");
    pFile = Open(0);
    struct Row {
        const char* name;
        UINT nID;
        std::string path;
    };
    const Row rows[] = {
        {"a unique name shows alone", ID_FILE_MRU_FILE1, "/tmp/short.kes"},
        {"a shared long name shows its shortened path", ID_FILE_MRU_FILE1 + 1, strDeep},
        {"so does the other one", ID_FILE_MRU_FILE1 + 2,
         "/tmp/elsewhere/a_very_long_descriptive_model_name_for_the_cube.kes"},
    };
    std::set<std::string> texts;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QAction* pItem = Item(pFile, row.nID);
        ASSERT_NE(pItem, nullptr);
        const std::string strText = pItem->text().toStdString();
        texts.insert(strText);
        EXPECT_EQ(pItem->toolTip().toStdString(), row.path) << "the whole path in the tool tip";
        if (row.nID == ID_FILE_MRU_FILE1) {
            EXPECT_EQ(strText, "&1 short.kes");
        } else {
            // rfind with position 0 can match only at the start, so this is a prefix test. For the
            // second entry, ID_FILE_MRU_FILE1 + 1, the text has to begin with "&2 /tmp/".
            EXPECT_EQ(strText.rfind("&" + std::to_string(row.nID - ID_FILE_MRU_FILE1 + 1) + " /tmp/", 0), 0u)
                << strText;
            EXPECT_NE(strText.find("…"), std::string::npos) << strText;
            EXPECT_NE(strText.find(".kes"), std::string::npos) << "the end of the name stays: " << strText;
        }
    }
    // The set drops duplicates, so three texts from three rows mean that no two entries read
    // alike.
    EXPECT_EQ(texts.size(), 3u) << "the entries read differently";
    // A whole deep path made the menu about 980 px wide; shortened, the
    // menu stays within the window and not much wider than without entries.
    EXPECT_LE(pFile->sizeHint().width(), Window()->width());
    // The entries may widen the menu by at most 48 average characters. Measuring in the menu's own
    // font keeps the limit valid whatever font the display uses.
    EXPECT_LE(pFile->sizeHint().width(), nPlainWidth + 48 * pFile->fontMetrics().averageCharWidth());
    EXPECT_LT(pFile->sizeHint().width(), pFile->fontMetrics().horizontalAdvance(QString::fromStdString(strDeep)))
        << "narrower than the whole path alone";
    Close(pFile);
}

TEST_F(MainFrameTest, MenuBarHasTheJapaneseTitlesWithMnemonics) {
    std::vector<std::string> titles;
    for (QAction* pAction : Window()->menuBar()->actions()) titles.push_back(pAction->text().toStdString());
    // Fixes the order as well as the texts, and the menu indices used by Popup and Open depend on
    // that order.
    EXPECT_EQ(titles, (std::vector<std::string>{"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"}));
}

// Every button's picture stands out from the bar under a light and under a
// dark palette (as a desktop's dark theme gives it, also once the program
// runs), a disabled one legibly but clearly less than an enabled one.
TEST_F(MainFrameTest, ButtonPicturesStandOutOnLightAndDarkBarsDisabledOnesLess) {
    const QPalette original = QApplication::palette();
    struct Row {
        const char* name;
        QPalette palette;
    };
    const Row rows[] = {
        {"the style's light palette", QApplication::style()->standardPalette()},
        {"dark grey, as GTK's dark theme", QPalette(QColor(0x35, 0x35, 0x35))},
        {"near black", QPalette(QColor(0x1e, 0x1e, 0x1e))},
        {"light again", QApplication::style()->standardPalette()},
    };
    QToolBar* pBar = ToolBar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QApplication::setPalette(row.palette);
        PumpEvents();
        // Each state as it is drawn: the bar grabbed with every button in it.
        std::map<UINT, double> contrasts[2];
        for (const bool bEnabled : {true, false}) {
            for (QAction* pAction : pBar->actions())
                if (!pAction->isSeparator()) pAction->setEnabled(bEnabled);
            const QPixmap grabbed = pBar->grab();
            const QImage bar = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
            const qreal dRatio = grabbed.devicePixelRatio();
            for (QAction* pAction : pBar->actions()) {
                if (pAction->isSeparator()) continue;
                const QRect button = pBar->widgetForAction(pAction)->geometry();
                const QRect pixels(button.topLeft() * dRatio, button.size() * dRatio);
                contrasts[bEnabled][pAction->data().toUInt()] =
                    PictureContrast(bar, pixels, static_cast<int>(2 * dRatio));
            }
        }
        for (const auto& [nID, dEnabled] : contrasts[1]) {
            SCOPED_TRACE(AfxLoadString(nID));
            const double dDisabled = contrasts[0][nID];
            EXPECT_GE(dEnabled, 3.0) << "enabled, the picture is hard to make out";
            EXPECT_GE(dDisabled, 1.5) << "disabled, the picture all but vanishes";
            EXPECT_LT(dDisabled, dEnabled / 1.5) << "disabled, the picture stands out as much as enabled (" << dDisabled
                                                 << " against " << dEnabled << ")";
        }
    }
    QApplication::setPalette(original);
    PumpEvents();
}

// Under a larger or a wider desktop font every menu item shows all of its
// text and its accelerator's: the pop-ups are as wide as their texts need.
TEST_F(MainFrameTest, MenusAreWideEnoughForTheirTextsInALargeOrWideFont) {
    const QFont original = QApplication::font();
    struct Row {
        const char* name;
        double dPoints = 0;  // 0: as the desktop gives it
        int nPixels = 0;     // 0: sized in points
        int nStretch = QFont::Unstretched;
    };
    const Row rows[] = {
        {.name = "the desktop's font"},
        {.name = "12 points", .dPoints = 12},
        {.name = "16 points", .dPoints = 16},
        {.name = "11 points, expanded", .dPoints = 11, .nStretch = QFont::Expanded},
        {.name = "17 pixels", .nPixels = 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFont font = original;
        if (row.dPoints > 0) font.setPointSizeF(row.dPoints);
        if (row.nPixels > 0) font.setPixelSize(row.nPixels);
        font.setStretch(row.nStretch);
        QApplication::setFont(font);
        PumpEvents();
        for (int nPopup = 0; nPopup < 4; ++nPopup) {
            QMenu* pMenu = Open(nPopup);
            TextRecorder recorder(*pMenu);
            pMenu->render(&recorder);
            const QString drawn = recorder.Texts();
            EXPECT_FALSE(drawn.contains(QChar(0x2026))) << "elided in " << drawn.toStdString();
            for (QAction* pAction : pMenu->actions()) {
                if (pAction->isSeparator()) continue;
                for (const QString& part : pAction->text().remove(QLatin1Char('&')).split(QLatin1Char('\t')))
                    EXPECT_TRUE(drawn.contains(part))
                        << part.toStdString() << " not all drawn: " << drawn.toStdString();
            }
            Close(pMenu);
        }
    }
    QApplication::setFont(original);
    PumpEvents();
}

// Frames whose creation fails at one of OnCreate's steps; each gives false
// and leaves no window behind.
TEST(MainFrameFailureTest, AMissingResourceFailsCreation) {
    const ResourceModule& full = KestrovaResources();
    // Keeps the frame's own string, so that creation gets past the title and fails for want of the
    // indicator texts.
    const StringResource noStrings[] = {{IDR_MAINFRAME, "Kestrova\n\nKestrova\n\n\nKestrova.Document\nKestrova.Document"}};
    struct Row {
        const char* name;
        ResourceModule module;
    };
    // Each variant is a copy of the full module with one part replaced, so a failure can be traced
    // to that part and the full module stays as it was.
    ResourceModule noToolbar = full;
    noToolbar.toolbars = {};
    ResourceModule noBitmap = full;
    noBitmap.bitmaps = {};
    ResourceModule noIndicatorStrings = full;
    noIndicatorStrings.strings = noStrings;
    const Row rows[] = {
        {"no toolbar resource", noToolbar},
        {"no toolbar bitmap", noBitmap},
        {"no indicator strings", noIndicatorStrings},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AfxSetResourceModule(&row.module);
        CDocument doc;
        auto* pFrame = new CMainFrame;
        CCreateContext context;
        context.m_pNewViewClass = &CPlainView::s_runtimeClass;
        context.m_pCurrentDoc = &doc;
        // A failed LoadFrame leaves pFrame dangling, so it must be neither used nor deleted after
        // this call.
        EXPECT_FALSE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context));
        // The frame deleted itself with its window.
        PumpEvents();
        // Checks visibility rather than the number of widgets, since the toolkit may keep hidden
        // top-level widgets of its own.
        for (QWidget* pWidget : QApplication::topLevelWidgets()) EXPECT_FALSE(pWidget->isVisible());
    }
    // The module set last lies in the local rows array, so the full one has to be put back before
    // the array goes out of scope.
    AfxSetResourceModule(&KestrovaResources());
}

}  // namespace
