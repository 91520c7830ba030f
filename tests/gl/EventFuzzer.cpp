#include "EventFuzzer.h"

#include <AfxRes.h>
#include <BuiltToolkit.h>
#include <CDocument.h>
#include <CFrameWnd.h>
#include <CKestrovaApp.h>
#include <CKestrovaView.h>
#include <CRecentFileList.h>
#include <CWinApp.h>
#include <KestrovaResources.h>
#include <Resources.h>
#include <TempDir.h>
#include <TestHooks.h>
#include <WinUser.h>
#include <windows/QtWindow.h>

#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestmouse.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Randomness that is the same on every machine: xoshiro256** seeded through
// splitmix64, and ranges by multiply-shift (the standard library's
// distributions differ between implementations).
class Random {
public:
    explicit Random(std::uint64_t nSeed) noexcept {
        for (std::uint64_t& s : m_state) {
            nSeed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = nSeed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s = z ^ (z >> 31);
        }
    }
    std::uint64_t Next() noexcept {
        const std::uint64_t result = std::rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = std::rotl(m_state[3], 45);
        return result;
    }
    // Uniform in [0, n), n at least 1.
    std::uint64_t Below(std::uint64_t n) noexcept {
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(Next()) * n) >> 64);
    }
    // Uniform in [lo, hi].
    long long Between(long long lo, long long hi) noexcept {
        return lo + static_cast<long long>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
    }
    bool Percent(int n) noexcept { return Below(100) < static_cast<std::uint64_t>(n); }
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) noexcept {
        return items[Below(N)];
    }

private:
    std::array<std::uint64_t, 4> m_state{};
};

// ---------------------------------------------------------------------------
// The view's state, read through member pointers: they name the protected
// fields of the view's classes without pretending the application's view
// object is of some other type.
struct Fields : CKestrovaView {
    static constexpr auto RenderingContext() { return &Fields::m_hRC; }
    static constexpr auto AxesList() { return &Fields::m_nAxesList; }
    static constexpr auto Width() { return &Fields::m_nWidth; }
    static constexpr auto Height() { return &Fields::m_nHeight; }
    static constexpr auto TrackMode() { return &Fields::m_nTrackMode; }
    static constexpr auto Center() { return &Fields::m_vCenter; }
    static constexpr auto Scale() { return &Fields::m_fScale; }
    static constexpr auto Rotation() { return &Fields::m_mRotation; }
    static constexpr auto Selection() { return &Fields::m_nSelection; }
};

using Matrix = std::array<GLfloat, 16>;
using Names = std::array<GLuint, CKestrovaView::MAX_SELECTION_NAMES>;

struct ViewState {
    int nWidth = 0;
    int nHeight = 0;
    int nTrackMode = 0;
    Vec3f vCenter{};
    float fScale = 0;
    Matrix mRotation{};
    Names selection{};

    static ViewState Of(CKestrovaView& view) {
        ViewState s;
        s.nWidth = view.*Fields::Width();
        s.nHeight = view.*Fields::Height();
        s.nTrackMode = view.*Fields::TrackMode();
        s.vCenter = view.*Fields::Center();
        s.fScale = view.*Fields::Scale();
        std::copy(std::begin(view.*Fields::Rotation()), std::end(view.*Fields::Rotation()), s.mRotation.begin());
        std::copy(std::begin(view.*Fields::Selection()), std::end(view.*Fields::Selection()), s.selection.begin());
        return s;
    }
};

// Bitwise, so that a NaN or a signed zero counts as a change.
template <class T>
bool Same(const T& a, const T& b) noexcept {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// ---------------------------------------------------------------------------
// What an episode sends. A "message" is one of these.
enum class Kind : std::uint8_t {
    Move,         // pointer motion (window-system event)
    Press,        // button press (window-system event)
    Release,      // button release (window-system event)
    Wheel,        // wheel turn (window-system event)
    SizeMessage,  // WM_SIZE through the framework's dispatch, any 16-bit size
    Restore,      // WM_SIZE of the window's real size after size messages
    FrameResize,  // the main window resized, as a user would
    Command,      // a menu item of the main window
};

struct Action {
    Kind kind = Kind::Move;
    Qt::MouseButton button = Qt::NoButton;
    QPointF point;  // client coordinates, y downward
    Qt::KeyboardModifiers modifiers;
    QPoint angleDelta;
    int cx = 0;
    int cy = 0;
    UINT nSizeType = SIZE_RESTORED;
    UINT nCommand = 0;
    int nFile = 0;  // which file a command opens or saves to
};

const char* ButtonName(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return "left";
    case Qt::MiddleButton: return "middle";
    case Qt::RightButton: return "right";
    case Qt::BackButton: return "back";
    case Qt::ForwardButton: return "forward";
    default: return "other";
    }
}

const char* CommandName(UINT nID) {
    switch (nID) {
    case ID_FILE_NEW: return "New";
    case ID_FILE_OPEN: return "Open";
    case ID_FILE_SAVE: return "Save";
    case ID_FILE_SAVE_AS: return "Save As";
    case ID_VIEW_TOOLBAR: return "Toolbar";
    case ID_VIEW_STATUS_BAR: return "Status Bar";
    default: return nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE16 ? "recent file" : "?";
    }
}

std::string Describe(const Action& a) {
    char sz[160];
    const double x = a.point.x();
    const double y = a.point.y();
    const int m = static_cast<int>(a.modifiers.toInt());
    switch (a.kind) {
    case Kind::Move: std::snprintf(sz, sizeof sz, "move to (%g, %g) mods %#x", x, y, m); break;
    case Kind::Press: std::snprintf(sz, sizeof sz, "press %s at (%g, %g)", ButtonName(a.button), x, y); break;
    case Kind::Release: std::snprintf(sz, sizeof sz, "release %s at (%g, %g)", ButtonName(a.button), x, y); break;
    case Kind::Wheel:
        std::snprintf(sz, sizeof sz, "wheel (%d, %d) at (%g, %g)", a.angleDelta.x(), a.angleDelta.y(), x, y);
        break;
    case Kind::SizeMessage: std::snprintf(sz, sizeof sz, "WM_SIZE %u: %d x %d", a.nSizeType, a.cx, a.cy); break;
    case Kind::Restore: std::snprintf(sz, sizeof sz, "WM_SIZE of the window's size"); break;
    case Kind::FrameResize: std::snprintf(sz, sizeof sz, "resize the main window to %d x %d", a.cx, a.cy); break;
    case Kind::Command: std::snprintf(sz, sizeof sz, "command %s (file %d)", CommandName(a.nCommand), a.nFile); break;
    }
    return sz;
}

// ---------------------------------------------------------------------------
// Counts the exposures of the view's window: each paints at once, apart
// from the coalesced repaint that input asks for.
class ExposeCounter final : public QObject {
public:
    explicit ExposeCounter(QWindow* pWindow) : m_pWindow(pWindow) { pWindow->installEventFilter(this); }
    ~ExposeCounter() override {
        if (m_pWindow) m_pWindow->removeEventFilter(this);
    }
    int m_nExposes = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Expose && m_pWindow && m_pWindow->isExposed()) ++m_nExposes;
        return false;
    }

