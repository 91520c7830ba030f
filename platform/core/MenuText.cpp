#include "MenuText.h"

#include "Unicode.h"

namespace platform {

namespace {

// The character at text[i] and its length in bytes; a byte that starts no
// well-formed sequence is a character of its own.
char32_t CharacterAt(std::string_view text, std::size_t i, std::size_t& nLength) noexcept {
    const char32_t c = Utf8CodePointAt(text, i, nLength);
    if (nLength != 0) return c;
    nLength = 1;
    return 0xFFFD;
}

// Unicode's white space: the separators (Zs, Zl, Zp) and the control
// characters that space text.
bool IsWhiteSpace(char32_t c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of a mnemonic in brackets, "(&A)" or "（&A）", starting at
// text[i]; 0 when none starts there. The letter is any one character but
// '&' ("(&&)" is a literal ampersand in brackets).
std::size_t BracketedMnemonicAt(std::string_view text, std::size_t i) noexcept {
    struct Brackets {
        std::string_view open;
        std::string_view close;
    };
    static constexpr Brackets kBrackets[] = {{"(", ")"}, {"\xEF\xBC\x88", "\xEF\xBC\x89"}};  // U+FF08, U+FF09
    const std::string_view rest = text.substr(i);
    for (const Brackets& brackets : kBrackets) {
        const std::size_t nLetter = brackets.open.size() + 1;
        if (!rest.starts_with(brackets.open) || rest.size() <= nLetter || rest[nLetter - 1] != '&' ||
            rest[nLetter] == '&')
            continue;
        std::size_t nLength = 0;
        CharacterAt(rest, nLetter, nLength);
        if (rest.substr(nLetter + nLength).starts_with(brackets.close))
            return nLetter + nLength + brackets.close.size();
    }
    return 0;
}

std::string WithoutMnemonics(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // Past the last character that is no white space: the end once trimmed.
    std::size_t nEnd = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t nBracketed = BracketedMnemonicAt(text, i); nBracketed != 0) {
            i += nBracketed;
            continue;
        }
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                result += '&';
                nEnd = result.size();
                ++i;
            }
            ++i;
            continue;
        }
        std::size_t nLength = 0;
        const bool bSpace = IsWhiteSpace(CharacterAt(text, i, nLength));
        if (!bSpace || !result.empty()) result += text.substr(i, nLength);
        if (!bSpace) nEnd = result.size();
        i += nLength;
    }
    result.resize(nEnd);
    return result;
}

}  // namespace

std::string MenuAccessibleName(std::string_view text) { return WithoutMnemonics(text.substr(0, text.find('\t'))); }

std::string MenuAcceleratorText(std::string_view text) {
    const std::size_t nTab = text.find('\t');
    return nTab == std::string_view::npos ? std::string() : WithoutMnemonics(text.substr(nTab + 1));
}

std::string MenuMnemonic(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        std::size_t nLength = 0;
        const char32_t c = CharacterAt(text, i + 1, nLength);
        if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
        return std::string(text.substr(i + 1, nLength));
    }
    return {};
}

std::string RecentFileItemText(int nIndex, std::string_view shown) {
    std::string text(1, '&');
    text += std::to_string(nIndex + 1);
    text += ' ';
    for (const char c : shown) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

}  // namespace platform
