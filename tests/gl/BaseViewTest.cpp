// The OpenGL base view on a real Mesa context, driven through the
// platform's message path: size events create the context once and load
// viewport and matrices, paints run the draw cycle with the axes list,
// failed set-up steps leave the view blank until the next size event, and
// destroy gives everything back in order.
#include <COpenGLBaseView.h>
#include <GlReadBack.h>
#include <SystemCallFaults.h>
#include <TestHooks.h>
#include <ViewHarness.h>
#include <ViewProbe.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <new>
#include <optional>

namespace {

// glGenLists is wrapped at link time (-Wl,--wrap=glGenLists): every call is
// counted, and the next g_nGenListsFailures calls give 0 as a driver out of
// list names would.
int g_nGenListsCalls = 0;
// Counts down as failures are handed out, so a test that sets 1 gets a single 0 and real names
// afterwards. A faked call still adds to g_nGenListsCalls, which is why a failed attempt can be
// counted too.
int g_nGenListsFailures = 0;

// Just before a frame is presented, its back buffer, which the swap shows,
// is kept here (KeepPresentedFrame).
std::optional<testsupport::ShownFrame> g_frame;

// The nothrow allocations (the view's device-context object) can run out.
int g_nNothrowNewFailures = 0;

}  // namespace

extern "C" {
// The linker's --wrap option sends references to glGenLists to __wrap_glGenLists and binds
// __real_glGenLists to the library's function. It matches plain symbol names, so both need C
// linkage.
GLuint __real_glGenLists(GLsizei range);
GLuint __wrap_glGenLists(GLsizei range) {
    ++g_nGenListsCalls;
    if (g_nGenListsFailures > 0) {
        --g_nGenListsFailures;
        return 0;
    }
    return __real_glGenLists(range);
}
}

namespace {

void KeepPresentedFrame(HDC) noexcept {
    const std::array<GLint, 4> viewport = testsupport::ReadViewport();
    g_frame.emplace(viewport[2], viewport[3]);
}

}  // namespace

// Replaces the nothrow form for the whole program, so whichever nothrow allocation comes first
// uses up the failure, not just the view's. A test must therefore set the counter directly before
// the step it wants to fail and clear it directly after.
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept {
    if (g_nNothrowNewFailures > 0) {
        --g_nNothrowNewFailures;
        return nullptr;
    }
    // The ordinary allocation underneath, so that the ordinary delete (and a
    // sanitizer's bookkeeping) matches it.
    try {
        return ::operator new(nSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using platform::testing::CountEvents;
using platform::testing::Event;
using platform::testing::Fault;

using CProbeView = testsupport::ViewProbe<COpenGLBaseView>;
using testsupport::ReadMatrix;
using testsupport::ReadViewport;
using Matrix = std::array<double, 16>;

// glOrtho's matrix for the given volume.
Matrix Ortho(double l, double r, double b, double t, double n, double f) {
    Matrix m{};
    // For 800 × 600 the volume is ±40 by ±30, so this is 2 / 80 = 0.025 and the next line gives 2
    // / 60 = 0.0333. With equal and opposite sides, elements 12 and 13 come out as zero.
    m[0] = 2.0 / (r - l);
    m[5] = 2.0 / (t - b);
    m[10] = -2.0 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1.0;
    return m;
}

// gluLookAt from (0, 0, 500) towards the origin with y up: a translation.
Matrix BaseCamera() {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    // The eye already looks down the negative z axis with y up, so no rotation is needed; the
    // world just moves 500 away, into the z translation of a column-major matrix.
    m[14] = -500.0;
    return m;
}

void ExpectMatrixNear(const testsupport::Matrix& actual, const Matrix& expected) {
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6 * (1.0 + std::abs(expected[i]))) << "element " << i;
}

// Packs a size as WM_SIZE carries it, width in the low word and height in the high word. Each side
// keeps only 16 bits.
LPARAM Size(int cx, int cy) { return MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)); }

class BaseViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::ClearFaults();
        platform::testing::ClearEvents();
        g_nGenListsCalls = 0;
        g_nGenListsFailures = 0;
        g_nNothrowNewFailures = 0;
        g_frame.reset();
        platform::testing::ObservePresents(&KeepPresentedFrame);
    }
    void TearDown() override {
        platform::testing::ObservePresents(nullptr);
        platform::testing::ClearFaults();
        g_nGenListsFailures = 0;
        g_nNothrowNewFailures = 0;
    }

    // A window that exists but was never shown, so no size event of the
    // window system's own arrives: every size comes from the test.
    ::testing::AssertionResult CreateHidden(ViewHarness<CProbeView>& harness, bool bAttachDocument = true) {
        if (!harness.View().Create(nullptr, 0, nullptr, 800, 600)) return ::testing::AssertionFailure() << "Create";
        // A view without a document neither draws nor swaps, so leaving this out gives the tests a
        // view that stays blank.
        if (bAttachDocument) harness.Document().AddView(&harness.View());
        return ::testing::AssertionSuccess();
    }

    static void Paint(CProbeView& view) { view.SendMessage(WM_PAINT); }

    // The frame last presented; empty when there was none of cx × cy.
    static std::optional<testsupport::ShownFrame> ReadFront(int cx, int cy) {
        if (!g_frame || g_frame->Width() != cx || g_frame->Height() != cy) return std::nullopt;
        return g_frame;
    }

    static int CountRed(const std::optional<testsupport::ShownFrame>& frame) {
        return frame ? frame->CountWhere([](testsupport::Rgb p) { return p.IsRed(); }) : 0;
    }
};

