#pragma once

#include "platform/AsciiText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The text operations every script rule is stated in. Text is 8-bit (UTF-8 here) with 1-based
// positions; position 0 means "not found". The search-like operations stop at the first NUL byte,
// the length-based ones see the whole text.
namespace tidemark::text {

// First position of `pattern` in `text`, or 0. An empty pattern is never found, and nothing at or
// behind the first NUL byte of `text` is searched.
std::size_t firstPos(std::string_view pattern, std::string_view text);

// The `count` characters of `text` from `position`; empty when the position lies outside the text.
std::string substring(std::string_view text, long long position, long long count);

// Removes `count` characters from `position`; out-of-range arguments remove nothing.
void deleteChars(std::string& text, long long position, long long count);

// Inserts `insertion` so that it begins at `position`, clamped to 1..length+1.
void insertText(std::string_view insertion, std::string& text, long long position);

// One character, guarded: a position outside 1..length raises ERangeError.
char charAt(std::string_view text, long long position);
void setCharAt(std::string& text, long long position, char value);

// Only A-Z and a-z change; every other byte, NUL included, stays.
using ascii::lowerCased;
using ascii::upperCased;

// Signed decimal form of a 32-bit integer.
std::string decimalText(int value);

// An ordered list of lines with a guarded index.
class LineList final {
public:
    LineList() = default;
    explicit LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    int count() const { return static_cast<int>(lines_.size()); }
    // Raises EStringListError("List index out of bounds (index)") outside 0..count-1.
    const std::string& at(long long index) const;
    void clear() { lines_.clear(); }
    void add(std::string line) { lines_.push_back(std::move(line)); }
    // Replaces the content with the lines of `text` (see splitLines).
    void setText(std::string_view text);
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// Lines end at CR LF, a lone CR or a lone LF; the split stops at the first NUL byte; a final break
// adds no empty line.
LineList splitLines(std::string_view text);

struct ReplaceFlags {
    bool everyOccurrence = true;
    bool ignoreCase = false;
};

// Replaces occurrences of `pattern` by `replacement` in one pass over `text`, never rescanning
// inserted text; nothing at or behind the first NUL byte is replaced, but it is copied unchanged.
std::string ReplacePattern(std::string_view text, std::string_view pattern,
                           std::string_view replacement, ReplaceFlags flags = {});

// "Replace every X by Y in T": the one form every caller in the system uses.
inline std::string replaceEvery(std::string_view text, std::string_view pattern,
                                std::string_view replacement) {
    return ReplacePattern(text, pattern, replacement, ReplaceFlags{true, false});
}

} // namespace tidemark::text