private:
    QPointer<QWindow> m_pWindow;
};

constexpr int kTraceLength = 40;
constexpr int kMaxBatch = 32;
constexpr int kFiles = 6;  // names of files the commands open and save
constexpr UINT kSizeMinimized = 1;
constexpr UINT kSizeMaximized = 2;

// The frames of a batch: paints (WM_PAINT to the view) and swaps (frames
// shown). Exposures paint at once, so a batch may have one paint for each
// exposure on top of the one coalesced repaint of its input.
struct Frames {
    int nPaints = 0;
    int nSwaps = 0;
};

// ---------------------------------------------------------------------------
class Episode {
public:
    explicit Episode(const EpisodeOptions& options) : m_options(options), m_random(options.nSeed) {}
    int Run();

private:
    // Start-up and shut-down of the application around the episode.
    bool Start();
    void Stop();

    // The sequence.
    Action Next();
    void PlanBatch();
    void ComeBackOver();
    bool PlanReturnToModel();
    void PlanWheelTo(float& fScale, double fTarget, std::vector<Action>& actions) const;
    QPointF ClientPoint(bool bMayLeave);
    Qt::KeyboardModifiers Modifiers();
    QPoint WheelDelta();
    int SizeSide();
    QSize FrameSize();

    // Delivery and the checks that go with it.
    bool Deliver(const Action& a, bool bPlant = false);
    void SendMouse(QEvent::Type type, Qt::MouseButton button, const QPointF& point, Qt::KeyboardModifiers modifiers);
    bool RunCommand(const Action& a);
    bool Settle(const char* lpszWhat);
    bool EndBatch();

    std::optional<std::string> CheckView(const ViewState& before, const ViewState& after, const Action& a) const;
    std::optional<std::string> CheckOpenGl();
    std::optional<std::string> CheckRecentFiles() const;
    bool Fail(const std::string& strWhat);
    void Plant(const std::string& strName);

    QSize ClientSize() const;
    std::string FilePath(int n) const;
    void Digest(const ViewState& s);

    CFrameWnd* Frame() const { return dynamic_cast<CFrameWnd*>(theApp.m_pMainWnd); }
    QWidget* FrameWidget() const { return platform::WidgetOf(m_pFrame->GetSafeHwnd()); }
    QWindow* ViewWindow() const { return platform::NativeWindowOf(m_pView->GetSafeHwnd()); }

    const EpisodeOptions m_options;
    Random m_random;

    CFrameWnd* m_pFrame = nullptr;
    CKestrovaView* m_pView = nullptr;
    HWND m_hView = nullptr;
    xcb_connection_t* m_pConnection = nullptr;
    std::optional<ExposeCounter> m_exposes;
    GLint m_maxViewport[2] = {0, 0};
    fs::path m_config;
    fs::path m_files;

    // What the input so far makes of the view: the window system's button
    // state, the pointer, and the track mode that the handlers must have
    // set.
    Qt::MouseButtons m_held;
    QPointF m_pointer;
    QPoint m_viewOrigin;  // the view's top-left corner on the screen
    int m_nTimestamp = 1000;
    int m_nExpectedMode = COpenGLTrackView::TRACK_NONE;

    // The batch in progress.
    std::deque<Action> m_planned;
    int m_nBatchLeft = 0;
    bool m_bSizeMessageSent = false;
    bool m_bRepaintDue = false;
    Frames m_batchFrames;
    int m_nBatchExposes = 0;

    long m_nMessage = 0;  // number of the message being delivered, from 0
    long m_nFrames = 0;
    std::uint64_t m_nDigest = 0xCBF29CE484222325ull;
    std::deque<std::pair<long, Action>> m_trace;
};

// ---------------------------------------------------------------------------
// Start-up: the application as its InitInstance makes it, with its settings
// and files in folders of the episode's own.
bool Episode::Start() {
    m_config = testsupport::MakeTempDir("kestrova-fuzz-config");
    m_files = testsupport::MakeTempDir("kestrova-fuzz-files");
    if (m_config.empty() || m_files.empty()) return Fail("no temporary folder");
    ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    ::setenv("KESTROVA_NO_DIALOGS", "1", 1);
    // Mesa's software rasteriser hands each frame to a thread per core and
    // waits for all of them; on a busy machine that waiting is most of an
    // episode. Frames drawn on the one thread cost the same on any machine.
    ::setenv("LP_NUM_THREADS", "0", 0);
    for (int n = 0; n < kFiles / 2; ++n) std::ofstream(FilePath(n), std::ios::binary) << "bytes " << n << "\n";

    // The application's command line is empty: a new untitled document.
    static char szName[] = "kestrova";
    static char* argv[] = {szName, nullptr};
    platform::SetToolkit(&platform::BuiltToolkit());
    if (!AfxWinInit(1, argv)) return Fail("the toolkit did not start");
    platform::testing::StartEventLog();
    auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    m_pConnection = pX11 ? pX11->connection() : nullptr;
    if (m_pConnection == nullptr) return Fail("the fuzzer needs an X display (it runs under Xvfb)");

    AfxSetResourceModule(&KestrovaResources());
    if (!theApp.InitInstance()) return Fail("InitInstance failed");
    m_pFrame = Frame();
    m_pView = m_pFrame ? dynamic_cast<CKestrovaView*>(m_pFrame->GetActiveView()) : nullptr;
    if (m_pView == nullptr) return Fail("no main window with a picking view");
    m_hView = m_pView->GetSafeHwnd();
    if (!platform::testing::WaitUntilExposed(m_hView)) return Fail("the view never showed");
    m_exposes.emplace(ViewWindow());
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, m_maxViewport);
    m_viewOrigin = ViewWindow()->mapToGlobal(QPoint(0, 0));
    m_pointer = QPointF(-1, -1);  // not over the view yet
    if (!Settle("start-up")) return false;
    m_planned.clear();
    // The pointer comes in over the view first.
    Action enter;
    enter.kind = Kind::Move;
    enter.point = QPointF(ClientSize().width() / 2, ClientSize().height() / 2);
    m_planned.push_back(enter);
    return true;
}

void Episode::Stop() {
    m_exposes.reset();
    if (theApp.m_pMainWnd != nullptr) theApp.m_pMainWnd->DestroyWindow();
    platform::testing::PumpEvents();
    theApp.ExitInstance();
    AfxWinTerm();
    std::error_code ec;
    fs::remove_all(m_config, ec);
    fs::remove_all(m_files, ec);
}

std::string Episode::FilePath(int n) const { return (m_files / ("file " + std::to_string(n) + ".kst")).string(); }

QSize Episode::ClientSize() const {
    RECT rc{};
    GetClientRect(m_hView, &rc);
    return QSize(rc.right, rc.bottom);
}

