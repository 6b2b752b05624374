#include "engine/results/ResultsFile.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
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

// Splits the bytes into lines ended by CR LF, a lone LF or a lone CR; a last line without an
// end counts too.
class LineReader final {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

    bool next(std::string_view& line) {
        if (position_ >= bytes_.size())
            return false;
        std::size_t end = position_;
        while (end < bytes_.size() && bytes_[end] != '\n' && bytes_[end] != '\r')
            ++end;
        if (end == bytes_.size()) {
            line = bytes_.substr(position_);
            position_ = bytes_.size();
            return true;
        }
        line = bytes_.substr(position_, end - position_);
        position_ = end + 1;
        if (bytes_[end] == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n')
            ++position_;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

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

std::string readWholeFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFileError(cannotOpen + fileName);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw EFileError(cannotOpen + fileName);
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 65536); // the file grew while being read
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw EFileError(std::strerror(error));
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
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
        throw EFileError(std::strerror(error.error()));
    }
}

void ResultsFile::open(const std::string& fileName, ResultsModel& results, ColumnWidths& widths) {
    const std::string bytes = readWholeFile(fileName);
    read(bytes, fileName, results, widths);
}

void ResultsFile::read(std::string_view bytes, const std::string& fileName, ResultsModel& results,
                       ColumnWidths& widths) {
    constexpr long long modelColumns = ResultsModel::columnCount;
    LineReader lines(bytes);
    std::string_view line;
    if (!lines.next(line))
        return; // an empty file changes nothing

    long long fileColumns = modelColumns;
    long long fileRows = results.rowCount();
    if (!line.empty()) {
        const std::size_t comma = line.find(',');
        fileColumns = comma == std::string_view::npos ? 0 : lenientNumber(line.substr(0, comma));
        fileRows = comma == std::string_view::npos ? 0 : lenientNumber(line.substr(comma + 1));
        if (fileColumns < 1 || fileRows < 1 || fileColumns > maxColumnCount ||
            fileRows > maxRowCount)
            throw EFileError(corruptFile + fileName);
    }

    // Built aside and swapped in at the end, so the grid never shows half a file. The grid keeps
    // its six columns: columns the file lacks show empty, columns beyond the sixth are dropped;
    // a single-row file leaves the header and one empty row.
    const long long keptColumns = std::min(fileColumns, modelColumns);
    const auto modelRows = static_cast<std::size_t>(std::max<long long>(fileRows, 2));
    std::vector<ResultsModel::Row> rows;
    rows.reserve(modelRows);
    for (std::size_t row = 0; row < modelRows; ++row) {
        ResultsModel::Row& copy = rows.emplace_back();
        if (row >= static_cast<std::size_t>(fileRows) ||
            row >= static_cast<std::size_t>(results.rowCount()))
            continue;
        for (long long column = 0; column < keptColumns; ++column)
            copy[static_cast<std::size_t>(column)] =
                results.cell(static_cast<int>(column), static_cast<int>(row));
    }
    ColumnWidths newWidths = widths;
    newWidths.resize(static_cast<std::size_t>(modelColumns), 64);

    while (lines.next(line)) {
        if (line.starts_with("cw")) {
            const std::size_t comma = line.find(',');
            if (comma == std::string_view::npos)
                continue; // never written: skipped rather than read as column 0
            const long long column = comma > 3 ? lenientNumber(line.substr(3, comma - 3)) : 0;
            const long long width = lenientNumber(line.substr(comma + 1));
            if (column >= 0 && column < keptColumns && width >= 0 && width <= maxColumnWidth)
                newWidths[static_cast<std::size_t>(column)] = static_cast<int>(width);
            continue;
        }
        const std::size_t first = line.find(',');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(',', first + 1);
        if (second == std::string_view::npos)
            continue; // never written (an empty line, a cut line): skipped, not cell (0, 0)
        const long long column = lenientNumber(line.substr(0, first));
        const long long row = lenientNumber(line.substr(first + 1, second - first - 1));
        if (column < 0 || column >= keptColumns || row < 0 || row >= fileRows)
            continue;
        decodeCellText(line.substr(second + 1),
                       rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
    }

    results.replaceRows(std::move(rows));
    widths = std::move(newWidths);
}

} // namespace tidemark
