#include "engine/pages/ResultMarking.h"

#include "engine/pages/ResultSeparator.h"
#include "engine/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace tidemark::marking {

namespace {

constexpr std::string_view delimiter = "~*~*";
constexpr std::string_view noNumberFlag = "false";

// The characters of an inserted separator. No template line holds a line feed, but a marker that
// did would meet the separators' line feeds like their stars and tildes.
constexpr std::string_view separatorChars = "\n*~";

bool holdsSeparatorChar(std::string_view s) {
    return s.find_first_of(separatorChars) != std::string_view::npos;
}

bool holdsOtherChar(std::string_view s) {
    return s.find_first_not_of(separatorChars) != std::string_view::npos;
}

// A marker that holds separator characters next to other characters can be found overlapping the
// separators already inserted; it is marked on the page as it changes, step by step.
bool needsStepwiseMarking(const MarkerShape& shape) {
    const bool separatorLike = holdsSeparatorChar(shape.prefix) || holdsSeparatorChar(shape.suffix);
    const bool otherLike =
        shape.numbered || holdsOtherChar(shape.prefix) || holdsOtherChar(shape.suffix);
    return separatorLike && otherLike;
}

std::size_t findFrom(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (needle.empty() || from > haystack.size() || haystack.size() - from < needle.size())
        return std::string_view::npos;
    const void* hit =
        memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return hit == nullptr ? std::string_view::npos
                          : static_cast<const char*>(hit) - haystack.data();
}

// The length of the decimal text of `number`, sign included.
std::size_t decimalLength(long long number) {
    std::size_t length = number < 0 ? 2 : 1;
    for (unsigned long long rest = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                              : static_cast<unsigned long long>(number);
         rest >= 10; rest /= 10)
        ++length;
    return length;
}

void cutHead(std::string& page) {
    const std::size_t first = text::firstPos(ResultSeparator, page);
    if (first > 1)
        text::deleteChars(page, 1, static_cast<long long>(first) - 1);
}

// Marks results on the page as fetched, remembering which stretches become separators, and
// builds the marked page once at the end. A marker without "*" and "~" can never match text of an
// inserted separator, so its first occurrence in the changing page is always its first occurrence
// in the original page that no earlier marker took. A marker of "*" and "~" alone is held to the
// same rule: it is looked for only in the page's own text, never inside or across the separators,
// so every separator stays whole and the marking ends.
class MarkedStretches final {
public:
    explicit MarkedStretches(std::string_view page)
        : page_(page), searchable_(page.substr(0, searchableLength(page))) {}

    void markNumbered(const MarkerShape& shape, long long ordinal);
    void markFixed(std::string_view marker);
    std::string build(bool tagFirst) const;

private:
    bool isFree(std::size_t start, std::size_t end) const;
    void mark(std::size_t start, std::size_t end);
    using Stretch = std::pair<std::size_t, std::size_t>; // start, end (exclusive), 0-based
    std::vector<Stretch>::const_iterator firstFrom(std::size_t start) const;
    std::vector<std::size_t> numberedSites(const MarkerShape& shape) const;
    template <typename Take>
    void ordinalsAt(std::size_t site, const MarkerShape& shape, Take take) const;
    std::size_t startOfKeptText(std::string& out) const;

