// Costs that outside input controls, each measured as a ratio in the same rounds:
//  - a result page that numbers its results backwards, beside the same page numbered forwards, at
//    two sizes ten times apart (at most 3 times the cost at each size);
//  - a hive key holding ten times the values (loaded, named again in a second section, filled by
//    setValue, changed through hivefile::update), at most 20 times the time;
//  - Registry::OpenKey on an unchanged hive of ten times the keys, at most 2 times the time;
//  - FORM.INI with ten times the history keys, read and written back, at most 20 times the time.
// The program fails when any ratio misses its target. An argument divides every size, so that the
// old code can be shown failing in seconds rather than minutes; a second one names the only group
// to run.
#include "bench/PairedRatio.h"
#include "engine/pages/PageSteps.h"
#ifdef TIDEMARK_BENCH_FORM_INI
#include "mainwindow/FormIni.h"
#endif
#include "platform/registry/HiveFile.h"
#include "platform/registry/Regedit4Format.h"
#include "platform/registry/Registry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

using namespace tidemark;

namespace {

constexpr int kRounds = 5;
constexpr double kReverseTarget = 3.0;
constexpr double kGrowthTarget = 20.0;
constexpr double kOpenKeyTarget = 2.0;

class NoMessages final : public MessageBoxHost {
public:
    void showPlainMessage(const std::string&, const std::string&) override {}
};

bool allMet = true;

void check(const std::string& name, const bench::PairedFigures& figures, double target) {
    allMet = bench::report(name, figures, target) && allMet;
}

// ---- marking ----

// `results` list items numbered from 1, in page order or backwards: "<li>" prefix, the number,
// ". " (or "<li>*" for the template with a star).
std::string numberedPage(int results, bool backwards, bool starred) {
    std::string page = "<html><body><p>Results</p><ol>";
    for (int i = 0; i < results; ++i) {
        const int n = backwards ? results - i : i + 1;
        page += starred ? "<li>*" : "<li>";
        page += std::to_string(n) + ". a result of the page</li>";
    }
    return page + "</ol></body></html>";
}

std::size_t chunksOf(const std::string& page, const text::LineList& templates) {
    NoMessages messages;
    return SplitPageIntoChunks(page, SE3Record{}, templates, 1, messages).ChunkList.count();
}

void benchMarking(int divisor) {
    for (const bool starred : {false, true}) {
        const text::LineList templates =
            text::splitLines(starred ? "<li>*~*~*n~*~*. " : "<li>~*~*n~*~*. ");
        for (const int results : {100000 / divisor, 1000000 / divisor}) {
            const std::string forwards = numberedPage(results, false, starred);
            const std::string backwards = numberedPage(results, true, starred);
            std::size_t forwardChunks = 0, backwardChunks = 0;
            const auto figures = bench::summarize(bench::runPaired(
                kRounds, [&] { backwardChunks = chunksOf(backwards, templates); },
                [&] { forwardChunks = chunksOf(forwards, templates); }));
            if (backwardChunks != forwardChunks || forwardChunks < 2)
                throw std::runtime_error("the pages were not marked alike");
            check(std::to_string(results) + " results backwards / forwards" +
                      (starred ? " (star)" : ""),
                  figures, kReverseTarget);
        }
    }
}

// ---- hive ----

std::string valueLines(int values, bool upper) {
    std::string lines;
    for (int i = 0; i < values; ++i)
        lines += (upper ? "\"VALUE" : "\"Value") + std::to_string(i) + "\"=\"text " +
                 std::to_string(i) + "\"\n";
    return lines;
}

std::string hiveWithValues(int values, bool repeated) {
    std::string text = "REGEDIT4\n\n[Software\\Vendor\\Many]\n" + valueLines(values, false);
    if (repeated)
        text += "\n[SOFTWARE\\VENDOR\\MANY]\n" + valueLines(values, true);
    return text;
}

std::string hiveWithKeys(int keys) {
    std::string text = "REGEDIT4\n";
    for (int i = 0; i < keys; ++i)
        text += "\n[Software\\Vendor\\Product" + std::to_string(i) + "]\n\"Folder\"=\"/data/" +
                std::to_string(i) + "\"\n";
    return text;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::size_t parsedValues(const std::string& text) {
    const RegistryHive hive = parseRegedit4(text, "bench.reg");
    return hive.keys().front().values().size();
}

std::size_t filledKey(int values) {
    RegistryKey key("Software\\Vendor\\Many");
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < values; ++i)
            key.setValue(RegistryValue::textValue((pass ? "VALUE" : "Value") + std::to_string(i),
                                                  "text " + std::to_string(pass)));
    return key.values().size();
}

void updateOnce(const std::filesystem::path& path) {
    hivefile::update(path, [](RegistryHive& hive) {
        hive.findKey("Software\\Vendor\\Many")
            ->setValue(RegistryValue::textValue("VALUE0", "changed"));
        return true;
    });
}

// One line per case: the large size as ours, the small one as the reference.
void growth(const std::string& name, const std::function<void(int)>& run, int small,
            double target) {
    check(name + " " + std::to_string(10 * small) + " / " + std::to_string(small),
          bench::summarize(bench::runPaired(
              kRounds, [&] { run(10 * small); }, [&] { run(small); })),
          target);
}

void benchHive(const std::filesystem::path& folder, int divisor) {
    const int small = 10000 / divisor;
    const std::string texts[2][2] = {
        {hiveWithValues(small, false), hiveWithValues(small, true)},
        {hiveWithValues(10 * small, false), hiveWithValues(10 * small, true)}};
    const auto textOf = [&](int values, bool repeated) -> const std::string& {
        return texts[values == small ? 0 : 1][repeated ? 1 : 0];
    };
    growth(
        "hive key load, values", [&](int values) { parsedValues(textOf(values, false)); }, small,
        kGrowthTarget);
    growth(
        "hive key named twice, values", [&](int values) { parsedValues(textOf(values, true)); },
        small, kGrowthTarget);
    growth(
        "setValue into one key, values", [&](int values) { filledKey(values); }, small,
        kGrowthTarget);
    for (const int values : {small, 10 * small})
        writeFile(folder / ("values" + std::to_string(values) + ".reg"), textOf(values, false));
    growth(
        "hivefile::update, values",
        [&](int values) { updateOnce(folder / ("values" + std::to_string(values) + ".reg")); },
        small, kGrowthTarget);
}

// Each side opens its hive once before its time starts, as the program has by then.
void benchOpenKey(const std::filesystem::path& folder, int divisor) {
    const int small = 10000 / divisor;
    const std::filesystem::path smallHive = folder / "keys-small.reg";
    const std::filesystem::path largeHive = folder / "keys-large.reg";
    writeFile(smallHive, hiveWithKeys(small));
    writeFile(largeHive, hiveWithKeys(10 * small));
    // Files changed within the last moments are read again to be sure; these are older by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    constexpr int opens = 200;
    const auto openMany = [&](const std::filesystem::path& hive) {
        Registry registry(hive);
        if (!registry.OpenKey("Software\\Vendor\\Product1"))
            throw std::runtime_error("the key does not open");
        return bench::secondsOf([&] {
            for (int i = 0; i < opens; ++i)
                registry.OpenKey("Software\\Vendor\\Product1");
        });
    };
    check("OpenKey x" + std::to_string(opens) + " on unchanged hive, keys " +
              std::to_string(10 * small) + " / " + std::to_string(small),
          bench::summarize(bench::runPairedTimed(
              kRounds, [&] { return openMany(largeHive); }, [&] { return openMany(smallHive); })),
          kOpenKeyTarget);
}

// ---- FORM.INI ----

#ifdef TIDEMARK_BENCH_FORM_INI

std::string formIniText(int items) {
    std::string text = "[TDForm]\r\nLeft=10\r\nTop=10\r\nRight=700\r\nBottom=500\r\n";
    for (const char* section : {"FennickST", "FennickURL"}) {
        text += std::string("[") + section + "]\r\n";
        for (int i = 1; i <= items; ++i)
            text += "Item" + std::to_string(i) + "=entry " + std::to_string(i) + "\r\n";
    }
    return text;
}

// What the main window does with FORM.INI from its start to its close, short of the file's
// replacement (whose fsync would only add the disk's noise).
void formIniRound(const std::filesystem::path& folder) {
    FormIni ini(folder.string() + "/");
    const WindowPlacement placement = ini.readPlacement();
    const auto terms = ini.readHistory(FormIni::searchTermSection);
    const auto urls = ini.readHistory(FormIni::urlSection);
    ini.writePlacement(placement);
    ini.writeHistory(FormIni::searchTermSection, terms);
    ini.writeHistory(FormIni::urlSection, urls);
}

void benchFormIni(const std::filesystem::path& folder, int divisor) {
    const int small = 3000 / divisor;
    for (const int items : {small, 10 * small}) {
        std::filesystem::create_directories(folder / std::to_string(items));
        writeFile(folder / std::to_string(items) / "FORM.INI", formIniText(items));
    }
    growth(
        "FORM.INI history keys", [&](int items) { formIniRound(folder / std::to_string(items)); },
        small, kGrowthTarget);
}
#else
void benchFormIni(const std::filesystem::path&, int) {
    std::printf("FORM.INI history keys: not built (no main window in this build)\n");
}
#endif

} // namespace

int main(int argc, char** argv) {
    const int divisor = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::printf("median of %d paired rounds, ours and the reference alternating; sizes divided "
                "by %d\n",
                kRounds, divisor);
    std::string pattern = (std::filesystem::temp_directory_path() / "input-cost-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 2;
    const std::filesystem::path folder = pattern;
    // A second argument runs one group alone: marking, hive, openkey or formini.
    const std::string only = argc > 2 ? argv[2] : "";
    const auto wanted = [&](const char* group) { return only.empty() || only == group; };
    try {
        if (wanted("marking"))
            benchMarking(divisor);
        if (wanted("hive"))
            benchHive(folder, divisor);
        if (wanted("openkey"))
            benchOpenKey(folder, divisor);
        if (wanted("formini"))
            benchFormIni(folder, divisor);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        allMet = false;
    }
    std::filesystem::remove_all(folder);
    if (!allMet)
        std::fprintf(stderr, "a cost grows faster than its target allows\n");
    return allMet ? 0 : 1;
}
