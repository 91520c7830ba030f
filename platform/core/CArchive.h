// The stream a document serialises through: bound to an open file, either
// storing into it or loading from it.
#pragma once

#include <cstddef>

class CFile;

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // pFile stays owned by the caller and open for the archive's lifetime.
    CArchive(CFile* pFile, Mode nMode) noexcept : m_pFile(pFile), m_nMode(nMode) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const noexcept { return m_nMode == store; }
    bool IsLoading() const noexcept { return m_nMode == load; }
    CFile* GetFile() const noexcept { return m_pFile; }

    // Loading: up to nCount bytes, the number read. Storing: false on failure.
    std::size_t Read(void* pBuffer, std::size_t nCount) noexcept;
    bool Write(const void* pBuffer, std::size_t nCount) noexcept;

private:
    CFile* m_pFile;
    Mode m_nMode;
};
