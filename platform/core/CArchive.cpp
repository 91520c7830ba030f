/*
 * Forwards reads and writes to the bound file, refusing a transfer against the archive's direction
 * or without a file.
 */
#include "CArchive.h"

#include "CFile.h"

std::size_t CArchive::Read(void* pBuffer, std::size_t nCount) noexcept {
    return IsLoading() && m_pFile != nullptr ? m_pFile->Read(pBuffer, nCount) : 0;
}

bool CArchive::Write(const void* pBuffer, std::size_t nCount) noexcept {
    return IsStoring() && m_pFile != nullptr && m_pFile->Write(pBuffer, nCount);
}