TEST_F(BaseViewTest, SizeWithAZeroSideChangesNothing) {
    struct Row {
        const char* name;
        bool bLiveFirst;  // a context and an 800 × 600 size exist already
        int cx;
        int cy;
    };
    const Row rows[] = {
        {"0 x 0 before any size", false, 0, 0},
        {"0 x 600 before any size", false, 0, 600},
        {"800 x 0 before any size", false, 800, 0},
        {"0 x 0 on a live view", true, 0, 0},
        {"0 x 300 on a live view", true, 0, 300},
        {"400 x 0 on a live view", true, 400, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewHarness<CProbeView> harness;
        ASSERT_TRUE(CreateHidden(harness));
        CProbeView& view = harness.View();
        if (row.bLiveFirst) view.SendMessage(WM_SIZE, SIZE_RESTORED, Size(800, 600));
        const HGLRC hRC = view.m_hRC;
        const int nWidth = view.m_nWidth;
        const int nHeight = view.m_nHeight;
        testsupport::Matrix projection{}, modelview{};
        std::array<GLint, 4> viewport{};
        if (hRC != nullptr) {
            projection = ReadMatrix(GL_PROJECTION_MATRIX);
            modelview = ReadMatrix(GL_MODELVIEW_MATRIX);
            viewport = ReadViewport();
        }
        platform::testing::ClearEvents();

        view.SendMessage(WM_SIZE, SIZE_RESTORED, Size(row.cx, row.cy));

        EXPECT_EQ(CountEvents(Event::DefaultProcessing, WM_SIZE), 1);
        EXPECT_EQ(CountEvents(Event::CreateContext), 0);
        EXPECT_EQ(CountEvents(Event::GetDC), 0);
        EXPECT_EQ(view.m_hRC, hRC);
        EXPECT_EQ(view.m_nWidth, nWidth);
        EXPECT_EQ(view.m_nHeight, nHeight);
        if (hRC != nullptr) {
            EXPECT_EQ(ReadViewport(), viewport);
            EXPECT_EQ(ReadMatrix(GL_PROJECTION_MATRIX), projection);
            EXPECT_EQ(ReadMatrix(GL_MODELVIEW_MATRIX), modelview);
        }
    }
}

// One view goes through all the sizes in turn, so the order of the rows matters: the first must
// create the context and the later ones must find it again.
TEST_F(BaseViewTest, FirstSizeCreatesTheOneContextAndEverySizeLoadsViewportAndMatrices) {
    ViewHarness<CProbeView> harness;
    ASSERT_TRUE(CreateHidden(harness));
    CProbeView& view = harness.View();
    struct Row {
        const char* name;
        int cx;
        int cy;
        double halfWidth;  // world units either side of the centre
        double halfHeight;
    };
    // Each half extent is the side in pixels divided by 20, which is 0.1 world units a pixel: 800
    // gives 40, 333 gives 16.65 and 1 gives 0.05. A new size thus shows more or less of the world
    // at the same scale.
    const Row rows[] = {
        {"first size 800 x 600", 800, 600, 40.0, 30.0},
        {"smaller 400 x 300", 400, 300, 20.0, 15.0},
        {"one pixel", 1, 1, 0.05, 0.05},
        {"odd 333 x 777", 333, 777, 16.65, 38.85},
    };
    HGLRC hFirst = nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::testing::ClearEvents();
        view.SendMessage(WM_SIZE, SIZE_RESTORED, Size(row.cx, row.cy));
        // Stops the test here if there is no context, since the GL readings further down need one.
        ASSERT_NE(view.m_hRC, nullptr);
        if (hFirst == nullptr) {
            hFirst = view.m_hRC;
            EXPECT_EQ(CountEvents(Event::CreateContext), 1);
            EXPECT_EQ(CountEvents(Event::GetDC), 1);
        } else {
            EXPECT_EQ(view.m_hRC, hFirst);
            EXPECT_EQ(CountEvents(Event::CreateContext), 0);
            EXPECT_EQ(CountEvents(Event::GetDC), 0);
        }
        EXPECT_EQ(CountEvents(Event::DefaultProcessing, WM_SIZE), 1);
        EXPECT_EQ(view.m_nWidth, row.cx);
        EXPECT_EQ(view.m_nHeight, row.cy);
        EXPECT_EQ(ReadViewport(), (std::array<GLint, 4>{0, 0, row.cx, row.cy}));
        ExpectMatrixNear(ReadMatrix(GL_PROJECTION_MATRIX),
                         Ortho(-row.halfWidth, row.halfWidth, -row.halfHeight, row.halfHeight, 0.1, 1000.0));
        ExpectMatrixNear(ReadMatrix(GL_MODELVIEW_MATRIX), BaseCamera());
        GLint nMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &nMode);
        // The modelview matrix must be left selected, or later matrix calls that do not choose a
        // mode themselves would change the projection.
        EXPECT_EQ(nMode, GL_MODELVIEW);
    }
}

TEST_F(BaseViewTest, PaintsDrawAndSwapOnlyWithAContextAndADocument) {
    struct Row {
        const char* name;
        bool bShow;      // shown, so the window system's size event made the context
        bool bDocument;
        bool bDraws;
    };
    const Row rows[] = {
        {"before any size event", false, true, false},
        {"no document, live context", true, false, false},
        {"document and live context", true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewHarness<CProbeView> harness;
        if (row.bShow) {
            ASSERT_TRUE(harness.Show(200, 150, row.bDocument));
            ASSERT_NE(harness.View().m_hRC, nullptr);
        } else {
            ASSERT_TRUE(CreateHidden(harness, row.bDocument));
        }
        // A shown view may already have painted on its exposure; from here on only the one paint
        // sent below is counted.
        platform::testing::ClearEvents();
        Paint(harness.View());
        EXPECT_EQ(CountEvents(Event::SwapBuffers), row.bDraws ? 1 : 0);
        EXPECT_EQ(CountEvents(Event::MakeCurrent), row.bDraws ? 1 : 0);
        // The list is compiled in the course of drawing, so a name exists just where a frame could
        // be drawn.
        EXPECT_EQ(harness.View().m_nAxesList != 0, row.bDraws);
    }
}

TEST_F(BaseViewTest, AxesListIsCompiledOnTheFirstFrameAndReplayedAfter) {
    ViewHarness<CProbeView> harness;
    ASSERT_TRUE(harness.Show(200, 150));  // its exposure paints the first frame
    CProbeView& view = harness.View();
    Paint(view);
    const GLuint nList = view.m_nAxesList;
    ASSERT_NE(nList, 0u);
    EXPECT_EQ(glIsList(nList), GL_TRUE);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Paint(view);
        EXPECT_GT(CountRed(ReadFront(200, 150)), 0) << "replayed axes missing";
    }
    // SetUp put the counter at zero, so this covers the exposure's frame as well as the four
    // painted here: the name was asked for once in all of them.
    EXPECT_EQ(g_nGenListsCalls, 1);
    EXPECT_EQ(view.m_nAxesList, nList);
    // The list restores what it set: the current colour is white again.
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // A colour set inside a display list stays current after the call. Left-over green would fail
    // on this element and left-over red on the next, so the two together cover both axes.
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    GLfloat fWidth = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &fWidth);
    // The axes are drawn 2 px wide, and a width set in the list would likewise stay in force for
    // whatever is drawn next.
    EXPECT_EQ(fWidth, 1.0f);
}

