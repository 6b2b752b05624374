/*
 * Tests that drive RemoteUpdateRun::JvXPButton1Click against a ScriptedFtpServer on the loopback
 * address. Each run uses temporary data and exe folders and a test UpdateHive that holds the
 * network settings. The tests then check the memo lines, the FTP commands sent, the table files on
 * disk and the stored FTPLastSE3 marker. The fixture serves version "2" archives while the data
 * folder starts with version "1" tables, so a completed update shows as the tables changing to
 * version 2. Parameterized suites cover downloads stopped at a byte bound and broken archives, and
 * two free tests check WriteMachineString and IdFTP1Work on their own.
 */
#include "update/RemoteUpdateRun.h"

#include "engine/script/ScriptTable.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/TestPaths.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/FtpClient.h"
#include "update/TableArchiveExtractor.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

using test::messageOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::MatchesRegex;
using Memo = std::vector<std::string>;

const auto portLine = MatchesRegex("PORT 127,0,0,1,[0-9]+,[0-9]+");

// The memo of a run that fetches all three archives and extracts them. It shares its first four
// lines and its last two lines with currentMemo.
const Memo updatedMemo = {"Wait...",           "Connecting to Veltrami ftp site",
                          "Connected",         "Retrieving file information",
                          "Getting SE3 Table", "Getting SE3 Index",
                          "Getting SE3 Memos", "Decompressing new data",
                          "Disconnecting",     "Done"};
// The memo of a run whose listing line equals the stored marker, so nothing is transferred.
const Memo currentMemo = {"Wait...",
                          "Connecting to Veltrami ftp site",
                          "Connected",
                          "Retrieving file information",
                          "Scripts current",
                          "Disconnecting",
                          "Done"};

// The run against our scripted server, with a real hive, real archives and a real data folder.
class RemoteUpdateRunTest : public ::testing::Test {
protected:
    // The order matters here. The served archives must exist before entry can take their size. The
    // data folder gets "old archives" archives, and then version "1" table files are written over
    // the tables, so a run that fails before extraction leaves the tables at version 1.
    RemoteUpdateRunTest() {
        served = serveTableVersion(server, "2");
        // This is the same line that serveTableVersion puts in the listing, so a successful run
        // stores exactly this text as the marker.
        entry = test::se3DatListingEntry(served.at("SE3DAT.ZIP").size());
        test::writeTableArchives(data.path(), test::tableFilesOfVersion("old archives"));
        for (const auto& [name, bytes] : test::tableFilesOfVersion("1"))
            test::writeFile(data / name, bytes);
    }

    // Builds the three archives in a throwaway folder and returns their bytes keyed by archive
    // name. The TempDir is gone after the return, so only the bytes outlive it.
    static std::map<std::string, std::string> archivesOfVersion(const std::string& version) {
        test::TempDir made;
        test::writeTableArchives(made.path(), test::tableFilesOfVersion(version));
        std::map<std::string, std::string> archives;
        for (const char* archive : {"SE3DAT.ZIP", "SE3IDX.ZIP", "SE3BLB.ZIP"})
            archives[archive] = test::readFile(made / archive);
        return archives;
    }

    // Registers the "scripts" directory, a one-line CRLF-terminated listing for SE3DAT.ZIP that
    // states the real archive size, and each archive's bytes. It returns those bytes so tests can
    // compare them with what lands on disk.
    static std::map<std::string, std::string> serveTableVersion(test::ScriptedFtpServer& on,
                                                                const std::string& version) {
        on.addDirectory("scripts");
        std::map<std::string, std::string> archives = archivesOfVersion(version);
        on.setListing("SE3DAT.ZIP",
                      test::se3DatListingEntry(archives.at("SE3DAT.ZIP").size()) + "\r\n");
        for (const auto& [archive, bytes] : archives)
            on.setFile(archive, bytes);
        return archives;
    }

    // Compares every table file of the given version byte for byte with the data folder, and names
    // the file when they differ.
    void expectTablesOfVersion(const std::string& version) {
        for (const auto& [name, bytes] : test::tableFilesOfVersion(version))
            EXPECT_EQ(test::readFile(data / name), bytes) << name;
    }

