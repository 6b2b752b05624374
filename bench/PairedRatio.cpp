/*
 * Times two workloads side by side and reduces the times to medians. runPaired wraps each side in
 * secondsOf and passes both to runPairedTimed. runPairedTimed calls each side once untimed, then
 * fills the two parallel vectors of PairedRounds, one entry per side per round. summarize pairs
 * those entries by index into per-round ratios and takes the medians. report prints one line and
 * tells whether the ratio meets the target.
 */
#include "bench/PairedRatio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tidemark::bench {

namespace {

// Takes its argument by value, so sorting leaves the caller's rounds in order. Empty input gives
// 0. An odd count takes the middle: {5,1,3} gives 3. An even count averages the two middles:
// {1,3,4,8} gives (3+4)/2 = 3.5.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

double secondsOf(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

PairedRounds runPairedTimed(int rounds, const std::function<double()>& ours,
                            const std::function<double()>& reference) {
    // Warm-up calls whose seconds are discarded, so first-call costs land in no round.
    ours();
    reference();
    PairedRounds times;
    // A count below kMinRounds, including zero or a negative one, is raised to it.
    for (int round = 0; round < std::max(rounds, kMinRounds); ++round) {
        if (round % 2 == 0) {
            times.ours.push_back(ours());
            times.reference.push_back(reference());
        } else {
            times.reference.push_back(reference());
            times.ours.push_back(ours());
        }
    }
    return times;
}

PairedRounds runPaired(int rounds, const std::function<void()>& ours,
                       const std::function<void()>& reference) {
    return runPairedTimed(
        rounds, [&] { return secondsOf(ours); }, [&] { return secondsOf(reference); });
}

PairedFigures summarize(const PairedRounds& rounds) {
    std::vector<double> ratios;
    // Ratios are taken only over indices both sides filled.
    for (std::size_t i = 0; i < std::min(rounds.ours.size(), rounds.reference.size()); ++i)
        ratios.push_back(rounds.ours[i] / rounds.reference[i]);
    return {median(rounds.ours), median(rounds.reference), median(ratios)};
}

bool report(const std::string& name, const PairedFigures& figures, double target, double perUnit,
            const std::string& unit) {
    // A target of zero or below means there is none, so it is always met.
    const bool met = target <= 0 || figures.ratio <= target;
    // The medians are in seconds. With 1,000 pages, 0.5 s becomes 1e6 / 1000 * 0.5 = 500 us/page;
    // without a unit, the factor 1e3 gives milliseconds.
    const double scale = perUnit > 0 ? 1e6 / perUnit : 1e3;
    const std::string per = perUnit > 0 ? " us/" + unit : " ms";
    char goal[48] = "target none";
    if (target > 0)
        std::snprintf(goal, sizeof goal, "target <= %.2f  %s", target, met ? "met" : "MISSED");
    std::printf("%-46s ours %9.3f%s  reference %9.3f%s  ratio %6.2f  %s\n", name.c_str(),
                scale * figures.ours, per.c_str(), scale * figures.reference, per.c_str(),
                figures.ratio, goal);
    // Flushed so each line shows at once, even when stdout goes to a pipe or file.
    std::fflush(stdout);
    return met;
}

} // namespace tidemark::bench