// ---------------------------------------------------------------------------
// The sequence. Input keeps to what a window system can deliver: a button
// is pressed only while up and released only while down, and the pointer
// leaves the client area only while a button holds it (outside, the view
// gets motion only through that implicit grab). Sizes and commands come
// between batches of input.
QPointF Episode::ClientPoint(bool bMayLeave) {
    const QSize size = ClientSize();
    const int w = std::max(size.width(), 1);
    const int h = std::max(size.height(), 1);
    QPointF p;
    const auto r = m_random.Below(100);
    if (r < 45) {
        p = QPointF(m_random.Between(0, w - 1), m_random.Between(0, h - 1));
    } else if (r < 80) {
        // Where the model is, so that picks hit.
        p = QPointF(w / 2 + m_random.Between(-120, 120), h / 2 + m_random.Between(-120, 120));
    } else if (r < 90) {
        static constexpr std::array<int, 4> kEdge = {0, 1, -1, -2};
        p = QPointF(m_random.Percent(50) ? 0 : w, m_random.Percent(50) ? 0 : h) +
            QPointF(m_random.Pick(kEdge), m_random.Pick(kEdge));
    } else if (bMayLeave) {
        static constexpr std::array<long long, 8> kFar = {-32768, 32767, -32769, 32768, -100000, 100000, -1, 65535};
        if (m_random.Percent(50)) {
            p = QPointF(m_random.Between(-32768, 32767), m_random.Between(-32768, 32767));
        } else if (m_random.Percent(50)) {
            p = QPointF(m_random.Pick(kFar), m_random.Pick(kFar));
        } else {
            p = QPointF(m_random.Between(-300, w + 300), m_random.Between(-300, h + 300));
        }
    } else {
        p = QPointF(m_random.Between(0, w - 1), m_random.Between(0, h - 1));
    }
    if (m_random.Percent(15)) {
        static constexpr std::array<double, 4> kFraction = {0.25, 0.5, 0.75, -0.5};
        p += QPointF(m_random.Pick(kFraction), m_random.Pick(kFraction));
    }
    if (!bMayLeave) p = QPointF(std::clamp(p.x(), 0.0, w - 1.0), std::clamp(p.y(), 0.0, h - 1.0));
    return p;
}

Qt::KeyboardModifiers Episode::Modifiers() {
    if (m_random.Percent(85)) return Qt::NoModifier;
    static constexpr std::array<Qt::KeyboardModifier, 3> kModifiers = {Qt::ShiftModifier, Qt::ControlModifier,
                                                                      Qt::AltModifier};
    Qt::KeyboardModifiers modifiers;
    for (Qt::KeyboardModifier m : kModifiers)
        if (m_random.Percent(50)) modifiers |= m;
    return modifiers;
}

// Deltas across the signed 16-bit range and beyond it (the platform clamps),
// notches, fine-grained wheels and sideways turns (which the view never sees).
QPoint Episode::WheelDelta() {
    static constexpr std::array<int, 12> kEdges = {-32768, 32767, -32767, 32766, 1, -1, 2, -2, 3, -3, 4, -4};
    static constexpr std::array<int, 6> kBeyond = {32768, -32769, 40000, -40000, INT_MAX, INT_MIN};
    const auto r = m_random.Below(100);
    int n = 0;
    if (r < 35) {
        n = static_cast<int>(120 * m_random.Between(1, 5)) * (m_random.Percent(50) ? 1 : -1);
    } else if (r < 55) {
        n = static_cast<int>(m_random.Between(-15, 15));
    } else if (r < 75) {
        n = static_cast<int>(m_random.Between(-32768, 32767));
    } else if (r < 87) {
        n = m_random.Pick(kEdges);
    } else if (r < 93) {
        n = m_random.Pick(kBeyond);
    } else {
        return QPoint(m_random.Percent(50) ? 120 : -120, 0);
    }
    return QPoint(m_random.Percent(10) ? 120 : 0, n);
}

int Episode::SizeSide() {
    static constexpr std::array<int, 8> kSides = {0, 1, 2, 65535, 65534, 32767, 32768, 0};
    const auto r = m_random.Below(100);
    if (r < 50) return m_random.Pick(kSides);
    if (r < 75) return static_cast<int>(m_random.Between(1, 2000));
    return static_cast<int>(m_random.Between(0, 65535));
}

// Sizes the window system grants (at most 32767 a side); long and thin ones
// are kept to a few million pixels, the back buffers' memory.
QSize Episode::FrameSize() {
    const auto r = m_random.Below(100);
    if (r < 70) return QSize(static_cast<int>(m_random.Between(1, 1200)), static_cast<int>(m_random.Between(1, 900)));
    if (r < 85) return QSize(static_cast<int>(m_random.Between(1, 60)), static_cast<int>(m_random.Between(1, 60)));
    const int nLong = static_cast<int>(m_random.Between(1000, 32767));
    const int nShort = static_cast<int>(m_random.Between(1, std::max(1, 2'000'000 / nLong)));
    return m_random.Percent(50) ? QSize(nLong, nShort) : QSize(nShort, nLong);
}

// Without a button held the view hears of the pointer only while it is
// over the view: after it was let go outside (or the view moved away under
// it), the next the view hears is its coming back.
void Episode::ComeBackOver() {
    const QSize client = ClientSize();
    if (QRectF(0, 0, client.width(), client.height()).contains(m_pointer)) return;
    Action back;
    back.kind = Kind::Move;
    back.point = ClientPoint(false);
    m_planned.push_front(back);
}

// Random drags and turns soon leave the model far off screen or out of
// scale, and picks then hit nothing. Where it is out of sight, a user
// finds it again: zooms out until the way back fits in one drag, pans back
// by the centre's offset in pixels, and zooms back to about the first
// scale (from far away it takes a few such returns).
void Episode::PlanWheelTo(float& fScale, double fTarget, std::vector<Action>& actions) const {
    for (int i = 0; i < 8 && std::abs(std::log2(fTarget / fScale)) > 0.01; ++i) {
        // Each third of the delta is 0.002 of a doubling; one turn goes at
        // most 32767.
        const double q = std::clamp(std::round(std::log2(fTarget / fScale) / 0.002), -10922.0, 10922.0);
        Action wheel;
        wheel.kind = Kind::Wheel;
        wheel.angleDelta = QPoint(0, static_cast<int>(3 * q));
        actions.push_back(wheel);
        fScale = static_cast<float>(fScale * std::pow(2.0, q * 0.002));
    }
}

