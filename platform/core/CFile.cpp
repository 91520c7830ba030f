#include "CFile.h"

#include "SystemErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include "Unicode.h"

#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The system's file calls on a UTF-8 path. Windows takes paths in UTF-16,
// and has no blocking opens to fear (a named pipe is opened by name, not
// found in a folder), nor descriptors a child could inherit unasked once
// _O_NOINHERIT is given.
#if defined(_WIN32)
using FileStatus = struct _stat64;
std::wstring WidePath(const char* lpszPath) {
    const std::u16string path = platform::Utf16FromUtf8(lpszPath);
    return std::wstring(path.begin(), path.end());
}
int StatusOf(const char* lpszPath, FileStatus& st) { return ::_wstat64(WidePath(lpszPath).c_str(), &st); }
int StatusOf(int fd, FileStatus& st) { return ::_fstat64(fd, &st); }
int OpenFile(const char* lpszPath, bool bWrite, bool bCreate) {
    int nFlags = _O_BINARY | _O_NOINHERIT | (bWrite ? _O_WRONLY : _O_RDONLY);
    if (bWrite && bCreate) nFlags |= _O_CREAT | _O_TRUNC;
    return ::_wopen(WidePath(lpszPath).c_str(), nFlags, _S_IREAD | _S_IWRITE);
}
void MakeBlocking(int) noexcept {}
int ReadFile(int fd, void* pBuffer, std::size_t nCount) noexcept {
    return ::_read(fd, pBuffer, static_cast<unsigned>(nCount > 0x7FFFFFFF ? 0x7FFFFFFF : nCount));
}
int WriteFile(int fd, const void* pBuffer, std::size_t nCount) noexcept {
    return ::_write(fd, pBuffer, static_cast<unsigned>(nCount > 0x7FFFFFFF ? 0x7FFFFFFF : nCount));
}
int CloseFile(int fd) noexcept { return ::_close(fd); }
#else
using FileStatus = struct stat;
int StatusOf(const char* lpszPath, FileStatus& st) { return ::stat(lpszPath, &st); }
int StatusOf(int fd, FileStatus& st) { return ::fstat(fd, &st); }
// O_NONBLOCK keeps a FIFO or device from blocking the open itself; the
// type check after it then refuses them.
int OpenFile(const char* lpszPath, bool bWrite, bool bCreate) {
    int nFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (bWrite ? O_WRONLY : O_RDONLY);
    if (bWrite && bCreate) nFlags |= O_CREAT | O_TRUNC;
    return ::open(lpszPath, nFlags, 0666);
}
void MakeBlocking(int fd) noexcept {
    const int nStatus = ::fcntl(fd, F_GETFL);
    if (nStatus >= 0) ::fcntl(fd, F_SETFL, nStatus & ~O_NONBLOCK);
}
ssize_t ReadFile(int fd, void* pBuffer, std::size_t nCount) noexcept { return ::read(fd, pBuffer, nCount); }
ssize_t WriteFile(int fd, const void* pBuffer, std::size_t nCount) noexcept { return ::write(fd, pBuffer, nCount); }
int CloseFile(int fd) noexcept { return ::close(fd); }
#endif

}  // namespace

// An error is dropped here, so a writer that needs to know must call Close itself.
CFile::~CFile() { Close(); }

bool CFile::Open(const char* lpszFileName, UINT nOpenFlags, std::string* pstrError) {
    auto fail = [pstrError](std::string strReason) {
        if (pstrError != nullptr) *pstrError = std::move(strReason);
        return false;
    };
    if (IsOpen()) return fail("ファイルは既に開かれています。");
    if (lpszFileName == nullptr || *lpszFileName == '\0') return fail("ファイル名がありません。");

    const bool bWrite = (nOpenFlags & modeWrite) != 0;
    if (bWrite) {
        // Truncating happens at open, so anything but a regular file (or
        // nothing yet) is refused before that.
        FileStatus st{};
        if (StatusOf(lpszFileName, st) == 0 && !S_ISREG(st.st_mode)) return fail(platform::NotRegularFileText(st.st_mode));
    }
    const int fd = OpenFile(lpszFileName, bWrite, (nOpenFlags & modeCreate) != 0);
    if (fd < 0) return fail(platform::SystemErrorText(errno));

    FileStatus st{};
    if (StatusOf(fd, st) != 0) {
        const int nErrno = errno;
        CloseFile(fd);
        return fail(platform::SystemErrorText(nErrno));
    }
    if (!S_ISREG(st.st_mode)) {
        CloseFile(fd);
        return fail(platform::NotRegularFileText(st.st_mode));
    }
    MakeBlocking(fd);
    m_fd = fd;
    m_bWriteFailed = false;
    return true;
}

bool CFile::Close(std::string* pstrError) noexcept {
    if (m_fd < 0) return true;
    const int fd = m_fd;
    m_fd = -1;
    const bool bClosed = CloseFile(fd) == 0;
    const int nErrno = errno;
    if (bClosed && !m_bWriteFailed) return true;
    if (pstrError != nullptr) *pstrError = bClosed ? std::string("書き込みに失敗しました。") : platform::SystemErrorText(nErrno);
    return false;
}

std::size_t CFile::Read(void* pBuffer, std::size_t nCount) noexcept {
    if (m_fd < 0) return 0;
    for (;;) {
        const auto n = ReadFile(m_fd, pBuffer, nCount);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return 0;
    }
}

bool CFile::Write(const void* pBuffer, std::size_t nCount) noexcept {
    if (m_fd < 0) return false;
    auto* p = static_cast<const unsigned char*>(pBuffer);
    while (nCount > 0) {
        const auto n = WriteFile(m_fd, p, nCount);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_bWriteFailed = true;
            return false;
        }
        p += n;
        nCount -= static_cast<std::size_t>(n);
    }
    return true;
}
