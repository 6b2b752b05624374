// Loading a machine hive of many keys: the cost per key must stay the same from 10,000 to 100,000
// keys, beside splitting the same file into lines (the least any reader does) in the same run.
#include "platform/registry/Regedit4Format.h"

#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

namespace {

std::string hiveText(int keys) {
    std::string text = "REGEDIT4\r\n";
    for (int i = 0; i < keys; ++i)
        text += "\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor" + std::to_string(i % 50) + "\\Product" +
                std::to_string(i) + "]\r\n\"Folder\"=\"C:\\\\Data\\\\" + std::to_string(i) +
                "\"\r\n\"Count\"=dword:0000000a\r\n";
    return text;
}

void LoadHive(benchmark::State& state) {
    const std::string text = hiveText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const tidemark::RegistryHive hive = tidemark::parseRegedit4(text, "bench.reg");
        benchmark::DoNotOptimize(hive.keys().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void SplitLines(benchmark::State& state) {
    const std::string text = hiveText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t lines = 0;
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(SplitLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadHive)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
