#include "engine/pages/ResultMarking.h"

#include "engine/pages/ResultSeparator.h"
#include "engine/text/Text.h"

#include <cstring>
#include <map>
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
    void mark(std::size_t start, std::size_t end) { marked_.emplace(start, end); }
    std::vector<std::size_t> numberedSites(const MarkerShape& shape) const;
    bool numberAt(std::size_t site, const MarkerShape& shape, std::string_view digits) const;
    std::size_t startOfKeptText(std::string& out) const;

    std::string_view page_;
    std::string_view searchable_;
    std::map<std::size_t, std::size_t> marked_; // start -> end (exclusive), 0-based
};

bool MarkedStretches::isFree(std::size_t start, std::size_t end) const {
    auto next = marked_.lower_bound(start);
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

bool MarkedStretches::numberAt(std::size_t site, const MarkerShape& shape,
                               std::string_view digits) const {
    const std::string_view rest = searchable_.substr(site + shape.prefix.size());
    return rest.size() >= digits.size() + shape.suffix.size() && rest.starts_with(digits) &&
           rest.substr(digits.size()).starts_with(shape.suffix);
}

// Ordinal after ordinal, the first free place that holds the marker; the marking stops at the
// first ordinal that has none. Places that overlap a marked stretch stay taken for every later,
// never shorter, marker and are dropped.
void MarkedStretches::markNumbered(const MarkerShape& shape, long long ordinal) {
    std::vector<std::size_t> sites = numberedSites(shape);
    for (;; ++ordinal) {
        const std::string digits = std::to_string(ordinal);
        const std::size_t length = shape.prefix.size() + digits.size() + shape.suffix.size();
        bool found = false;
        std::size_t kept = 0;
        std::size_t i = 0;
        for (; i < sites.size() && !found; ++i) {
            const std::size_t site = sites[i];
            if (!isFree(site, site + length))
                continue;
            if (numberAt(site, shape, digits)) {
                mark(site, site + length);
                found = true;
            } else {
                sites[kept++] = site;
            }
        }
        for (; i < sites.size(); ++i)
            sites[kept++] = sites[i];
        sites.resize(kept);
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
    for (auto it = marked_.lower_bound(cursor); it != marked_.end(); ++it) {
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
