// Loading a machine hive of 10,000 and of 100,000 keys, each beside splitting the same file into
// lines (the least any reader does) in the same rounds. The cost per key must stay the same: the
// program fails when a key costs more than 1.5 times as much at 100,000 keys as at 10,000.
//
// Every load starts with the allocator's free memory handed back to the system, as in a program
// that loads its hive once at start: otherwise the repeated small loads reuse warm pages that the
// single large load, whose blocks glibc maps and unmaps, has to fault in anew.
#include "bench/PairedRatio.h"
#include "platform/registry/Regedit4Format.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include <malloc.h>

namespace {

constexpr int kRounds = 7;
constexpr double kMaxGrowth = 1.5;

std::string hiveText(int keys) {
    std::string text = "REGEDIT4\r\n";
    for (int i = 0; i < keys; ++i)
        text += "\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor" + std::to_string(i % 50) + "\\Product" +
                std::to_string(i) + "]\r\n\"Folder\"=\"C:\\\\Data\\\\" + std::to_string(i) +
                "\"\r\n\"Count\"=dword:0000000a\r\n";
    return text;
}

void load(const std::string& text, std::size_t keys) {
    malloc_trim(0);
    const tidemark::RegistryHive hive = tidemark::parseRegedit4(text, "bench.reg");
    if (hive.keys().size() < keys)
        throw std::runtime_error("keys are missing");
}

std::size_t splitLines(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ++lines;
    return lines;
}

} // namespace

int main() {
    using namespace tidemark::bench;
    std::printf("median of %d paired rounds, ours and the reference alternating\n", kRounds);
    const std::string small = hiveText(10000);
    const std::string large = hiveText(100000);
    // Kept so the split is not optimised away.
    volatile std::size_t lines = 0;
    for (const auto* text : {&small, &large}) {
        const std::size_t keys = text == &small ? 10000 : 100000;
        const auto figures = summarize(runPaired(
            kRounds, [&] { load(*text, keys); }, [&] { lines = splitLines(*text); }));
        report("load " + std::to_string(keys) + " keys / split into lines", figures, 0,
               static_cast<double>(keys), "key");
    }
    // Growth: a key at 100,000 against a key at 10,000, the two sizes loaded in the same rounds.
    const auto growth = summarize(runPaired(
        kRounds, [&] { load(large, 100000); },
        [&] {
            for (int i = 0; i < 10; ++i)
                load(small, 10000);
        }));
    std::printf("(the reference loads 10,000 keys ten times: the ratio is the cost of a key at "
                "100,000 keys against one at 10,000)\n");
    const bool met =
        report("per-key growth 10,000 -> 100,000 keys", growth, kMaxGrowth, 100000, "key");
    if (!met)
        std::fprintf(stderr,
                     "a key costs %.2f times as much at 100,000 keys as at 10,000 "
                     "(at most %.2f)\n",
                     growth.ratio, kMaxGrowth);
    return met ? 0 : 1;
}
