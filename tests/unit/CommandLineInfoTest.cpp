// The standard command-line parser: switches, file names and the errors a
// start-up must refuse, with the toolkit this build runs on installed (whose
// switches it picks out).
#include <BuiltToolkit.h>
#include <CCommandLineInfo.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One command line with the whole result expected of it. Every field is checked for every row, so
// a row that expects an error also fixes which command and file remain beside it.
struct Row {
    const char* name;
    std::vector<const char*> args;  // without the program name
    CCommandLineInfo::ShellCommand command;
    const char* file;
    // The rows fill these three flags by position, in the order help, version, error; swapping two
    // of them would still compile.
    bool help;
    bool version;
    bool error;
};

class CommandLineInfoTest : public ::testing::Test {
protected:
    // The toolkit is installed for the whole process, so it must be in place before a test calls
    // `Parse`, and `TearDown` takes it out again.
    void SetUp() override { platform::SetToolkit(&platform::BuiltToolkit()); }
    void TearDown() override { platform::SetToolkit(nullptr); }
};

// Puts a program name in front, as `main` receives it: {"a", "b"} becomes a count of 3 with "a" at
// index 1. No null pointer follows the last argument, so the count alone marks the end.
CCommandLineInfo Parse(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"kestrova"};
    argv.insert(argv.end(), args.begin(), args.end());
    CCommandLineInfo info;
    info.ParseArguments(static_cast<int>(argv.size()), argv.data());
    return info;
}

TEST_F(CommandLineInfoTest, ParsesTheStandardForms) {
    using C = CCommandLineInfo;
    // An error does not stop the parse or undo what was found: {"-x", "a"} still opens "a", and
    // {"a", "b"} keeps the first path. After "--", even "--help" is taken as a file name.
    const Row rows[] = {
        {"no argument: new document", {}, C::FileNew, "", false, false, false},
        {"one path: open it", {"/tmp/a.txt"}, C::FileOpen, "/tmp/a.txt", false, false, false},
        {"relative path kept as given", {"dir/b"}, C::FileOpen, "dir/b", false, false, false},
        {"lone dash is a file", {"-"}, C::FileOpen, "-", false, false, false},
        {"--help", {"--help"}, C::FileNew, "", true, false, false},
        {"-h", {"-h"}, C::FileNew, "", true, false, false},
        {"--version", {"--version"}, C::FileNew, "", false, true, false},
        {"switch after the file", {"a", "--version"}, C::FileOpen, "a", false, true, false},
        {"after -- a dash name is a file", {"--", "--help"}, C::FileOpen, "--help", false, false, false},
        {"unknown switch", {"--frobnicate"}, C::FileNew, "", false, false, true},
        {"unknown short switch", {"-x", "a"}, C::FileOpen, "a", false, false, true},
        {"two paths", {"a", "b"}, C::FileOpen, "a", false, false, true},
        {"empty path", {""}, C::FileNew, "", false, false, true},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message. The expectations do not end the test, so the
        // remaining rows still run.
        SCOPED_TRACE(row.name);
        const CCommandLineInfo info = Parse(row.args);
        EXPECT_EQ(info.m_nShellCommand, row.command);
        EXPECT_EQ(info.m_strFileName, row.file);
        EXPECT_EQ(info.m_bShowHelp, row.help);
        EXPECT_EQ(info.m_bShowVersion, row.version);
        EXPECT_EQ(info.HasError(), row.error) << info.m_strError;
    }
}

// The toolkit's own switches are picked out for it with their values; they
// are neither errors nor files, and a missing value is found here, before
// the toolkit starts.
TEST_F(CommandLineInfoTest, TheToolkitsSwitchesArePickedOutForIt) {
    struct ToolkitRow {
        const char* name;
        std::vector<const char*> args;
        // Strings rather than pointers, so the comparison is by text and includes the order.
        std::vector<std::string> toolkit;
        const char* file;
        bool error;
    };
    // A switch that needs a value takes the next argument whatever it looks like: "-odd.qss" goes
    // to "-stylesheet", and "a" is then the file. With nothing left to take, "-platform" is still
    // listed but the parse reports an error. Names must match whole, so "-platforms" is an unknown
    // switch.
    const ToolkitRow rows[] = {
        {"one with its value", {"-platform", "xcb", "a"}, {"-platform", "xcb"}, "a", false},
        {"two dashes", {"--display", ":1"}, {"--display", ":1"}, "", false},
        {"a value that starts with a dash", {"-stylesheet", "-odd.qss", "a"}, {"-stylesheet", "-odd.qss"}, "a", false},
        {"name=value form", {"-style=fusion", "a"}, {"-style=fusion"}, "a", false},
        {"a flag", {"a", "-reverse"}, {"-reverse"}, "a", false},
        {"several, in order", {"-session", "s1", "-reverse", "-display", ":0"}, {"-session", "s1", "-reverse", "-display", ":0"}, "", false},
        {"missing value", {"a", "-platform"}, {"-platform"}, "a", true},
        {"after -- it is a file", {"--", "-platform"}, {}, "-platform", false},
        {"not the toolkit's", {"-platforms"}, {}, "", true},
    };
    for (const ToolkitRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CCommandLineInfo info = Parse(row.args);
        EXPECT_EQ(info.m_toolkitArguments, row.toolkit);
        EXPECT_EQ(info.m_strFileName, row.file);
        EXPECT_EQ(info.HasError(), row.error) << info.m_strError;
    }
}

// The message shows the switch as typed: without its dashes "-dash.kes"
// would read as the name of a file that was refused.
TEST_F(CommandLineInfoTest, ErrorShowsTheOffendingSwitchAsTyped) {
    struct ErrorRow {
        const char* name;
        std::vector<const char*> args;
        const char* error;
    };
    // Only the first error is kept: with {"--one", "-two"} the message names "--one". A file
    // beside the bad switch, before or after it, does not change the text.
    const ErrorRow rows[] = {
        {"two dashes", {"--bogus"}, "不明なオプションです: --bogus"},
        {"one dash, like a file name", {"-dash.kes"}, "不明なオプションです: -dash.kes"},
        {"a short one before a file", {"-x", "a"}, "不明なオプションです: -x"},
        {"the first of two", {"--one", "-two"}, "不明なオプションです: --one"},
        {"the toolkit's, without its value", {"a", "--display"}, "オプションに値がありません: --display"},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The full message is compared, so a change to its wording must be made in these rows too.
        EXPECT_EQ(Parse(row.args).m_strError, row.error);
    }
}

}  // namespace
