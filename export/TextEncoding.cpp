/*
 * Converts the program's 8-bit text into UTF-16, UTF-8, Windows-1252 or code page 437. Each
 * conversion goes through decodeText, which takes every valid UTF-8 sequence as one character and
 * any other byte as its Windows-1252 character, so no input fails. The encoders then write each
 * character in their own form, with "?" for what their code page lacks. The two tables map the
 * code pages' upper bytes both ways: an entry's index plus 0x80 is its byte.
 */
#include "export/TextEncoding.h"

#include <algorithm>

namespace tidemark::exporting {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code page 437 bytes 0x80 to 0xFF.
constexpr char16_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Bytes outside 0x80 to 0x9F, and undefined ones inside it, keep their own value as the character,
// so 0xE9 gives U+00E9.
char32_t fromWindows1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0)
        return kHighControls[byte - 0x80];
    return byte;
}

// Length of the UTF-8 sequence starting at `i`, 0 when it is not one.
std::size_t sequenceLength(std::string_view text, std::size_t i, char32_t& out) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    char32_t value;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // E0 80 80 decodes to 0, which is below 0x800, so it is overlong; F4 90 80 80 decodes to
    // 0x110000, which is past the range.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out = value;
    return length;
}

} // namespace

std::u32string decodeText(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        const std::size_t length = sequenceLength(text, i, c);
        // Only the bad byte is taken, so what follows it is read afresh: C3 41 gives the
        // Windows-1252 character of 0xC3, then A.
        if (length == 0) {
            result.push_back(fromWindows1252(static_cast<unsigned char>(text[i])));
            ++i;
        } else {
            result.push_back(c);
            i += length;
        }
    }
    return result;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (const char32_t c : decodeText(text)) {
        // Characters past U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the
        // subtraction, giving 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            result.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(c));
        }
    }
    return result;
}

std::string toWindows1252(std::string_view text) {
    // Plain ASCII, most of what is exported, is the same in the code page.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    for (const char32_t c : decodeText(text)) {
        // Below 0x80 and from 0xA0 to 0xFF, the code point is the byte. Other characters are
        // sought in the table; an undefined byte such as 0x81, which decodeText keeps as U+0081,
        // matches no entry and becomes "?".
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result.push_back(static_cast<char>(c));
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHighControls[k] == c)
                mapped = static_cast<char>(0x80 + k);
        result.push_back(mapped);
    }
    return result;
}

std::string toCodePage437(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char32_t c : decodeText(text)) {
        char mapped = c < 0x80 ? static_cast<char>(c) : '?';
        // ASCII is not searched, and anything else missing from the table becomes "?".
        for (int k = 0; k < 128 && c >= 0x80; ++k)
            if (kCodePage437[k] == c) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        result.push_back(mapped);
    }
    return result;
}

// Picks one to four bytes by the code point's range, so U+00E9 gives C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Valid UTF-8 comes back unchanged, while each stray byte becomes its Windows-1252 character in
// UTF-8.
std::string toUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char32_t c : decodeText(text))
        appendUtf8(result, c);
    return result;
}

std::size_t windows1252Length(std::string_view text) {
    // One byte a character; plain ASCII needs no decoding to count them.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text.size();
    // toWindows1252 writes one byte for each decoded character, so the count of characters is its
    // length.
    return characterCount(text);
}

std::size_t characterCount(std::string_view text) {
    return decodeText(text).size();
}

} // namespace tidemark::exporting
