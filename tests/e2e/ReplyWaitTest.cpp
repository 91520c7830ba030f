// The application's threads take turns at the display's replies: from exec
// to the first frame (the early driver work on threads of its own, the
// frame's showing, its status bar) no wait for a reply begins while another
// thread waits for one. libxcb 1.15 can spin for ever in such a pair's
// first thread to stop waiting; a display that went away at that moment
// hung the process. The preloaded probe (ReplyWaitProbe.c) reports every
// overlap; the starts are several, for an overlap is a matter of timing
// (four starts in ten showed one before the threads took turns).
#include <E2eSession.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::E2eSession;
using e2e::ExitResult;

TEST(ReplyWaitTest, NoTwoThreadsWaitForTheDisplayAtOnceDuringStartUp) {
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        E2eSession session;
        ASSERT_TRUE(session.Start({.env = {{"KESTROVA_FIRST_FRAME", "close"}, {"LD_PRELOAD", KESTROVA_REPLY_WAIT_PROBE}}}))
            << session.Error();
        const ExitResult exit = session.WaitForExit();
        ASSERT_TRUE(exit.bExited) << exit.err;
        EXPECT_EQ(exit.nExitCode, 0) << exit.err;
        EXPECT_EQ(exit.err.find("reply-wait-overlap"), std::string::npos) << exit.err;
    }
}

}  // namespace
