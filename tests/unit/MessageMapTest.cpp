// Window messages through the chain of message maps: the most derived entry
// wins, unmapped messages reach the default window procedure, and Default()
// passes on exactly the message being handled, also when handlers nest.
#include <CWnd.h>
#include <TestHooks.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message as default processing received it, copied whole so that a test can compare the
// arguments after the send has returned.
struct DefaultCall {
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every handler call and every default processing it reaches.
class CBaseWnd : public CWnd {
public:
    // Public because CDerivedWnd's map takes its address as the next link of the chain.
    static const MessageMap s_messageMap;
    // Being virtual, this gives the map of the object's actual class. Without an override in a
    // derived class, a send to such an object would start at this map and miss the derived
    // entries.
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    std::vector<std::string> m_calls;
    std::vector<DefaultCall> m_defaults;
    // What default processing answers. The tests set it to a value no handler returns, so the
    // origin of a result can be told.
    LRESULT m_nDefaultResult = 0;

    using CWnd::Default;

protected:
    // Stands in for the default window procedure and does not call the CWnd one, so the messages
    // of these tests end here and the result is whatever the test has set.
    LRESULT DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override {
        m_defaults.push_back({nMessage, wParam, lParam});
        return m_nDefaultResult;
    }

    // Does not call Default(), so a size handled here leaves m_defaults empty. The test of the
    // base class alone relies on that.
    void OnSize(UINT nType, int cx, int cy) {
        m_calls.push_back("base size " + std::to_string(nType) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnLButtonDown(UINT nFlags, CPoint point) {
        m_calls.push_back("base lbuttondown " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," +
                          std::to_string(point.y));
    }
    BOOL OnEraseBkgnd(CDC* pDC) {
        m_calls.push_back(std::string("base erase ") + (pDC && pDC->GetSafeHdc() ? "dc" : "no dc"));
        // Neither TRUE nor FALSE, so a dispatcher that reduced the handler's BOOL to 0 or 1 would
        // be noticed.
        return 7;
    }

private:
    static const MessageEntry s_messageEntries[];
};

// constinit makes the compiler refuse a table that would need code at start-up, so the maps can be
// used during any other static initialization.
constinit const MessageEntry CBaseWnd::s_messageEntries[] = {
    On<WM_SIZE, &CBaseWnd::OnSize>(),
    On<WM_LBUTTONDOWN, &CBaseWnd::OnLButtonDown>(),
    On<WM_ERASEBKGND, &CBaseWnd::OnEraseBkgnd>(),
};
// The first member links to the map searched next, the second is this class's own entries.
constinit const MessageMap CBaseWnd::s_messageMap{&CWnd::s_messageMap, s_messageEntries};

// Its map has entries for size, mouse move and wheel only. Button presses and background erasing
// have to be found one link further, in CBaseWnd's map.
class CDerivedWnd : public CBaseWnd {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // A handler's own processing: mouse moves ask for default processing,
    // sizes send a mouse move first and then ask for theirs.
    bool m_bNestInSize = false;
    // Starts at -1, which no test uses as a default result, so a handler that never ran is not
    // mistaken for one that got 0.
    LRESULT m_nDefaultSeenInSize = -1;

protected:
    // Hides the base's OnSize rather than overriding it, as neither is virtual. Which one runs is
    // decided by the map entry alone.
    void OnSize(UINT, int cx, int cy) {
        m_calls.push_back("derived size " + std::to_string(cx) + "x" + std::to_string(cy));
        // Sent to the same object before Default() is called, so the outer message must still be
        // known once the inner one has been handled.
        if (m_bNestInSize) SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(3, 4));
        m_nDefaultSeenInSize = Default();
    }
    void OnMouseMove(UINT nFlags, CPoint point) {
        m_calls.push_back("derived mousemove " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," +
                          std::to_string(point.y));
        // The result is dropped: a void handler has none to give, and the table below expects 0
        // for this message although default processing returned 42.
        Default();
    }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point) {
        m_calls.push_back("derived wheel " + std::to_string(nFlags) + " " + std::to_string(zDelta) + " " +
                          std::to_string(point.x) + "," + std::to_string(point.y));
        return TRUE;
    }

private:
    static const MessageEntry s_messageEntries[];
};

constinit const MessageEntry CDerivedWnd::s_messageEntries[] = {
    On<WM_SIZE, &CDerivedWnd::OnSize>(),
    On<WM_MOUSEMOVE, &CDerivedWnd::OnMouseMove>(),
    On<WM_MOUSEWHEEL, &CDerivedWnd::OnMouseWheel>(),
};
constinit const MessageMap CDerivedWnd::s_messageMap{&CBaseWnd::s_messageMap, s_messageEntries};

// Packs a signed value into a 16-bit message half, keeping its bit pattern: -5 becomes 0xFFFB
// (65531), which a handler taking signed coordinates must see as -5 again.
WORD Word(int n) { return static_cast<WORD>(static_cast<std::int16_t>(n)); }

struct DispatchCase {
    const char* name;
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::string> calls;  // handlers run, in order
    std::vector<UINT> defaults;      // messages that reached default processing
    LRESULT nResult;
};

TEST(MessageMapTest, EachMessageReachesTheMostDerivedEntryOrDefaultProcessing) {
    // An invented handle. The erase handler only asks whether there is one and never draws on it.
    const HDC hSomeDC = reinterpret_cast<HDC>(std::uintptr_t{0x1000});
    // Sizes and points unpack differently: 65535 stays 65535 as a width, while the same 16 bits
    // would be -1 as a coordinate. The flags appear in the call text as sums, such as MK_LBUTTON |
    // MK_CONTROL = 1 + 8 = 9. Rows with a void handler expect 0 even where default processing ran,
    // and only unmapped messages pass on its 42.
    const DispatchCase cases[] = {
        {"derived entry shadows the base's", WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600), {"derived size 800x600"},
         {WM_SIZE}, 0},
        {"size arguments are unsigned 16-bit", WM_SIZE, SIZE_RESTORED, MAKELPARAM(65535, 1), {"derived size 65535x1"},
         {WM_SIZE}, 0},
        {"base entry serves what the derived map lacks", WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL,
         MAKELPARAM(Word(-5), Word(-32768)), {"base lbuttondown 9 -5,-32768"}, {}, 0},
        {"derived-only entry", WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(32767, 0), {"derived mousemove 16 32767,0"},
         {WM_MOUSEMOVE}, 0},
        {"wheel delta is signed, result passes on", WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, Word(-240)),
         MAKELPARAM(Word(-1), 20), {"derived wheel 4 -240 -1,20"}, {}, TRUE},
        {"handler result becomes the message result", WM_ERASEBKGND, reinterpret_cast<WPARAM>(hSomeDC), 0,
         {"base erase dc"}, {}, 7},
        {"unmapped message goes to default processing", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2), {},
         {WM_RBUTTONDOWN}, 42},
        {"mapped by no class on the chain", WM_CLOSE, 0, 0, {}, {WM_CLOSE}, 42},
    };
    for (const DispatchCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new window for each row, so the recorded calls hold nothing from the row before.
        CDerivedWnd wnd;
        wnd.m_nDefaultResult = 42;
        const LRESULT nResult = wnd.SendMessage(row.nMessage, row.wParam, row.lParam);
        EXPECT_EQ(wnd.m_calls, row.calls);
        std::vector<UINT> defaults;
        for (const DefaultCall& call : wnd.m_defaults) {
            defaults.push_back(call.nMessage);
            // Holds for every recorded call because m_bNestInSize is off here, so no row sends a
            // second message with other arguments.
            EXPECT_EQ(call.wParam, row.wParam);
            EXPECT_EQ(call.lParam, row.lParam);
        }
        EXPECT_EQ(defaults, row.defaults);
        EXPECT_EQ(nResult, row.nResult);
    }
}

