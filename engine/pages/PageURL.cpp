/*
 * Works out the next result page's URL either by joining the script's literal address parts with
 * the expansions of their value keywords, or by scraping a link out of the previous page. A scrape
 * locates the link's start, ends it at the script's EndKey and applies the script's replacements.
 * anchorPosition may overwrite SE3_Record.EndKey, so linkStart must run before the link is cut.
 */
#include "engine/pages/PageURL.h"

#include "engine/text/Text.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tidemark {

namespace {

constexpr std::string_view lowerLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view upperLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// In the tenth replacement only, "[BLANK]" stands for one space.
constexpr std::string_view blankKeyword = "[BLANK]";
// Far longer than any address an engine accepts; keeps a stray OffsetValue from asking for
// gigabytes of random letters.
constexpr int maxRandomLetters = 65536;

// Each letter is next() modulo the table size, drawn independently; a count of zero gives the
// empty text.
std::string randomLetters(std::string_view table, int count, KeywordRandom& random) {
    std::string letters;
    letters.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        letters += table[random.next() % table.size()];
    return letters;
}

// Without the offset, this gives one digit from 0 to 9. With it, the result is next() modulo the
// offset's magnitude, so 5 or -5 gives 0 to 4. Zero returns "0" at once, because a modulo by zero
// is undefined.
std::string randomNumber(bool offsetApplies, int offsetValue, KeywordRandom& random) {
    if (!offsetApplies)
        return std::to_string(random.next() % 10);
    if (offsetValue == 0)
        return "0";
    const auto magnitude = static_cast<unsigned long long>(std::llabs(offsetValue));
    return std::to_string(random.next() % magnitude);
}

// Appends literal part i and then the expansion of value field i, in order; a field naming no
// keyword adds nothing.
std::string addressFromParts(const std::array<std::string, SE3Record::urlPartCount>& strings,
                             const std::array<std::string, SE3Record::urlPartCount>& values,
                             const PollState& state, KeywordRandom& random) {
    std::string address;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        address += strings[i];
        address += ExpandScriptValue(values[i], state, random);
    }
    return address;
}

// Where the link's anchor stands when the script searches backwards for the link's start: the
// first anchor line that occurs wins and becomes the end key; without anchor lines, StartKey.
std::size_t anchorPosition(std::string_view page, PollState& state) {
    const text::LineList& anchors = state.AnchorList;
    if (anchors.count() == 0)
        return text::firstPos(state.SE3_Record.StartKey, page);
    for (const std::string& anchor : anchors.lines()) {
        if (const std::size_t position = text::firstPos(anchor, page); position != 0) {
            state.SE3_Record.EndKey = anchor;
            return position;
        }
    }
    return 0;
}

// The 1-based position the scraped link starts at, or 0.
std::size_t linkStart(std::string_view page, PollState& state) {
    const std::string& reverseKey = state.SE3_Record.ReverseStartKey;
    if (reverseKey.empty())
        return text::firstPos(state.SE3_Record.StartKey, page);
    // The start is the last reverse-key occurrence at or before the anchor's 0-based offset. An
    // anchor at 1-based 40 searches back from offset 39, and a hit at offset 12 returns 13.
    const std::size_t anchor = anchorPosition(page, state);
    if (anchor == 0)
        return 0;
    // The walk back compares whole stretches, NUL bytes included, and may start on the anchor.
    const std::size_t start = page.rfind(reverseKey, anchor - 1);
    return start == std::string_view::npos ? 0 : start + 1;
}

std::string cleanedLink(std::string link, const SE3Record& script) {
    // Every pair but the last is applied here, skipping empty patterns; only the last pair knows
    // [BLANK]. Spaces left after all pairs become the WordConnector.
    for (std::size_t i = 0; i + 1 < script.ReplaceThis.size(); ++i)
        if (!script.ReplaceThis[i].empty())
            link = text::replaceEvery(link, script.ReplaceThis[i], script.ReplaceWith[i]);
    const std::string& lastThis = script.ReplaceThis.back();
    if (!lastThis.empty()) {
        const std::string_view pattern =
            lastThis == blankKeyword ? " " : std::string_view(lastThis);
        link = text::replaceEvery(link, pattern, script.ReplaceWith.back());
    }
    return text::replaceEvery(link, " ", script.WordConnector);
}

std::string scrapedAddress(PollState& state) {
    const std::string_view page = state.PreviousPage;
    const std::size_t start = linkStart(page, state);
    // A missing start gives the empty link. Otherwise the link runs to the page end and is cut
    // just before the first EndKey, which anchorPosition may have just replaced.
    std::string link = start == 0 ? std::string() : std::string(page.substr(start - 1));
    if (const std::size_t end = text::firstPos(state.SE3_Record.EndKey, link); end != 0)
        link.resize(end - 1);
    return cleanedLink(std::move(link), state.SE3_Record);
}

} // namespace

std::string BuildPageURL(PollState& state, KeywordRandom& random) {
    const SE3Record& script = state.SE3_Record;
    if (state.RankCounter == 1)
        return addressFromParts(script.AString, script.AValue, state, random);
    if (script.Method1)
        return addressFromParts(script.BString, script.BValue, state, random);
    return scrapedAddress(state);
}

std::string ExpandScriptValue(std::string_view field, const PollState& state,
                              KeywordRandom& random) {
    const SE3Record& script = state.SE3_Record;
    // The offset is added only when OffsetField names this exact keyword, and the sums are
    // computed in long long. For example, PageNo*10 with PageCounter 2 and offset 1 gives "21".
    const bool offsetApplies = script.OffsetField == field;
    const long long offset = offsetApplies ? script.OffsetValue : 0;
    const long long page = state.PageCounter;

    if (field == "KeyWord")
        return state.ST_Record;
    if (field == "RecCountA" || field == "RecCountB")
        return std::to_string(state.RankCounter + offset);
    if (field == "PageNo")
        return std::to_string(page + offset);
    if (field == "PageNo*10")
        return std::to_string(10 * page + offset);
    if (field == "PageNo*15")
        return std::to_string(15 * page + offset);
    if (field == "RandN")
        return randomNumber(offsetApplies, script.OffsetValue, random);
    if (field == "RandAL" || field == "RandAU") {
        // Without the offset this keyword gives one letter. With it, OffsetValue letters: a
        // negative value gives none, and the count is capped at maxRandomLetters.
        const int count = offsetApplies ? std::clamp(script.OffsetValue, 0, maxRandomLetters) : 1;
        return randomLetters(field == "RandAL" ? lowerLetters : upperLetters, count, random);
    }
    return {};
}

} // namespace tidemark