bool Episode::PlanReturnToModel() {
    const ViewState s = ViewState::Of(*m_pView);
    const QSize client = ClientSize();
    const double fOffset = std::max(std::abs(s.vCenter.x), std::abs(s.vCenter.y));
    const bool bOffScreen = fOffset * s.fScale > std::min(client.width(), client.height()) / 2.0;
    const bool bOffScale = s.fScale < 3.0f || s.fScale > 100.0f;
    if (!bOffScreen && !bOffScale) return false;
    std::vector<Action> actions;
    float fScale = s.fScale;
    if (bOffScreen) {
        PlanWheelTo(fScale, std::clamp(20000.0 / fOffset, 1e-5, 10.0), actions);
        // One pixel moves the centre by 1/scale against the drag in x, with
        // it in y (window y grows downward).
        const QPointF to(std::round(m_pointer.x() + s.vCenter.x * fScale),
                         std::round(m_pointer.y() - s.vCenter.y * fScale));
        Action press;
        press.kind = Kind::Press;
        press.button = Qt::MiddleButton;
        Action drag;
        drag.kind = Kind::Move;
        drag.point = QPointF(std::clamp(to.x(), -32768.0, 32767.0), std::clamp(to.y(), -32768.0, 32767.0));
        Action release;
        release.kind = Kind::Release;
        release.button = Qt::MiddleButton;
        actions.insert(actions.end(), {press, drag, release});
    }
    PlanWheelTo(fScale, 10.0, actions);
    m_planned.insert(m_planned.end(), actions.begin(), actions.end());
    return !actions.empty();
}

void Episode::PlanBatch() {
    m_nBatchLeft = m_random.Percent(20) ? 1 : static_cast<int>(m_random.Between(1, kMaxBatch));
}

Action Episode::Next() {
    if (!m_planned.empty()) {
        Action a = m_planned.front();
        m_planned.pop_front();
        return a;
    }
    if (m_held == Qt::NoButton && m_random.Percent(30) && PlanReturnToModel()) return Next();
    Action a;
    a.modifiers = Modifiers();
    const auto r = m_random.Below(1000);
    static constexpr std::array<Qt::MouseButton, 5> kButtons = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton,
                                                               Qt::BackButton, Qt::ForwardButton};
    if (r < 420) {
        a.kind = Kind::Move;
        a.point = ClientPoint(m_held != Qt::NoButton);
    } else if (r < 740) {
        // Pressing and releasing in any order: any button that is up may go
        // down, any that is down may come up.
        std::vector<Qt::MouseButton> up;
        std::vector<Qt::MouseButton> down;
        for (Qt::MouseButton b : kButtons) (m_held & b ? down : up).push_back(b);
        const bool bPress = down.empty() || (!up.empty() && r < 580);
        const auto& from = bPress ? up : down;
        a.kind = bPress ? Kind::Press : Kind::Release;
        // The three buttons the view handles come most often.
        a.button = from[m_random.Below(from.size())];
        if (bPress && a.button != Qt::LeftButton && a.button != Qt::MiddleButton && a.button != Qt::RightButton &&
            m_random.Percent(60))
            a.button = from[0];
        a.point = m_pointer;
    } else if (r < 840) {
        a.kind = Kind::Wheel;
        a.angleDelta = WheelDelta();
        a.point = m_pointer;
    } else if (r < 940) {
        // A pick: the pointer goes somewhere, the right button goes down and up.
        if (m_held & Qt::RightButton) {
            a.kind = Kind::Release;
            a.button = Qt::RightButton;
            a.point = m_pointer;
        } else {
            a.kind = Kind::Move;
            a.point = ClientPoint(m_held != Qt::NoButton);
            Action press;
            press.kind = Kind::Press;
            press.button = Qt::RightButton;
            press.point = a.point;
            Action release = press;
            release.kind = Kind::Release;
            if (m_random.Percent(30)) release.point = ClientPoint(true);  // released elsewhere, still held
            m_planned.push_back(press);
            if (release.point != press.point) {
                Action drag = press;
                drag.kind = Kind::Move;
                drag.point = release.point;
                m_planned.push_back(drag);
            }
            m_planned.push_back(release);
        }
    } else if (r < 985) {
        a.kind = Kind::SizeMessage;
        static constexpr std::array<UINT, 3> kTypes = {SIZE_RESTORED, kSizeMinimized, kSizeMaximized};
        a.nSizeType = m_random.Pick(kTypes);
        a.cx = SizeSide();
        a.cy = SizeSide();
    } else if (r < 990) {
        a.kind = Kind::FrameResize;
        const QSize size = FrameSize();
        a.cx = size.width();
        a.cy = size.height();
    } else {
        a.kind = Kind::Command;
        static constexpr std::array<UINT, 10> kCommands = {ID_FILE_NEW,     ID_FILE_OPEN,      ID_FILE_OPEN,
                                                           ID_FILE_MRU_FILE1, ID_FILE_SAVE,    ID_FILE_SAVE_AS,
                                                           ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_FILE_NEW,
                                                           ID_FILE_SAVE_AS};
        a.nCommand = m_random.Pick(kCommands);
        a.nFile = static_cast<int>(m_random.Below(kFiles));
        if (a.nCommand == ID_FILE_MRU_FILE1) a.nCommand += static_cast<UINT>(m_random.Below(4));
    }
    return a;
}

// ---------------------------------------------------------------------------
// Delivery. Mouse input enters where the window system's does: as a
// window-system event for the view's native window, which the toolkit turns
// into the QMouseEvent that the platform turns into the view's message. The
// toolkit offers no such entry for the wheel, so the QWheelEvent it would
// make goes to the window directly (with the button state and screen
// position the toolkit would give it).
void Episode::SendMouse(QEvent::Type type, Qt::MouseButton button, const QPointF& point,
                        Qt::KeyboardModifiers modifiers) {
    m_nTimestamp += static_cast<int>(m_random.Between(1, 700));
    qt_handleMouseEvent(ViewWindow(), point, point + m_viewOrigin, m_held, button, type, modifiers, m_nTimestamp);
}

UINT MessageFor(Kind kind, Qt::MouseButton button) {
    const bool bDown = kind == Kind::Press;
    switch (button) {
    case Qt::LeftButton: return bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::MiddleButton: return bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case Qt::RightButton: return bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default: return 0;  // buttons the platform does not pass on
    }
}