TEST(MessageMapTest, BaseClassAloneDispatchesThroughItsOwnMap) {
    CBaseWnd wnd;
    wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 20));
    // The base map has no entry for mouse moves, so this one must fall through to default
    // processing even though CDerivedWnd maps it.
    wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(wnd.m_calls, std::vector<std::string>{"base size 0 10x20"});
    // ASSERT rather than EXPECT, since the next line indexes the vector.
    ASSERT_EQ(wnd.m_defaults.size(), 1u);
    EXPECT_EQ(wnd.m_defaults[0].nMessage, WM_MOUSEMOVE);
}

TEST(MessageMapTest, DefaultPassesTheMessageBeingHandledAndItsResult) {
    CDerivedWnd wnd;
    wnd.m_nDefaultResult = 99;
    wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    ASSERT_EQ(wnd.m_defaults.size(), 1u);
    EXPECT_EQ(wnd.m_defaults[0].nMessage, WM_SIZE);
    EXPECT_EQ(wnd.m_defaults[0].wParam, WPARAM{SIZE_RESTORED});
    EXPECT_EQ(wnd.m_defaults[0].lParam, MAKELPARAM(640, 480));
    // Read inside the handler, so this checks what Default() returned there and not the result of
    // the send.
    EXPECT_EQ(wnd.m_nDefaultSeenInSize, 99);
}

