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

bool IsSamePath(std::string_view a, std::string_view b) noexcept {
    const std::wstring wideA = WithBackslashes(a);
    const std::wstring wideB = WithBackslashes(b);
    return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform::win32