bool Episode::Deliver(const Action& a, bool bPlant) {
    using platform::testing::CountEvents;
    using platform::testing::Event;
    const ViewState before = ViewState::Of(*m_pView);
    const int nExposesBefore = m_exposes->m_nExposes;
    platform::testing::ClearEvents();

    // Buttons and the wheel act where the pointer is.
    if (a.kind == Kind::Press || a.kind == Kind::Release || a.kind == Kind::Wheel)
        m_trace.back().second.point = m_pointer;
    UINT nMessage = 0;  // the view message this action must produce, if any
    switch (a.kind) {
    case Kind::Move:
        // The toolkit passes on no motion that stays on the spot.
        nMessage = a.point == m_pointer ? 0 : WM_MOUSEMOVE;
        m_pointer = a.point;
        SendMouse(QEvent::MouseMove, Qt::NoButton, a.point, a.modifiers);
        break;
    case Kind::Press:
    case Kind::Release:
        m_held.setFlag(a.button, a.kind == Kind::Press);
        SendMouse(a.kind == Kind::Press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, a.button, m_pointer,
                  a.modifiers);
        nMessage = MessageFor(a.kind, a.button);
        if (nMessage == WM_LBUTTONDOWN) m_nExpectedMode = COpenGLTrackView::TRACK_ROTATE;
        if (nMessage == WM_MBUTTONDOWN) m_nExpectedMode = COpenGLTrackView::TRACK_PAN;
        if (nMessage == WM_LBUTTONUP || nMessage == WM_MBUTTONUP) m_nExpectedMode = COpenGLTrackView::TRACK_NONE;
        if (m_held == Qt::NoButton) ComeBackOver();
        break;
    case Kind::Wheel: {
        QWheelEvent wheel(m_pointer, m_pointer + m_viewOrigin, QPoint(), a.angleDelta, m_held, a.modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(ViewWindow(), &wheel);
        if (a.angleDelta.y() != 0) {
            nMessage = WM_MOUSEWHEEL;
            m_nExpectedMode = COpenGLTrackView::TRACK_NONE;
            m_bRepaintDue = true;  // even a step that leaves the scale repaints
        }
        break;
    }
    case Kind::SizeMessage:
    case Kind::Restore: {
        const QSize real = ClientSize();
        const int cx = a.kind == Kind::Restore ? real.width() : a.cx;
        const int cy = a.kind == Kind::Restore ? real.height() : a.cy;
        m_pView->SendMessage(WM_SIZE, a.nSizeType, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
        m_bSizeMessageSent = a.kind == Kind::SizeMessage;
        nMessage = WM_SIZE;
        const ViewState now = ViewState::Of(*m_pView);
        const bool bAccepted = cx >= 1 && cy >= 1;
        if (now.nWidth != (bAccepted ? cx : before.nWidth) || now.nHeight != (bAccepted ? cy : before.nHeight)) {
            char sz[160];
            std::snprintf(sz, sizeof sz, "size: after WM_SIZE %d x %d the view holds %d x %d (was %d x %d)", cx, cy,
                          now.nWidth, now.nHeight, before.nWidth, before.nHeight);
            return Fail(sz);
        }
        break;
    }
    case Kind::FrameResize:
    case Kind::Command:
        return true;  // delivered by RunCommand / the resize path
    }
    // A planted fault stands for a handler that left it behind.
    if (bPlant) {
        std::printf("planted %s at message %ld\n", m_options.strPlant.c_str(), m_nMessage);
        Plant(m_options.strPlant);
    }

    const int nExposes = m_exposes->m_nExposes - nExposesBefore;
    const int nPaints = CountEvents(Event::Paint);
    m_batchFrames.nPaints += nPaints;
    m_batchFrames.nSwaps += CountEvents(Event::SwapBuffers);
    m_nBatchExposes += nExposes;
    if (nPaints > nExposes) return Fail("frames: a message drew (" + std::to_string(nPaints) + " paints) instead of "
                                        "asking for a repaint");

    // The toolkit event reached the view as exactly its message; a pick that
    // hits is the one handler that skips default processing, and asks for a
    // repaint instead.
    const int nDefault = nMessage ? CountEvents(Event::DefaultProcessing, nMessage) : 0;
    const int nOthers = CountEvents(Event::DefaultProcessing) - nDefault;
    const bool bPickHit = nMessage == WM_RBUTTONUP && nDefault == 0;
    if (bPickHit) m_bRepaintDue = true;
    if ((nMessage != 0 && nDefault != 1 && !bPickHit) || nOthers != 0) {
        char sz[200];
        std::snprintf(sz, sizeof sz, "messages: expected one message %#x to reach the view's handlers, saw", nMessage);
        std::string strWhat = sz;
        for (std::size_t i = 0; i < platform::testing::EventCount(); ++i) {
            const platform::testing::LoggedEvent e = platform::testing::EventAt(i);
            if (e.event != Event::DefaultProcessing) continue;
            std::snprintf(sz, sizeof sz, " %#x", e.nMessage);
            strWhat += sz;
        }
        return Fail(strWhat);
    }

    const ViewState after = ViewState::Of(*m_pView);
    if (auto strWhat = CheckView(before, after, a)) return Fail(*strWhat);
    if (auto strWhat = CheckOpenGl()) return Fail(*strWhat);
    if (!Same(before.mRotation, after.mRotation) || !Same(before.vCenter, after.vCenter) ||
        !Same(before.fScale, after.fScale) || !Same(before.selection, after.selection))
        m_bRepaintDue = true;
    return true;
}

// The checks on the view's fields after a message: what must always hold,
// then what this message may have changed.
std::optional<std::string> Episode::CheckView(const ViewState& before, const ViewState& s, const Action& a) const {
    char sz[240];
    if (theApp.m_pMainWnd != m_pFrame || m_pFrame->GetActiveView() != m_pView || m_pView->GetSafeHwnd() != m_hView)
        return "windows: the main window or its view changed";
    if (m_pView->GetDocument() == nullptr) return "document: the view is attached to no document";

    if (!std::isfinite(s.fScale) || !(s.fScale > 0.0f) || s.fScale < COpenGLTrackView::MIN_SCALE ||
        s.fScale > COpenGLTrackView::MAX_SCALE) {
        std::snprintf(sz, sizeof sz, "scale: %g is not a finite scale in the usable range", s.fScale);
        return sz;
    }
    if (!std::isfinite(s.vCenter.x) || !std::isfinite(s.vCenter.y) || s.vCenter.z != 0.0f) {
        std::snprintf(sz, sizeof sz, "camera: centre (%g, %g, %g) is not finite in the z = 0 plane", s.vCenter.x,
                      s.vCenter.y, s.vCenter.z);
        return sz;
    }
    for (GLfloat f : s.mRotation)
        if (!std::isfinite(f)) return "camera: the rotation holds a value that is not finite";

    // Nothing selected is all zeros; otherwise the base name, a group and
    // an element of it, then zeros.
    const Names& n = s.selection;
    const bool bEmpty = std::all_of(n.begin(), n.end(), [](GLuint v) { return v == 0; });
    const GLuint nCount = n[1] == CKestrovaView::NAME_POINTS ? 8
                          : n[1] == CKestrovaView::NAME_LINES ? 18
                          : n[1] == CKestrovaView::NAME_TRIANGLES ? 12
                                                                 : 0;
    const bool bElement = n[0] == 0 && n[2] < nCount && std::all_of(n.begin() + 3, n.end(), [](GLuint v) {
                              return v == 0;
                          });
    if (!bEmpty && !bElement) {
        std::snprintf(sz, sizeof sz, "selection: (%u, %u, %u, %u ...) names no element of the model", n[0], n[1], n[2],
                      n[3]);
        return sz;
    }

    if (s.nTrackMode != m_nExpectedMode) {
        std::snprintf(sz, sizeof sz, "track mode: %d where the input so far gives %d", s.nTrackMode, m_nExpectedMode);
        return sz;
    }

    // What each message may change: a rotate step the rotation, a pan step
    // the centre, a wheel turn the scale, a pick the selection, a size the
    // size; nothing else changes any of them.
    const bool bMove = a.kind == Kind::Move;
    const bool bWheel = a.kind == Kind::Wheel;
    const bool bPick = a.kind == Kind::Release && a.button == Qt::RightButton;
    const bool bSize = a.kind == Kind::SizeMessage || a.kind == Kind::Restore;
    const bool bRotating = bMove && before.nTrackMode == COpenGLTrackView::TRACK_ROTATE;
    const bool bPanning = bMove && before.nTrackMode == COpenGLTrackView::TRACK_PAN;
    struct Rule {
        const char* lpszField;
        bool bChanged;
        bool bAllowed;
    };
    const Rule rules[] = {
        {"rotation", !Same(before.mRotation, s.mRotation), bRotating},
        {"centre", !Same(before.vCenter, s.vCenter), bPanning},
        {"scale", !Same(before.fScale, s.fScale), bWheel},
        {"selection", !Same(before.selection, s.selection), bPick},
        {"size", before.nWidth != s.nWidth || before.nHeight != s.nHeight, bSize},
    };
    for (const Rule& rule : rules) {
        if (rule.bChanged && !rule.bAllowed) return std::string("state: the ") + rule.lpszField + " changed";
    }
    return std::nullopt;
}

// The OpenGL state that the views promise between messages.
std::optional<std::string> Episode::CheckOpenGl() {
    char sz[240];
    if (m_pView->*Fields::RenderingContext() == nullptr) return "context: the view has no rendering context";
    QOpenGLContext* pCurrent = QOpenGLContext::currentContext();
    if (pCurrent == nullptr || pCurrent->surface() != ViewWindow())
        return "context: the view's rendering context is not current";
    if (const GLenum nError = glGetError(); nError != GL_NO_ERROR) {
        std::snprintf(sz, sizeof sz, "OpenGL error %#x", nError);
        return sz;
    }

    struct Value {
        const char* lpszName;
        GLenum nName;
        int nCount;
        std::array<GLfloat, 4> expected;
    };
    static constexpr Value kValues[] = {
        {"matrix mode", GL_MATRIX_MODE, 1, {GL_MODELVIEW}},
        {"model-view stack depth", GL_MODELVIEW_STACK_DEPTH, 1, {1}},
        {"projection stack depth", GL_PROJECTION_STACK_DEPTH, 1, {1}},
        {"attribute stack depth", GL_ATTRIB_STACK_DEPTH, 1, {0}},
        {"client attribute stack depth", GL_CLIENT_ATTRIB_STACK_DEPTH, 1, {0}},
        {"render mode", GL_RENDER_MODE, 1, {GL_RENDER}},
        {"name stack depth", GL_NAME_STACK_DEPTH, 1, {0}},
        {"depth test", GL_DEPTH_TEST, 1, {1}},
        {"depth function", GL_DEPTH_FUNC, 1, {GL_LEQUAL}},
        {"clear colour", GL_COLOR_CLEAR_VALUE, 4, {0, 0, 0, 0}},
        {"clear depth", GL_DEPTH_CLEAR_VALUE, 1, {1}},
        {"current colour", GL_CURRENT_COLOR, 4, {1, 1, 1, 1}},
        {"line width", GL_LINE_WIDTH, 1, {1}},
        {"point size", GL_POINT_SIZE, 1, {1}},
        {"polygon mode", GL_POLYGON_MODE, 2, {GL_FILL, GL_FILL}},
    };
    for (const Value& value : kValues) {
        std::array<GLfloat, 4> actual{};
        glGetFloatv(value.nName, actual.data());
        if (!std::equal(actual.begin(), actual.begin() + value.nCount, value.expected.begin())) {
            std::snprintf(sz, sizeof sz, "OpenGL state: %s is (%g, %g, %g, %g)", value.lpszName, actual[0], actual[1],
                          actual[2], actual[3]);
            return sz;
        }
    }

    const int w = m_pView->*Fields::Width();
    const int h = m_pView->*Fields::Height();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The driver clamps a viewport to its largest; the view asks for its size.
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != std::min(w, m_maxViewport[0]) ||
        viewport[3] != std::min(h, m_maxViewport[1])) {
        std::snprintf(sz, sizeof sz, "OpenGL state: viewport (%d, %d, %d, %d) for a %d x %d view", viewport[0],
                      viewport[1], viewport[2], viewport[3], w, h);
        return sz;
    }
    const GLuint nAxes = m_pView->*Fields::AxesList();
    if (m_nFrames > 0 && (nAxes == 0 || !glIsList(nAxes))) return "OpenGL state: the axes display list is gone";

    // Model-view = identity times the camera hook, projection = identity
    // times the projection hook, exactly as the size handler loads them.
    Matrix modelView{};
    Matrix projection{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    Matrix camera{};
    Matrix ortho{};
    glPushMatrix();
    glLoadIdentity();
    m_pView->SetupCamera();
    glGetFloatv(GL_MODELVIEW_MATRIX, camera.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    m_pView->SetupProjection();
    glGetFloatv(GL_PROJECTION_MATRIX, ortho.data());
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    if (!Same(modelView, camera)) return "OpenGL state: the model-view matrix is not the camera";
    if (!Same(projection, ortho)) return "OpenGL state: the projection matrix is not the view's projection";

    // And the two in terms of the camera state: the turn, then the eye
    // 500 units in front of the centre; the orthographic volume of the
    // client at the scale.
    const ViewState s = ViewState::Of(*m_pView);
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-5 * std::max({1.0, std::abs(a), std::abs(b)}); };
    const double t[3] = {-s.vCenter.x, -s.vCenter.y, -(s.vCenter.z + 500.0)};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            const double expected = s.mRotation[c * 4 + r] + t[r] * s.mRotation[c * 4 + 3];
            if (!near(modelView[c * 4 + r], expected)) return "OpenGL state: the camera is not turn then look-at";
        }
    }
    const double fScale = s.fScale;
    const Matrix expectedOrtho = {static_cast<GLfloat>(2.0 * fScale / w), 0, 0, 0, 0,
                                  static_cast<GLfloat>(2.0 * fScale / h), 0, 0, 0, 0,
                                  static_cast<GLfloat>(-2.0 / 999.9), 0, 0, 0,
                                  static_cast<GLfloat>(-1000.1 / 999.9), 1};
    for (int i = 0; i < 16; ++i)
        if (!near(projection[i], expectedOrtho[i])) return "OpenGL state: the projection is not the scaled ortho";
    return std::nullopt;
}

