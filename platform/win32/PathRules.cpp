/*
 * Judges, completes and compares Windows paths. Whether a path is absolute and whether two are the
 * same is decided from the text alone, while making a path absolute asks the system and making it
 * canonical also opens the file or folder. When the system gives no answer, the result falls back
 * to the less refined spelling, not to an empty string.
 */
#include "PathRules.h"

#include "Win32Window.h"

#include <algorithm>
#include <string>

namespace platform::win32 {

namespace {

bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }

bool IsLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::wstring WithBackslashes(std::string_view path) {
    std::wstring wide = Wide(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

}  // namespace

bool IsAbsolutePath(std::string_view path) noexcept {
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
    // A UNC path names a server and a share after its two separators.
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

std::string AbsolutePath(const std::string& strPath) {
    if (strPath.empty()) return {};
    const std::wstring path = Wide(strPath);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD nUnits = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (nUnits == 0) return strPath;
        if (nUnits < full.size()) {
            full.resize(nUnits);
            return Narrow(full);
        }
        // Too small a buffer makes the call return the size it needs, terminator included, whereas
        // success returns the length without it. A path of 300 units first gives 301; the second
        // call, with room for 301, gives 300 and ends the loop.
        full.resize(nUnits);
    }
}

std::string CanonicalPath(const std::string& strPath) {
    const std::string strFull = AbsolutePath(strPath);
    // Folders open only with backup semantics; nothing is read or locked.
    const HANDLE hFile = ::CreateFileW(Wide(strFull).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return strFull;
    std::wstring final(MAX_PATH, L'\0');
    DWORD nUnits = ::GetFinalPathNameByHandleW(hFile, final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
    if (nUnits >= final.size()) {
        final.resize(nUnits + 1);
        nUnits = ::GetFinalPathNameByHandleW(hFile, final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
    }
    ::CloseHandle(hFile);
    if (nUnits == 0 || nUnits >= final.size()) return strFull;
    final.resize(nUnits);
    // The system's answer comes in its long form: \\?\C:\... or
    // \\?\UNC\server\share\...
    constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
    constexpr std::wstring_view kLong = L"\\\\?\\";
    // The UNC prefix begins with the plain long one, so it is tested first; otherwise
    // \\?\UNC\srv\share\a would come out as UNC\srv\share\a and not as \\srv\share\a.
    if (final.starts_with(kUnc)) return Narrow(L"\\\\" + final.substr(kUnc.size()));
    if (final.starts_with(kLong)) return Narrow(final.substr(kLong.size()));
    return Narrow(final);
}

// Compares spellings only: C:/a/B matches c:\a\b, but C:\a\..\b does not match C:\b, so paths in
// different forms need CanonicalPath or AbsolutePath first.
bool IsSamePath(std::string_view a, std::string_view b) noexcept {
    const std::wstring wideA = WithBackslashes(a);
    const std::wstring wideB = WithBackslashes(b);
    return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform::win32
