// The settings file's text: what the reader makes of files as users have
// them (written by the toolkit's own settings store, edited by hand,
// damaged), what the toolkit's reader makes of what ours writes, and a
// seeded fuzz of the reader with its round trip through the writer.
#include <settings/IniFile.h>
#include <TempDir.h>

#include <QSettings>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::IniFile;
using platform::IniSection;
using platform::ParseIni;
using platform::SerialiseIni;

// Binary mode keeps CR and LF bytes as they are in the file. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when the function returns. An existing file is replaced.
void WriteFile(const fs::path& path, const std::string& strText) { std::ofstream(path, std::ios::binary) << strText; }

// The folder is made at the first call and shared by the tests of this process, so each test needs
// a file name of its own.
const fs::path& Folder() {
    static const fs::path s_folder = testsupport::MakeTempDir("kestrova-ini");
    return s_folder;
}

TEST(IniFileTest, BadSettingsCostNoOtherEntry) {
    struct Row {
        const char* name;
        std::string text;
        IniFile expected;
    };
    // As long as the limit by itself, so the entry built from it, with "File1=/" in front, is
    // seven bytes over.
    const std::string strLong(platform::kMaxIniLineBytes, 'x');
    // An escape names a character while a raw byte stays a byte: \xff becomes U+00FF, the two
    // bytes C3 BF, but a raw FF is kept. In the row with quotes, blanks inside them stay, the one
    // between the closing quote and \t goes, \x41 and \101 both give A, and the blank before the
    // comment remains. The repeated section keeps its first place in the order, and a section
    // without entries is kept too. The strings with NUL bytes carry a length, since a plain
    // literal would end at the first one.
    const Row rows[] = {
        {"as the toolkit wrote it",
         "[Recent%20File%20List]\nFile1=/a\nFile2=/b\n",
         {{"Recent File List", {{"File1", "/a"}, {"File2", "/b"}}}}},
        {"a typed value is plain text",
         std::string("[s]\nFile1=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\nFile2=/b\n"),
         {{"s", {{"File1", std::string("@Variant(\0\0\0\t\x7f\xc3\xbf\xc3\xbf\xc3\xbf)", 21)}, {"File2", "/b"}}}}},
        {"a byte array too", "[s]\nk=@ByteArray(abc)\n", {{"s", {{"k", "@ByteArray(abc)"}}}}},
        {"a doubled @ is one", "[s]\nk=@@text\n", {{"s", {{"k", "@text"}}}}},
        {"an unmatched quote ends with its line",
         "[s]\nFile1=\"/a\nFile2=/b\nFile3=/c\n",
         {{"s", {{"File1", "/a"}, {"File2", "/b"}, {"File3", "/c"}}}}},
        {"an over-long entry is dropped alone", "[s]\nFile1=/" + strLong + "\nFile2=/b\n", {{"s", {{"File2", "/b"}}}}},
        {"a line with a NUL byte is dropped alone",
         std::string("[s]\nFile1=/a\0b\nFile2=/b\n", 25),
         {{"s", {{"File2", "/b"}}}}},
        {"CRLF line ends", "[s]\r\nFile1=/a\r\nFile2=/b\r\n", {{"s", {{"File1", "/a"}, {"File2", "/b"}}}}},
        {"bytes that are not UTF-8 are kept", "[s]\nk=/tmp/\xff\xfe\n", {{"s", {{"k", "/tmp/\xff\xfe"}}}}},
        {"quotes, escapes, blanks and a comment",
         "[s]\nk = \"  a;b \" \\t\\x41\\101 ; note\n",
         {{"s", {{"k", "  a;b \tAA "}}}}},
        {"an unquoted comma is kept", "[s]\nk=/one, two\n", {{"s", {{"k", "/one,two"}}}}},
        {"junk, comments, empty keys", "\x01 junk\n; comment\n=v\n[s]\nno equals\nk=v\n", {{"s", {{"k", "v"}}}}},
        {"entries outside any section are [General]'s",
         "top=1\n[General]\nmore=2\n",
         {{"", {{"top", "1"}, {"more", "2"}}}}},
        {"a section named general", "[%General]\nk=v\n", {{"General", {{"k", "v"}}}}},
        {"a section given twice is one, the later value wins",
         "[s]\nk=1\n[t]\n[s]\nk=2\n",
         {{"s", {{"k", "2"}}}, {"t", {}}}},
        {"an unterminated header still names it",
         "[Recent%20File%20List\nFile1=/a\n",
         {{"Recent File List", {{"File1", "/a"}}}}},
        {"escaped names", "[a%U00E9\\b]\nx%3Dy=1\n", {{"a\xc3\xa9/b", {{"x=y", "1"}}}}},
        {"empty file", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseIni(row.text), row.expected);
    }
}

