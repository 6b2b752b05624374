/*
 * Checks readWholeFile and ReadableFile: whole reads limited by a byte bound, reads streamed in
 * blocks, and refusals. A refusal comes as EFileReadError with a message naming the path.
 * missing() and reason() tell a missing file from one that is not regular. A parameterised suite
 * runs over every hostile file kind the support code lists and requires each one to be refused
 * quickly.
 */
#include "platform/files/ReadableFile.h"

#include "tests/support/ErrorMessage.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestPaths.h"

#include <string>

#include <gtest/gtest.h>

using namespace tidemark;
using tidemark::test::messageOf;
using tidemark::test::TempDir;
using tidemark::test::writeFile;

namespace {

class ReadableFileRefuses : public testing::TestWithParam<tidemark::test::HostileFileCase> {};

// finishesWithoutHanging guards against kinds such as a fifo, where an open or read could
// otherwise block with no writer on the other end.
TEST_P(ReadableFileRefuses, WhatIsNoRegularFileAtOnceNamingIt) {
    TempDir folder;
    const auto path = folder / "settings.ini";
    tidemark::test::makeHostileFile(path, GetParam().kind);
    std::string message;
    EXPECT_TRUE(tidemark::test::finishesWithoutHanging(
        [&] { message = messageOf([&] { readWholeFile(path, 1024); }); }, path));
    EXPECT_EQ(message, "Cannot read \"" + path.string() + "\": it is not a regular file.");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadableFileRefuses,
                         testing::ValuesIn(tidemark::test::hostileFileCases()),
                         tidemark::test::HostileFileCaseName{});

TEST(ReadableFile, ReadsARegularFileWholeAndThroughALink) {
    TempDir folder;
    // Each byte is i * 7 cut to a char, so the data holds zero bytes and spans many 4096-byte
    // blocks. A read that stopped at a zero byte or dropped a block would not compare equal.
    std::string bytes(100'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    writeFile(folder / "data", bytes);
    std::filesystem::create_symlink(folder / "data", folder / "link");
    // A bound equal to the file's size is allowed, and reading through the link yields the
    // target's bytes.
    EXPECT_TRUE(readWholeFile(folder / "data", bytes.size()) == bytes);
    EXPECT_TRUE(readWholeFile(folder / "link", bytes.size()) == bytes);
    writeFile(folder / "empty", "");
    EXPECT_EQ(readWholeFile(folder / "empty", 0), "");

    ReadableFile file(folder / "data");
    EXPECT_EQ(file.size(), bytes.size());
    char block[4096];
    std::string streamed;
    // read returns 0 at the end of the file, which ends the loop.
    while (const std::size_t got = file.read(block, sizeof block))
        streamed.append(block, got);
    EXPECT_TRUE(streamed == bytes);
}

TEST(ReadableFile, AFileBeyondItsBoundIsRefusedWithoutBeingRead) {
    TempDir folder;
    const auto path = folder / "huge.ini";
    // A hole of 1 GiB: reading it whole would cost that much memory.
    tidemark::test::makeSparseFile(path, "[S]\r\n", 1ULL << 30);
    std::string message;
    // Growth under 64 MiB shows the 1 GiB file was refused from its size without being read into
    // memory.
    const long long growth = tidemark::test::peakMemoryGrowth(
        [&] { message = messageOf([&] { readWholeFile(path, 4 * 1024 * 1024); }); });
    EXPECT_EQ(message, "Cannot read \"" + path.string() + "\": it is larger than 4 MiB.");
    EXPECT_LT(growth, 64LL << 20);
    // With a bound of 4, five bytes are refused and the limit is given in bytes rather than MiB. A
    // bound of 5 fits exactly and the file is read.
    writeFile(path, "12345");
    EXPECT_EQ(messageOf([&] { readWholeFile(path, 4); }),
              "Cannot read \"" + path.string() + "\": it is larger than 4 bytes.");
    EXPECT_EQ(readWholeFile(path, 5), "12345");
}

TEST(ReadableFile, TellsAMissingFileFromOneThatCannotBeRead) {
    TempDir folder;
    const auto missing = folder / "missing.ini";
    // A missing file must throw EFileReadError with missing() true.
    try {
        readWholeFile(missing, 10);
        FAIL() << "no error";
    } catch (const EFileReadError& error) {
        EXPECT_TRUE(error.missing());
        EXPECT_EQ(error.message(),
                  "Cannot read \"" + missing.string() + "\": No such file or directory.");
    }
    // A fifo exists but is not regular, so missing() is false and the reason is notRegularFile.
    tidemark::test::makeHostileFile(folder / "fifo", tidemark::test::HostileFile::fifo);
    try {
        readWholeFile(folder / "fifo", 10);
        FAIL() << "no error";
    } catch (const EFileReadError& error) {
        EXPECT_FALSE(error.missing());
        EXPECT_EQ(error.reason(), EFileReadError::Reason::notRegularFile);
    }
}

} // namespace