    // Names that start with '.' count as temporary files left behind by a download or extraction.
    // An empty result means the run cleaned up after itself.
    std::vector<std::string> leftoverTemporaryFiles() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(data.path()))
            if (item.path().filename().string().front() == '.')
                names.push_back(item.path().filename().string());
        return names;
    }

    // Members are built in declaration order. data, exe and server must come before hive, whose
    // initializer reads their paths and the server port, and window and client must come before
    // run, which takes them.
    test::TempDir data;
    test::TempDir exe;
    test::ScriptedFtpServer server;
    test::UpdateHive hive{data.path(), exe.path(), server.port()};
    std::map<std::string, std::string> served;
    std::string entry;
    test::RecordingWindow window;
    FtpClient client;
    RemoteUpdateRun run{window, client, script_table::definition()};
};

// Besides the memo and the tables, this test checks that each served archive is stored unchanged
// and that both folder paths come back with a trailing "/".
TEST_F(RemoteUpdateRunTest, FirstUpdateFetchesExtractsAndStoresTheMarker) {
    run.JvXPButton1Click();

    EXPECT_EQ(window.memo(), updatedMemo);
    expectTablesOfVersion("2");
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), entry);
    for (const auto& [archive, bytes] : served)
        EXPECT_EQ(test::readFile(data / archive), bytes) << archive;
    EXPECT_TRUE(leftoverTemporaryFiles().empty());
    EXPECT_TRUE(window.runEnabled());
    EXPECT_TRUE(window.closeEnabled());
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(run.dataFolder(), data.path().string() + "/");
    EXPECT_EQ(run.exeFolder(), exe.path().string() + "/");
}

TEST_F(RemoteUpdateRunTest, SendsTheExactCommandsOfAnUpdate) {
    run.JvXPButton1Click();
    // commandsOnceThereAre(23) waits for all 23 commands. Each RETR is preceded by SIZE, a PORT
    // for the data connection and REST 0, and the first listing is followed by one REST 1 and REST
    // 0 pair.
    EXPECT_THAT(server.commandsOnceThereAre(23),
                ElementsAre("USER update", "PASS secret", "TYPE I", "SYST", "CWD scripts",
                            "SIZE SE3DAT.ZIP", portLine, "LIST SE3DAT.ZIP", "SIZE SE3DAT.ZIP",
                            "REST 1", "REST 0", portLine, "REST 0", "RETR SE3DAT.ZIP",
                            "SIZE SE3IDX.ZIP", portLine, "REST 0", "RETR SE3IDX.ZIP",
                            "SIZE SE3BLB.ZIP", portLine, "REST 0", "RETR SE3BLB.ZIP", "QUIT"));
}

TEST_F(RemoteUpdateRunTest, ReportsScriptsCurrentWhenTheListingLineIsTheMarker) {
    // With the marker equal to the listing line, the run must stop after LIST and end with QUIT.
    hive.setNetworkValue("FTPLastSE3", entry);
    // An unchanged write time shows that SE3DAT.ZIP was not rewritten, which the byte comparison
    // alone would not prove.
    const auto archiveTime = std::filesystem::last_write_time(data / "SE3DAT.ZIP");

    run.JvXPButton1Click();

    EXPECT_EQ(window.memo(), currentMemo);
    expectTablesOfVersion("1");
    EXPECT_EQ(std::filesystem::last_write_time(data / "SE3DAT.ZIP"), archiveTime);
    EXPECT_THAT(server.commandsOnceThereAre(9),
                ElementsAre("USER update", "PASS secret", "TYPE I", "SYST", "CWD scripts",
                            "SIZE SE3DAT.ZIP", portLine, "LIST SE3DAT.ZIP", "QUIT"));
}

TEST_F(RemoteUpdateRunTest, UpdatesAgainWhenTheLineDiffersInAnyWay) {
    // The three markers differ from entry by a trailing space, by the day (Dec 12 to Dec 13) and
    // by the case of "ftp". The replacements rely on entry containing both "Dec 12" and "ftp".
    // Each run stores entry, and the next iteration overwrites it again before running, so the
    // comparison is shown to be exact.
    for (const std::string& marker : std::vector<std::string>{
             entry + " ", std::string(entry).replace(entry.find("Dec 12"), 6, "Dec 13"),
             std::string(entry).replace(entry.find("ftp"), 3, "FTP")}) {
        hive.setNetworkValue("FTPLastSE3", marker);
        run.JvXPButton1Click();
        EXPECT_EQ(window.memo(), updatedMemo) << marker;
        EXPECT_EQ(hive.networkValue("FTPLastSE3"), entry);
    }
    expectTablesOfVersion("2");
}