TEST(MessageMapTest, NestedSendKeepsEachMessageForItsOwnDefault) {
    CDerivedWnd wnd;
    wnd.m_bNestInSize = true;
    wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    // The calls are logged on entry, so the outer size comes first. The defaults below come in the
    // reverse order, because the outer handler asks for its own only after the nested send has
    // returned.
    EXPECT_EQ(wnd.m_calls, (std::vector<std::string>{"derived size 300x200", "derived mousemove 4 3,4"}));
    ASSERT_EQ(wnd.m_defaults.size(), 2u);
    EXPECT_EQ(wnd.m_defaults[0].nMessage, WM_MOUSEMOVE);
    EXPECT_EQ(wnd.m_defaults[0].wParam, WPARAM{MK_SHIFT});
    EXPECT_EQ(wnd.m_defaults[0].lParam, MAKELPARAM(3, 4));
    // After the nested message returns, Default() is about the outer one again.
    EXPECT_EQ(wnd.m_defaults[1].nMessage, WM_SIZE);
    EXPECT_EQ(wnd.m_defaults[1].lParam, MAKELPARAM(300, 200));
    // Outside any message, Default() has nothing left of either.
    wnd.m_defaults.clear();
    // Default processing is still called once, but with message 0 and not with the last message
    // handled.
    wnd.Default();
    ASSERT_EQ(wnd.m_defaults.size(), 1u);
    EXPECT_EQ(wnd.m_defaults[0].nMessage, 0u);
}

// A handler may end its own object, also from inside another message of
// the same object (the sanitizer build catches any later touch of it).
class CSelfEndingWnd : public CWnd {
public:
    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }
    // Counts through a pointer because the count must outlive the object. m_pnDeleted has to be
    // set before the object is deleted.
    ~CSelfEndingWnd() override { ++*m_pnDeleted; }
    int* m_pnDeleted = nullptr;

protected:
    // Needs an object made with new. Nothing may touch a member after this, in the handler or in
    // the dispatch that called it.
    void OnClose() { delete this; }
    // The object is gone when SendMessage returns, so two levels of dispatch have to unwind
    // without it.
    void OnLButtonUp(UINT, CPoint) { SendMessage(WM_CLOSE); }

private:
    static const MessageEntry s_messageEntries[];
};
constinit const MessageEntry CSelfEndingWnd::s_messageEntries[] = {
    On<WM_CLOSE, &CSelfEndingWnd::OnClose>(),
    On<WM_LBUTTONUP, &CSelfEndingWnd::OnLButtonUp>(),
};
constinit const MessageMap CSelfEndingWnd::s_messageMap{&CWnd::s_messageMap, s_messageEntries};

TEST(MessageMapTest, HandlerMayDeleteItsOwnWindowObject) {
    // WM_CLOSE deletes the object one dispatch deep, WM_LBUTTONUP two deep.
    for (const UINT nMessage : {WM_CLOSE, WM_LBUTTONUP}) {
        SCOPED_TRACE(nMessage);
        int nDeleted = 0;
        auto* pWnd = new CSelfEndingWnd;
        pWnd->m_pnDeleted = &nDeleted;
        pWnd->SendMessage(nMessage);
        EXPECT_EQ(nDeleted, 1);
    }
    // Another object's dispatch carries on normally afterwards.
    CDerivedWnd wnd;
    wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(2, 3));
    EXPECT_EQ(wnd.m_calls, std::vector<std::string>{"derived size 2x3"});
}

// The platform's own default procedure records each message it processes.
TEST(MessageMapTest, PlatformDefaultProcessingIsLoggedPerMessage) {
    // No map and no DefWindowProc of its own, unlike the classes above, so both messages reach the
    // one CWnd has.
    class CPlainWnd : public CWnd {};
    CPlainWnd wnd;
    platform::testing::StartEventLog();
    // Cleared after the window exists, so that only the two sends are counted.
    platform::testing::ClearEvents();
    wnd.SendMessage(WM_MOUSEMOVE, 0, 0);
    wnd.SendMessage(WM_SIZE, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(platform::testing::CountEvents(platform::testing::Event::DefaultProcessing, WM_MOUSEMOVE), 1);
    EXPECT_EQ(platform::testing::CountEvents(platform::testing::Event::DefaultProcessing, WM_SIZE), 1);
    // The total shows that nothing else was logged besides the two events counted above.
    EXPECT_EQ(platform::testing::EventCount(), 2u);
}

}  // namespace