TEST_F(BaseViewTest, NoListNameGivesAFrameWithoutAxesAndATryOnTheNext) {
    ViewHarness<CProbeView> harness;
    ASSERT_TRUE(harness.Show(200, 150, false));  // no document yet: no frame
    CProbeView& view = harness.View();
    harness.Document().AddView(&view);
    // Confirms that showing the view without a document asked for no list. Otherwise the failure
    // set next would not fall on the first attempt.
    ASSERT_EQ(g_nGenListsCalls, 0);
    g_nGenListsFailures = 1;
    platform::testing::ClearEvents();
    Paint(view);
    EXPECT_EQ(g_nGenListsCalls, 1);
    EXPECT_EQ(view.m_nAxesList, 0u);
    EXPECT_EQ(CountEvents(Event::SwapBuffers), 1) << "the frame is still shown";
    // The frame was cleared and presented without the axes, so no red pixel may appear. The paint
    // below uses up no further failure and gets a real name.
    EXPECT_EQ(CountRed(ReadFront(200, 150)), 0);

    Paint(view);
    EXPECT_EQ(g_nGenListsCalls, 2);
    EXPECT_NE(view.m_nAxesList, 0u);
    EXPECT_GT(CountRed(ReadFront(200, 150)), 0);
}

// Each row breaks one step of the first size event, checks that the view holds neither context nor
// size and does not swap, then sends a second size event that must succeed in full.
TEST_F(BaseViewTest, FailedSetUpStepLeavesTheViewBlankAndTheNextSizeTriesAgain) {
    struct Row {
        const char* name;
        Fault fault;
        bool bNoMemory;  // the device-context object itself is not obtained
    };
    // Fault::kCount in the first row is never passed to FailNext: bNoMemory sends that row to the
    // nothrow counter instead.
    const Row rows[] = {
        {"device-context object out of memory", Fault::kCount, true},
        {"device context", Fault::GetDC, false},
        {"choose pixel format", Fault::ChoosePixelFormat, false},
        {"set pixel format", Fault::SetPixelFormat, false},
        {"create context", Fault::CreateContext, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewHarness<CProbeView> harness;
        ASSERT_TRUE(CreateHidden(harness));
        CProbeView& view = harness.View();
        if (row.bNoMemory) {
            g_nNothrowNewFailures = 1;
        } else {
            platform::testing::FailNext(row.fault);
        }
        platform::testing::ClearEvents();
        view.SendMessage(WM_SIZE, SIZE_RESTORED, Size(800, 600));
        // Cleared even if nothing used it, so that the second size event below cannot run out of
        // memory.
        g_nNothrowNewFailures = 0;
        EXPECT_EQ(view.m_hRC, nullptr);
        EXPECT_EQ(view.m_nWidth, 0) << "size stored without a context";
        EXPECT_EQ(view.m_nHeight, 0);
        // The event stands for a context that was really made: the last row fails in the creation
        // itself and still expects 0 here.
        EXPECT_EQ(CountEvents(Event::CreateContext), 0);
        Paint(view);
        EXPECT_EQ(CountEvents(Event::SwapBuffers), 0);

        // Blank is not final: the next size event sets everything up.
        view.SendMessage(WM_SIZE, SIZE_RESTORED, Size(400, 300));
        EXPECT_NE(view.m_hRC, nullptr);
        EXPECT_NE(view.m_pDC, nullptr);
        // The log has not been cleared since before the failed attempt, so this is the total for
        // both size events.
        EXPECT_EQ(CountEvents(Event::CreateContext), 1);
        EXPECT_EQ(view.m_nWidth, 400);
        EXPECT_EQ(view.m_nHeight, 300);
        EXPECT_EQ(ReadViewport(), (std::array<GLint, 4>{0, 0, 400, 300}));
        ExpectMatrixNear(ReadMatrix(GL_PROJECTION_MATRIX), Ortho(-20, 20, -15, 15, 0.1, 1000.0));

        // One device context for the view's life, whatever the failed attempt left.
        platform::testing::ClearEvents();
        harness.View().DestroyWindow();
        // The log was cleared just before the destroy, so a second device context still held from
        // the failed attempt would make this 2.
        EXPECT_EQ(CountEvents(Event::ReleaseDC), 1);
        EXPECT_EQ(CountEvents(Event::DeleteContext), 1);
    }
}

// Differs from the other set-up failures: the handle and the size are kept, so the next size event
// takes the view as live and creates nothing. No GL state is read here, because the context may
// not be current.
TEST_F(BaseViewTest, FailedMakeCurrentKeepsTheContextAndIsNeverRetried) {
    ViewHarness<CProbeView> harness;
    ASSERT_TRUE(CreateHidden(harness));
    CProbeView& view = harness.View();
    platform::testing::FailNext(Fault::MakeCurrent);
    view.SendMessage(WM_SIZE, SIZE_RESTORED, Size(800, 600));
    const HGLRC hRC = view.m_hRC;
    EXPECT_NE(hRC, nullptr);
    EXPECT_EQ(view.m_nWidth, 800) << "carries on as for a live context";
    EXPECT_EQ(view.m_nHeight, 600);
    platform::testing::ClearEvents();
    view.SendMessage(WM_SIZE, SIZE_RESTORED, Size(400, 300));
    EXPECT_EQ(CountEvents(Event::CreateContext), 0);
    EXPECT_EQ(CountEvents(Event::GetDC), 0);
    EXPECT_EQ(view.m_hRC, hRC);
    EXPECT_EQ(view.m_nWidth, 400);
}

TEST_F(BaseViewTest, DestroyDeletesTheContextThenGivesBackTheDeviceContextOnce) {
    struct Row {
        const char* name;
        bool bLive;
    };
    for (const Row& row : {Row{"live view", true}, Row{"never sized", false}}) {
        SCOPED_TRACE(row.name);
        ViewHarness<CProbeView> harness;
        ASSERT_TRUE(CreateHidden(harness));
        CProbeView& view = harness.View();
        if (row.bLive) view.SendMessage(WM_SIZE, SIZE_RESTORED, Size(320, 240));
        platform::testing::ClearEvents();
        view.DestroyWindow();

        std::vector<Event> order;
        for (std::size_t i = 0; i < platform::testing::EventCount(); ++i) {
            const auto e = platform::testing::EventAt(i);
            // Keeps just the events whose order matters. Destroying a window can bring other
            // messages to default processing, so those are told apart by their message number.
            if (e.event == Event::DeleteContext || e.event == Event::ReleaseDC ||
                (e.event == Event::DefaultProcessing && e.nMessage == WM_DESTROY))
                order.push_back(e.event);
        }
        if (row.bLive) {
            // The context was made from the device context, so it has to go first; both follow the
            // default processing of WM_DESTROY.
            EXPECT_EQ(order, (std::vector<Event>{Event::DefaultProcessing, Event::DeleteContext, Event::ReleaseDC}));
        } else {
            EXPECT_EQ(order, std::vector<Event>{Event::DefaultProcessing});
        }
        // The harness still owns the view object after its window is gone, so the members can be
        // read. The cleared handles are what makes the second destroy below release nothing.
        EXPECT_EQ(view.m_hRC, nullptr);
        EXPECT_EQ(view.m_pDC, nullptr);

        // A second destroy finds nothing left to release.
        platform::testing::ClearEvents();
        view.SendMessage(WM_DESTROY);
        EXPECT_EQ(CountEvents(Event::DeleteContext), 0);
        EXPECT_EQ(CountEvents(Event::ReleaseDC), 0);
        EXPECT_EQ(CountEvents(Event::DefaultProcessing, WM_DESTROY), 1);
    }
}

TEST_F(BaseViewTest, EraseBackgroundReportsErasedAndPaintsNothing) {
    ViewHarness<CProbeView> harness;
    ASSERT_TRUE(harness.Show(200, 150));
    CProbeView& view = harness.View();
    Paint(view);
    const auto before = ReadFront(200, 150);
    platform::testing::ClearEvents();
    CClientDC dc(&view);
    EXPECT_EQ(view.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0), 1);
    EXPECT_EQ(CountEvents(Event::DefaultProcessing, WM_ERASEBKGND), 0);
    EXPECT_EQ(CountEvents(Event::SwapBuffers), 0);
    EXPECT_EQ(CountEvents(Event::MakeCurrent), 0);
    EXPECT_TRUE(ReadFront(200, 150) == before);
}

