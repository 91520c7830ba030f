// What the user reads about a failed system call is Japanese, whatever the
// error: never the C library's English text.
#include <SystemErrorText.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Every byte of a multi-byte UTF-8 character is 0x80 or above, so one such byte is enough to show
// text beyond ASCII. An empty text gives false.
bool HasNonAscii(const std::string& text) {
    for (const char c : text) {
        // Plain char may be signed: without the cast, byte 0xE3 would read as -29 and never reach
        // 0x80.
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

TEST(SystemErrorTextTest, EveryErrorNumberHasAJapaneseReason) {
    // Linux numbers its errors from 1 to 133.
    for (int nErrno = 1; nErrno <= 133; ++nErrno) {
        SCOPED_TRACE(nErrno);
        const std::string strText = platform::SystemErrorText(nErrno);
        EXPECT_TRUE(HasNonAscii(strText)) << strText;
        EXPECT_EQ(strText.find(std::strerror(nErrno)), std::string::npos) << strText;
        // The stop "。" takes three bytes in UTF-8, hence the 3. A text shorter than that would
        // make size() - 3 wrap round and substr throw.
        EXPECT_EQ(strText.substr(strText.size() - 3), "。") << strText;
    }
}

TEST(SystemErrorTextTest, ErrorsAFileOrItsPathMayMeetHaveAReasonOfTheirOwn) {
    const std::string strGeneral = platform::SystemErrorText(0);
    const int rows[] = {ENOENT, EACCES, EISDIR, ENOTDIR, ELOOP, ENAMETOOLONG, ENOSPC, EROFS, EIO, EMFILE, ENXIO};
    for (const int nErrno : rows) {
        SCOPED_TRACE(std::strerror(nErrno));
        EXPECT_EQ(platform::SystemErrorText(nErrno).find("エラー番号"), std::string::npos)
            << platform::SystemErrorText(nErrno);
    }
    // Number 0 gets the general text with the number in it, which proves that the loop above
    // searches for wording really in use.
    EXPECT_NE(strGeneral.find("エラー番号 0"), std::string::npos) << strGeneral;
}

TEST(SystemErrorTextTest, EachKindOfNonRegularFileIsNamed) {
    struct Row {
        mode_t mode;
        const char* named;
    };
    const Row rows[] = {
        {S_IFDIR, "フォルダー"}, {S_IFIFO, "名前付きパイプ"}, {S_IFCHR, "デバイス"},
        {S_IFBLK, "デバイス"},   {S_IFSOCK, "ソケット"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.named);
        EXPECT_NE(platform::NotRegularFileText(row.mode).find(row.named), std::string::npos);
    }
    EXPECT_EQ(platform::NotRegularFileText(S_IFREG), "");
}

}  // namespace