// Values as this program stores them (paths and text of any kind, never
// a NUL) go through both readers unchanged, whichever side wrote them.
const std::vector<std::string>& Texts() {
    // The position matters: text i is stored as FileN with N = i + 1, and the file URL is checked
    // by name as File12, so a new text belongs after it. Some literals are split because a hex
    // escape takes every hex digit that follows: "\x01abc" in one piece would be a single escape.
    static const std::vector<std::string> s_texts = {
        "/home/user/file.txt",
        "/tmp/スペース のある/名前.txt",
        " leading and trailing blanks ",
        "a;b,c=d",
        "\"quoted\" and \\backslash\\",
        "tab\there, newline\nthere, cr\r, bell\a",
        "\x01"
        "abc\x1f"
        "9",
        "@Variant(\\0\\0\\0\\t)",
        "@leading at",
        "@@",
        "",
        "file:///tmp/%FF%FE.txt",
        "trailing backslash\\",
        "x\x7f"
        "y",
    };
    return s_texts;
}

TEST(IniFileTest, TheToolkitReadsWhatWeWrite) {
    // The list section has to stay first, because the loop below appends to file[0]. The empty
    // name stands for entries outside any named section, and "general" is a section of its own
    // that must not be merged with them.
    IniFile file{{"Recent File List", {}}, {"", {{"top", "level"}}}, {"general", {{"g", "1"}}}};
    for (std::size_t i = 0; i < Texts().size(); ++i)
        file[0].entries.emplace_back("File" + std::to_string(i + 1), Texts()[i]);
    const fs::path path = Folder() / "ours.ini";
    WriteFile(path, SerialiseIni(file));
    QSettings settings(QString::fromStdString(path.string()), QSettings::IniFormat);
    ASSERT_EQ(settings.status(), QSettings::NoError) << ReadFile(path);
    for (std::size_t i = 0; i < Texts().size(); ++i) {
        SCOPED_TRACE(Texts()[i]);
        const QVariant value = settings.value("Recent File List/File" + QString::number(i + 1));
        // The toolkit would read an unquoted comma as a list and a bare @Variant( as a typed
        // value. Requiring a plain string checks that the writer protected both, as in "a;b,c=d".
        EXPECT_EQ(value.typeId(), QMetaType::QString);
        EXPECT_EQ(value.toString().toStdString(), Texts()[i]) << ReadFile(path);
    }
    // A key without a section, as the toolkit sees it, is where entries under our empty section
    // name must end up.
    EXPECT_EQ(settings.value("top").toString(), "level");
    EXPECT_EQ(settings.value("general/g").toString(), "1");
    // A path that is not UTF-8 is stored as a file URL, which the toolkit
    // gives as that text and an earlier version passes over (it takes
    // only entries that start with "/").
    EXPECT_EQ(settings.value("Recent File List/File12").toString(), "file:///tmp/%FF%FE.txt");
}

