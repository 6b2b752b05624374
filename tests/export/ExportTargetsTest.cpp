#include "platform/Exceptions.h"
#include "platform/files/FileSizeLimit.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/export/FileWriters.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LongNames.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {
namespace {

namespace fs = std::filesystem;
using namespace exporting;

fs::path targetIn(const fs::path& folder, const FileWriter& writer) {
    return folder / (std::string("Tidemark.") + writer.extension);
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The sample rows again and again, with addresses that do not compress, to 3000 rows.
ExportTable largeTable() {
    ExportTable table = sampleTable();
    for (std::size_t i = 0; table.rows.size() < 3000; ++i) {
        ExportRow row = table.rows[i % 3];
        row[3] =
            "http://example.test/page/" + std::to_string(i * 7919) + "/" + std::to_string(i * i);
        table.rows.push_back(row);
    }
    return table;
}

// Runs `action` in a child process and returns its exit code.
int inChild(const std::function<int()>& action) {
    std::fflush(nullptr); // or the child would write the parent's buffered output again
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(action());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Each format's writer with the previous export as its target in a fresh folder.
class ExportTargets : public ::testing::TestWithParam<FileWriter> {
protected:
    void SetUp() override {
        writer = GetParam().make();
        ASSERT_NE(writer, nullptr);
        target = targetIn(folder.path(), GetParam());
        writeFile(target, previous);
    }

    // The folder holds the target and nothing else, or `alsoThere` with it.
    void expectOnlyTheTarget(std::vector<std::string> alsoThere = {}) const {
        alsoThere.push_back(target.filename().string());
        EXPECT_EQ(namesIn(folder.path()), sorted(alsoThere));
    }

    const std::string previous = "the previous export";
    std::unique_ptr<ExportWriter> writer;
    TempDir folder;
    fs::path target;
};

TEST_P(ExportTargets, KeepTheUsersLookAlikesBesideThem) {
    const UserLookAlikes users(target);
    writer->write(sampleTable(), ExportOptions{}, target);
    EXPECT_TRUE(users.lost().empty());
    expectOnlyTheTarget(users.names());
}

TEST_P(ExportTargets, ThroughASymbolicLinkWriteTheTargetAndKeepTheLink) {
    fs::create_directory(folder / "real");
    const fs::path real = folder / "real" / target.filename();
    fs::rename(target, real);
    fs::create_symlink(fs::path("real") / real.filename(), target);

    writer->write(sampleTable(), ExportOptions{}, target);

    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_NE(readFile(real), previous);
    EXPECT_EQ(namesIn(folder / "real"), std::vector<std::string>{real.filename().string()});
    expectOnlyTheTarget({"real"});
}

// Every name a folder holds may be exported to, however long its temporaries' names would be.
TEST_P(ExportTargets, WriteTheLongestNamesAFolderHolds) {
    std::vector<std::string> written;
    for (const std::string& letter : {longNameLetters()[0], longNameLetters()[2]})
        for (const std::string& name : longNames(letter, std::string(".") + GetParam().extension)) {
            SCOPED_TRACE(name.size());
            EXPECT_EQ(
                messageOf([&] { writer->write(sampleTable(), ExportOptions{}, folder / name); }),
                "(no error)");
            EXPECT_GT(fs::file_size(folder / name), 0u);
            written.push_back(name);
        }
    expectOnlyTheTarget(written);
}

// A link whose target lies in a folder that does not exist: the message names that folder, not
// the link's own, which exists.
TEST_P(ExportTargets, ThroughALinkIntoAMissingFolderNameThatFolder) {
    fs::create_directory(folder / "names");
    const fs::path link = folder / "names" / target.filename();
    const fs::path missing = folder / "nosuch";
    for (const fs::path& pointsTo :
         {fs::path("../nosuch") / target.filename(), missing / target.filename()}) {
        SCOPED_TRACE(pointsTo.string());
        fs::remove(link);
        fs::create_symlink(pointsTo, link);
        EXPECT_EQ(messageOf([&] { writer->write(sampleTable(), ExportOptions{}, link); }),
                  "Cannot write file '" + link.string() + "': the folder '" + missing.string() +
                      "' does not exist");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(namesIn(folder / "names"), std::vector<std::string>{target.filename().string()});
    }
    expectOnlyTheTarget({"names"});
}

// A read-only file as root sees it (the mode has no write bit) and as an ordinary user sees
// another user's file: both refused with the same message, the file left as it was.
TEST_P(ExportTargets, RefuseAFileTheUserMayNotWriteNamingIt) {
    const std::string expected =
        "Cannot write file '" + target.string() + "': the file is read-only";
    ::chmod(target.c_str(), 0444);
    EXPECT_EQ(messageOf([&] { writer->write(sampleTable(), ExportOptions{}, target); }), expected);
    EXPECT_EQ(readFile(target), previous);

    if (::geteuid() == 0) {
        ::chmod(target.c_str(), 0644);
        ::chmod(folder.path().c_str(), 0777);
        const int code = inChild([&] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                return 90;
            const std::string message =
                messageOf([&] { writer->write(sampleTable(), ExportOptions{}, target); });
            if (message == expected)
                return 0;
            std::cerr << message << '\n';
            return 1;
        });
        EXPECT_EQ(code, 0) << "as an ordinary user";
        EXPECT_EQ(readFile(target), previous);
    }
    expectOnlyTheTarget();
}

// The program and its tools let writes beyond `ulimit -f` fail instead of being killed; each
// export then says the file is too large and leaves the old file and nothing else.
TEST_P(ExportTargets, AFileSizeLimitGivesAFileTooLargeMessage) {
    const ExportTable table = largeTable();
    const int code = inChild([&] {
        failWritesBeyondFileSizeLimit();
        const rlimit limit{16384, 16384};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 91;
        const std::string message =
            messageOf([&] { writer->write(table, ExportOptions{}, target); });
        std::string lower = message;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("too large") != std::string::npos)
            return 0;
        std::cerr << message << '\n';
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(target), previous);
    expectOnlyTheTarget();
}

// A disk that fills up during the export, early or late: the message says so and names the file,
// the old file stays and nothing else is left.
TEST_P(ExportTargets, AFullDiskIsToldAsSuch) {
    const ExportTable table = largeTable();
    const fs::path disk = folder / "disk";
    fs::create_directory(disk);
    const fs::path file = disk / target.filename();
    for (const std::size_t kib : {8, 24, 48}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        const std::optional<std::string> report = onFullDisk(disk, kib * 1024, [&] {
            writeFile(file, previous);
            const std::string message =
                messageOf([&] { writer->write(table, ExportOptions{}, file); });
            std::string names;
            for (const std::string& name : namesIn(disk))
                names += " " + name;
            const bool kept = readFile(file) == previous;
            return message + "\n" + (kept ? "the old file" : "another file") + "\n" + names;
        });
        if (!report)
            GTEST_SKIP() << "this system lets no process mount a file system of its own";
        const std::string message = report->substr(0, report->find('\n'));
        const bool saysWhy = message.find("No space left on device") != std::string::npos ||
                             message.find(" is full") != std::string::npos;
        EXPECT_TRUE(saysWhy) << message;
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_EQ(message.find(".."), std::string::npos) << message;
        EXPECT_EQ(report->substr(report->find('\n')),
                  "\nthe old file\n " + target.filename().string());
    }
}

INSTANTIATE_TEST_SUITE_P(FileFormats, ExportTargets, ::testing::ValuesIn(fileWriters()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tidemark::test
