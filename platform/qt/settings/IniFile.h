// Internal: the settings file's text, read and written as pure functions of
// its bytes, with no typed values: every entry is plain text.
//
// The format is the toolkit's INI format, which is what users have on disk:
// section names and keys are escaped (%XX, %UXXXX; "[Recent%20File%20List]"),
// values may be quoted and hold backslash escapes (\n, \", \x1f, \0, ...),
// a value written with a leading "@" doubles it, and [General] holds the
// entries outside any section. Values the toolkit wrote as typed data
// ("@Variant(...)", "@ByteArray(...)") are read as the text they are.
//
// Reading never lets one line cost another: each line stands alone (an
// unmatched quote ends at the end of its line), and a line that is not a
// section header or an entry, that holds a NUL byte or that is longer than
// kMaxIniLineBytes is dropped on its own. What Serialise writes, the toolkit's
// reader reads as the same sections, keys and texts, and so does Parse.
#pragma once

#include "WindowBackend.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct IniSection {
    std::string strName;  // "" for [General]
    ProfileEntries entries;
    bool operator==(const IniSection&) const = default;
};

// Sections in the order they first appear, each name once, each key once
// within its section (a later line for the same key gives its value).
// Names are UTF-8; values hold the bytes written, escapes resolved.
using IniFile = std::vector<IniSection>;

inline constexpr std::size_t kMaxIniLineBytes = 64 * 1024;

IniFile ParseIni(std::string_view bytes);

// Every section, also an empty one, writes its header. An entry with an
// empty key, or one whose line would be longer than kMaxIniLineBytes (and
// so would not be read back), is left out.
std::string SerialiseIni(const IniFile& file);

IniSection* FindIniSection(IniFile& file, std::string_view strName);
const IniSection* FindIniSection(const IniFile& file, std::string_view strName);

}  // namespace platform
