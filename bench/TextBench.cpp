/*
 * Times text::replaceEvery against a plain find-and-append loop on the same 1 MiB text, for each
 * of the three pattern and replacement pairs picked by the benchmark's argument. The text is built
 * once per benchmark, outside the timed loop, and the plain loop's output is checked against
 * replaceEvery's before it is timed.
 */
#include "engine/text/Text.h"

#include <random>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t textSize = 1 << 20;
constexpr int occurrences = 1000;

// 1 MiB of letters and blanks with `occurrences` copies of `pattern` spread evenly through it.
std::string makeText(const std::string& pattern) {
    std::mt19937 random(42);
    // 27 outcomes, with 26 standing for a blank; only lowercase letters and blanks appear, so none
    // of the patterns can show up by chance and each text holds exactly 1000 hits.
    std::uniform_int_distribution<int> letter(0, 26);
    std::string text;
    text.reserve(textSize);
    // For "<b>": 1048576 / 1000 = 1048, minus 3, gives 1045 random characters before each copy.
    const std::size_t gap = textSize / occurrences - pattern.size();
    for (int i = 0; i < occurrences; ++i) {
        for (std::size_t j = 0; j < gap; ++j) {
            const int c = letter(random);
            text += c == 26 ? ' ' : static_cast<char>('a' + c);
        }
        text += pattern;
    }
    // 1000 × 1048 = 1,048,000 bytes are written, so 576 'x' pad the text to exactly 1 MiB.
    text.resize(textSize, 'x');
    return text;
}

std::string plainLoop(const std::string& text, const std::string& pattern,
                      const std::string& replacement) {
    std::string result;
    std::size_t position = 0;
    for (;;) {
        const std::size_t hit = text.find(pattern, position);
        if (hit == std::string::npos)
            break;
        result.append(text, position, hit - position);
        result.append(replacement);
        // Searching resumes past the hit, so the replacement is never searched again.
        position = hit + pattern.size();
    }
    // Copies the tail after the last hit, or the whole text if there was no hit.
    result.append(text, position, std::string::npos);
    return result;
}

struct Replacement {
    const char* pattern;
    const char* replacement;
};
// Growing (a tag widened), shrinking (a percent-escape decoded), equal length.
constexpr Replacement replacements[] = {{"<b>", "<strong>"}, {"%20", " "}, {"<td>", "<th>"}};

void BM_ReplacePattern(benchmark::State& state) {
    const Replacement& r = replacements[state.range(0)];
    const std::string text = makeText(r.pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(tidemark::text::replaceEvery(text, r.pattern, r.replacement));
    // Counts the input's size as the bytes processed, whatever the output's length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_PlainFindAppendLoop(benchmark::State& state) {
    const Replacement& r = replacements[state.range(0)];
    const std::string text = makeText(r.pattern);
    if (plainLoop(text, r.pattern, r.replacement) !=
        tidemark::text::replaceEvery(text, r.pattern, r.replacement))
        state.SkipWithError("the two replacements differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(plainLoop(text, r.pattern, r.replacement));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Runs each benchmark with the arguments 0, 1 and 2, one per entry of replacements.
BENCHMARK(BM_ReplacePattern)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFindAppendLoop)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
