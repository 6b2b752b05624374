#include "tests/support/PyFtpServer.h"
#include "tests/support/TestPaths.h"
#include "update/FtpClient.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

// A download bound no test file comes near.
constexpr std::uint64_t anySize = std::numeric_limits<std::uint64_t>::max();

FtpSettings pyftpdSettings(int port) {
    FtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.username = "update";
    settings.password = "secret";
    settings.readTimeoutMs = 3000;
    return settings;
}

// A server started while the process stands in a folder that no longer exists; the process is
// back where it was afterwards.
std::unique_ptr<test::PyFtpServer> startedInARemovedFolder(const std::filesystem::path& root) {
    const std::filesystem::path before = std::filesystem::current_path();
    {
        test::TempDir gone;
        std::filesystem::current_path(gone.path());
    }
    std::unique_ptr<test::PyFtpServer> server;
    try {
        server = std::make_unique<test::PyFtpServer>(root);
    } catch (...) {
        std::filesystem::current_path(before);
        throw;
    }
    std::filesystem::current_path(before);
    return server;
}

// The client against a server no one here wrote: pyftpdlib in active mode.
class FtpClientPyftpdlibTest : public ::testing::Test {
protected:
    FtpClientPyftpdlibTest() {
        std::filesystem::create_directory(root / "scripts");
        test::writeFile(root / "scripts/SE3DAT.ZIP", archive);
        client.configure(settings);
    }

    const std::string archive = std::string(70000, 'z') + "end";
    test::TempDir root;
    test::TempDir local;
    test::PyFtpServer server{root.path()};
    FtpSettings settings = pyftpdSettings(server.port());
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

// A test may leave the process in a folder it has removed (closing the update window moves the
// process into the program folder); a server started after that still changes directory.
TEST(PyFtpServerTest, ServesWhereverTheTestProcessStands) {
    test::TempDir root;
    std::filesystem::create_directory(root / "scripts");
    const auto server = startedInARemovedFolder(root.path());
    FtpClient client;
    client.configure(pyftpdSettings(server->port()));
    client.connect(3000);
    EXPECT_NO_THROW(client.changeDir("scripts"));
    EXPECT_TRUE(client.connected());
}

} // namespace
} // namespace tidemark::update
