#include "engine/results/ResultsSort.h"

#include "engine/text/ShortDate.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace tidemark {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

double numberOf(std::string_view cell) {
    std::string_view digits = cell;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// Positions of day, month and year among the three numbers of a date, from the first letter of
// each in the short date format; the class library's default order where the format names none.
struct FieldOrder {
    int day = 1;
    int month = 0;
    int year = 2;
};

FieldOrder fieldOrderOf(std::string_view format) {
    FieldOrder order;
    int next = 0;
    bool day = false, month = false, year = false;
    char quote = 0;
    for (std::size_t i = 0; i < format.size() && next < 3; ++i) {
        const char c = format[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if ((c == 'd' || c == 'D') && !day) {
            day = true;
            order.day = next++;
        } else if (c == 'M' && !month) {
            month = true;
            order.month = next++;
        } else if ((c == 'y' || c == 'Y') && !year) {
            year = true;
            order.year = next++;
        }
    }
    if (next != 3)
        return FieldOrder{};
    return order;
}

// A date as one number that orders like the date: year, month, day.
double dateKeyOf(std::string_view cell, const FieldOrder& order) {
    long fields[3] = {0, 0, 0};
    int field = -1;
    bool inNumber = false;
    for (char c : cell) {
        if (isDigit(c)) {
            if (!inNumber) {
                if (++field == 3)
                    break;
                inNumber = true;
            }
            if (fields[field] < 100000)
                fields[field] = fields[field] * 10 + (c - '0');
        } else {
            inNumber = false;
        }
    }
    long year = fields[order.year];
    if (year < 100) // two-digit years: 1950 to 2049
        year += year < 50 ? 2000 : 1900;
    return static_cast<double>(year) * 10000.0 + static_cast<double>(fields[order.month]) * 100.0 +
           static_cast<double>(fields[order.day]);
}

struct ColumnKey {
    CellComparison comparison = CellComparison::Text;
    bool ascending = true;
    std::vector<std::string_view> texts; // by model row; the header's slot stays unused
    std::vector<double> numbers;         // by model row, for numbers and dates
};

// Negative, zero or positive as result row a orders before, with or after b in this key.
int compareIn(const ColumnKey& key, int a, int b) {
    const std::string_view left = key.texts[static_cast<std::size_t>(a)];
    const std::string_view right = key.texts[static_cast<std::size_t>(b)];
    int order;
    if (left.empty() || right.empty()) {
        order = left.empty() == right.empty() ? 0 : (left.empty() ? -1 : 1);
    } else if (key.comparison == CellComparison::Text) {
        const int raw = left.compare(right);
        order = raw < 0 ? -1 : (raw > 0 ? 1 : 0);
    } else {
        const double x = key.numbers[static_cast<std::size_t>(a)];
        const double y = key.numbers[static_cast<std::size_t>(b)];
        order = x < y ? -1 : (y < x ? 1 : 0);
    }
    return key.ascending ? order : -order;
}

} // namespace

bool readsAsNumber(std::string_view cell) {
    std::size_t i = 0;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-'))
        ++i;
    const std::size_t digitsFrom = i;
    while (i < cell.size() && isDigit(cell[i]))
        ++i;
    if (i == digitsFrom)
        return false;
    if (i < cell.size() && cell[i] == '.') {
        const std::size_t fractionFrom = ++i;
        while (i < cell.size() && isDigit(cell[i]))
            ++i;
        if (i == fractionFrom)
            return false;
    }
    return i == cell.size();
}

bool looksLikeDate(std::string_view cell) {
    for (std::size_t slash : {std::size_t{1}, std::size_t{2}})
        if (slash + 1 < cell.size() && cell[slash] == '/' && isDigit(cell[slash - 1]) &&
            isDigit(cell[slash + 1]))
            return true;
    return false;
}

CellComparison comparisonOf(const ResultsModel& results, int column) {
    bool numbers = true;
    bool dates = true;
    for (int row = 1; row < results.rowCount() && (numbers || dates); ++row) {
        const std::string& cell = results.cell(column, row);
        if (cell.empty())
            continue;
        numbers = numbers && readsAsNumber(cell);
        dates = dates && looksLikeDate(cell);
    }
    if (numbers)
        return CellComparison::Number;
    return dates ? CellComparison::Date : CellComparison::Text;
}

bool canSortColumn(int column) {
    return column != 3;
}

void SortResults(ResultsModel& results, const std::vector<SortKey>& keys) {
    const int rows = results.rowCount();
    if (rows <= 2 || keys.empty())
        return;
    const FieldOrder dateOrder = fieldOrderOf(shortDateFormat());
    std::vector<ColumnKey> columns;
    columns.reserve(keys.size());
    for (const SortKey& sortKey : keys) {
        ColumnKey& key = columns.emplace_back();
        key.ascending = sortKey.ascending;
        key.comparison = comparisonOf(results, sortKey.column);
        key.texts.resize(static_cast<std::size_t>(rows));
        for (int row = 1; row < rows; ++row)
            key.texts[static_cast<std::size_t>(row)] = results.cell(sortKey.column, row);
        if (key.comparison == CellComparison::Text)
            continue;
        key.numbers.resize(static_cast<std::size_t>(rows));
        for (int row = 1; row < rows; ++row) {
            const std::string_view cell = key.texts[static_cast<std::size_t>(row)];
            if (!cell.empty())
                key.numbers[static_cast<std::size_t>(row)] =
                    key.comparison == CellComparison::Number ? numberOf(cell)
                                                             : dateKeyOf(cell, dateOrder);
        }
    }
    std::vector<int> order(static_cast<std::size_t>(rows - 1));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const ColumnKey& key : columns)
            if (const int c = compareIn(key, a, b); c != 0)
                return c < 0;
        return false;
    });
    if (std::is_sorted(order.begin(), order.end()))
        return;
    results.reorderResultRows(order);
}

bool ResultsSorter::headerClick(ResultsModel& results, int column, bool shift) {
    if (column < 0 || column >= ResultsModel::columnCount || !canSortColumn(column) ||
        results.rowCount() <= 2)
        return false;
    const auto existing = std::find_if(keys_.begin(), keys_.end(),
                                       [&](const SortKey& key) { return key.column == column; });
    if (shift) {
        if (existing != keys_.end())
            existing->ascending = !existing->ascending;
        else
            keys_.push_back(SortKey{column, true});
    } else if (keys_.size() == 1 && existing != keys_.end()) {
        existing->ascending = !existing->ascending;
    } else {
        keys_ = {SortKey{column, true}};
    }
    SortResults(results, keys_);
    return true;
}

} // namespace tidemark