std::optional<std::string> Episode::CheckRecentFiles() const {
    const CRecentFileList* pList = theApp.GetRecentFileList();
    if (pList == nullptr) return "recent files: no list";
    std::set<std::string> entries;
    for (int i = 0; i < pList->GetSize(); ++i) {
        if ((*pList)[i].empty() || !entries.insert((*pList)[i]).second)
            return "recent files: an empty or repeated entry";
    }
    if (pList->GetSize() > pList->GetMaxSize() || pList->GetMaxSize() != 4) return "recent files: more than 4 entries";
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Sizes and commands. After each the toolkit lays the frame out and the
// window system answers; the episode goes on once the view holds its
// window's size. Each round first waits for the X server to have answered
// every request so far, so how long an answer takes never changes what the
// view receives.
bool Episode::Settle(const char* lpszWhat) {
    QWidget* pContainer = platform::WidgetOf(m_hView);
    const ViewState before = ViewState::Of(*m_pView);
    QSize lastFrame;
    QSize lastClient;
    int nStable = 0;
    int nPaints = 0;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        free(xcb_get_input_focus_reply(m_pConnection, xcb_get_input_focus(m_pConnection), nullptr));
        platform::testing::ClearEvents();
        platform::testing::PumpEvents();
        nPaints += platform::testing::CountEvents(platform::testing::Event::Paint);
        const QSize frame = FrameWidget()->size();
        const QSize client = ClientSize();
        const ViewState s = ViewState::Of(*m_pView);
        const qreal dpr = ViewWindow()->devicePixelRatio();
        const bool bConsistent = client == QSize(s.nWidth, s.nHeight) &&
                                 (pContainer == nullptr || pContainer->size() * dpr == client);
        nStable = bConsistent && frame == lastFrame && client == lastClient ? nStable + 1 : 0;
        lastFrame = frame;
        lastClient = client;
        if (nStable >= 2) break;
        if (timer.elapsed() > 10000) {
            char sz[200];
            std::snprintf(sz, sizeof sz, "size: after %s the view holds %d x %d in a %d x %d window", lpszWhat,
                          s.nWidth, s.nHeight, client.width(), client.height());
            return Fail(sz);
        }
    }
    // The platform repaints the whole view after every size change.
    const ViewState after = ViewState::Of(*m_pView);
    if ((after.nWidth != before.nWidth || after.nHeight != before.nHeight) && nPaints == 0 && ViewWindow()->isExposed())
        return Fail(std::string("frames: the view was not repainted after ") + lpszWhat + " changed its size");
    // The pointer stays where it is on the screen while the window moves
    // under it. Where it is no longer over the view, the view next hears of
    // it when it comes back (or through the grab while a button is held).
    const QPoint origin = ViewWindow()->mapToGlobal(QPoint(0, 0));
    m_pointer -= origin - m_viewOrigin;
    m_viewOrigin = origin;
    if (m_held == Qt::NoButton) ComeBackOver();
    return true;
}

