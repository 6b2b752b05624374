#include "export/MemoryFile.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace tidemark::test {
namespace {

using exporting::MemoryFile;

std::string readAll(MemoryFile& file, std::size_t size) {
    std::string out(size, '?');
    out.resize(file.read(out.data(), size));
    return out;
}

// The libraries write their header, seek past it, rewrite it later and read back what they wrote,
// as they would on a real file.
TEST(MemoryFile, BehavesLikeAFileForSeeksReadsAndWrites) {
    MemoryFile file;
    ASSERT_TRUE(file.seek(4, SEEK_SET));
    file.write("tail", 4);
    EXPECT_EQ(file.bytes(), std::string("\0\0\0\0tail", 8)) << "a gap is filled with zeros";
    ASSERT_TRUE(file.seek(0, SEEK_SET));
    file.write("he", 2);
    EXPECT_EQ(file.bytes(), std::string("he\0\0tail", 8)) << "an overwrite keeps the length";
    EXPECT_EQ(file.tell(), 2);
    ASSERT_TRUE(file.seek(-3, SEEK_END));
    EXPECT_EQ(readAll(file, 10), "ail") << "a read stops at the end";
    EXPECT_EQ(readAll(file, 10), "");
    ASSERT_TRUE(file.seek(-6, SEEK_CUR));
    EXPECT_EQ(file.tell(), 2);
    EXPECT_FALSE(file.seek(-3, SEEK_CUR)) << "before the start";
    EXPECT_EQ(file.tell(), 2);
    EXPECT_FALSE(file.seek(0, 42));
    file.truncate();
    EXPECT_EQ(file.bytes(), "");
    EXPECT_EQ(file.tell(), 0);
}

// pxlib takes a FILE*: through stdio's buffer, seeks and reads must see every byte written
// before them, and the bytes must all be there once the stream is closed.
TEST(MemoryFile, StreamReadsBackWhatItWroteAcrossSeeks) {
    MemoryFile file;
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
    ASSERT_EQ(file.bytes().size(), 5003u);
    EXPECT_EQ(file.bytes().substr(0, 20), "bbbbbbbbbbheaderbbbb");
    EXPECT_EQ(file.bytes().substr(4998), "bbend");
}

} // namespace
} // namespace tidemark::test
