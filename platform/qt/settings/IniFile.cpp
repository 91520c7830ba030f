/*
 * Converts between the bytes of an INI file and an IniFile, the ordered sections with their keys
 * and values. ParseIni cuts the input into lines, decides where keys and comments end on the still
 * escaped text, and only then hands names to UnescapeName and values to UnescapeValue.
 * SerialiseIni goes the other way through EscapeName and EscapeValue, whose output is shaped by
 * what the parser would otherwise drop, cut or split, so a change to one direction has to be
 * matched in the other. The section with the empty name is the one written as [General].
 */
#include "settings/IniFile.h"

#include "Unicode.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Takes only characters that IsHexDigit accepts; anything else would fall through to the last line
// and give a meaningless number.
int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The result is a view into the caller's bytes, so it lives no longer than they do.
std::string_view Trimmed(std::string_view text) noexcept {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only. The sizes are compared first because std::equal reads as many
// characters of b as a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A section name or key as written: "\" stands for "/", %XX and %UXXXX for
// the character with that code; a "%" that starts neither is itself.
std::string UnescapeName(std::string_view raw) {
    // Decoded to UTF-16 first because %UXXXX gives one code unit: a character beyond U+FFFF is
    // written as two such escapes, which must stand side by side before the conversion back.
    const std::u16string decoded = Utf16FromUtf8(raw);
    std::u16string name;
    std::size_t i = 0;
    while (i < decoded.size()) {
        const char16_t ch = decoded[i];
        if (ch == u'\\') {
            name += u'/';
            ++i;
            continue;
        }
        if (ch != u'%' || i + 1 == decoded.size()) {
            name += ch;
            ++i;
            continue;
        }
        std::size_t nFirst = i + 1;
        std::size_t nDigits = 2;
        if (decoded[nFirst] == u'U') {
            ++nFirst;
            nDigits = 4;
        }
        char16_t value = 0;
        bool bOk = nFirst + nDigits <= decoded.size();
        for (std::size_t k = 0; bOk && k < nDigits; ++k) {
            const char16_t d = decoded[nFirst + k];
            // The range check comes before the narrowing cast: U+0141 cut to a char would be 0x41
            // and pass for the digit "A".
            bOk = d < 0x80 && IsHexDigit(static_cast<char>(d));
            if (bOk) value = static_cast<char16_t>((value << 4) | HexValue(static_cast<char>(d)));
        }
        // Only the "%" is taken, so what follows is read afresh: "%zz" stays "%zz", and "%%41"
        // becomes "%A".
        if (!bOk) {
            name += u'%';
            ++i;
            continue;
        }
        // The decoded unit is not looked at again, so "%5C" gives a real backslash and not the "/"
        // that a bare one stands for.
        name += value;
        i = nFirst + nDigits;
    }
    return Utf8FromUtf16(name);
}

// Works on UTF-16 units, as UnescapeName does: a space becomes "%20", "/" becomes "%2F" and U+20AC
// becomes "%U20AC". With "=", ";", quotes and brackets all escaped, a written name cannot upset
// ParseIni's search for them.
std::string EscapeName(std::string_view name) {
    std::string out;
    for (const char16_t u : Utf16FromUtf8(name)) {
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
            u == '.') {
            out += static_cast<char>(u);
        } else if (u <= 0xFF) {
            out += '%';
            out += kHexDigits[u >> 4];
            out += kHexDigits[u & 0xF];
        } else {
            out += "%U";
            for (int nShift = 12; nShift >= 0; nShift -= 4) out += kHexDigits[(u >> nShift) & 0xF];
        }
    }
    return out;
}

