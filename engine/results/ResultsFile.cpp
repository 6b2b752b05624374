#include "engine/results/ResultsFile.h"

#include "engine/results/ResultsFileLines.h"
#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ReadableFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

const std::string cannotCreate = "Cannot Create ";
const std::string cannotOpen = "Cannot open file ";
const std::string corruptFile = "File contains no data or corrupt file ";

// Widths beyond what a window system can show are damage, not a column.
constexpr long long maxColumnWidth = 32767;

void appendNumber(std::string& out, long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

bool needsLineBreakEncoding(const std::string& text) {
    // A text with LF but no CR is encoded too, so that no cell can ever split its line.
    return text.find_first_of("\r\n") != std::string::npos;
}

void appendCellText(std::string& out, const std::string& text) {
    if (!needsLineBreakEncoding(text)) {
        out += text;
        return;
    }
    const std::size_t start = out.size();
    out += text;
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\r')
            out[i] = '\t';
        else if (out[i] == '\n')
            out[i] = '\b';
    }
}

// Leading blanks, an optional sign, then decimal digits up to the first other character; no
// digits reads as 0. Saturates far beyond any count the grid accepts.
long long lenientNumber(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    constexpr long long saturation = 1'000'000'000'000LL;
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min(saturation, value * 10 + (field[i] - '0'));
    return negative ? -value : value;
}

void decodeCellText(std::string_view stored, std::string& text) {
    text.assign(stored);
    if (text.find('\b') != std::string::npos) {
        for (char& c : text) {
            if (c == '\t')
                c = '\r';
            else if (c == '\b')
                c = '\n';
        }
    }
    // The grid holds single-line cells.
    const std::size_t cut = text.find('\r');
    if (cut != std::string::npos)
        text.resize(cut);
}

// The grid a file gives, built aside from the shown one while the lines arrive and swapped in
// once the last line is read, so the grid never shows half a file and a failure leaves it as it
// was.
class FileGrid final {
public:
    // Raises "File contains no data or corrupt file" for a size line that gives no grid.
    FileGrid(std::string_view sizeLine, const std::string& fileName, const ResultsModel& results,
             const ColumnWidths& widths);

    void take(std::string_view line);
    void commit(ResultsModel& results, ColumnWidths& widths);

private:
    void takeWidth(std::string_view line);
    void takeCell(std::string_view line);

    long long fileRows_ = 0;
    long long keptColumns_ = 0;
    ResultsModel::HeldRows rows_;
    ColumnWidths widths_;
};

FileGrid::FileGrid(std::string_view sizeLine, const std::string& fileName,
                   const ResultsModel& results, const ColumnWidths& widths) {
    constexpr long long modelColumns = ResultsModel::columnCount;
    long long fileColumns = modelColumns;
    fileRows_ = results.rowCount();
    if (!sizeLine.empty()) {
        const std::size_t comma = sizeLine.find(',');
        fileColumns =
            comma == std::string_view::npos ? 0 : lenientNumber(sizeLine.substr(0, comma));
        fileRows_ = comma == std::string_view::npos ? 0 : lenientNumber(sizeLine.substr(comma + 1));
        if (fileColumns < 1 || fileRows_ < 1 || fileColumns > ResultsFile::maxColumnCount ||
            fileRows_ > ResultsFile::maxResultRows + 1)
            throw EFileError(corruptFile + fileName);
    }
    // The grid keeps its six columns: columns the file lacks show empty, columns beyond the sixth
    // are dropped; a single-row file leaves the header and one empty row. Cells that no line
    // names keep what the grid shows now.
    keptColumns_ = std::min(fileColumns, modelColumns);
    const auto modelRows = static_cast<std::size_t>(std::max<long long>(fileRows_, 2));
    const auto keptRows = std::min<long long>(fileRows_, results.rowCount());
    rows_.reserve(modelRows);
    for (std::size_t row = 0; row < modelRows; ++row) {
        ResultsModel::Row& copy = *rows_.emplace_back(std::make_unique<ResultsModel::Row>());
        if (static_cast<long long>(row) >= keptRows)
            continue;
        for (long long column = 0; column < keptColumns_; ++column)
            copy[static_cast<std::size_t>(column)] =
                results.cell(static_cast<int>(column), static_cast<int>(row));
    }
    widths_ = widths;
    widths_.resize(static_cast<std::size_t>(modelColumns), 64);
}

void FileGrid::take(std::string_view line) {
    if (line.starts_with("cw"))
        takeWidth(line);
    else
        takeCell(line);
}

