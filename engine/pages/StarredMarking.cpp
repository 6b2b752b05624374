#include "engine/pages/StarredMarking.h"

#include "engine/pages/MarkerSearch.h"
#include "engine/pages/ResultSeparator.h"
#include "engine/pages/StretchSet.h"
#include "engine/text/Text.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tidemark::marking {

namespace {

// The numbers of characters that a marker beginning with `lead` may take from the end of a
// separator in front of it, the largest first: each h for which the marker's first h characters
// are the separator's last h.
std::vector<std::size_t> separatorTails(std::string_view lead) {
    std::vector<std::size_t> tails;
    for (std::size_t h = std::min(lead.size(), ResultSeparator.size()); h > 0; --h)
        if (lead.substr(0, h) == ResultSeparator.substr(ResultSeparator.size() - h))
            tails.push_back(h);
    return tails;
}

// Where the marker stands: its characters in the page's own text begin at `start`, after the
// `eaten` last characters of the separator in front of it.
struct Place {
    std::size_t start = 0;
    std::size_t eaten = 0;
};

// Page order: a place that begins inside the separator in front of `start` comes before one that
// begins at `start`, and the more it takes of the separator, the earlier it begins.
bool before(const Place& a, const Place& b) {
    return a.start != b.start ? a.start < b.start : a.eaten > b.eaten;
}

class StarredMarking final {
public:
    StarredMarking(std::string_view page, const MarkerShape& shape, bool tagFirst)
        : page_(page), searchable_(page.substr(0, searchableLength(page))), shape_(shape),
          tagFirst_(tagFirst), marked_(page.size()) {}

    void markNumbered(long long ordinal);
    void markFixed();
    std::string build() const;

private:
    using PlacesByOffset = std::unordered_map<std::size_t, std::vector<Place>>;
    // The places that a separator standing in front of `at` gives the ordinals from `first` +
    // `fromOffset` on, listed under their offset from `first`.
    void addPlacesBehindSeparator(std::size_t at, long long first, std::size_t fromOffset,
                                  PlacesByOffset& places) const;
    void mark(const Place& place, std::size_t length);

