// The event-sequence fuzzer (EventFuzzer.h) as a test. Each episode runs in
// a process of its own, this binary started again with
//   --episode SEED COUNT [--plant NAME AT]
// on the same display, so that every episode starts from a fresh
// application as its seed requires. The cases: the kept episodes (the slice
// that continuous integration runs, and the seeds of faults found), the
// same seed giving the same run, and every kind of planted fault being
// reported with its seed and message.
#include "EventFuzzer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int nStatus = -1;  // exit status, or -1 when the process did not exit
    std::string strOutput;  // stdout and stderr together
};

std::string SelfPath() {
    char sz[4096];
    const ssize_t n = ::readlink("/proc/self/exe", sz, sizeof sz - 1);
    return n > 0 ? std::string(sz, static_cast<std::size_t>(n)) : std::string();
}

Outcome RunChild(const std::string& strArguments) {
    Outcome outcome;
    const std::string strCommand = "'" + SelfPath() + "' --episode " + strArguments + " 2>&1";
    FILE* pPipe = ::popen(strCommand.c_str(), "r");
    if (pPipe == nullptr) return outcome;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pPipe)) > 0) outcome.strOutput.append(buffer, n);
    const int nWait = ::pclose(pPipe);
    if (nWait != -1 && WIFEXITED(nWait)) outcome.nStatus = WEXITSTATUS(nWait);
    return outcome;
}

// The word that follows the first strKey in strText (up to a space, a
// colon or the end of the line); empty when there is none.
std::string After(const std::string& strText, const std::string& strKey) {
    const std::size_t nStart = strText.find(strKey);
    if (nStart == std::string::npos) return {};
    const std::size_t nFrom = nStart + strKey.size();
    return strText.substr(nFrom, strText.find_first_of(" :\n", nFrom) - nFrom);
}

// Episodes that must hold every invariant. The slice is what continuous
// integration affords of the fuzzer; the others replay seeds that once
// found faults.
struct KeptEpisode {
    const char* name;
    unsigned long long nSeed;
    long nMessages;
};

constexpr KeptEpisode kKeptEpisodes[] = {
    {"slice", 1, 100000},
};

class KeptEpisodeTest : public ::testing::TestWithParam<KeptEpisode> {};

TEST_P(KeptEpisodeTest, HoldsEveryInvariant) {
    const KeptEpisode& e = GetParam();
    const Outcome outcome = RunChild(std::to_string(e.nSeed) + " " + std::to_string(e.nMessages));
    EXPECT_EQ(outcome.nStatus, 0) << outcome.strOutput;
    // All of them, and perhaps the size message that ends the last batch.
    const std::string strMessages = After(outcome.strOutput, "messages=");
    ASSERT_FALSE(strMessages.empty()) << outcome.strOutput;
    EXPECT_GE(std::stol(strMessages), e.nMessages) << outcome.strOutput;
    // The speed, for the record (the test asserts none).
    const std::size_t nLine = outcome.strOutput.find("episode seed=");
    if (nLine != std::string::npos)
        std::printf("%s\n", outcome.strOutput.substr(nLine, outcome.strOutput.find('\n', nLine) - nLine).c_str());
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptEpisodeTest, ::testing::ValuesIn(kKeptEpisodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventFuzzTest, ASeedGivesTheSameEpisodeEveryTime) {
    const Outcome first = RunChild("7 4000");
    const Outcome second = RunChild("7 4000");
    const Outcome other = RunChild("8 4000");
    ASSERT_EQ(first.nStatus, 0) << first.strOutput;
    ASSERT_EQ(second.nStatus, 0) << second.strOutput;
    ASSERT_EQ(other.nStatus, 0) << other.strOutput;
    const std::string strDigest = After(first.strOutput, "digest=");
    ASSERT_FALSE(strDigest.empty()) << first.strOutput;
    EXPECT_EQ(After(second.strOutput, "digest="), strDigest);
    // The digest does follow the episode: another seed gives another one.
    EXPECT_NE(After(other.strOutput, "digest="), strDigest);
}

// Each planted fault breaks one promise as a faulty handler would, right
// after the message it is planted at; the episode must stop there, name the
// broken promise and give the seed to run it again.
struct PlantedFault {
    const char* name;
    const char* pszReport;  // what the report must say
    bool bAtOnce;           // reported at the message it was planted at
};

constexpr PlantedFault kPlantedFaults[] = {
    {"gl-error", "OpenGL error 0x500", true},
    {"matrix-mode", "matrix mode", true},
    {"model-view", "model-view matrix is not the camera", true},
    {"projection", "projection matrix is not the view's projection", true},
    {"attribute-stack", "attribute stack depth", true},
    {"colour", "current colour", true},
    {"context", "rendering context is not current", true},
    {"scale", "scale: nan", true},
    {"camera", "camera: centre", true},
    {"selection", "selection:", true},
    {"track-mode", "track mode: 3", true},
    {"extra-frame", "frames:", false},
};

class PlantedFaultTest : public ::testing::TestWithParam<PlantedFault> {};

TEST_P(PlantedFaultTest, IsReportedWithItsSeedAndMessage) {
    const PlantedFault& fault = GetParam();
    const Outcome outcome = RunChild(std::string("11 3000 --plant ") + fault.name + " 500");
    EXPECT_EQ(outcome.nStatus, 1) << outcome.strOutput;
    const std::string strPlanted = After(outcome.strOutput, "at message ");
    ASSERT_FALSE(strPlanted.empty()) << outcome.strOutput;
    EXPECT_GE(std::stol(strPlanted), 500);
    const std::string strFailed = After(outcome.strOutput, "FAILED seed=11 message=");
    ASSERT_FALSE(strFailed.empty()) << outcome.strOutput;
    if (fault.bAtOnce) {
        EXPECT_EQ(strFailed, strPlanted);
    } else {
        EXPECT_GE(std::stol(strFailed), std::stol(strPlanted));
    }
    EXPECT_NE(outcome.strOutput.find(fault.pszReport), std::string::npos) << outcome.strOutput;
    const std::string strCount = std::to_string(std::stol(strFailed) + 1);
    EXPECT_NE(outcome.strOutput.find("again: KESTROVA_FUZZ_EPISODE=" + strCount + " scripts/fuzz.sh 11 " + strCount),
              std::string::npos)
        << outcome.strOutput;
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedFaultTest, ::testing::ValuesIn(kPlantedFaults),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--episode") == 0) {
        fuzz::EpisodeOptions options;
        if (!fuzz::ParseEpisodeArguments(argc - 2, argv + 2, options)) {
            std::fprintf(stderr, "usage: %s --episode SEED COUNT [--plant NAME AT]\n", argv[0]);
            return 2;
        }
        return fuzz::RunEpisode(options);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