    std::string_view page_;
    std::string_view searchable_;
    // Sorted by start. Results are mostly marked in page order, so a new stretch mostly goes last.
    std::vector<Stretch> marked_;
};

std::vector<MarkedStretches::Stretch>::const_iterator
MarkedStretches::firstFrom(std::size_t start) const {
    return std::lower_bound(
        marked_.begin(), marked_.end(), start,
        [](const Stretch& stretch, std::size_t at) { return stretch.first < at; });
}

void MarkedStretches::mark(std::size_t start, std::size_t end) {
    if (marked_.empty() || marked_.back().first < start)
        marked_.emplace_back(start, end);
    else
        marked_.insert(firstFrom(start), Stretch(start, end));
}

bool MarkedStretches::isFree(std::size_t start, std::size_t end) const {
    auto next = firstFrom(start);
    if (next != marked_.end() && next->first < end)
        return false;
    return next == marked_.begin() || std::prev(next)->second <= start;
}

// Every place a numbered marker may start: each occurrence of its prefix, or each digit or minus
// sign when it has none.
std::vector<std::size_t> MarkedStretches::numberedSites(const MarkerShape& shape) const {
    std::vector<std::size_t> sites;
    if (shape.prefix.empty()) {
        for (std::size_t i = 0; i < searchable_.size(); ++i)
            if ((searchable_[i] >= '0' && searchable_[i] <= '9') || searchable_[i] == '-')
                sites.push_back(i);
        return sites;
    }
    for (std::size_t at = findFrom(searchable_, shape.prefix, 0); at != std::string_view::npos;
         at = findFrom(searchable_, shape.prefix, at + 1))
        sites.push_back(at);
    return sites;
}

// Calls `take(ordinal)` for every ordinal whose marker stands at `site`: the text behind the prefix
// starts with the ordinal's decimal text followed by the suffix. Mostly one ordinal; more only
// when the suffix begins with a digit.
template <typename Take>
void MarkedStretches::ordinalsAt(std::size_t site, const MarkerShape& shape, Take take) const {
    const std::string_view rest = searchable_.substr(site + shape.prefix.size());
    constexpr std::size_t longestNumber = 20; // "-9223372036854775808"
    for (std::size_t length = 1; length <= std::min(rest.size(), longestNumber); ++length) {
        const char last = rest[length - 1];
        if (!((last >= '0' && last <= '9') || (last == '-' && length == 1)))
            return;
        if (!rest.substr(length).starts_with(shape.suffix))
            continue;
        // Only the number's own spelling matches ("7", never "07", "-07" or "-0").
        const bool negative = rest[0] == '-';
        const std::size_t digits = length - (negative ? 1 : 0);
        if (digits == 0 || (rest[negative ? 1 : 0] == '0' && (negative || digits > 1)))
            continue;
        long long ordinal = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + length, ordinal);
        if (error == std::errc() && end == rest.data() + length)
            take(ordinal);
    }
}

// Ordinal after ordinal, the first free place in page order that holds the marker; the marking
// stops at the first ordinal that has none. A place that overlaps a marked stretch stays taken, as
// stretches are only ever added. Each place is listed under the ordinals it holds, so every
// ordinal looks only at its own places and the whole marking is linear in the places.
void MarkedStretches::markNumbered(const MarkerShape& shape, long long ordinal) {
    const std::vector<std::size_t> sites = numberedSites(shape);
    // Each mark takes a place, so no ordinal beyond this one can be reached.
    const auto reachable = static_cast<long long>(sites.size());
    std::vector<std::pair<std::size_t, std::size_t>> candidates; // (ordinal - first, site)
    for (const std::size_t site : sites)
        ordinalsAt(site, shape, [&](long long held) {
            if (held >= ordinal && held - ordinal < reachable)
                candidates.emplace_back(static_cast<std::size_t>(held - ordinal), site);
        });
    // Grouped by ordinal, keeping page order within each group.
    std::vector<std::size_t> groupStart(sites.size() + 1, 0);
    for (const auto& candidate : candidates)
        ++groupStart[candidate.first + 1];
    for (std::size_t i = 1; i < groupStart.size(); ++i)
        groupStart[i] += groupStart[i - 1];
    std::vector<std::size_t> grouped(candidates.size());
    std::vector<std::size_t> fill(groupStart.begin(), groupStart.end() - 1);
    for (const auto& [offset, site] : candidates)
        grouped[fill[offset]++] = site;

    for (std::size_t offset = 0; offset < sites.size(); ++offset) {
        const std::size_t length = shape.prefix.size() +
                                   decimalLength(ordinal + static_cast<long long>(offset)) +
                                   shape.suffix.size();
        bool found = false;
        for (std::size_t i = groupStart[offset]; i < groupStart[offset + 1] && !found; ++i) {
            const std::size_t site = grouped[i];
            if (isFree(site, site + length)) {
                mark(site, site + length);
                found = true;
            }
        }
        if (!found)
            return;
    }
}

