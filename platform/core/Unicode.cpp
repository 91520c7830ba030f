/*
 * Converts between UTF-8 and UTF-16 and checks UTF-8, with one strict decoder behind both the
 * check and the conversion to UTF-16. Malformed input never stops a conversion: U+FFFD takes its
 * place.
 */
#include "Unicode.h"

namespace platform {

// Needs i < bytes.size(). Failure shows only as nLength 0, since a returned 0 is also a valid NUL.
char32_t Utf8CodePointAt(std::string_view bytes, std::size_t i, std::size_t& nLength) noexcept {
    const auto b = static_cast<unsigned char>(bytes[i]);
    nLength = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (nLength == 0 || i + nLength > bytes.size()) return nLength = 0, 0;
    // The mask keeps the lead byte's payload: for E3 81 82 it is 0x0F, giving 3, then 0xC1, then
    // U+3042.
    char32_t cp = nLength == 1 ? b : b & (0x7F >> nLength);
    for (std::size_t k = 1; k < nLength; ++k) {
        const auto c = static_cast<unsigned char>(bytes[i + k]);
        if ((c & 0xC0) != 0x80) return nLength = 0, 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point per length, which rejects overlong forms: C0 80 decodes to 0, below
    // 0x80.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[nLength] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return nLength = 0, 0;
    return cp;
}

bool IsUtf8(std::string_view bytes) noexcept {
    for (std::size_t i = 0, nLength = 0; i < bytes.size(); i += nLength) {
        Utf8CodePointAt(bytes, i, nLength);
        if (nLength == 0) return false;
    }
    return true;
}

std::u16string Utf16FromUtf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t nLength = 0;
        const char32_t cp = Utf8CodePointAt(bytes, i, nLength);
        if (nLength == 0) {
            units += u'\xFFFD';
            // Advancing one byte resynchronises at the next lead byte; a cut-off E3 81 gives two
            // U+FFFD.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction, giving D83D and DE00.
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
        i += nLength;
    }
    return units;
}

// Does not check cp; callers pass no surrogate and nothing above 0x10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf8FromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // An unpaired surrogate has no valid UTF-8 form, so it is replaced.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace platform
