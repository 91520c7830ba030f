// Files the framework opens for a document: one descriptor, opened for
// reading or created/truncated for writing, closed by Close or on destruction.
#pragma once

#include "AfxTypes.h"

#include <cstddef>
#include <string>

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,  // with modeWrite: create the file or truncate it to 0 bytes
    };

    CFile() noexcept = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens lpszFileName. Only regular files are accepted: a directory, FIFO,
    // socket or device is refused before anything could block on it or be
    // truncated. On failure *pstrError (when given) receives the reason in
    // the user's language and the object stays closed.
    bool Open(const char* lpszFileName, UINT nOpenFlags, std::string* pstrError = nullptr);
    // Flushes and closes; false when the system reports that written data
    // may be lost (the reason goes to *pstrError when given).
    bool Close(std::string* pstrError = nullptr) noexcept;
    bool IsOpen() const noexcept { return m_fd >= 0; }

    // Reads up to nCount bytes; the number read, 0 at the end or on failure.
    std::size_t Read(void* pBuffer, std::size_t nCount) noexcept;
    // Writes all nCount bytes; false on failure.
    bool Write(const void* pBuffer, std::size_t nCount) noexcept;

private:
    int m_fd = -1;
    bool m_bWriteFailed = false;
};