TEST_F(RemoteUpdateRunTest, FindsNoFilesInAnEmptyListingOrOneWithOnlyTotal) {
    // The three listings are empty, hold only a total line, or hold only blank lines. Each must
    // report no files, store no marker (std::nullopt) and leave the version 1 tables.
    for (const std::string listing : {"", "total 0\r\n", "\r\n  \r\n"}) {
        server.setListing("SE3DAT.ZIP", listing);
        run.JvXPButton1Click();
        EXPECT_EQ(window.memo(), (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                                       "Retrieving file information", "No Files found to download.",
                                       "Disconnecting", "Done"}));
        EXPECT_EQ(hive.networkValue("FTPLastSE3"), std::nullopt);
        expectTablesOfVersion("1");
    }
}

TEST_F(RemoteUpdateRunTest, SkipsATotalLineBeforeTheEntry) {
    // The "total 8" line comes first, and the run must still find the entry on the second line and
    // store it as the marker.
    server.setListing("SE3DAT.ZIP", "total 8\r\n" + entry + "\r\n");
    run.JvXPButton1Click();
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), entry);
}

TEST_F(RemoteUpdateRunTest, DownloadsWithoutSizesWhileTheBarStaysAtZero) {
    // With SIZE refused, the download still completes, but with no size known every recorded
    // progress value stays at 0.
    server.setReply("SIZE", "502 SIZE not implemented.\r\n");
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(), updatedMemo);
    expectTablesOfVersion("2");
    EXPECT_THAT(window.progress(), Each(0));
}

TEST_F(RemoteUpdateRunTest, MovesTheBarByTheBytesReadAgainstTheReportedSize) {
    run.JvXPButton1Click();
    // The bar reaches exactly 100, never leaves the range 0 to 100, and starts at 0.
    const std::vector<int>& progress = window.progress();
    EXPECT_THAT(progress, ::testing::Contains(100));
    EXPECT_THAT(progress, Each(::testing::AllOf(::testing::Ge(0), ::testing::Le(100))));
    EXPECT_EQ(progress.front(), 0);
}

TEST_F(RemoteUpdateRunTest, UpdatesFromAServerThatCannotResume) {
    // Once REST is refused, the client stops sending it. Only one REST 1 and one REST 0 appear,
    // against four REST 0 in a full update.
    server.setReply("REST", "502 REST not implemented.\r\n");
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(), updatedMemo);
    expectTablesOfVersion("2");
    const std::vector<std::string> commands = server.commandsOnceThereAre(20);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "REST 0"), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "REST 1"), 1);
}

TEST_F(RemoteUpdateRunTest, ADownloadBrokenOffKeepsMarkerAndTablesAndTheNextRunFetchesAll) {
    // The transfer of SE3IDX.ZIP breaks after 100 bytes, so SE3DAT.ZIP is already on disk and
    // SE3IDX.ZIP holds at most those 100 bytes. The old marker and the version 1 tables must
    // survive.
    hive.setNetworkValue("FTPLastSE3", "an older line");
    server.breakTransfer("SE3IDX.ZIP", 100);

    run.JvXPButton1Click();

    const Memo& memo = window.memo();
    // At least nine lines are expected: six status lines, the failure, "FAILED to Disconnect" and
    // "Done". The ASSERT guards the memo[6] index below.
    ASSERT_GE(memo.size(), 9u);
    EXPECT_EQ(Memo(memo.begin(), memo.begin() + 6),
              (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                    "Retrieving file information", "Getting SE3 Table", "Getting SE3 Index"}));
    EXPECT_THAT(memo[6], ::testing::StartsWith("Connect FAILED "));
    EXPECT_EQ(memo.back(), "Done");
    EXPECT_THAT(memo, ::testing::Contains("FAILED to Disconnect"));
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), "an older line");
    expectTablesOfVersion("1");
    EXPECT_TRUE(std::filesystem::exists(data / "SE3DAT.ZIP"));
    EXPECT_LE(std::filesystem::file_size(data / "SE3IDX.ZIP"), 100u);
    EXPECT_FALSE(std::filesystem::exists(data / "SE3BLB.ZIP"));
    EXPECT_TRUE(window.runEnabled());

    // A second server lists the same entry. The marker is still "an older line", so the next run
    // must fetch and extract everything.
    test::ScriptedFtpServer healthy;
    healthy.addDirectory("scripts");
    healthy.setListing("SE3DAT.ZIP", entry + "\r\n");
    for (const char* archive : {"SE3DAT.ZIP", "SE3IDX.ZIP", "SE3BLB.ZIP"})
        healthy.setFile(
            archive, test::readFile(data / "SE3DAT.ZIP").empty() ? "" : [&] {
                test::TempDir made;
                test::writeTableArchives(made.path(), test::tableFilesOfVersion("2"));
                return test::readFile(made / archive);
            }());
    // Pointing FTPPort at the healthy server redirects the next run, which shows that the settings
    // are read again on each click.
    hive.setNetworkValue("FTPPort", std::to_string(healthy.port()));
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(), updatedMemo);
    expectTablesOfVersion("2");
}

