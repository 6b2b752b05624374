#include "export/BufferedFile.h"

#include "platform/Exceptions.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/TestPaths.h"

#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {
namespace {

using exporting::BufferedFile;

std::string readAll(BufferedFile& file, std::size_t size) {
    std::string out(size, '?');
    out.resize(file.read(out.data(), size));
    return out;
}

class BufferedFileTest : public ::testing::Test {
protected:
    BufferedFileTest() { writeFile(path_, ""); }
    TempDir folder_;
    std::filesystem::path path_ = folder_ / "table.out";
};

// The libraries write their header, seek past it, rewrite it later and read back what they wrote,
// as they would on a file of their own; the disk holds the same bytes once flushed.
TEST_F(BufferedFileTest, BehavesLikeAFileForSeeksReadsAndWrites) {
    BufferedFile file(path_);
    ASSERT_TRUE(file.seek(4, SEEK_SET));
    file.write("tail", 4);
    EXPECT_EQ(file.size(), 8);
    ASSERT_TRUE(file.seek(0, SEEK_SET));
    EXPECT_EQ(readAll(file, 10), std::string("\0\0\0\0tail", 8)) << "a gap is filled with zeros";
    ASSERT_TRUE(file.seek(0, SEEK_SET));
    file.write("he", 2);
    EXPECT_EQ(file.size(), 8) << "an overwrite keeps the length";
    EXPECT_EQ(file.tell(), 2);
    ASSERT_TRUE(file.seek(-3, SEEK_END));
    EXPECT_EQ(readAll(file, 10), "ail") << "a read stops at the end";
    EXPECT_EQ(readAll(file, 10), "");
    ASSERT_TRUE(file.seek(-6, SEEK_CUR));
    EXPECT_EQ(file.tell(), 2);
    EXPECT_FALSE(file.seek(-3, SEEK_CUR)) << "before the start";
    EXPECT_EQ(file.tell(), 2);
    EXPECT_FALSE(file.seek(0, 42));
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(readFile(path_), std::string("he\0\0tail", 8));
    file.truncate();
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(file.tell(), 0);
    EXPECT_EQ(readFile(path_), "");
}

// A flush leaves the blocks in memory; what is written into them afterwards reaches the disk at
// the next flush.
TEST_F(BufferedFileTest, WritesAfterAFlushReachTheDiskAtTheNextFlush) {
    BufferedFile file(path_);
    file.write("first", 5);
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(readFile(path_), "first");
    file.write("second", 6);
    ASSERT_TRUE(file.seek(0, SEEK_SET));
    file.write("F", 1);
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(readFile(path_), "Firstsecond");
}

// pxlib takes a FILE*: through stdio's buffer, seeks and reads must see every byte written
// before them, and the bytes must all be there once the stream is closed.
TEST_F(BufferedFileTest, StreamReadsBackWhatItWroteAcrossSeeks) {
    BufferedFile file(path_);
    std::FILE* stream = file.openStream();
    ASSERT_NE(stream, nullptr);
    const std::string block(5000, 'b');
    ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), stream), block.size());
    ASSERT_EQ(std::fseek(stream, 10, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite("header", 1, 6, stream), 6u);
    EXPECT_EQ(std::ftell(stream), 16);
    ASSERT_EQ(std::fseek(stream, 8, SEEK_SET), 0);
    char back[10] = {};
    ASSERT_EQ(std::fread(back, 1, 10, stream), 10u);
    EXPECT_EQ(std::string(back, 10), "bbheaderbb");
    ASSERT_EQ(std::fseek(stream, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(stream), 5000);
    ASSERT_EQ(std::fwrite("end", 1, 3, stream), 3u);
    ASSERT_EQ(std::fclose(stream), 0);
    ASSERT_TRUE(file.flush());
    const std::string bytes = readFile(path_);
    ASSERT_EQ(bytes.size(), 5003u);
    EXPECT_EQ(bytes.substr(0, 20), "bbbbbbbbbbheaderbbbb");
    EXPECT_EQ(bytes.substr(4998), "bbend");
}

// A file many times larger than the blocks held in memory, written the way the libraries write:
// records appended a byte or a field at a time, the header rewritten and read back after each,
// now and then a look at an earlier record and a write past the end. Every read sees what a file
// held in memory would, and the disk ends with the same bytes.
TEST_F(BufferedFileTest, ALargeFileWrittenBackAndForthEndsAsWritten) {
    BufferedFile file(path_);
    std::string model;
    std::mt19937 random(27);
    const auto put = [&](long long at, const std::string& bytes) {
        ASSERT_TRUE(file.seek(at, SEEK_SET));
        ASSERT_EQ(file.write(bytes.data(), bytes.size()), bytes.size());
        const auto start = static_cast<std::size_t>(at);
        if (model.size() < start + bytes.size())
            model.resize(start + bytes.size(), '\0');
        model.replace(start, bytes.size(), bytes);
    };
    const auto check = [&](long long at, std::size_t size) {
        ASSERT_TRUE(file.seek(at, SEEK_SET));
        const auto start = std::min(static_cast<std::size_t>(at), model.size());
        EXPECT_EQ(readAll(file, size), model.substr(start, size)) << "at " << at;
    };
    put(0, std::string(2048, 'H'));
    for (int record = 0; record < 20000; ++record) {
        const std::string value(1 + random() % 300, static_cast<char>('a' + record % 26));
        const long long end = static_cast<long long>(model.size());
        if (record % 3 == 0)
            for (std::size_t i = 0; i < value.size(); ++i)
                put(end + static_cast<long long>(i), value.substr(i, 1));
        else
            put(end, value);
        put(record % 2048, std::string(1, static_cast<char>(record)));
        check(0, 64);
        if (record % 97 == 0)
            check(static_cast<long long>(random() % model.size()), 5000);
        if (record % 1000 == 999)
            put(static_cast<long long>(model.size()) + 70000, "past the end");
    }
    EXPECT_GT(model.size(), 8u * 64 * 1024 * 4);
    EXPECT_EQ(file.size(), static_cast<long long>(model.size()));
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(file.error(), 0);
    EXPECT_TRUE(readFile(path_) == model);
}

// A write the disk refuses (here the file size limit, as a full disk would) is kept: later writes
// move nothing, so the library sees its write fail, and the error names the file.
TEST_F(BufferedFileTest, AFailedWriteIsKeptAndReported) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100000, 100000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(10);
        BufferedFile file(path_);
        const std::string record(1000, 'r');
        std::size_t moved = record.size();
        for (int i = 0; i < 1000 && moved == record.size(); ++i)
            moved = file.write(record.data(), record.size());
        if (moved == record.size() || file.error() != EFBIG)
            ::_exit(11);
        if (file.write("x", 1) != 0 || file.flush())
            ::_exit(12);
        const std::string message = messageOf([&] { file.checkWritten("Tidemark.dbf"); });
        ::_exit(message == "Cannot write file 'Tidemark.dbf': File too large" ? 0 : 13);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    BufferedFile file(path_);
    EXPECT_NO_THROW(file.checkWritten("Tidemark.dbf")) << "nothing has failed";
}

} // namespace
} // namespace tidemark::test
