// The console tools as a new user meets them: help, a poll that finds the site, a poll that could
// fetch nothing, a mistyped engine, and settings that are missing.
#include "engine/text/ShortDate.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestPaths.h"
#include "tools/demoengine/DemoCorpus.h"
#include "tools/demoengine/DemoServer.h"
#include "tools/demoengine/DemoSetup.h"
#include "tools/demoengine/DemoSite.h"

#include <string>

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidemark {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One password serves both to encipher the demo script table and, through the hive, to let the
// tool open it again.
const std::string password = "console secret";
const std::string term = "blue widgets";

using Outcome = test::CommandOutcome;
using test::shellQuoted;

// TIDEMARK_HKLM points the tool at a settings hive file, and is left empty when no hive is given.
// stderr is merged into output so the checks see every message.
Outcome runTool(const std::string& tool, const std::string& arguments,
                const std::filesystem::path& hive = {}) {
    return test::runShellCommand("env TIDEMARK_HKLM=" + shellQuoted(hive.string()) + " " +
                                 shellQuoted((test::binaryDir() / "tools" / tool).string()) + " " +
                                 arguments + " 2>&1");
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    // The socket is bound to port 0, so the kernel picks a free loopback port. getsockname then
    // reads that port back before the socket is closed, leaving no listener on it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The demo scripts in SE3 (pointing at `baseUrl`) and a hive with their settings.
class PollConsoleTest : public ::testing::Test {
protected:
    // The table builder turns the demo JSON into an enciphered SE3 in folder/Data with URLs based
    // on baseUrl. The hive then tells the tool where that table is and how to open and fetch.
    void install(const std::string& baseUrl) {
        demo::buildDemoScriptTable(test::binaryDir() / "tools/tidemark-tablebuilder",
                                   test::sourceDir() / "tools/demo/se3-demo.json", baseUrl,
                                   folder / "Data", password);
        demo::DemoHiveValues values;
        // Both folder paths are given with a trailing slash.
        values.dataFolder = (folder / "Data").string() + "/";
        values.exeFolder = folder.path().string() + "/";
        values.tablePassword = password;
        values.readTimeoutMs = 2000;
        // With a 2000 ms read timeout and a single retry setting, a fetch that cannot connect
        // fails quickly.
        values.retryTimes = 1;
        test::writeFile(hive, demo::demoHiveText(values));
    }

    Outcome poll(const std::string& arguments) {
        return runTool("tidemark-poll-console",
                       "--term " + shellQuoted(term) + " --depth 30 " + arguments, hive);
    }

    test::TempDir folder;
    // This initializer uses folder, which is declared above it and is therefore built first.
    std::filesystem::path hive = folder / "hklm.reg";
};

TEST_F(PollConsoleTest, HelpIsNoErrorInEveryTool) {
    for (const char* tool :
         {"tidemark-poll-console", "tidemark-tablebuilder", "tidemark-regimport"}) {
        const Outcome outcome = runTool(tool, "--help");
        EXPECT_EQ(outcome.exitCode, 0) << tool;
        EXPECT_THAT(outcome.output, HasSubstr(std::string("usage: ") + tool));
    }
    // --term alone is an incomplete command line and gives exit code 2, set apart from the run
    // failures below.
    EXPECT_EQ(runTool("tidemark-poll-console", "--term x").exitCode, 2) << "a bad command line";
}

TEST_F(PollConsoleTest, PrintsTheRowsOfAPollThatFindsTheSite) {
    demo::DemoSite site;
    demo::DemoServer server{site};
    install(server.baseUrl());
    // The wanted site is whichever site cirrus ranks 13th for the term, so the poll must find it
    // at that rank.
    const std::string wanted = demo::siteAt("cirrus", term, 13);

    const Outcome outcome = poll("--url " + shellQuoted(wanted) + " --engine 'Cirrus (demo)'");

    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    // The row shows rank 13 and page 2, so rank 13 falls on the second page.
    EXPECT_THAT(outcome.output, HasSubstr("  13    2     Cirrus (demo)")) << "rank 13 on page 2";
}

// The Date column as the main window writes it under the same locale, which the export reads back;
// the C locale's own "d MMM yyyy" would come out as "13 12 2026", which it cannot.
TEST_F(PollConsoleTest, TheDateColumnFollowsTheLocalesReadableShortDate) {
    demo::DemoSite site;
    demo::DemoServer server{site};
    install(server.baseUrl());
    const std::string wanted = demo::siteAt("cirrus", term, 13);
    const struct {
        const char* lang;
        const char* format;
    } cases[] = {{"C.UTF-8", "d/M/yyyy"}, {"de_DE.UTF-8", "dd.MM.yy"}, {"en_US.UTF-8", "M/d/yy"}};
    for (const auto& c : cases) {
        // LC_ALL, LC_TIME and LANGUAGE are removed so that LANG alone decides the locale of each
        // case.
        const Outcome outcome = test::runShellCommand(
            "env -u LC_ALL -u LC_TIME -u LANGUAGE LANG=" + std::string(c.lang) +
            " TIDEMARK_HKLM=" + shellQuoted(hive.string()) + " " +
            shellQuoted((test::binaryDir() / "tools/tidemark-poll-console").string()) + " --term " +
            shellQuoted(term) + " --depth 30 --url " + shellQuoted(wanted) +
            " --engine 'Cirrus (demo)' 2>&1");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        // The date opens a line of output and is followed by a space, written in the short format
        // expected for that locale.
        EXPECT_THAT(outcome.output, HasSubstr("\n" + formatDate(c.format, today()) + " "))
            << c.lang;
    }
}

TEST_F(PollConsoleTest, AnEngineNameNotInTheTableIsAnError) {
    demo::DemoSite site;
    demo::DemoServer server{site};
    install(server.baseUrl());

    // The correctly named engine comes first. The misspelled name still fails the whole run and
    // names the missing engine.
    const Outcome outcome = poll("--url a.test --engine 'Cirrus (demo)' --engine 'Cirus (demo)'");

    EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("the script table has no engine named 'Cirus (demo)'"));
    // The run stops on the unknown engine, so it never reports an empty result.
    EXPECT_THAT(outcome.output, Not(HasSubstr("No rows")));
}

TEST_F(PollConsoleTest, APollWhoseEveryFetchFailedSaysSoAndFails) {
    // Every URL in the table points at a port with no listener, so each fetch fails to connect.
    install("http://127.0.0.1:" + std::to_string(closedPort()));

    const Outcome outcome = poll("--url a.test --engine 'Cirrus (demo)' --engine 'Dune (demo)'");

    // Exit code 3 means every fetch failed, set apart from 1 for bad settings and 2 for a bad
    // command line.
    EXPECT_EQ(outcome.exitCode, 3) << outcome.output;
    EXPECT_THAT(outcome.output,
                HasSubstr("Cirrus (demo): every fetch failed (2), the last with: "));
    EXPECT_THAT(outcome.output, HasSubstr("Dune (demo): every fetch failed (2)"));
    EXPECT_THAT(outcome.output, HasSubstr("every fetch of the poll failed"));
    EXPECT_THAT(outcome.output, Not(HasSubstr("No rows")));
}

TEST_F(PollConsoleTest, MissingSettingsNameTheHiveAndHowToMakeIt) {
    struct Case {
        const char* name;
        const char* hiveText; // nullptr: no hive file at all
        const char* programMessage;
        const char* hint;
    } cases[] = {
        {"missing", nullptr, "The database directory '' does not exist", "\" does not exist."},
        {"noFileLocations", "REGEDIT4\r\n\r\n[Software\\Veltrami\\Network]\r\n",
         "The database directory '' does not exist",
         "\" has no key \"Software\\Veltrami\\File Locations\"."},
    };
    for (const Case& c : cases) {
        // Each case starts with no hive file. Removing a file that is absent is harmless.
        std::filesystem::remove(hive);
        if (c.hiveText != nullptr)
            test::writeFile(hive, c.hiveText);
        const Outcome outcome = poll("--url a.test");
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        EXPECT_THAT(outcome.output, HasSubstr(c.programMessage)) << c.name;
        // The message names the hive's path, says what is wrong with it, and points to
        // tidemark-regimport as the way to make one.
        EXPECT_THAT(outcome.output, HasSubstr("The settings hive \"" + hive.string() + c.hint))
            << c.name;
        EXPECT_THAT(outcome.output, HasSubstr("tidemark-regimport FILE.reg")) << c.name;
    }
}

} // namespace
} // namespace tidemark