QAction* FindItem(QMenuBar* pBar, UINT nID, QMenu** ppMenu) {
    for (QAction* pTop : pBar->actions()) {
        QMenu* pMenu = pTop->menu();
        if (pMenu == nullptr) continue;
        // The pop-up's update runs as when it opens: enabled states, and the
        // recent-file entries as they are now.
        emit pMenu->aboutToShow();
        for (QAction* pAction : pMenu->actions()) {
            if (!pAction->isSeparator() && pAction->menu() == nullptr && pAction->data().toUInt() == nID) {
                *ppMenu = pMenu;
                return pAction;
            }
        }
        emit pMenu->aboutToHide();
    }
    return nullptr;
}

bool Episode::RunCommand(const Action& a) {
    using platform::testing::CountEvents;
    using platform::testing::Event;
    const ViewState before = ViewState::Of(*m_pView);
    platform::testing::ClearEvents();
    platform::testing::ClearFileDialogAnswers();
    if (a.kind == Kind::FrameResize) {
        FrameWidget()->resize(a.cx, a.cy);
        if (!Settle("a resize of the main window")) return false;
    } else {
        auto* pBar = FrameWidget()->findChild<QMenuBar*>();
        QMenu* pMenu = nullptr;
        QAction* pAction = pBar ? FindItem(pBar, a.nCommand, &pMenu) : nullptr;
        const CRecentFileList* pList = theApp.GetRecentFileList();
        const bool bRecent = a.nCommand >= ID_FILE_MRU_FILE1 && a.nCommand <= ID_FILE_MRU_FILE16;
        if (bRecent && static_cast<int>(a.nCommand - ID_FILE_MRU_FILE1) >= pList->GetSize()) {
            if (pMenu) emit pMenu->aboutToHide();
            return true;  // the menu shows no such entry
        }
        if (pAction == nullptr || !pAction->isEnabled())
            return Fail(std::string("commands: no enabled menu item for ") + CommandName(a.nCommand));
        // The dialogs these commands open take their answer from the queue:
        // an existing file to open, a file in the episode's folder to save.
        std::string strPath;
        if (a.nCommand == ID_FILE_OPEN) {
            for (int n = 0; n < kFiles; ++n) {
                strPath = FilePath((a.nFile + n) % kFiles);
                if (fs::exists(strPath)) break;
            }
        } else if (a.nCommand == ID_FILE_SAVE || a.nCommand == ID_FILE_SAVE_AS) {
            strPath = FilePath(a.nFile);
        }
        if (!strPath.empty()) platform::testing::QueueFileDialogAnswer(strPath.c_str());
        if (pMenu) emit pMenu->aboutToHide();
        pAction->trigger();
        platform::testing::ClearFileDialogAnswers();
        if (CountEvents(Event::MessageBox) != 0) return Fail(std::string("commands: ") + CommandName(a.nCommand) +
                                                             " reported an error");
        if (!Settle(CommandName(a.nCommand))) return false;
    }
    // Of the view's state, only its size may follow.
    Action sizeOnly;
    sizeOnly.kind = Kind::Restore;
    const ViewState after = ViewState::Of(*m_pView);
    if (auto strWhat = CheckView(before, after, sizeOnly)) return Fail(*strWhat);
    if (auto strWhat = CheckOpenGl()) return Fail(*strWhat);
    if (auto strWhat = CheckRecentFiles()) return Fail(*strWhat);
    return true;
}

// The end of a batch of input: the event loop runs, and with it the one
// repaint that the batch asked for.
bool Episode::EndBatch() {
    using platform::testing::CountEvents;
    using platform::testing::Event;
    if (m_bSizeMessageSent) {
        // The window system would tell the view its real size again.
        Action restore;
        restore.kind = Kind::Restore;
        m_trace.emplace_back(m_nMessage, restore);
        if (m_trace.size() > kTraceLength) m_trace.pop_front();
        if (!Deliver(restore)) return false;
        ++m_nMessage;
    }
    const int nExposesBefore = m_exposes->m_nExposes;
    platform::testing::ClearEvents();
    platform::testing::PumpEvents();
    m_batchFrames.nPaints += CountEvents(Event::Paint);
    m_batchFrames.nSwaps += CountEvents(Event::SwapBuffers);
    m_nBatchExposes += m_exposes->m_nExposes - nExposesBefore;
    m_nFrames += m_batchFrames.nSwaps;
    char sz[200];
    if (m_batchFrames.nPaints > 1 + m_nBatchExposes) {
        std::snprintf(sz, sizeof sz, "frames: %d paints for one batch of input (%d exposures)", m_batchFrames.nPaints,
                      m_nBatchExposes);
        return Fail(sz);
    }
    if (m_bRepaintDue && m_batchFrames.nPaints == 0 && ViewWindow()->isExposed())
        return Fail("frames: a batch that changed what the view shows was never repainted");
    if (auto strWhat = CheckOpenGl()) return Fail(*strWhat);
    const ViewState s = ViewState::Of(*m_pView);
    if (QSize(s.nWidth, s.nHeight) != ClientSize()) {
        std::snprintf(sz, sizeof sz, "size: between batches the view holds %d x %d in a %d x %d window", s.nWidth,
                      s.nHeight, ClientSize().width(), ClientSize().height());
        return Fail(sz);
    }
    Digest(s);
    m_bSizeMessageSent = false;
    m_bRepaintDue = false;
    m_batchFrames = {};
    m_nBatchExposes = 0;
    return true;
}