// At 800 × 600 under the base camera the axes start at the client centre
// and run 100 px right (red) and up (green), 2 px wide; nothing else shows.
TEST_F(BaseViewTest, ScreenShowsTheAxesWhereTheProjectionPutsThem) {
    constexpr int kW = 800;
    constexpr int kH = 600;
    ViewHarness<CProbeView> harness;
    ASSERT_TRUE(harness.Show(kW, kH));
    ASSERT_EQ(harness.View().m_nWidth, kW);
    Paint(harness.View());
    const std::optional<testsupport::ShownFrame> frame = ReadFront(kW, kH);
    ASSERT_TRUE(frame.has_value());
    // y upward from the bottom row, as OpenGL counts.
    auto at = [&](int x, int y) { return frame->At(x, kH - 1 - y); };
    auto red = [](testsupport::Rgb p) { return p.IsRed(); };
    auto green = [](testsupport::Rgb p) { return p.IsGreen(); };
    auto black = [](testsupport::Rgb p) { return p.IsBlack(); };

    // Along each axis every step shows it within a pixel of its line.
    for (int d = 3; d < 98; ++d) {
        bool bRed = false, bGreen = false;
        for (int across = kH / 2 - 2; across <= kH / 2 + 1; ++across) bRed = bRed || red(at(kW / 2 + d, across));
        for (int across = kW / 2 - 2; across <= kW / 2 + 1; ++across) bGreen = bGreen || green(at(across, kH / 2 + d));
        EXPECT_TRUE(bRed) << "x axis missing " << d << " px right of the centre";
        EXPECT_TRUE(bGreen) << "y axis missing " << d << " px above the centre";
    }
    // Everything away from the two segments (3 px of slack) is background.
    int nStray = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool bNearX = x >= kW / 2 - 3 && x <= kW / 2 + 103 && y >= kH / 2 - 3 && y <= kH / 2 + 2;
            const bool bNearY = y >= kH / 2 - 3 && y <= kH / 2 + 103 && x >= kW / 2 - 3 && x <= kW / 2 + 2;
            if (!bNearX && !bNearY && !black(at(x, y))) ++nStray;
        }
    }
    EXPECT_EQ(nStray, 0);
}

}  // namespace
