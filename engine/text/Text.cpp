#include "engine/text/Text.h"

#include "engine/text/ByteSetFinder.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace tidemark::text {

namespace {

// The part of `text` that searching sees: everything before its first NUL byte.
std::string_view searchable(std::string_view text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    if (nul == nullptr)
        return text;
    return text.substr(0, static_cast<const char*>(nul) - text.data());
}

// Zero-based offset of the first occurrence of `pattern` in `haystack` at or after `from`, or npos.
// string_view::find looks for the pattern's first byte with memchr and compares from there, which
// is several times faster than memmem on page texts, where that byte is mostly rare.
std::size_t findFrom(std::string_view haystack, std::string_view pattern, std::size_t from) {
    if (pattern.empty() || from >= haystack.size() || haystack.size() - from < pattern.size())
        return std::string_view::npos;
    return haystack.find(pattern, from);
}

bool inText(std::string_view text, long long position) {
    return position >= 1 && position <= static_cast<long long>(text.size());
}

std::size_t initialCapacity(std::size_t textLength, std::size_t patternLength,
                            std::size_t replacementLength) {
    if (replacementLength <= patternLength)
        return textLength;
    const unsigned long long scaled =
        static_cast<unsigned long long>(textLength) * replacementLength / patternLength;
    return static_cast<std::size_t>(std::min<unsigned long long>(scaled, 10ULL * textLength));
}

// The result of ReplacePattern. It is sized once from the lengths and grows to one and a half times
// the size needed when a replacement does not fit. Reserving (rather than resizing) leaves the
// bytes uncleared, which matters when the first estimate lies far above the result.
class ReplaceBuffer final {
public:
    explicit ReplaceBuffer(std::size_t capacity) { text_.reserve(capacity); }

    void ensureRoom(std::size_t more) {
        const std::size_t needed = text_.size() + more;
        if (needed > text_.capacity())
            grow(needed + needed / 2);
    }
    void ensureRoomExactly(std::size_t more) {
        if (text_.size() + more > text_.capacity())
            grow(text_.size() + more);
    }
    void append(std::string_view piece) { text_.append(piece); }
    // The result at its exact length.
    std::string take() { return std::move(text_); }

private:
    // A fresh string honours the requested capacity exactly; reserve() on a full one may double.
    void grow(std::size_t capacity) {
        std::string bigger;
        bigger.reserve(capacity);
        bigger.append(text_);
        text_.swap(bigger);
    }

    std::string text_;
};

} // namespace

// Only a match that ends before the text's first NUL byte counts. If any does, the first match in
// the whole text does, as it starts no later; so the NUL is looked for only in front of that
// match's end, and a page is read once instead of twice.
std::size_t firstPos(std::string_view pattern, std::string_view text) {
    const std::size_t offset = findFrom(text, pattern, 0);
    if (offset == std::string_view::npos)
        return 0;
    return std::memchr(text.data(), '\0', offset + pattern.size()) == nullptr ? offset + 1 : 0;
}

std::string substring(std::string_view text, long long position, long long count) {
    if (!inText(text, position) || count <= 0)
        return {};
    const auto start = static_cast<std::size_t>(position - 1);
    const auto available = text.size() - start;
    return std::string(text.substr(start, std::min<unsigned long long>(count, available)));
}

void deleteChars(std::string& text, long long position, long long count) {
    if (!inText(text, position) || count <= 0)
        return;
    const auto start = static_cast<std::size_t>(position - 1);
    text.erase(start,
               static_cast<std::size_t>(std::min<unsigned long long>(count, text.size() - start)));
}

void insertText(std::string_view insertion, std::string& text, long long position) {
    const long long clamped = std::clamp<long long>(position, 1, text.size() + 1);
    text.insert(static_cast<std::size_t>(clamped - 1), insertion);
}

char charAt(std::string_view text, long long position) {
    if (!inText(text, position))
        throw ERangeError();
    return text[static_cast<std::size_t>(position - 1)];
}

void setCharAt(std::string& text, long long position, char value) {
    if (!inText(text, position))
        throw ERangeError();
    text[static_cast<std::size_t>(position - 1)] = value;
}

std::string decimalText(int value) {
    return std::to_string(value);
}

const std::string& LineList::at(long long index) const {
    if (index < 0 || index >= count())
        throw EStringListError(index);
    return lines_[static_cast<std::size_t>(index)];
}

void LineList::setText(std::string_view text) {
    *this = splitLines(text);
}

LineList splitLines(std::string_view text) {
    const std::string_view visible = searchable(text);
    LineList list;
    ByteSetFinder breaks(visible, "\r\n");
    std::size_t start = 0;
    while (start < visible.size()) {
        const std::size_t end = breaks.next(start);
        list.add(std::string(visible.substr(start, end - start)));
        if (end == visible.size())
            break;
        const bool crLf =
            visible[end] == '\r' && end + 1 < visible.size() && visible[end + 1] == '\n';
        start = end + (crLf ? 2 : 1);
    }
    return list;
}

std::string ReplacePattern(std::string_view text, std::string_view pattern,
                           std::string_view replacement, ReplaceFlags flags) {
    if (text.empty() || pattern.empty() || text.size() < pattern.size())
        return std::string(text);

    std::string upperText;
    std::string upperPattern;
    std::string_view searchText = text;
    std::string_view searchPattern = pattern;
    if (flags.ignoreCase) {
        upperText = upperCased(text);
        upperPattern = upperCased(pattern);
        searchText = upperText;
        searchPattern = upperPattern;
    }
    // Occurrences must end before the first NUL byte of the (search copy of the) text.
    searchText = searchable(searchText);

    ReplaceBuffer result(initialCapacity(text.size(), pattern.size(), replacement.size()));
    std::size_t current = 0;
    while (text.size() - current >= pattern.size()) {
        const std::size_t hit = findFrom(searchText, searchPattern, current);
        if (hit == std::string_view::npos)
            break;
        const std::string_view stretch = text.substr(current, hit - current);
        result.ensureRoom(stretch.size() + replacement.size());
        result.append(stretch);
        result.append(replacement);
        current = hit + pattern.size();
        if (!flags.everyOccurrence)
            break;
    }
    const std::string_view rest = text.substr(current);
    result.ensureRoomExactly(rest.size());
    result.append(rest);
    return result.take();
}

} // namespace tidemark::text
