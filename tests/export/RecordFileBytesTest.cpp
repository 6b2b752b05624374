#include "export/DbfWriter.h"
#include "export/ParadoxWriter.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/TestPaths.h"

#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>

namespace tidemark::test {
namespace {

using namespace exporting;

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string hex;
    for (const unsigned char byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

ExportTable noRows() {
    ExportTable table = sampleTable();
    table.rows.clear();
    return table;
}

// Cells at the edges of both formats: empty cells and texts, the widest text a dBase field holds,
// the largest long integers, text outside the code page, dates from the first century to the last
// day of 9999, and a column wider than its values.
ExportTable edgeCells() {
    ExportTable table = sampleTable();
    table.columns[4].width = 200;
    const std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    table.rows = {
        {std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
         std::monostate{}},
        {ExportDate{1, 1, 1}, std::int64_t{-largest}, std::int64_t{0}, std::string(),
         std::string("\xE2\x82\xAC \xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC"), std::string(254, 'w')},
        {ExportDate{9999, 12, 31}, largest, std::int64_t{-1}, std::string("\xFF\xFE raw bytes"),
         std::string(), std::string("term")},
        {ExportDate{2000, 2, 29}, std::int64_t{7}, std::monostate{}, std::string(" padded "),
         std::monostate{}, std::monostate{}},
    };
    return table;
}

// More rows than any buffer of a few blocks holds, and many Paradox data blocks.
ExportTable manyRows() {
    const ExportTable sample = sampleTable();
    ExportTable table = sample;
    table.rows.clear();
    for (int r = 0; r < 20000; ++r) {
        ExportRow row = sample.rows[static_cast<std::size_t>(r) % sample.rows.size()];
        row[0] = ExportDate{1990 + r % 37, 1 + r % 12, 1 + r % 28};
        row[1] = std::int64_t{r + 1};
        row[3] = "http://www.example" + std::to_string(r % 500) + ".com/page/" + std::to_string(r);
        table.rows.push_back(row);
    }
    return table;
}

struct BytesCase {
    const char* name;
    WriterFactory writer;
    const char* fileName;
    std::function<ExportTable()> table;
    std::string sha256;
};

void PrintTo(const BytesCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordFileBytes : public ::testing::TestWithParam<BytesCase> {};

// The bytes of a file that change from export to export whatever the table: a header's time of
// the last change (a date in dBase), and the memory addresses pxlib leaves in a Paradox header
// where Paradox keeps its own pointers (to the table's name and the field list, the name and each
// field name).
void clearChangingBytes(std::string& bytes, bool dbase) {
    if (dbase) {
        ASSERT_GT(bytes.size(), 4u);
        bytes.replace(1, 3, 3, '\0');
        return;
    }
    ASSERT_GT(bytes.size(), 0x78u);
    bytes.replace(0x30, 8, 8, '\0');
    bytes.replace(0x60, 4, 4, '\0');
    const std::size_t fields =
        static_cast<unsigned char>(bytes[0x21]) + 256u * static_cast<unsigned char>(bytes[0x22]);
    const std::size_t pointers = 0x78 + 2 * fields;
    ASSERT_GT(bytes.size(), pointers + 4 + 4 * fields);
    bytes.replace(pointers, 4 + 4 * fields, 4 + 4 * fields, '\0');
}

// The files are byte for byte those the writers made when they built the whole file in memory
// before writing it out: the digests were taken from that version's files.
TEST_P(RecordFileBytes, AreTheBytesOfTheWholeFileWriter) {
    ASSERT_GE(sodium_init(), 0);
    const BytesCase& c = GetParam();
    TempDir folder;
    const auto file = folder / c.fileName;
    c.writer()->write(c.table(), ExportOptions{}, file);
    std::string bytes = readFile(file);
    clearChangingBytes(bytes, std::string(c.fileName).ends_with(".dbf"));
    EXPECT_EQ(sha256Hex(bytes), c.sha256) << bytes.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RecordFileBytes,
    ::testing::Values(
        BytesCase{"DbaseSample", &makeWriterOf<DbfWriter>, "Tidemark.dbf", sampleTable,
                  "eb04db7e358ce89f88f7e939ded031bbb2ac50073f642b55aa210b138ce5b189"},
        BytesCase{"DbaseNoRows", &makeWriterOf<DbfWriter>, "Tidemark.dbf", noRows,
                  "0d0e95fce8655ed449dbe4a5d81f4d2fc2f9e04390c025ecdb181b704545f585"},
        BytesCase{"DbaseEdgeCells", &makeWriterOf<DbfWriter>, "Tidemark.dbf", edgeCells,
                  "1a61b476a936f56eaf439b358e446a7b4f4d2e940e4a875990685225ca6ad2c0"},
        BytesCase{"DbaseManyRows", &makeWriterOf<DbfWriter>, "Tidemark.dbf", manyRows,
                  "7e8f3058d0c170df3571ccaa4cd6c2d1e24ebb924ccc18e68f2f3f7a5dbbe080"},
        BytesCase{"ParadoxSample", &makeWriterOf<ParadoxWriter>, "Tidemark.db", sampleTable,
                  "e093c9a94f6483d50260d211b8b5cbbab658ab64f170a63dd6909c1317a5be11"},
        BytesCase{"ParadoxNoRows", &makeWriterOf<ParadoxWriter>, "Tidemark.db", noRows,
                  "b401f671da60112a7c0368f9e4c7caa1b29eaa6af78d14fac0a4ca833844f508"},
        BytesCase{"ParadoxEdgeCells", &makeWriterOf<ParadoxWriter>, "Tidemark.db", edgeCells,
                  "8398794e3e2487890a8639ca6173fd0af57dc2017a9ff494e099b819bbaaeec1"},
        BytesCase{"ParadoxManyRows", &makeWriterOf<ParadoxWriter>, "Tidemark.db", manyRows,
                  "480e021a3bc6ab5aad5a32d4ff0060876506a66af7d541e74570a9095cd22c51"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tidemark::test
