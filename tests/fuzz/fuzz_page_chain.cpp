// Runs arbitrary pages and marker templates through the page steps, the hit test and the next-link
// scraping. Input: the template line, the URL line, the scraping keys line ("start|end|reverse"),
// then the page. Every step must end without a crash; a marker with a character other than "*"
// and "~" must mark exactly as the literal step-by-step marking does; a marker of "*" and "~"
// alone must leave every inserted separator whole.
#include "engine/pages/HitTest.h"
#include "engine/pages/MarkerSearch.h"
#include "engine/pages/MarkerShape.h"
#include "engine/pages/PageSteps.h"
#include "engine/pages/PageURL.h"
#include "engine/pages/ResultMarking.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tidemark;

namespace {

class SilentMessages final : public MessageBoxHost {
public:
    void showPlainMessage(const std::string&, const std::string&) override {}
};

std::string_view takeLine(std::string_view& input) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return line;
}

std::string_view takeField(std::string_view& line) {
    const std::size_t end = line.find('|');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    return field;
}

// Every line after the first starts with the whole separator.
bool separatorsWhole(std::string_view page) {
    const std::size_t visible = marking::searchableLength(page);
    for (std::size_t at = page.find('\n'); at < visible; at = page.find('\n', at + 1))
        if (page.substr(at + 1, ResultSeparator.size()) != ResultSeparator)
            return false;
    return true;
}

void checkMarking(const std::string& cleaned, std::string_view markerTemplate, int rank,
                  bool tagFirst) {
    const marking::MarkerShape shape = marking::shapeOf(markerTemplate);
    const std::string marker = shape.markerFor(rank);
    if (text::firstPos(marker, cleaned) == 0)
        return;
    const std::string fast = marking::markResults(cleaned, &shape, rank, tagFirst);
    const bool onlyStars = !shape.numbered && marker.find_first_not_of("*~") == std::string::npos;
    if (!onlyStars && cleaned.size() <= 4096 &&
        fast != marking::markStepwise(cleaned, shape, rank, tagFirst))
        std::abort();
    if (onlyStars && !separatorsWhole(fast))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    const bool tagFirst = (input[0] & 1) != 0;
    const int rank = 1 + (static_cast<unsigned char>(input[0]) >> 1) % 20;
    input.remove_prefix(1);
    const std::string markerTemplate(takeLine(input));
    const std::string url(takeLine(input));
    std::string_view keys = takeLine(input);

    PollState state;
    state.SE3_Record.TagFirst = tagFirst;
    state.SE3_Record.StartKey = takeField(keys);
    state.SE3_Record.EndKey = takeField(keys);
    state.SE3_Record.ReverseStartKey = takeField(keys);
    state.SE3_Record.WordConnector = "+";
    state.TemplateList = text::LineList({markerTemplate});
    state.AnchorList = text::splitLines(keys);
    state.RankCounter = rank;
    state.PageCounter = 1;
    state.PageText = NormalizePage(std::string(input));

    // The marking on its own, on a page without line breaks, as the clean-up leaves it.
    const std::size_t visible = marking::searchableLength(state.PageText);
    std::string cleaned = state.PageText.substr(0, visible);
    std::erase_if(cleaned, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
    cleaned += state.PageText.substr(visible);
    checkMarking(cleaned, markerTemplate, rank, tagFirst);

    SilentMessages messages;
    SplitPageIntoChunks(state, messages);
    ResultsModel results;
    CheckChunks(state, SearchInputs{url, "term", (rank & 1) != 0}, results);
    if (state.RankCounter != rank + state.ChunkList.count())
        std::abort();
    KeywordRandom random(1);
    BuildPageURL(state, random);
    return 0;
}