// A server that streams an archive without end: the download stops at its bound, the size the
// listing or SIZE announced or else the limit of any download, and fails as any failed download
// does, before the disk holds more than the bound.
struct BoundedDownloadCase {
    const char* name;
    const char* archive;
    std::string sizeReply;  // in place of the server's own reply to SIZE of the archive
    std::string listedSize; // in place of the size that the listing states
    // The value passed to setDownloadSizeLimit.
    std::uint64_t limit;
    // The byte count the failure message must name, and the largest size the stopped archive may
    // have on disk.
    std::uint64_t bound;
};

class RemoteUpdateBoundedDownload : public RemoteUpdateRunTest,
                                    public ::testing::WithParamInterface<BoundedDownloadCase> {};

// The expected memo is updatedMemo up to and including the status line of the streamed archive,
// then the failure, "FAILED to Disconnect", "Disconnecting" and "Done". For SE3BLB.ZIP that is the
// first seven lines.
TEST_P(RemoteUpdateBoundedDownload, StopsAtTheBoundKeepingMarkerAndTables) {
    const BoundedDownloadCase& c = GetParam();
    hive.setNetworkValue("FTPLastSE3", "an older line");
    server.streamWithoutEnd(c.archive);
    if (!c.sizeReply.empty())
        server.setReply(std::string("SIZE ") + c.archive, c.sizeReply);
    if (!c.listedSize.empty())
        server.setListing("SE3DAT.ZIP", "-rw-r--r--   1 ftp ftp " + c.listedSize +
                                            " Dec 12 10:00 SE3DAT.ZIP\r\n");
    run.setDownloadSizeLimit(c.limit);

    run.JvXPButton1Click();

    const std::map<std::string, std::string> statusOf = {{"SE3DAT.ZIP", "Getting SE3 Table"},
                                                         {"SE3IDX.ZIP", "Getting SE3 Index"},
                                                         {"SE3BLB.ZIP", "Getting SE3 Memos"}};
    Memo expected(updatedMemo.begin(),
                  std::find(updatedMemo.begin(), updatedMemo.end(), statusOf.at(c.archive)) + 1);
    expected.push_back("Connect FAILED The server sent more than " + std::to_string(c.bound) +
                       " bytes for \"" + c.archive + "\"; the download was stopped.");
    expected.insert(expected.end(), {"FAILED to Disconnect", "Disconnecting", "Done"});
    EXPECT_EQ(window.memo(), expected);
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), "an older line");
    expectTablesOfVersion("1");
    ASSERT_TRUE(std::filesystem::exists(data / c.archive));
    EXPECT_LE(std::filesystem::file_size(data / c.archive), c.bound);
    EXPECT_TRUE(window.runEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, RemoteUpdateBoundedDownload,
    ::testing::Values(BoundedDownloadCase{"noSizeAnnounced", "SE3IDX.ZIP", "", "", 64 * 1024,
                                          64 * 1024},
                      BoundedDownloadCase{"sizeAnnounced", "SE3BLB.ZIP", "213 1000\r\n", "",
                                          maxExtractedMemberSize, 1000},
                      BoundedDownloadCase{"listingAnnounced", "SE3DAT.ZIP", "", "5120",
                                          maxExtractedMemberSize, 5120},
                      BoundedDownloadCase{"smallerOfListingAndSize", "SE3DAT.ZIP", "213 3000\r\n",
                                          "5120", maxExtractedMemberSize, 3000},
                      BoundedDownloadCase{"limitBelowTheAnnouncedSize", "SE3IDX.ZIP",
                                          "213 999999\r\n", "", 64 * 1024, 64 * 1024}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteUpdateRunTest, RefusesADataConnectionFromAForeignAddress) {
    server.setDataSourceAddress("127.0.0.2");
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(),
              (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                    "Retrieving file information",
                    "Connect FAILED Refused a data connection from 127.0.0.2; the server is at "
                    "127.0.0.1.",
                    "FAILED to Disconnect", "Disconnecting", "Done"}));
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), std::nullopt);
    expectTablesOfVersion("1");
}

