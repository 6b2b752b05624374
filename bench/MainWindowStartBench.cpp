// Start-up to the shown main window with a 2,000-engine and a 20,000-engine SE3 (engine list and
// country filter filled), beside a minimal Qt window, measured in the same run. Each start is a
// fresh process that creates its application, shows its window, lets it paint and ends: the
// minimal one shows an empty window of the main window's size, the other the program's main
// window over the table (the single-instance guard is the only start-up step left out). Prints the
// median of several starts of each, the ratio to the minimal window and the growth from 2,000 to
// 20,000 engines, then where the main window's time goes in one process.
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
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QWidget>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const std::string password = "bench-password";
constexpr int runs = 9;
constexpr int countries = 120;

double millisSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

// One start of this program in the given role; the time from spawning it to its end.
double timedStart(const char* self, const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto begin = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = millisSince(begin);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

double medianStart(const char* self, const std::vector<std::string>& arguments) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double elapsed = timedStart(self, arguments);
        if (elapsed < 0) {
            std::fprintf(stderr, "a start failed\n");
            std::exit(1);
        }
        times.push_back(elapsed);
    }
    return median(times);
}

int minimalWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(tidemark::TTidemarkForm::DesignWidth, tidemark::TTidemarkForm::DesignHeight);
    showAndPaint(window);
    return 0;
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
                "(table, filter, list, paint) %.1f\n",
                engines, keyAndOpen, constructed, shown);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 2 && std::strcmp(argv[1], "--minimal") == 0)
        return minimalWindow(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--main") == 0)
        return mainWindow(argc, argv, argv[2], std::atoi(argv[3]));

    std::printf("Building the tables...\n");
    const tidemark::bench::ScriptTableFolder small(2000, password);
    const tidemark::bench::ScriptTableFolder large(20000, password);
    const std::string smallHive = writeHive(small.path());
    const std::string largeHive = writeHive(large.path());
    const char* self = "/proc/self/exe";
    char path[4096] = {};
    const ssize_t length = readlink(self, path, sizeof path - 1);
    if (length <= 0)
        return 1;

    const double minimal = medianStart(path, {"--minimal"});
    const double at2000 = medianStart(path, {"--main", smallHive, "2000"});
    const double at20000 = medianStart(path, {"--main", largeHive, "20000"});
    std::printf("start to the shown window, median of %d process starts, milliseconds\n", runs);
    std::printf("  minimal Qt window                %8.1f\n", minimal);
    std::printf("  main window,  2,000 engines      %8.1f  (%.2fx the minimal window)\n", at2000,
                at2000 / minimal);
    std::printf("  main window, 20,000 engines      %8.1f  (%.2fx the 2,000-engine start; "
                "linear growth would be 10x)\n",
                at20000, at20000 / at2000);

    std::printf("inside one process, milliseconds\n");
    tidemark::TidemarkApplication application(argc, argv);
    breakdown(small, smallHive, 2000);
    breakdown(large, largeHive, 20000);
    return 0;
}
