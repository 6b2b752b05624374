#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tidemark::bench {

// Seconds taken by ours and by the reference in the same rounds.
struct PairedRounds {
    std::vector<double> ours;
    std::vector<double> reference;
};

// The medians of both sides and the median of the per-round ratios ours / reference, which
// cancels what a round shares (a busy machine, a cold cache) better than comparing best times.
struct PairedFigures {
    double ours = 0;
    double reference = 0;
    double ratio = 0;
};

// At least this many rounds go into every figure.
constexpr int kMinRounds = 5;

// Runs ours and the reference in turn, `rounds` times (at least kMinRounds), the side that goes
// first alternating from round to round. A warm-up round of each is not counted.
PairedRounds runPaired(int rounds, const std::function<void()>& ours,
                       const std::function<void()>& reference);

// The same for sides that need preparing outside the time: each returns the seconds it measured.
PairedRounds runPairedTimed(int rounds, const std::function<double()>& ours,
                            const std::function<double()>& reference);

// Seconds taken by `action`.
double secondsOf(const std::function<void()>& action);

PairedFigures summarize(const PairedRounds& rounds);

// Prints one line with ours and the reference in milliseconds (or per `unit` when `perUnit` is
// not zero), the median ratio and the target ratio (none when not above zero); true when the
// ratio is within the target.
bool report(const std::string& name, const PairedFigures& figures, double target,
            double perUnit = 0, const std::string& unit = {});

} // namespace tidemark::bench