TEST_F(RemoteUpdateRunTest, ShowsTheServersTextAndAnEmptyLineForARefusedDirectory) {
    // The CWD to "elsewhere" is refused. The memo shows the server's text after "Connect FAILED",
    // followed by an empty line.
    hive.setNetworkValue("FTPHostPath", "elsewhere");
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(),
              (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                    "Retrieving file information", "Connect FAILED elsewhere: No such directory.",
                    "", "FAILED to Disconnect", "Disconnecting", "Done"}));
}

TEST_F(RemoteUpdateRunTest, ReportsAFailedLoginWithoutDisconnecting) {
    // With a wrong password, the failure comes right after "Connecting". "Connected" and
    // "Disconnecting" never appear, but "FAILED to Disconnect" still does, and both buttons are
    // enabled again.
    hive.setNetworkValue("FTPTDPassword", "wrong");
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(),
              (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connect FAILED Login incorrect.",
                    "", "FAILED to Disconnect", "Done"}));
    EXPECT_TRUE(window.runEnabled());
    EXPECT_TRUE(window.closeEnabled());
}

TEST_F(RemoteUpdateRunTest, GivesUpOnASilentServerAfterTheReadTimeout) {
    // An empty reply leaves CWD unanswered, so only the read timeout of 200 can end the wait.
    hive.setNetworkValue("FTPReadTimeout", "200");
    server.setReply("CWD", "");
    run.JvXPButton1Click();
    EXPECT_THAT(window.memo(), ::testing::Contains("Connect FAILED Read Timeout"));
}

TEST_F(RemoteUpdateRunTest, ChoosesTheTransferTypeFromExactlyZero) {
    struct Case {
        std::optional<std::string> value;
        const char* command;
    };
    // Only the exact text "0" selects TYPE A. "00", " 0", "1", an empty value and a missing value
    // all select TYPE I.
    for (const Case& c : {Case{"0", "TYPE A"}, Case{"00", "TYPE I"}, Case{" 0", "TYPE I"},
                          Case{"1", "TYPE I"}, Case{"", "TYPE I"}, Case{std::nullopt, "TYPE I"}}) {
        // A fresh server for each case keeps the command lists apart. commands[2] is the command
        // that follows USER and PASS.
        test::ScriptedFtpServer typed;
        typed.addDirectory("scripts");
        hive.setNetworkValue("FTPPort", std::to_string(typed.port()));
        if (c.value)
            hive.setNetworkValue("FTPTrsfrType", *c.value);
        else
            hive.removeNetworkValue("FTPTrsfrType");
        run.JvXPButton1Click();
        const std::vector<std::string> commands = typed.commandsOnceThereAre(3);
        ASSERT_GE(commands.size(), 3u);
        EXPECT_EQ(commands[2], c.command) << (c.value ? "'" + *c.value + "'" : "missing");
    }
}