void FileGrid::takeWidth(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos)
        return; // never written: skipped rather than read as column 0
    const long long column = comma > 3 ? lenientNumber(line.substr(3, comma - 3)) : 0;
    const long long width = lenientNumber(line.substr(comma + 1));
    if (column >= 0 && column < keptColumns_ && width >= 0 && width <= maxColumnWidth)
        widths_[static_cast<std::size_t>(column)] = static_cast<int>(width);
}

void FileGrid::takeCell(std::string_view line) {
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (second == std::string_view::npos)
        return; // never written (an empty line, a cut line): skipped, not cell (0, 0)
    const long long column = lenientNumber(line.substr(0, first));
    const long long row = lenientNumber(line.substr(first + 1, second - first - 1));
    if (column < 0 || column >= keptColumns_ || row < 0 || row >= fileRows_)
        return;
    decodeCellText(line.substr(second + 1),
                   (*rows_[static_cast<std::size_t>(row)])[static_cast<std::size_t>(column)]);
}

void FileGrid::commit(ResultsModel& results, ColumnWidths& widths) {
    results.replaceRows(std::move(rows_));
    widths = std::move(widths_);
}

void readLines(ResultsFileLines& lines, const std::string& fileName, ResultsModel& results,
               ColumnWidths& widths) {
    std::string_view line;
    if (!lines.next(line))
        return; // an empty file changes nothing
    FileGrid grid(line, fileName, results, widths);
    while (lines.next(line))
        grid.take(line);
    grid.commit(results, widths);
}

} // namespace

std::string ResultsFile::format(const ResultsModel& results, const ColumnWidths& widths) {
    constexpr int columns = ResultsModel::columnCount;
    if (widths.size() != static_cast<std::size_t>(columns))
        throw std::invalid_argument("one width per results column is needed");
    const int rows = results.rowCount();

    std::size_t estimate = 64 + 16 * columns;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            estimate += results.cell(column, row).size() + 16;

    std::string out;
    out.reserve(estimate);
    appendNumber(out, columns);
    out += ',';
    appendNumber(out, rows);
    out += "\r\n";
    for (int column = 0; column < columns; ++column) {
        out += "cw ";
        appendNumber(out, column);
        out += ',';
        appendNumber(out, widths[static_cast<std::size_t>(column)]);
        out += "\r\n";
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::string& text = results.cell(column, row);
            if (text.empty())
                continue;
            appendNumber(out, column);
            out += ',';
            appendNumber(out, row);
            out += ',';
            appendCellText(out, text);
            out += "\r\n";
        }
    }
    return out;
}

void ResultsFile::save(const std::string& fileName, const ResultsModel& results,
                       const ColumnWidths& widths) {
    const long long resultRows = results.rowCount() - 1;
    if (resultRows > maxResultRows)
        throw EFileError("Cannot save " + fileName + ": a results file holds at most " +
                         std::to_string(maxResultRows) + " results, the grid has " +
                         std::to_string(resultRows) + ". Delete some and save again.");
    const std::string bytes = format(results, widths);
    // Replacing by rename would go around a read-only file or a folder of that name; creating the
    // file in place would not.
    struct stat existing {};
    if (::stat(fileName.c_str(), &existing) == 0) {
        const int fd = S_ISREG(existing.st_mode)
                           ? ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK)
                           : -1;
        if (fd < 0)
            throw EFileError(cannotCreate + fileName);
        ::close(fd);
    }
    try {
        writeFileAtomically(fileName, bytes);
    } catch (const EAtomicWriteError& error) {
        if (error.step() == EAtomicWriteError::Step::create)
            throw EFileError(cannotCreate + fileName);
        throw EFileError("Cannot save " + fileName + ": " + std::strerror(error.error()));
    }
}

void ResultsFile::open(const std::string& fileName, ResultsModel& results, ColumnWidths& widths) {
    std::optional<ReadableFile> file;
    try {
        file.emplace(fileName);
    } catch (const EFileReadError&) {
        throw EFileError(cannotOpen + fileName);
    }
    ResultsFileLines lines([&](char* buffer, std::size_t capacity) {
        try {
            return file->read(buffer, capacity);
        } catch (const EFileReadError& error) {
            throw EFileError(std::strerror(error.error()));
        }
    });
    readLines(lines, fileName, results, widths);
}

void ResultsFile::read(std::string_view bytes, const std::string& fileName, ResultsModel& results,
                       ColumnWidths& widths) {
    ResultsFileLines lines([&bytes](char* buffer, std::size_t capacity) {
        const std::size_t size = std::min(capacity, bytes.size());
        std::memcpy(buffer, bytes.data(), size);
        bytes.remove_prefix(size);
        return size;
    });
    readLines(lines, fileName, results, widths);
}

} // namespace tidemark