// A value as written, the way the toolkit's reader takes it: blanks around
// it are dropped unless quoted, quotes group, backslash escapes resolve, and
// unquoted commas separate the parts of a list, which is read as its parts
// joined by commas. A leading "@@" stands for "@".
std::string UnescapeValue(std::string_view s) {
    std::vector<std::string> parts;
    std::string part;
    bool bInQuotes = false;
    // Set by a quote anywhere in the current part and cleared at its comma; while it is set the
    // part's trailing blanks are not chopped.
    bool bQuoted = false;
    bool bChopAtEnd = true;
    // Length of part that chop must leave alone: blanks up to here came from an escape or from
    // within quotes and belong to the value.
    std::size_t nChopLimit = 0;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    const auto chop = [&] {
        while (part.size() > nChopLimit && (part.back() == ' ' || part.back() == '\t')) part.pop_back();
    };
    // A numeric escape gives one UTF-16 code unit (its value wraps at 16 bits).
    const auto appendCode = [&](unsigned nValue) {
        // Each escape is converted alone, so a surrogate, even one half of an escaped pair,
        // becomes U+FFFD.
        const char32_t cp = nValue & 0xFFFF;
        AppendUtf8(part, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
    };
    skipBlanks();
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\\') {
            ++i;
            // A lone backslash at the end adds nothing, but the blanks before it are kept.
            if (i >= s.size()) {
                bChopAtEnd = false;
                break;
            }
            const char e = s[i++];
            static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                                   {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                                   {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            const auto* pEscape =
                std::find_if(std::begin(kEscapes), std::end(kEscapes), [e](const char(&x)[2]) { return x[0] == e; });
            if (pEscape != std::end(kEscapes)) {
                part += (*pEscape)[1];
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                const bool bHex = e == 'x';
                if (bHex && (i >= s.size() || !IsHexDigit(s[i]))) {
                    // "\x" without a digit stands for nothing.
                    if (i >= s.size()) {
                        bChopAtEnd = false;
                        break;
                    }
                    nChopLimit = part.size();
                    continue;
                }
                // The first octal digit is already consumed as e: "\101" runs through 1, 8 and 65
                // and gives "A". There is no limit on the number of digits, which is why
                // EscapeValue has to guard what follows a numeric escape.
                unsigned nValue = bHex ? 0 : static_cast<unsigned>(e - '0');
                while (i < s.size() && (bHex ? IsHexDigit(s[i]) : (s[i] >= '0' && s[i] <= '7'))) {
                    nValue = ((nValue << (bHex ? 4 : 3)) | static_cast<unsigned>(HexValue(s[i]))) & 0xFFFF;
                    ++i;
                }
                appendCode(nValue);
                if (i >= s.size()) {
                    bChopAtEnd = false;
                    break;
                }
            }
            // Any other escaped character stands for nothing.
            nChopLimit = part.size();
        } else if (c == '"') {
            ++i;
            bQuoted = true;
            bInQuotes = !bInQuotes;
            if (!bInQuotes) {
                // Blanks after a closing quote are dropped even when more text follows, so "a" b
                // reads as ab.
                skipBlanks();
                nChopLimit = part.size();
            }
        } else if (c == ',' && !bInQuotes) {
            if (!bQuoted) chop();
            parts.push_back(std::move(part));
            part.clear();
            bQuoted = false;
            ++i;
            skipBlanks();
            nChopLimit = 0;
        } else {
            part += c;
            ++i;
        }
    }
    if (bChopAtEnd && !bQuoted) chop();
    parts.push_back(std::move(part));
    std::string value;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) value += ',';
        std::string_view text = parts[k];
        // Done for each part of a list, after unescaping; a single leading "@" stays as it is.
        if (text.starts_with("@@")) text.remove_prefix(1);
        value += text;
    }
    return value;
}

// Writes a value so that UnescapeValue reads it back as one part. Bytes from 0x80 up pass through
// unchanged, since a numeric escape would be read as a code unit and not as a byte of UTF-8.
std::string EscapeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    if (text.starts_with('@')) out += '@';
    bool bNeedsQuotes = false;
    bool bEscapeNextIfDigit = false;
    const auto appendHex = [&](unsigned char c) {
        static constexpr char kLower[] = "0123456789abcdef";
        out += "\\x";
        if (c >= 0x10) out += kLower[c >> 4];
        out += kLower[c & 0xF];
    };
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ';' || c == ',' || c == '=') bNeedsQuotes = true;
        // The reader takes as many digits as it finds, so a hex digit after a numeric escape is
        // escaped too: byte 1 followed by "A" is written "\x1\x41", not "\x1A". The flag stays
        // set, as the new escape could swallow the next digit just the same.
        if (bEscapeNextIfDigit && IsHexDigit(c)) {
            appendHex(u);
            continue;
        }
        bEscapeNextIfDigit = false;
        switch (c) {
        case '\0':
            out += "\\0";
            bEscapeNextIfDigit = true;
            break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        default:
            if (u <= 0x1F) {
                appendHex(u);
                bEscapeNextIfDigit = true;
            } else {
                out += c;
            }
        }
    }
    // Unquoted, a ";" would end the line in ParseIni, a comma would split the value and outer
    // spaces would be dropped. Tabs need no test here, being written as "\t" by now.
    if (bNeedsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) {
        out.insert(out.begin(), '"');
        out += '"';
    }
    return out;
}

