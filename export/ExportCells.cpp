/*
 * Turns export values into the text a user reads and makes that text valid UTF-8 for the text
 * writers. appendCellText is the one conversion, which cellText, appendUtf8CellText and
 * utf8CellText wrap. isValidUtf8 walks the text one sequence at a time through sequenceLength, and
 * toUtf8 repairs text that fails. appendOneLine flattens line breaks and doubles one delimiter
 * character.
 */
#include "export/ExportCells.h"

#include "export/ExportDateText.h"
#include "export/TextEncoding.h"

#include <charconv>

namespace tidemark::exporting {

// An empty value (monostate) appends nothing, so an empty field is "".
void appendCellText(std::string& out, const ExportValue& value, const DataFormats& formats) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        out += *text;
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        // 24 bytes hold any int64_t, whose longest form, the minimum with its sign, is 20
        // characters, so to_chars cannot run out of room.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *integer);
        out.append(buffer, result.ptr);
    } else if (const auto* date = std::get_if<ExportDate>(&value)) {
        out += dateText(*date, formats);
    }
}

std::string cellText(const ExportValue& value, const DataFormats& formats) {
    std::string out;
    appendCellText(out, value, formats);
    return out;
}

bool isEmptyValue(const ExportValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

bool isIntegerValue(const ExportValue& value) {
    return std::holds_alternative<std::int64_t>(value);
}

namespace {

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Lead bytes 0x80–0xC1 and 0xF5–0xFF give 0, which rejects stray continuation bytes and
    // overlong two-byte forms. E0 needs a second byte of at least A0, ED at most 9F (excluding
    // surrogates), F0 at least 90, and F4 at most 8F (nothing above U+10FFFF).
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is ill-formed.
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    // The leading ASCII run is skipped byte by byte before the slower per-sequence walk; pure
    // ASCII text never reaches sequenceLength.
    std::size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80)
        ++ascii;
    for (std::size_t i = ascii; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string validUtf8(std::string_view text) {
    return isValidUtf8(text) ? std::string(text) : toUtf8(text);
}

void appendUtf8CellText(std::string& out, const ExportValue& value, const DataFormats& formats) {
    const std::size_t start = out.size();
    appendCellText(out, value, formats);
    // Only the bytes just appended are checked and repaired; what `out` held before stays as it
    // was.
    if (!isValidUtf8(std::string_view(out).substr(start))) {
        const std::string repaired = toUtf8(std::string_view(out).substr(start));
        out.replace(start, std::string::npos, repaired);
    }
}

void appendOneLine(std::string& out, std::string_view text, char doubled) {
    for (const char c : text) {
        // Example with doubled '"': "say \"hi\"\r\n" becomes "say \"\"hi\"\"  ", with one blank
        // each for CR and LF.
        if (c == '\r' || c == '\n' || c == '\0') {
            out += ' ';
            continue;
        }
        out += c;
        if (c == doubled)
            out += c;
    }
}

std::string utf8CellText(const ExportValue& value, const DataFormats& formats) {
    std::string text = cellText(value, formats);
    // Valid text is returned unchanged; otherwise it is repaired through validUtf8.
    return isValidUtf8(text) ? text : validUtf8(text);
}

} // namespace tidemark::exporting
