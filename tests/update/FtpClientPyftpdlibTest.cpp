#include "tests/support/PyFtpServer.h"
#include "tests/support/TestPaths.h"
#include "update/FtpClient.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

// A download bound no test file comes near.
constexpr std::uint64_t anySize = std::numeric_limits<std::uint64_t>::max();

// The client against a server no one here wrote: pyftpdlib in active mode.
class FtpClientPyftpdlibTest : public ::testing::Test {
protected:
    FtpClientPyftpdlibTest() {
        std::filesystem::create_directory(root / "scripts");
        test::writeFile(root / "scripts/SE3DAT.ZIP", archive);
        settings.host = "127.0.0.1";
        settings.port = server.port();
        settings.username = "update";
        settings.password = "secret";
        settings.readTimeoutMs = 3000;
        client.configure(settings);
    }

    const std::string archive = std::string(70000, 'z') + "end";
    test::TempDir root;
    test::TempDir local;
    test::PyFtpServer server{root.path()};
    FtpSettings settings;
    FtpClient client;
};

TEST_F(FtpClientPyftpdlibTest, ListsAndFetchesAFile) {
    client.connect(3000);
    client.changeDir("scripts");
    EXPECT_EQ(client.size("SE3DAT.ZIP"), static_cast<int>(archive.size()));
    const FtpListing listing = client.list("SE3DAT.ZIP");
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_THAT(listing.firstEntry(), ::testing::StartsWith("-rw"));
    EXPECT_THAT(listing.firstEntry(), ::testing::EndsWith(" SE3DAT.ZIP"));
    client.get("SE3DAT.ZIP", (local / "SE3DAT.ZIP").string(), anySize);
    EXPECT_EQ(test::readFile(local / "SE3DAT.ZIP"), archive);
    client.quit();
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientPyftpdlibTest, PassesOnTheServersRefusals) {
    settings.password = "wrong";
    client.configure(settings);
    EXPECT_THROW(client.connect(3000), EFtpReplyError);
    EXPECT_FALSE(client.connected());

    settings.password = "secret";
    client.configure(settings);
    client.connect(3000);
    try {
        client.changeDir("missing");
        FAIL() << "a missing directory was entered";
    } catch (const EFtpReplyError& error) {
        EXPECT_EQ(error.code(), 550);
        EXPECT_THAT(error.message(), ::testing::EndsWith("\r\n"));
    }
}

} // namespace
} // namespace tidemark::update
