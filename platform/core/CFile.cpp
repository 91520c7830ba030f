/*
 * Wraps one POSIX descriptor for a regular file; a negative m_fd means closed. Read and Write
 * retry when a signal interrupts them. A failed write is remembered in m_bWriteFailed until the
 * next Open, so that Close can report it even if the caller ignored Write's result.
 */
#include "CFile.h"

#include "SystemErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        struct stat st{};
        // A failing stat is no refusal: the file may not exist yet, and open reports whatever else
        // is wrong.
        if (::stat(lpszFileName, &st) == 0 && !S_ISREG(st.st_mode)) return fail(platform::NotRegularFileText(st.st_mode));
    }
    // O_NONBLOCK keeps a FIFO or device from blocking the open itself; the
    // type check below then refuses them.
    int nFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    nFlags |= bWrite ? O_WRONLY : O_RDONLY;
    if (bWrite && (nOpenFlags & modeCreate) != 0) nFlags |= O_CREAT | O_TRUNC;
    const int fd = ::open(lpszFileName, nFlags, 0666);
    if (fd < 0) return fail(platform::SystemErrorText(errno));

    // Checks the descriptor itself: reading has had no type check so far, and for writing the path
    // may name something else since the stat above.
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may overwrite errno.
        const int nErrno = errno;
        ::close(fd);
        return fail(platform::SystemErrorText(nErrno));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(platform::NotRegularFileText(st.st_mode));
    }
    const int nStatus = ::fcntl(fd, F_GETFL);
    if (nStatus >= 0) ::fcntl(fd, F_SETFL, nStatus & ~O_NONBLOCK);
    m_fd = fd;
    m_bWriteFailed = false;
    return true;
}

bool CFile::Close(std::string* pstrError) noexcept {
    if (m_fd < 0) return true;
    const int fd = m_fd;
    // Reset before closing, so that a later call, such as the destructor's, cannot close the same
    // number twice.
    m_fd = -1;
    const bool bClosed = ::close(fd) == 0;
    const int nErrno = errno;
    if (bClosed && !m_bWriteFailed) return true;
    if (pstrError != nullptr) *pstrError = bClosed ? std::string("書き込みに失敗しました。") : platform::SystemErrorText(nErrno);
    return false;
}

std::size_t CFile::Read(void* pBuffer, std::size_t nCount) noexcept {
    if (m_fd < 0) return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, pBuffer, nCount);
        // May be fewer bytes than asked for; 0 stands for the end of the file and, below, for an
        // error too.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return 0;
    }
}

bool CFile::Write(const void* pBuffer, std::size_t nCount) noexcept {
    if (m_fd < 0) return false;
    auto* p = static_cast<const unsigned char*>(pBuffer);
    while (nCount > 0) {
        const ssize_t n = ::write(m_fd, p, nCount);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_bWriteFailed = true;
            return false;
        }
        // write may take only a part: if 60 of 100 bytes went out, the next pass offers the
        // remaining 40.
        p += n;
        nCount -= static_cast<std::size_t>(n);
    }
    return true;
}