TEST_F(RemoteUpdateRunTest, StopsBeforeConnectingOnABadNumberInTheSettingsOrder) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> removed;
        const char* message;
    };
    // Each message names the first bad value in the order the settings are read: ProxyPort before
    // FTPPort and FTPRecvBuff before FTPReadTimeout. A missing value reads as '', and "21 " is not
    // trimmed.
    const std::vector<Case> cases = {
        {{}, {"ProxyPort"}, "'' is not a valid integer value"},
        {{{"ProxyPort", "socks"}, {"FTPPort", "x"}}, {}, "'socks' is not a valid integer value"},
        {{{"FTPPort", "21 "}}, {}, "'21 ' is not a valid integer value"},
        {{{"FTPRecvBuff", "big"}, {"FTPReadTimeout", "x"}},
         {},
         "'big' is not a valid integer value"},
        {{{"FTPSendBuff", ""}}, {}, "'' is not a valid integer value"},
        {{{"FTPReadTimeout", "2 s"}}, {}, "'2 s' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        // `fresh` is built on the same folders with the port of `untouched`. The empty command
        // list shows that the run stops before it opens any connection.
        test::ScriptedFtpServer untouched;
        test::UpdateHive fresh(data.path(), exe.path(), untouched.port());
        for (const auto& [name, text] : c.values)
            fresh.setNetworkValue(name, text);
        for (const std::string& name : c.removed)
            fresh.removeNetworkValue(name);
        EXPECT_EQ(messageOf([&] { run.JvXPButton1Click(); }), c.message);
        EXPECT_EQ(window.memo(), Memo{"Wait..."});
        EXPECT_TRUE(untouched.commands().empty());
        EXPECT_TRUE(window.runEnabled());
        EXPECT_TRUE(window.closeEnabled());
        EXPECT_FALSE(window.busy());
    }
    expectTablesOfVersion("1");
}

TEST_F(RemoteUpdateRunTest, ReadsNoProxyValueButThePortAsANumber) {
    hive.setNetworkValue("ProxyAuth", "true");
    hive.setNetworkValue("ProxyHost", "socks.example");
    // "$438" is accepted as the port here, while "21 " is refused as FTPPort in the test above.
    hive.setNetworkValue("ProxyPort", "$438");
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(), updatedMemo); // the FTP connection never goes through the proxy
    EXPECT_TRUE(run.socksInfo().authentication);
    EXPECT_EQ(run.socksInfo().host, "socks.example");
    EXPECT_EQ(run.socksInfo().port, 1080);
}

TEST_F(RemoteUpdateRunTest, RefusesAValueOfAnotherTypeThanText) {
    // A DWORD in place of text for ProxyPassword or FTPPort stops the run before it connects,
    // leaving only "Wait...".
    for (const char* name : {"ProxyPassword", "FTPPort"}) {
        test::UpdateHive fresh(data.path(), exe.path(), server.port());
        fresh.setNetworkDword(name, 21);
        EXPECT_EQ(messageOf([&] { run.JvXPButton1Click(); }),
                  std::string("Invalid data type for '") + name + "'");
        EXPECT_EQ(window.memo(), Memo{"Wait..."});
    }
    // FTPHostPath as a DWORD only fails after the connection is made, when the path is read, so
    // the failure goes through the usual disconnect lines.
    hive.setNetworkDword("FTPHostPath", 1);
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(), (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                                   "Retrieving file information",
                                   "Connect FAILED Invalid data type for 'FTPHostPath'",
                                   "FAILED to Disconnect", "Disconnecting", "Done"}));
}

TEST_F(RemoteUpdateRunTest, AMissingNetworkKeyStopsAtTheFirstNumber) {
    // With the whole network key gone, the first number read fails as an empty value.
    hive.removeNetworkKey();
    EXPECT_EQ(messageOf([&] { run.JvXPButton1Click(); }), "'' is not a valid integer value");
}

struct BrokenArchiveCase {
    const char* name;
    // Writes a broken SE3BLB.ZIP to the given path. DAT and IDX are still served intact.
    std::function<void(const std::filesystem::path&)> write;
};

class RemoteUpdateBrokenArchive : public RemoteUpdateRunTest,
                                  public ::testing::WithParamInterface<BrokenArchiveCase> {};

