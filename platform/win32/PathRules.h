// Windows' rules for paths, as the recent-file list needs them: which are
// absolute, and when two name the same file.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// A drive letter with its root (C:\x, C:/x) or a UNC path (\\server\share\x,
// either separator); not a path relative to a drive's current folder (C:x)
// nor to the current drive's root (\x).
bool IsAbsolutePath(std::string_view path) noexcept;
// The path made absolute as the system reads it (GetFullPathName): against
// the current folder (of the drive it names), separators made backslashes,
// "." and ".." taken out; UNC paths kept (the standard library here takes
// \\server for a folder of the current drive).
std::string AbsolutePath(const std::string& strPath);
// The absolute path with its links resolved and its names as the file
// system spells them, for a file or folder that exists; the absolute path
// otherwise.
std::string CanonicalPath(const std::string& strPath);
// The same once both separators are one, without case as NTFS compares
// names (ordinal, case folded by the system's table, not the locale's).
bool IsSamePath(std::string_view a, std::string_view b) noexcept;

}  // namespace platform::win32
