#include "engine/pages/ResultMarking.h"

#include "engine/pages/MarkerSearch.h"
#include "engine/pages/ResultSeparator.h"
#include "engine/pages/StarredMarking.h"
#include "engine/pages/StretchSet.h"
#include "engine/text/Text.h"

#include <utility>
#include <vector>

namespace tidemark::marking {

namespace {

// The characters of an inserted separator. No template line holds a line feed, but a marker that
// did would meet the separators' line feeds like their stars and tildes.
constexpr std::string_view separatorChars = "\n*~";

bool holdsSeparatorChar(std::string_view s) {
    return s.find_first_of(separatorChars) != std::string_view::npos;
}

bool holdsOtherChar(std::string_view s) {
    return s.find_first_not_of(separatorChars) != std::string_view::npos;
}

bool holdsLineFeed(std::string_view s) {
    return s.find('\n') != std::string_view::npos;
}

// A marker that holds separator characters next to other characters can be found overlapping the
// separators already inserted; it is marked as the literal marking on the changing page marks it.
bool needsStepwiseMarking(const MarkerShape& shape) {
    const bool separatorLike = holdsSeparatorChar(shape.prefix) || holdsSeparatorChar(shape.suffix);
    const bool otherLike =
        shape.numbered || holdsOtherChar(shape.prefix) || holdsOtherChar(shape.suffix);
    return separatorLike && otherLike;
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
        : page_(page), searchable_(page.substr(0, searchableLength(page))), marked_(page.size()) {}

    void markNumbered(const MarkerShape& shape, long long ordinal);
    void markFixed(std::string_view marker);
    std::string build(bool tagFirst) const;

private:
    std::size_t startOfKeptText(std::string& out) const;

    std::string_view page_;
    std::string_view searchable_;
    StretchSet marked_;
};

// Ordinal after ordinal, the first free place in page order that holds the marker; the marking
// stops at the first ordinal that has none. A place that overlaps a marked stretch stays taken, as
// stretches are only ever added. Each place is listed under the ordinals it holds, so every
// ordinal looks only at its own places and the whole marking is linear in the places.
void MarkedStretches::markNumbered(const MarkerShape& shape, long long ordinal) {
    const std::vector<std::size_t> sites = numberedSites(searchable_, shape.prefix);
    // Each mark takes a place, so no ordinal beyond this one can be reached.
    const auto reachable = static_cast<long long>(sites.size());
    std::vector<std::pair<std::size_t, std::size_t>> candidates; // (ordinal - first, site)
    for (const std::size_t site : sites)
        for (const long long held :
             ordinalsHeldAt(searchable_.substr(site + shape.prefix.size()), shape.suffix))
            if (held >= ordinal && held - ordinal < reachable)
                candidates.emplace_back(static_cast<std::size_t>(held - ordinal), site);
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
            if (marked_.isFree(site, site + length)) {
                marked_.add({site, site + length});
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
        marked_.add({at, at + marker.size()});
}

// Where the page is kept from after the head cut, in page offsets; appends the separator that
// then opens the page when the cut falls on an inserted one (its line feed is cut away).
std::size_t MarkedStretches::startOfKeptText(std::string& out) const {
    if (marked_.empty()) {
        const std::size_t own = text::firstPos(ResultSeparator, page_);
        return own > 1 ? own - 1 : 0;
    }
    const auto first = marked_.begin();
    const std::size_t own = text::firstPos(ResultSeparator, page_.substr(0, first->start));
    if (own != 0)
        return own - 1;
    out += ResultSeparator;
    return first->end;
}

std::string MarkedStretches::build(bool tagFirst) const {
    std::string out;
    out.reserve(page_.size() + InsertedSeparator.size() * (marked_.size() + 1));
    std::size_t cursor = 0;
    if (tagFirst)
        out += ResultSeparator;
    else
        cursor = startOfKeptText(out);
    for (auto it = marked_.firstFrom(cursor); it != marked_.end(); ++it) {
        out.append(page_.substr(cursor, it->start - cursor));
        out += InsertedSeparator;
        cursor = it->end;
    }
    out.append(page_.substr(cursor));
    return out;
}

} // namespace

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
    if (shape != nullptr && needsStepwiseMarking(*shape)) {
        // A marker with a line feed could run into a separator's line feed; no template line holds
        // one, so such a marker is left to the literal marking.
        if (holdsLineFeed(shape->prefix) || holdsLineFeed(shape->suffix))
            return markStepwise(std::move(page), *shape, ordinal, tagFirst);
        return markStarred(page, *shape, ordinal, tagFirst);
    }
    MarkedStretches stretches(page);
    if (shape != nullptr && shape->numbered)
        stretches.markNumbered(*shape, ordinal);
    else if (shape != nullptr)
        stretches.markFixed(shape->markerFor(ordinal));
    return stretches.build(tagFirst);
}

} // namespace tidemark::marking
