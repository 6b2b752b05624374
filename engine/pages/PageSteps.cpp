#include "engine/pages/PageSteps.h"

#include "engine/pages/MarkerSearch.h"
#include "engine/pages/MarkerShape.h"
#include "engine/pages/ResultMarking.h"
#include "engine/text/ByteSetFinder.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tidemark {

namespace {

using text::ByteSetFinder;

constexpr std::string_view closingTag = "</html>";
constexpr std::string_view cutFromStart = "[START]";
constexpr std::string_view cutToEnd = "[END]";
constexpr std::string_view scriptProblem = "There was a problem with Search Engine script file on ";

// The first position of "</html>" in the page lower-cased, without making the lower-cased copy.
std::size_t closingTagPosition(std::string_view page) {
    const std::string_view searchable = page.substr(0, marking::searchableLength(page));
    for (std::size_t at = searchable.find('<'); at != std::string_view::npos;
         at = searchable.find('<', at + 1)) {
        if (searchable.size() - at < closingTag.size())
            return 0;
        bool same = true;
        for (std::size_t i = 1; i < closingTag.size() && same; ++i)
            same = ascii::lowerCased(searchable[at + i]) == closingTag[i];
        if (same)
            return at + 1;
    }
    return 0;
}

bool isStripped(char c) {
    return c == '\n' || c == '\r' || c == '\t';
}

// Moves the stretch [start, end) of `text` down to `kept`; returns where the next stretch goes.
std::size_t keepStretch(char* text, std::size_t kept, std::size_t start, std::size_t end) {
    if (end > start && kept != start)
        std::memmove(text + kept, text + start, end - start);
    return kept + (end - start);
}

// Moves the stretches of page[0, limit) between line feeds, carriage returns and tabs down,
// dropping those bytes; returns the length kept. The breaks are found sixteen bytes at a time, as
// a page's lines are long; nothing moves before the first one. A stretch moves only over bytes
// already looked at, so no byte is overwritten before it is read.
std::size_t compactWithoutBreaks(std::string& page, std::size_t limit) {
    char* const text = page.data();
    std::size_t kept = 0;
    std::size_t start = 0; // of the stretch not yet moved
    std::size_t from = 0;  // of the bytes not yet looked at
#if defined(__SSE2__)
    constexpr std::size_t block = sizeof(__m128i);
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i tab = _mm_set1_epi8('\t');
    for (; limit - from >= block; from += block) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        const __m128i stripped = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn)),
            _mm_cmpeq_epi8(bytes, tab));
        for (auto found = static_cast<unsigned>(_mm_movemask_epi8(stripped)); found != 0;
             found &= found - 1) {
            const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(found));
            kept = keepStretch(text, kept, start, at);
            start = at + 1;
        }
    }
#endif
    for (; from < limit; ++from) {
        if (isStripped(text[from])) {
            kept = keepStretch(text, kept, start, from);
            start = from + 1;
        }
    }
    return keepStretch(text, kept, start, limit);
}

char decodedEscape(std::string_view escape) {
    if (escape == "%2E")
        return '.';
    if (escape == "%3A")
        return ':';
    if (escape == "%2F")
        return '/';
    return '\0';
}

// Decodes "%2E", "%3A" and "%2F" in page[0, limit) in place; returns the new length of that part.
std::size_t decodeEscapes(std::string& page, std::size_t limit) {
    ByteSetFinder percent(std::string_view(page).substr(0, limit), "%");
    std::size_t kept = 0;
    std::size_t from = 0;
    while (from < limit) {
        const std::size_t at = percent.next(from);
        const char decoded =
            limit - at >= 3 ? decodedEscape(std::string_view(page).substr(at, 3)) : '\0';
        const std::size_t stretchEnd = decoded != '\0' ? at : std::min(at + 1, limit);
        kept = keepStretch(page.data(), kept, from, stretchEnd);
        from = stretchEnd;
        if (decoded != '\0') {
            page[kept++] = decoded;
            from = at + 3;
        }
    }
    return kept;
}

// Removes every line feed, carriage return and tab, then decodes "%2E", "%3A" and "%2F", all in
// front of the first NUL byte. Done in place in two sweeps: the six replacements the script
// format describes give the same text, since no decoded character can start or complete another
// escape and only the removals can join one.
void cleanUp(std::string& page) {
    const std::size_t limit = marking::searchableLength(page);
    const std::size_t stripped = compactWithoutBreaks(page, limit);
    const std::size_t decoded = decodeEscapes(page, stripped);
    page.erase(decoded, limit - decoded);
}

void cutInPlace(std::string_view startKey, std::string_view endKey, std::string& page) {
    if (startKey.empty())
        return;
    const long long start = startKey == cutFromStart ? 1 : text::firstPos(startKey, page);
    long long end = -1;
    if (endKey == cutToEnd)
        end = static_cast<long long>(page.size());
    else if (!endKey.empty())
        end = static_cast<long long>(text::firstPos(endKey, page));
    if (start >= 1 && start < end)
        text::deleteChars(page, start, end - start);
}

void truncateInPlace(const SE3Record& script, std::string& page) {
    for (std::size_t k = 0; k < script.TruncStart.size(); ++k)
        cutInPlace(script.TruncStart[k], script.TruncEnd[k], page);
}

// The first template whose marker for `ordinal` occurs in the page.
std::optional<marking::MarkerShape>
chooseMarker(std::string_view page, const text::LineList& templates, long long ordinal) {
    for (const std::string& line : templates.lines()) {
        marking::MarkerShape shape = marking::shapeOf(line);
        if (text::firstPos(shape.markerFor(ordinal), page) != 0)
            return shape;
    }
    return std::nullopt;
}

} // namespace

std::string NormalizePage(std::string page) {
    const auto length = static_cast<long long>(page.size());
    auto tag = static_cast<long long>(closingTagPosition(page));
    if (tag < length - 10) {
        page = text::replaceEvery(page, closingTag, "");
        text::insertText(closingTag, page, static_cast<long long>(page.size()) - 7);
        tag = static_cast<long long>(closingTagPosition(page));
    }
    if (tag == 0)
        std::replace(page.begin(), page.end(), '\0', ' ');
    return page;
}

std::string TruncatePage(const SE3Record& script, std::string page) {
    truncateInPlace(script, page);
    return page;
}

std::string ExpandMarker(std::string_view markerTemplate, int ordinal) {
    return marking::shapeOf(markerTemplate).markerFor(ordinal);
}

PageChunks SplitPageIntoChunks(std::string page, const SE3Record& script,
                               const text::LineList& templates, int rankCounter,
                               MessageBoxHost& messages) {
    cleanUp(page);
    truncateInPlace(script, page);
    if (templates.count() == 0)
        messages.showPlainMessage(std::string(scriptProblem) + script.Name, "Error");
    const std::optional<marking::MarkerShape> shape = chooseMarker(page, templates, rankCounter);
    std::string marked = marking::markResults(std::move(page), shape ? &*shape : nullptr,
                                              rankCounter, script.TagFirst);
    PageChunks chunks;
    chunks.ChunkList = text::splitLines(marked);
    chunks.PreviousPage = std::move(marked);
    return chunks;
}

void SplitPageIntoChunks(PollState& state, MessageBoxHost& messages) {
    PageChunks chunks = SplitPageIntoChunks(std::move(state.PageText), state.SE3_Record,
                                            state.TemplateList, state.RankCounter, messages);
    state.PageText.clear();
    state.PreviousPage = std::move(chunks.PreviousPage);
    state.ChunkList = std::move(chunks.ChunkList);
}

} // namespace tidemark
