// Internal: UTF-8, the framework's text, and UTF-16, the text of toolkits
// and window systems that count in 16-bit units.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether bytes are well-formed UTF-8 (shortest forms, no surrogates,
// nothing above U+10FFFF).
bool IsUtf8(std::string_view bytes) noexcept;

// Each byte that does not start a well-formed sequence becomes one U+FFFD,
// as the common decoders make them.
std::u16string Utf16FromUtf8(std::string_view bytes);

// Unpaired surrogates, which UTF-8 cannot hold, become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view units);

// The code point of the well-formed sequence at bytes[i] (i < size), and
// its length in bytes; length 0 when none starts there.
char32_t Utf8CodePointAt(std::string_view bytes, std::size_t i, std::size_t& nLength) noexcept;

// Appends code point cp (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