    std::string_view page_;
    std::string_view searchable_;
    const MarkerShape& shape_;
    bool tagFirst_;
    StretchSet marked_;
};

void StarredMarking::mark(const Place& place, std::size_t length) {
    marked_.add({place.start, place.start + length - place.eaten, place.eaten});
}

void StarredMarking::addPlacesBehindSeparator(std::size_t at, long long first,
                                              std::size_t fromOffset,
                                              PlacesByOffset& places) const {
    // The number never stands inside a separator, so only the prefix can begin there.
    for (const std::size_t eaten : separatorTails(shape_.prefix)) {
        const std::string_view restOfPrefix = std::string_view(shape_.prefix).substr(eaten);
        const std::string_view text = searchable_.substr(at);
        if (!text.starts_with(restOfPrefix))
            continue;
        for (const long long held : ordinalsHeldAt(text.substr(restOfPrefix.size()), shape_.suffix))
            if (held >= first && static_cast<unsigned long long>(held - first) >= fromOffset &&
                static_cast<unsigned long long>(held - first) <= searchable_.size())
                places[static_cast<std::size_t>(held - first)].push_back({at, eaten});
    }
}

// Ordinal after ordinal, the first place in page order where the marker stands in the changing
// page; the marking stops at the first ordinal that has none. Places in the page's own text are
// listed up front under the ordinals they hold; each new separator adds the places that begin
// inside it. A place that overlaps a marked stretch stays taken, as stretches are only ever added,
// and a separator whose end a marker took leaves nothing behind it, as the marker took the text
// that followed.
void StarredMarking::markNumbered(long long ordinal) {
    // Each mark takes at least one digit of the page's own text.
    const std::size_t reachable = searchable_.size();
    std::vector<std::pair<std::size_t, std::size_t>> inText; // (ordinal - first, start)
    for (const std::size_t site : numberedSites(searchable_, shape_.prefix))
        for (const long long held :
             ordinalsHeldAt(searchable_.substr(site + shape_.prefix.size()), shape_.suffix))
            if (held >= ordinal && static_cast<unsigned long long>(held - ordinal) <= reachable)
                inText.emplace_back(static_cast<std::size_t>(held - ordinal), site);
    std::stable_sort(inText.begin(), inText.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    PlacesByOffset behindSeparators;
    if (tagFirst_)
        addPlacesBehindSeparator(0, ordinal, 0, behindSeparators);

    std::size_t next = 0;
    for (std::size_t offset = 0;; ++offset) {
        const long long current = ordinal + static_cast<long long>(offset);
        const std::size_t length =
            shape_.prefix.size() + decimalLength(current) + shape_.suffix.size();
        std::optional<Place> best;
        for (; next < inText.size() && inText[next].first <= offset; ++next) {
            const std::size_t start = inText[next].second;
            if (!best && inText[next].first == offset && marked_.isFree(start, start + length))
                best = Place{start, 0};
        }
        if (const auto found = behindSeparators.find(offset); found != behindSeparators.end()) {
            for (const Place& place : found->second)
                if (marked_.isFree(place.start, place.start + length - place.eaten) &&
                    (!best || before(place, *best)))
                    best = place;
            behindSeparators.erase(found);
        }
        if (!best)
            return;
        mark(*best, length);
        addPlacesBehindSeparator(best->start + length - best->eaten, ordinal, offset + 1,
                                 behindSeparators);
    }
}

// The marker stays the same, so each occurrence can only follow the one before: in front of it
// the page is as it was when nothing was found there.
void StarredMarking::markFixed() {
    const std::string marker = shape_.prefix + shape_.suffix;
    const std::vector<std::size_t> tails = separatorTails(marker);
    std::size_t from = 0;
    bool separatorInFront = tagFirst_;
    for (;;) {
        std::optional<Place> place;
        for (std::size_t i = 0; separatorInFront && i < tails.size() && !place; ++i)
            if (searchable_.substr(from).starts_with(std::string_view(marker).substr(tails[i])))
                place = Place{from, tails[i]};
        if (!place) {
            const std::size_t at = findFrom(searchable_, marker, from);
            if (at == std::string_view::npos)
                return;
            place = Place{at, 0};
        }
        mark(*place, marker.size());
        from = place->start + marker.size() - place->eaten;
        separatorInFront = true;
    }
}

std::string StarredMarking::build() const {
    std::string out;
    out.reserve(page_.size() + InsertedSeparator.size() * (marked_.size() + 1));
    std::size_t cursor = 0;
    bool separatorInFront = tagFirst_;
    const auto addSeparator = [&](std::size_t eaten) {
        out.append(InsertedSeparator.substr(0, InsertedSeparator.size() - eaten));
    };
    for (const Stretch& stretch : marked_) {
        if (separatorInFront)
            addSeparator(stretch.start == cursor ? stretch.eaten : 0);
        out.append(page_.substr(cursor, stretch.start - cursor));
        separatorInFront = true;
        cursor = stretch.end;
    }
    if (separatorInFront)
        addSeparator(0);
    out.append(page_.substr(cursor));
    // A separator whose end a marker took is no longer whole, so the head may reach past it.
    const std::size_t first = text::firstPos(ResultSeparator, out);
    if (first > 1)
        out.erase(0, first - 1);
    return out;
}

} // namespace

std::string markStarred(std::string_view page, const MarkerShape& shape, long long ordinal,
                        bool tagFirst) {
    StarredMarking marking(page, shape, tagFirst);
    if (shape.numbered)
        marking.markNumbered(ordinal);
    else
        marking.markFixed();
    return marking.build();
}

} // namespace tidemark::marking
