// tidemark-poll-console: runs one poll from the terminal, with the program's own poll run, script
// table and network settings, and prints the rows it found. It stands in for the main window's Go
// button until that window exists, and serves the demo.
//
//   tidemark-poll-console --term TEXT --url TEXT [--depth N] [--any-match] [--engine NAME]...
//
// The table SE3 is opened in the registry's DataFolder with its TablePassword (both under
// "Software\Veltrami\File Locations" of the hive that TIDEMARK_HKLM names). Without --engine every
// engine of the table is polled, in the order of the engine list (by name). Exit status: 0 when
// the poll ran (with or without rows), 1 on an error, 2 on a bad command line, 3 when every fetch
// of the poll failed.
#include "engine/poll/HttpPollNetwork.h"
#include "engine/poll/PollRun.h"
#include "engine/poll/SE3PollScriptTable.h"
#include "platform/Exceptions.h"
#include "platform/files/FileSizeLimit.h"
#include "platform/registry/Registry.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tools/pollconsole/ConsolePollWindow.h"
#include "tools/pollconsole/FetchTally.h"
#include "tools/pollconsole/HiveHint.h"
#ifdef TIDEMARK_LOCALE_DATES
#include "engine/text/ShortDate.h"
#include "machine/LocaleShortDate.h"
#endif

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace tidemark;

struct Options {
    std::string term;
    std::string url;
    int depth = 100;
    bool anyMatch = false;
    std::vector<std::string> engines;
};

constexpr int everyFetchFailedStatus = 3;

const char* const usageText =
    "usage: tidemark-poll-console --term TEXT --url TEXT [--depth N] [--any-match]\n"
    "                             [--engine NAME]...\n"
    "\n"
    "Polls the engines of the script table SE3 (all of them, or each --engine NAME) for the site\n"
    "URL under the search term TEXT, looking through N results (1 to 9999, 100 by default), and\n"
    "prints the rows found. Settings come from the hive that TIDEMARK_HKLM names (else\n"
    "/etc/tidemark/hklm.reg). Exit status: 0 when the poll ran, 1 on an error, 2 on a bad command\n"
    "line, 3 when every fetch failed.\n";

[[noreturn]] void usage() {
    std::cerr << usageText;
    std::exit(2);
}

Options readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << usageText;
            std::exit(0);
        }
        if (name == "--any-match") {
            options.anyMatch = true;
            continue;
        }
        if (i + 1 >= argc)
            usage();
        const std::string value = argv[++i];
        if (name == "--term")
            options.term = value;
        else if (name == "--url")
            options.url = value;
        else if (name == "--engine")
            options.engines.push_back(value);
        else if (name == "--depth" && !value.empty() &&
                 value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 4)
            options.depth = std::stoi(value);
        else
            usage();
    }
    if (options.term.empty() || options.url.empty() || options.depth < 1)
        usage();
    return options;
}

// Every engine name of the table in index order (the engine list's order).
std::vector<std::string> engineNames(db::Table& table) {
    std::vector<std::string> names;
    for (table.first(); !table.eof(); table.next())
        names.push_back(table.fieldByName("Name").asString());
    return names;
}

// The plain text inside the hidden comment that leads a cell ("<!--text-->...").
std::string commentText(const std::string& cell) {
    const auto end = cell.find("-->");
    return cell.rfind("<!--", 0) == 0 && end != std::string::npos ? cell.substr(4, end - 4) : cell;
}

std::string linkTarget(const std::string& cell) {
    const auto start = cell.find("href=\"");
    if (start == std::string::npos)
        return cell;
    const auto end = cell.find('"', start + 6);
    return cell.substr(start + 6, end - start - 6);
}

