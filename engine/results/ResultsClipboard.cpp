/*
 * Turns result cells into clipboard text, with or without their HTML. StripHtmlTags first turns
 * the line-break tags into CR LF, then scans the cell once and drops tags. ClipboardText joins the
 * cells of a row range and strips each cell when tags are not wanted.
 */
#include "engine/results/ResultsClipboard.h"

#include "engine/text/Text.h"

#include <stdexcept>

namespace tidemark {

namespace {

bool startsWithAt(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

} // namespace

std::string StripHtmlTags(std::string_view cell) {
    // A cell with no closing tag comes back untouched, so a "<" in Date, Rank or Page stays.
    if (cell.find("</") == std::string_view::npos)
        return std::string(cell);
    const text::ReplaceFlags anyCase{true, true};
    const std::string lines = text::ReplacePattern(
        text::ReplacePattern(cell, "<BR>", "\r\n", anyCase), "<HR>", "\r\n", anyCase);
    std::string plain;
    plain.reserve(lines.size());
    std::size_t at = 0;
    while (at < lines.size()) {
        if (lines[at] != '<') {
            plain += lines[at++];
            continue;
        }
        std::size_t end = std::string::npos;
        // For "<!--" the tag ends at "-->", so a ">" inside the comment cannot end it early. For
        // example, "<!--a>b--><a href="x">a>b</a>" gives "a>b". An unclosed comment falls back to
        // the next ">".
        if (startsWithAt(lines, at, "<!--")) {
            end = lines.find("-->", at + 4);
            // Moves end onto the ">" of "-->".
            if (end != std::string::npos)
                end += 2;
        }
        if (end == std::string::npos)
            end = lines.find('>', at + 1);
        if (end == std::string::npos) { // a "<" that opens no tag is text
            plain += lines[at++];
            continue;
        }
        at = end + 1;
    }
    return plain;
}

std::string ClipboardText(const ResultsModel& results, int first, int last, bool withTags) {
    // Row 0 is the header and cannot be copied. A bad range throws before any text is built.
    if (first < 1 || last < first || last >= results.rowCount())
        throw std::out_of_range("results rows " + std::to_string(first) + " to " +
                                std::to_string(last) + " do not exist");
    std::string text;
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < ResultsModel::columnCount; ++column) {
            if (column > 0)
                text += '\t';
            const std::string& cell = results.cell(column, row);
            text += withTags ? cell : StripHtmlTags(cell);
        }
        if (last > first)
            text += "\r\n";
    }
    return text;
}

} // namespace tidemark