void Episode::Digest(const ViewState& s) {
    auto mix = [this](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) m_nDigest = (m_nDigest ^ b[i]) * 0x100000001B3ull;
    };
    mix(&s.nWidth, sizeof s.nWidth);
    mix(&s.nHeight, sizeof s.nHeight);
    mix(&s.nTrackMode, sizeof s.nTrackMode);
    mix(&s.vCenter, sizeof s.vCenter);
    mix(&s.fScale, sizeof s.fScale);
    mix(s.mRotation.data(), sizeof s.mRotation);
    mix(s.selection.data(), sizeof s.selection);
    // The file's name only: the episode's folder has a name of its own.
    const std::string strName = fs::path(m_pView->GetDocument()->GetPathName()).filename().string();
    mix(strName.data(), strName.size());
}

// ---------------------------------------------------------------------------
bool Episode::Fail(const std::string& strWhat) {
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED seed=%llu message=%ld: %s\n", static_cast<unsigned long long>(m_options.nSeed),
                 m_nMessage, strWhat.c_str());
    if (!m_trace.empty()) {
        std::fprintf(stderr, "the last messages:\n");
        for (const auto& [nNumber, action] : m_trace)
            std::fprintf(stderr, "  %7ld  %s\n", nNumber, Describe(action).c_str());
    }
    std::fprintf(stderr, "again: KESTROVA_FUZZ_EPISODE=%ld scripts/fuzz.sh %llu %ld\n", m_nMessage + 1,
                 static_cast<unsigned long long>(m_options.nSeed), m_nMessage + 1);
    std::fflush(stderr);
    return false;
}

// Faults for the fuzzer's own tests: each breaks one promise the way a
// faulty view or platform would, and must be reported.
void Episode::Plant(const std::string& strName) {
    CKestrovaView& v = *m_pView;
    if (strName == "gl-error") glEnable(0xFFFF);
    if (strName == "matrix-mode") glMatrixMode(GL_PROJECTION);
    if (strName == "model-view") glTranslatef(0.5f, 0.0f, 0.0f);
    if (strName == "projection") {
        glMatrixMode(GL_PROJECTION);
        glScalef(2.0f, 2.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    }
    if (strName == "attribute-stack") glPushAttrib(GL_CURRENT_BIT);
    if (strName == "colour") glColor3f(1.0f, 0.0f, 0.0f);
    if (strName == "context") wglMakeCurrent(nullptr, nullptr);
    if (strName == "scale") v.*Fields::Scale() = std::nanf("");
    if (strName == "camera") (v.*Fields::Center()).y = INFINITY;
    if (strName == "selection") {
        (v.*Fields::Selection())[1] = CKestrovaView::NAME_LINES;
        (v.*Fields::Selection())[2] = 18;
    }
    if (strName == "track-mode") v.*Fields::TrackMode() = COpenGLTrackView::TRACK_ZOOM;
    if (strName == "extra-frame") {
        v.Invalidate(FALSE);
        v.UpdateWindow();
    }
}

int Episode::Run() {
    if (!Start()) return 1;
    const auto tStart = std::chrono::steady_clock::now();
    PlanBatch();
    bool bPlanted = m_options.strPlant.empty();
    while (m_nMessage < m_options.nMessages) {
        const Action a = Next();
        m_trace.emplace_back(m_nMessage, a);
        if (m_trace.size() > kTraceLength) m_trace.pop_front();
        const bool bBetweenBatches = a.kind == Kind::FrameResize || a.kind == Kind::Command;
        if (bBetweenBatches && !EndBatch()) return 1;
        const bool bPlant = !bPlanted && !bBetweenBatches && m_nMessage >= m_options.nPlantAt;
        bPlanted = bPlanted || bPlant;
        if (!(bBetweenBatches ? RunCommand(a) : Deliver(a, bPlant))) return 1;
        ++m_nMessage;
        if (bBetweenBatches || --m_nBatchLeft <= 0) {
            if (!EndBatch()) return 1;
            PlanBatch();
        }
    }
    if (!EndBatch()) return 1;
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    // How far the accumulated rotation has drifted from a rotation (it is
    // never re-orthonormalised), for the record.
    const Matrix& r = ViewState::Of(*m_pView).mRotation;
    double fDrift = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double fDot = 0.0;
            for (int k = 0; k < 3; ++k) fDot += static_cast<double>(r[i * 4 + k]) * r[j * 4 + k];
            fDrift = std::max(fDrift, std::abs(fDot - (i == j ? 1.0 : 0.0)));
        }
    }
    std::printf("episode seed=%llu messages=%ld seconds=%.2f per-second=%.0f frames=%ld drift=%.1e digest=%016llx\n",
                static_cast<unsigned long long>(m_options.nSeed), m_nMessage, fSeconds, m_nMessage / fSeconds,
                m_nFrames, fDrift, static_cast<unsigned long long>(m_nDigest));
    std::fflush(stdout);
    Stop();
    return 0;
}

}  // namespace

bool ParseEpisodeArguments(int argc, char** argv, EpisodeOptions& options) {
    auto number = [](const char* psz, long long& n) {
        char* pEnd = nullptr;
        errno = 0;
        n = std::strtoll(psz, &pEnd, 10);
        return errno == 0 && pEnd != psz && *pEnd == '\0' && n >= 0;
    };
    long long nSeed = 0;
    long long nCount = 0;
    if (argc != 2 && argc != 5) return false;
    if (!number(argv[0], nSeed) || !number(argv[1], nCount)) return false;
    options.nSeed = static_cast<std::uint64_t>(nSeed);
    options.nMessages = static_cast<long>(nCount);
    if (argc == 5) {
        long long nAt = 0;
        if (std::strcmp(argv[2], "--plant") != 0 || !number(argv[4], nAt)) return false;
        options.strPlant = argv[3];
        options.nPlantAt = static_cast<long>(nAt);
    }
    return true;
}

int RunEpisode(const EpisodeOptions& options) {
    Episode episode(options);
    const int nResult = episode.Run();
    // A failed episode ends here, with the toolkit and the application
    // as they were: its report is what counts, not its folders.
    if (nResult != 0) {
        testsupport::RemoveTempDirs();
        std::_Exit(nResult);
    }
    return nResult;
}

}  // namespace fuzz