// Names match exactly, case included, and a new section goes to the end. Use the reference before
// adding another section to the file.
IniSection& SectionNamed(IniFile& file, std::string strName) {
    if (IniSection* pSection = FindIniSection(file, strName)) return *pSection;
    file.push_back({std::move(strName), {}});
    return file.back();
}

}  // namespace

// Gives null when there is no such section; the pointer leads into file itself.
IniSection* FindIniSection(IniFile& file, std::string_view strName) {
    const auto it = std::find_if(file.begin(), file.end(), [&](const IniSection& s) { return s.strName == strName; });
    return it == file.end() ? nullptr : &*it;
}

const IniSection* FindIniSection(const IniFile& file, std::string_view strName) {
    return FindIniSection(const_cast<IniFile&>(file), strName);
}

IniFile ParseIni(std::string_view bytes) {
    IniFile file;
    std::string strSection;
    std::size_t nPos = 0;
    while (nPos < bytes.size()) {
        std::size_t nEnd = bytes.find_first_of("\r\n", nPos);
        if (nEnd == std::string_view::npos) nEnd = bytes.size();
        std::string_view line = bytes.substr(nPos, nEnd - nPos);
        // Moved on before any continue below, or a skipped line would be read forever. "\r\n"
        // yields an empty line between its two characters, which is skipped like any other.
        nPos = nEnd + 1;
        if (line.size() > kMaxIniLineBytes || line.find('\0') != std::string_view::npos) continue;
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() == ';') continue;
        // The line's text ends at a ";" outside quotes (a comment follows);
        // the key at the first "=" outside them. A backslash hides the
        // character after it from both.
        std::size_t nEquals = std::string_view::npos;
        bool bInQuotes = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                bInQuotes = !bInQuotes;
            } else if (c == '=' && !bInQuotes && nEquals == std::string_view::npos) {
                nEquals = i;
            } else if (c == ';' && !bInQuotes) {
                // An "=" found earlier lies before this point, so nEquals still fits the shortened
                // line. The line cannot become empty, as its first character is not ";".
                line = line.substr(0, i);
                break;
            }
        }
        if (line.front() == '[') {
            // Without a "]" the rest of the line is taken as the name.
            const std::size_t nClose = line.find(']');
            const std::string_view raw =
                Trimmed(line.substr(1, nClose == std::string_view::npos ? std::string_view::npos : nClose - 1));
            if (EqualsIgnoringCase(raw, "general")) {
                strSection.clear();
            } else if (EqualsIgnoringCase(raw, "%general")) {
                // Only the "%" goes and the case stays: "[%General]" names a section "General",
                // distinct from the unnamed one.
                strSection = raw.substr(1);
            } else {
                strSection = UnescapeName(raw);
            }
            // Made even if no key follows, so empty sections survive; a repeated header continues
            // the earlier section.
            SectionNamed(file, strSection);
            continue;
        }
        if (nEquals == std::string_view::npos) continue;
        const std::string_view rawKey = Trimmed(line.substr(0, nEquals));
        if (rawKey.empty()) continue;
        std::string strKey = UnescapeName(rawKey);
        std::string strValue = UnescapeValue(line.substr(nEquals + 1));
        ProfileEntries& entries = SectionNamed(file, strSection).entries;
        // For a repeated key the last value wins, at the place of the first.
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == strKey; });
        if (it != entries.end()) {
            it->second = std::move(strValue);
        } else {
            entries.emplace_back(std::move(strKey), std::move(strValue));
        }
    }
    return file;
}

std::string SerialiseIni(const IniFile& file) {
    std::string out;
    for (const IniSection& section : file) {
        if (!out.empty()) out += '\n';
        if (section.strName.empty()) {
            out += "[General]\n";
        } else if (EqualsIgnoringCase(section.strName, "general")) {
            // The "%" keeps a section really called "general", in whatever case, from being read
            // back as the unnamed one.
            out += "[%" + section.strName + "]\n";
        } else {
            out += "[" + EscapeName(section.strName) + "]\n";
        }
        for (const auto& [strKey, strValue] : section.entries) {
            // ParseIni ignores a line without a key and one over the length limit, so neither is
            // written. The limit applies to the escaped line, which may be longer than key and
            // value together.
            if (strKey.empty()) continue;
            std::string line = EscapeName(strKey) + "=" + EscapeValue(strValue);
            if (line.size() > kMaxIniLineBytes) continue;
            out += line;
            out += '\n';
        }
    }
    return out;
}

}  // namespace platform
