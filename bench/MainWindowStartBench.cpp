// Start-up to the shown main window with a 2,000-engine and a 20,000-engine SE3 (engine list and
// country filter filled) against two references measured in the same run: a separate minimal Qt
// Widgets program (bench_minimal_window) showing an empty window of the main window's size, and the
// table's key derivation alone (bench_key_derivation, Argon2id with the table's own settings),
// which every start must pay. Each start is a fresh process timed from its spawn to its end; the
// main window is this program in its "--main" role (the single-instance guard is the only
// start-up step left out). The three run in turn, round after round, and each round gives one
// ratio of the main window to the sum of the references; the median ratio is held to its target.
// Then where the main window's time goes, in one process.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "bench/BenchScriptTable.h"
#include "mainwindow/TidemarkUnit.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "program/TidemarkApplication.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QWidget>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const std::string password = "bench-password";
constexpr int rounds = 15;
constexpr int countries = 120;

double millisSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Shows the window and lets it paint once, as a user first sees it.
void showAndPaint(QWidget& window) {
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
}

// A hive whose File Locations name the table's folder.
std::string writeHive(const std::filesystem::path& folder) {
    const std::filesystem::path hive = folder / "hklm.reg";
    std::ofstream(hive) << "REGEDIT4\n\n[Software\\Veltrami\\File Locations]\n"
                        << "\"ExeFolder\"=\"" << folder.string() << "/\"\n"
                        << "\"DataFolder\"=\"" << folder.string() << "/\"\n"
                        << "\"Cfg\"=\"" << folder.string() << "/\"\n"
                        << "\"TDExportFolder\"=\"" << folder.string() << "\"\n"
                        << "\"TablePassword\"=\"" << password << "\"\n";
    return hive.string();
}

// One start of a program; the time from spawning it to its end. Ends this program when the start
// fails, since a failed start would make any ratio meaningless.
double timedStart(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto begin = Clock::now();
    pid_t pid = 0;
    int status = 0;
    const bool spawned =
        posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 &&
        waitpid(pid, &status, 0) == pid;
    const double elapsed = millisSince(begin);
    if (!spawned || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a start of %s failed\n", program.c_str());
        std::exit(1);
    }
    return elapsed;
}

int mainWindow(int argc, char** argv, const char* hive, int engines) {
    setenv("TIDEMARK_HKLM", hive, 1);
    tidemark::TidemarkApplication application(argc, argv);
    tidemark::TTidemarkForm form(std::filesystem::current_path().string());
    showAndPaint(form);
    const auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    const auto* filter = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    return list->count() == engines && filter->count() == countries + 1 ? 0 : 3;
}

struct Programs {
    std::string self, minimal, keyDerivation;
};

Programs programs() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        std::exit(1);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return {path, (folder / "bench_minimal_window").string(),
            (folder / "bench_key_derivation").string()};
}

// Rounds of the three starts in turn; prints the medians and the median of the paired ratios.
// Returns whether the ratio is within the target.
bool compare(const Programs& run, const std::filesystem::path& table, const std::string& hive,
             int engines, double target) {
    const std::vector<std::string> minimalArguments{
        std::to_string(tidemark::TTidemarkForm::DesignWidth),
        std::to_string(tidemark::TTidemarkForm::DesignHeight)};
    const std::vector<std::string> keyArguments{(table / "SE3.DAT").string(), password};
    const std::vector<std::string> mainArguments{"--main", hive, std::to_string(engines)};
    std::vector<double> ours, minimal, key, ratios;
    for (int round = 0; round < rounds; ++round) {
        minimal.push_back(timedStart(run.minimal, minimalArguments));
        key.push_back(timedStart(run.keyDerivation, keyArguments));
        ours.push_back(timedStart(run.self, mainArguments));
        ratios.push_back(ours.back() / (minimal.back() + key.back()));
    }
    const double ratio = median(ratios);
    std::printf("  %6d engines: main window %7.1f | minimal window %6.1f + key derivation %6.1f "
                "| ratio %.2f (target <= %.1f) %s\n",
                engines, median(ours), median(minimal), median(key), ratio, target,
                ratio <= target ? "met" : "NOT MET");
    return ratio <= target;
}

// Where one main window start spends its time, in this process.
void breakdown(const tidemark::bench::ScriptTableFolder& table, const std::string& hive,
               int engines) {
    using namespace tidemark;
    auto begin = Clock::now();
    {
        db::Session session;
        session.addPassword(password);
        db::Database database(session);
        database.setDirectory(table.path());
        db::Table opened(database, "SE3Table");
        opened.setTableName("SE3");
        opened.open();
    }
    const double keyAndOpen = millisSince(begin);
    setenv("TIDEMARK_HKLM", hive.c_str(), 1);
    begin = Clock::now();
    TTidemarkForm form(table.path().string());
    const double constructed = millisSince(begin);
    begin = Clock::now();
    showAndPaint(form);
    const double shown = millisSince(begin);
    std::printf("  %6d engines: key derivation and table open %.1f; window made %.1f; shown "
                "(key derivation, table, filter, list, paint) %.1f\n",
                engines, keyAndOpen, constructed, shown);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 4 && std::strcmp(argv[1], "--main") == 0)
        return mainWindow(argc, argv, argv[2], std::atoi(argv[3]));

    std::printf("Building the tables...\n");
    const tidemark::bench::ScriptTableFolder small(2000, password);
    const tidemark::bench::ScriptTableFolder large(20000, password);
    const std::string smallHive = writeHive(small.path());
    const std::string largeHive = writeHive(large.path());
    const Programs run = programs();

    std::printf("start to the shown window, medians of %d interleaved rounds of process starts, "
                "milliseconds; ratio = median of the rounds' main window / (minimal window + key "
                "derivation)\n",
                rounds);
    bool met = compare(run, small.path(), smallHive, 2000, 1.5);
    met = compare(run, large.path(), largeHive, 20000, 2.0) && met;

    std::printf("inside one process, milliseconds\n");
    tidemark::TidemarkApplication application(argc, argv);
    breakdown(small, smallHive, 2000);
    breakdown(large, largeHive, 20000);
    return met ? 0 : 1;
}