void printRows(const ResultsModel& results) {
    int printed = 0;
    for (int row = 1; row < results.rowCount(); ++row) {
        if (results.cell(0, row).empty())
            continue;
        if (printed++ == 0)
            std::cout << "Date        Rank  Page  Search Engine          Found on\n";
        std::string engine = commentText(results.cell(5, row));
        engine.resize(std::max<std::size_t>(engine.size(), 22), ' ');
        std::string date = results.cell(0, row);
        date.resize(std::max<std::size_t>(date.size(), 10), ' ');
        std::string rank = results.cell(1, row);
        rank.resize(std::max<std::size_t>(rank.size(), 4), ' ');
        std::string page = results.cell(2, row);
        page.resize(std::max<std::size_t>(page.size(), 4), ' ');
        std::cout << date << "  " << rank << "  " << page << "  " << engine << " "
                  << linkTarget(results.cell(4, row)) << '\n';
    }
    if (printed == 0)
        std::cout << "No rows: the URL was not found within the search depth.\n";
}

// The engines whose every fetch failed, and the status: a poll that fetched nothing at all could
// not look for the URL, which is not the same as not finding it.
int report(const ResultsModel& results, const console::FetchTally& tally) {
    const bool nothingFetched = tally.everyFetchFailed();
    if (!nothingFetched)
        printRows(results);
    for (const console::FetchTally::Engine& engine : tally.engines())
        if (engine.failures == engine.fetches)
            std::cerr << "tidemark-poll-console: " << engine.name << ": every fetch failed ("
                      << engine.fetches << "), the last with: " << engine.lastFailure << '\n';
    if (!nothingFetched)
        return 0;
    std::cerr << "tidemark-poll-console: every fetch of the poll failed, so the URL could not be "
                 "looked for.\n";
    return everyFetchFailedStatus;
}

int run(const Options& options) {
    Registry registry;
    registry.OpenKey("Software\\Veltrami\\File Locations");
    const std::string dataFolder = registry.ReadString("DataFolder");
    const std::string password = registry.ReadString("TablePassword");
    registry.CloseKey();

    db::Session session;
    session.addPassword(password);
    db::Database database(session);
    database.setDirectory(dataFolder);
    database.connect();
    db::Table table(database, "SE3Table");
    table.setTableName("SE3");
    table.setIndexName("SEName");
    table.open();

    const std::vector<std::string> names = engineNames(table);
    bool unknown = false;
    for (const std::string& wanted : options.engines)
        if (std::find(names.begin(), names.end(), wanted) == names.end()) {
            std::cerr << "tidemark-poll-console: the script table has no engine named '" << wanted
                      << "'\n";
            unknown = true;
        }
    if (unknown)
        return 1;
    std::vector<console::ConsolePollWindow::Engine> engines;
    for (const std::string& name : names) {
        const bool chosen = options.engines.empty() ||
                            std::find(options.engines.begin(), options.engines.end(), name) !=
                                options.engines.end();
        engines.push_back({name, chosen});
    }
    SE3PollScriptTable scripts(table);
    console::ConsolePollWindow window(scripts, engines);
    window.term = options.term;
    window.urlText = options.url;
    window.depth = options.depth;
    window.anyMatchTicked = options.anyMatch;
    HttpPollNetwork http;
    console::FetchTally network(http, [&window] { return window.pollMembers().Engine_Record; });
    PollRun(window, network).run();
    return report(window.results(), network);
}

} // namespace

int main(int argc, char** argv) {
    tidemark::failWritesBeyondFileSizeLimit();
    const Options options = readOptions(argc, argv);
#ifdef TIDEMARK_LOCALE_DATES
    // The Date column as the main window writes it under the same locale.
    tidemark::setShortDateFormat(tidemark::localeShortDateFormat(QLocale::system()));
#endif
    try {
        return run(options);
    } catch (const tidemark::Exception& error) {
        std::cerr << "tidemark-poll-console: " << error.message() << '\n';
        if (const auto hint = tidemark::console::hiveHint())
            std::cerr << "tidemark-poll-console: " << *hint << '\n';
        return 1;
    }
}