TEST(IniFileTest, WeReadWhatTheToolkitWrote) {
    const fs::path path = Folder() / "toolkit.ini";
    {
        QSettings settings(QString::fromStdString(path.string()), QSettings::IniFormat);
        for (std::size_t i = 0; i < Texts().size(); ++i) {
            settings.setValue("Recent File List/File" + QString::number(i + 1), QString::fromStdString(Texts()[i]));
        }
        // The toolkit keeps a key without a group apart from one in a group called General. The
        // reader has to do the same and give the first under "" and the second under "General".
        settings.setValue("top", "level");
        settings.setValue("General/g", "1");
        settings.setValue("Other Section/k", "kept");
        // Forces the write, so that the status checked next covers it and the file is there to be
        // read back.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    const IniFile file = ParseIni(ReadFile(path));
    // Points into file, so file has to stay alive and unchanged while the entries are looked at.
    const IniSection* pSection = platform::FindIniSection(file, "Recent File List");
    ASSERT_NE(pSection, nullptr) << ReadFile(path);
    // With the count equal and each key found below, the section can hold no entry beyond the
    // expected ones.
    ASSERT_EQ(pSection->entries.size(), Texts().size()) << ReadFile(path);
    // The toolkit writes a section's keys in its own order.
    for (std::size_t i = 0; i < Texts().size(); ++i) {
        SCOPED_TRACE(Texts()[i]);
        const std::string strKey = "File" + std::to_string(i + 1);
        const auto it = std::find_if(pSection->entries.begin(), pSection->entries.end(),
                                     [&](const auto& entry) { return entry.first == strKey; });
        ASSERT_NE(it, pSection->entries.end());
        EXPECT_EQ(it->second, Texts()[i]) << ReadFile(path);
    }
    ASSERT_NE(platform::FindIniSection(file, ""), nullptr);
    EXPECT_EQ(platform::FindIniSection(file, "")->entries, (platform::ProfileEntries{{"top", "level"}}));
    ASSERT_NE(platform::FindIniSection(file, "General"), nullptr);
    ASSERT_NE(platform::FindIniSection(file, "Other Section"), nullptr);
    EXPECT_EQ(platform::FindIniSection(file, "Other Section")->entries, (platform::ProfileEntries{{"k", "kept"}}));
}

// The reader is a function of the file's bytes: any bytes give a file whose
// names are whole and whose writing reads back as the same file. The
// inputs are random mixes of the format's own pieces and mutations of
// real files, from a fixed seed.
TEST(IniFileTest, AnyBytesReadAndWriteBackTheSame) {
    // Whole tokens next to broken ones: "%" and "%U" without digits, a bare "\x", a lone FF byte
    // and the first two bytes of a three-byte UTF-8 character. Joined at random they form escapes
    // and characters that are cut short or run into each other.
    static const char* const kPieces[] = {
        "[",
        "]",
        "=",
        "\"",
        "\\",
        ";",
        ",",
        "%",
        "%U",
        "%20",
        "%U00e9",
        "@",
        "@@",
        "@Variant(",
        "@ByteArray(",
        "\\x",
        "\\0",
        "\\n",
        "\\\"",
        " ",
        "\t",
        "\n",
        "\r",
        "\r\n",
        "File1",
        "General",
        "%General",
        "Recent%20File%20List",
        "/tmp/a",
        "\xff",
        "\xc3\xa9",
        "\xe3\x81",
        "\xf0\x9f\x98\x80",
        "\x01",
        "x",
        "7",
        "a",
        "F",
    };
    const std::string seeds[] = {
        "[Recent%20File%20List]\nFile1=/a\nFile2=\"/b, c\"\n",
        "top=1\n[General]\n[%General]\nk=@@v\n[a\\b]\nk\\l=\\x41\\0017\n",
        "[s]\r\nk = \" v \" ; c\r\nFile1=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n",
    };
    // The standard fixes this generator's sequence for a given seed, so the input number in a
    // failure message leads back to the same input on the next run.
    std::mt19937 random(20261231);
    // Gives 0 to n - 1, and n must not be 0. Plain remainder is used because the results of the
    // standard distributions differ between libraries; the slight unevenness does not matter here.
    const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    constexpr int kInputs = 100000;
    // Even numbers build an input from pieces, odd ones damage a seed.
    for (int n = 0; n < kInputs; ++n) {
        std::string input;
        if (n % 2 == 0) {
            // Between 0 and 39 pieces, so the empty input occurs as well.
            const std::size_t nPieces = below(40);
            for (std::size_t i = 0; i < nPieces; ++i) input += kPieces[below(std::size(kPieces))];
        } else {
            input = seeds[below(std::size(seeds))];
            // One to six changes, each made to the result of the one before.
            for (std::size_t k = below(6) + 1; k > 0; --k) {
                // May equal the size, meaning the end of the text. insert and erase accept that
                // position, but overwriting a byte does not, hence the check in the last case.
                const std::size_t nAt = below(input.size() + 1);
                switch (below(3)) {
                case 0: input.insert(nAt, kPieces[below(std::size(kPieces))]); break;
                // Removes up to three bytes; erase stops at the end of the string by itself.
                case 1: input.erase(nAt, below(4)); break;
                default:
                    // Any byte value can come out of this, NUL included, which the pieces cannot
                    // supply because they are C strings.
                    if (nAt < input.size()) input[nAt] = static_cast<char>(random());
                }
            }
        }
        const IniFile file = ParseIni(input);
        const std::string strWritten = SerialiseIni(file);
        const IniFile again = ParseIni(strWritten);
        // Two conditions: reading the written text gives the same entries, and writing those gives
        // the same text again. The second also catches a writer whose output changes while the
        // parsed content stays equal.
        if (again != file || SerialiseIni(again) != strWritten) {
            // FAIL returns from the test, so the first bad input is reported and the remaining
            // ones are not run.
            FAIL() << "input " << n << " does not read back the same: [" << input << "] wrote [" << strWritten << "]";
        }
        for (const IniSection& section : file) {
            for (const auto& entry : section.entries) {
                // A line such as "=v" names nothing and must be dropped by the reader, however the
                // damage produced it.
                if (entry.first.empty()) FAIL() << "input " << n << ": an empty key";
            }
        }
    }
}

}  // namespace