// Only SE3BLB.ZIP is broken, yet all three tables stay at version 1 and no temporary files remain,
// so extraction changes the tables only when every archive succeeds.
TEST_P(RemoteUpdateBrokenArchive, LeavesAllThreeTablesAndTheMarkerAsTheyWere) {
    hive.setNetworkValue("FTPLastSE3", "an older line");
    test::TempDir made;
    GetParam().write(made / "SE3BLB.ZIP");
    server.setFile("SE3BLB.ZIP", test::readFile(made / "SE3BLB.ZIP"));

    run.JvXPButton1Click();

    ASSERT_EQ(window.warnings().size(), 1u);
    // updatedMemo without "Disconnecting" and "Done" ends at "Decompressing new data". The single
    // warning follows after "Decompressing FAILED ", with no "FAILED to Disconnect", unlike a
    // connection failure.
    Memo expected(updatedMemo.begin(), updatedMemo.end() - 2);
    expected.push_back("Decompressing FAILED " + window.warnings().front());
    expected.push_back("Disconnecting");
    expected.push_back("Done");
    EXPECT_EQ(window.memo(), expected);
    EXPECT_THAT(window.warnings().front(), ::testing::HasSubstr("SE3.BLB"));
    expectTablesOfVersion("1");
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), "an older line");
    EXPECT_TRUE(leftoverTemporaryFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Archives, RemoteUpdateBrokenArchive,
    ::testing::Values(BrokenArchiveCase{"badChecksum",
                                        [](const std::filesystem::path& path) {
                                            test::writeZipWithBadChecksum(
                                                path, "SE3.BLB",
                                                test::tableFilesOfVersion("2")["SE3.BLB"]);
                                        }},
                      BrokenArchiveCase{"unknownMethod",
                                        [](const std::filesystem::path& path) {
                                            test::writeZipWithUnknownMethod(
                                                path, "SE3.BLB",
                                                test::tableFilesOfVersion("2")["SE3.BLB"]);
                                        }},
                      BrokenArchiveCase{"memberMissing",
                                        [](const std::filesystem::path& path) {
                                            test::writeZip(path, "OTHER.BLB", "something else");
                                        }},
                      BrokenArchiveCase{"notAnArchive",
                                        [](const std::filesystem::path& path) {
                                            test::writeFile(path, "this is not a ZIP archive");
                                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteUpdateRunTest, KeepsTheMarkerWhenItCannotBeStored) {
    // Removing the network key once "Decompressing new data" is shown makes storing the marker
    // fail after extraction. The failure is reported on the connect path.
    window.onMemoLine = [&](const std::string& text) {
        if (text == "Decompressing new data")
            hive.removeNetworkKey();
    };
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(),
              (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                    "Retrieving file information", "Getting SE3 Table", "Getting SE3 Index",
                    "Getting SE3 Memos", "Decompressing new data",
                    "Connect FAILED Failed to set data for 'FTPLastSE3'", "FAILED to Disconnect",
                    "Disconnecting", "Done"}));
}

TEST_F(RemoteUpdateRunTest, StartsEveryRunWithAnEmptyMemoAndFindsItCurrentTheSecondTime) {
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(), updatedMemo);
    // The second run finds the marker stored by the first one. Its memo equals currentMemo
    // exactly, so the memo is cleared at the start of every run.
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(), currentMemo);
}

TEST(WriteMachineString, WritesIntoAnExistingKeyOnly) {
    test::TempDir folder;
    // The hive creates the network key, so the first write succeeds and returns the text it wrote.
    // A key path that does not exist fails with the "Failed to set data" message.
    test::UpdateHive hive(folder.path(), folder.path(), 21);
    EXPECT_EQ(
        RemoteUpdateRun::WriteMachineString(RemoteUpdateRun::NetworkKey, "FTPLastSE3", "line"),
        "line");
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), "line");
    EXPECT_EQ(messageOf([] {
                  RemoteUpdateRun::WriteMachineString("Software\\Veltrami\\Missing", "FTPLastSE3",
                                                      "line");
              }),
              "Failed to set data for 'FTPLastSE3'");
}

} // namespace
} // namespace tidemark::update

namespace tidemark::update {
namespace {

TEST(RemoteUpdateProgress, OnlyReadingMovesTheBarAndAnUnknownSizeKeepsItAtZero) {
    test::RecordingWindow window;
    FtpClient client;
    RemoteUpdateRun run(window, client, script_table::definition());
    // Write progress records nothing, and Read progress before any size is known records one 0.
    run.IdFTP1Work(WorkMode::Write, 500);
    EXPECT_TRUE(window.progress().empty());
    run.IdFTP1Work(WorkMode::Read, 500); // no size reported yet
    EXPECT_EQ(window.progress(), std::vector<int>{0});
}

} // namespace
} // namespace tidemark::update