void MarkedStretches::markFixed(std::string_view marker) {
    for (std::size_t at = findFrom(searchable_, marker, 0); at != std::string_view::npos;
         at = findFrom(searchable_, marker, at + marker.size()))
        mark(at, at + marker.size());
}

// Where the page is kept from after the head cut, in page offsets; appends the separator that
// then opens the page when the cut falls on an inserted one (its line feed is cut away).
std::size_t MarkedStretches::startOfKeptText(std::string& out) const {
    if (marked_.empty()) {
        const std::size_t own = text::firstPos(ResultSeparator, page_);
        return own > 1 ? own - 1 : 0;
    }
    const auto first = marked_.begin();
    const std::size_t own = text::firstPos(ResultSeparator, page_.substr(0, first->first));
    if (own != 0)
        return own - 1;
    out += ResultSeparator;
    return first->second;
}

std::string MarkedStretches::build(bool tagFirst) const {
    std::string out;
    out.reserve(page_.size() + InsertedSeparator.size() * (marked_.size() + 1));
    std::size_t cursor = 0;
    if (tagFirst)
        out += ResultSeparator;
    else
        cursor = startOfKeptText(out);
    for (auto it = firstFrom(cursor); it != marked_.end(); ++it) {
        out.append(page_.substr(cursor, it->first - cursor));
        out += InsertedSeparator;
        cursor = it->second;
    }
    out.append(page_.substr(cursor));
    return out;
}

} // namespace

std::size_t searchableLength(std::string_view page) {
    const void* nul = std::memchr(page.data(), '\0', page.size());
    return nul == nullptr ? page.size() : static_cast<const char*>(nul) - page.data();
}

std::string MarkerShape::markerFor(long long ordinal) const {
    std::string marker = prefix;
    if (numbered)
        marker += std::to_string(ordinal);
    return marker += suffix;
}

MarkerShape shapeOf(std::string_view markerTemplate) {
    const std::size_t open = text::firstPos(delimiter, markerTemplate);
    MarkerShape shape;
    if (open > 1)
        shape.prefix = markerTemplate.substr(0, open - 1);
    const std::string_view rest = markerTemplate.substr(std::min(open + 3, markerTemplate.size()));
    shape.numbered = !rest.starts_with(noNumberFlag);
    const std::size_t close = text::firstPos(delimiter, rest);
    shape.suffix = rest.substr(std::min(close + 3, rest.size()));
    return shape;
}

// Ends because each pass removes the marker's characters that are neither "*" nor "~".
std::string markStepwise(std::string page, const MarkerShape& shape, long long ordinal,
                         bool tagFirst) {
    if (tagFirst)
        text::insertText(InsertedSeparator, page, 1);
    std::string marker = shape.markerFor(ordinal);
    for (std::size_t at = text::firstPos(marker, page); at != 0;
         at = text::firstPos(marker, page)) {
        text::insertText(InsertedSeparator, page, static_cast<long long>(at));
        text::deleteChars(page, static_cast<long long>(text::firstPos(marker, page)),
                          static_cast<long long>(marker.size()));
        marker = shape.markerFor(++ordinal);
    }
    cutHead(page);
    return page;
}

std::string markResults(std::string page, const MarkerShape* shape, long long ordinal,
                        bool tagFirst) {
    if (shape != nullptr && needsStepwiseMarking(*shape))
        return markStepwise(std::move(page), *shape, ordinal, tagFirst);
    MarkedStretches stretches(page);
    if (shape != nullptr && shape->numbered)
        stretches.markNumbered(*shape, ordinal);
    else if (shape != nullptr)
        stretches.markFixed(shape->markerFor(ordinal));
    return stretches.build(tagFirst);
}

} // namespace tidemark::marking
