/*
 * Sorts the result rows of a ResultsModel by one or more columns and keeps the header-click rules
 * that choose those columns. For each distinct key, comparisonOf scans the column's non-empty
 * result cells once to choose number, date or byte comparison. SortResults then turns every cell
 * into a Slot holding either its parsed value or a pointer to its bytes. The slots are packed per
 * row into fixed-size Records, stable-sorted, and the resulting row order goes to
 * reorderResultRows in one call. Date reading depends on shortDateFormat, which gives both the
 * separator and the positions of day, month and year.
 */
#include "engine/results/ResultsSort.h"

#include "engine/text/ShortDate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace tidemark {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// from_chars takes no leading '+', which readsAsNumber accepts, so the sign is dropped first; a
// cell that fails to parse leaves the value at 0.
double numberOf(std::string_view cell) {
    std::string_view digits = cell;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// Three numbers of one to four digits joined by the separator (blanks may follow it), nothing
// else: a Date cell written in a short date format that does not use "/".
bool hasDateShape(std::string_view cell, char separator) {
    // Example with separator '-': "2025-10-9" and "9- 10- 2025" pass. "20251-1-1" fails because
    // the digit loop stops after four digits and the next byte is then not the separator.
    std::size_t at = 0;
    for (int field = 0; field < 3; ++field) {
        if (field > 0 && (at == cell.size() || cell[at++] != separator))
            return false;
        while (field > 0 && at < cell.size() && cell[at] == ' ')
            ++at;
        const std::size_t start = at;
        while (at < cell.size() && isDigit(cell[at]) && at - start < 4)
            ++at;
        if (at == start)
            return false;
    }
    return at == cell.size();
}

// Positions of day, month and year among the three numbers of a date, from the first letter of
// each in the short date format; the class library's default order where the format names none.
struct FieldOrder {
    int day = 1;
    int month = 0;
    int year = 2;
};

// Text inside single or double quotes is skipped, and only the first d/D, M and y/Y count, so
// lowercase m is not read as a month. Example: "yyyy-MM-dd" gives year 0, month 1, day 2. If fewer
// than three fields are found, the whole default order is returned, so a partial order is never
// mixed with defaults.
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
    // Collects up to three digit runs; any other byte only ends a run, and a fourth run stops the
    // scan. A field stops growing once it reaches 100000, so long runs cannot overflow the long.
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
    // Example with "dd.MM.yy" and "9.10.25": fields are {9, 10, 25}, year 25 becomes 2025, and the
    // key is 2025*10000 + 10*100 + 9 = 20251009. Months and days below 100 keep the year dominant.
    long year = fields[order.year];
    if (year < 100) // two-digit years: 1950 to 2049
        year += year < 50 ? 2000 : 1900;
    return static_cast<double>(year) * 10000.0 + static_cast<double>(fields[order.month]) * 100.0 +
           static_cast<double>(fields[order.day]);
}

// One sort key of one row, taken out of the cell once: its bytes for text, its value for numbers
// and dates. `size` 0 marks an empty cell.
struct Slot {
    // Only one member holds a value per slot: data for text columns, number otherwise, chosen by
    // the column's KeyRule. Text slots point into the model's cell strings, so the model must not
    // change between filling the slots and sorting.
    union {
        double number;              // numbers and dates
        const char* data = nullptr; // text
    };
    std::size_t size = 0;
};

struct KeyRule {
    bool text = true;
    bool ascending = true;
};

// Empty cells compare equal to each other and before any non-empty cell, whatever the kind; a
// descending key reverses that as well. Example: "ab" against "abc" gives 0 from memcmp over 2
// bytes, so the shorter comes first.
int compareSlots(const Slot& a, const Slot& b, bool text) {
    if (a.size == 0 || b.size == 0)
        return (a.size == 0) == (b.size == 0) ? 0 : (a.size == 0 ? -1 : 1);
    if (text) {
        // Raw bytes, unsigned, as memcmp compares them.
        if (const int c = std::memcmp(a.data, b.data, std::min(a.size, b.size)); c != 0)
            return c < 0 ? -1 : 1;
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    }
    return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
}

// The rows' keys side by side with their row, so the sort moves small records through memory in
// order instead of chasing every cell for every comparison.
template <std::size_t K> struct Record {
    std::array<Slot, K> slots;
    int row;
};

template <std::size_t K>
std::vector<int> sortedOrder(const std::vector<std::vector<Slot>>& slots,
                             const std::vector<KeyRule>& rules) {
    // slots[key][i] belongs to model row i + 1, so every key column has rowCount() - 1 entries and
    // the row count is taken from the first.
    const std::size_t rows = slots.front().size();
    std::vector<Record<K>> records(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t key = 0; key < K; ++key)
            records[row].slots[key] = slots[key][row];
        // Stored as the model row so that the order can go to reorderResultRows unchanged.
        records[row].row = static_cast<int>(row) + 1;
    }
    std::array<KeyRule, K> rule;
    // Needs at least K rules; SortResults pushes one rule per distinct key.
    std::copy_n(rules.begin(), K, rule.begin());
    // Stable, so rows equal in every key keep their order. Descending flips the comparison only
    // for its own key, so directions can differ from key to key.
    std::stable_sort(
        records.begin(), records.end(), [&rule](const Record<K>& a, const Record<K>& b) {
            for (std::size_t key = 0; key < K; ++key)
                if (const int c = compareSlots(a.slots[key], b.slots[key], rule[key].text); c != 0)
                    return rule[key].ascending ? c < 0 : c > 0;
            return false;
        });
    std::vector<int> order(rows);
    for (std::size_t row = 0; row < rows; ++row)
        order[row] = records[row].row;
    return order;
}

} // namespace

// The '.' must be followed by at least one digit and the integer part must have digits, so "3."
// and ".5" fail, as do blanks and exponent forms.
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

// Example: "9/10/2025" has '/' at byte 1 and "10/9/2025" at byte 2, each between digits; only
// those two positions are checked.
bool looksLikeDate(std::string_view cell, char separator) {
    for (std::size_t slash : {std::size_t{1}, std::size_t{2}})
        if (slash + 1 < cell.size() && cell[slash] == '/' && isDigit(cell[slash - 1]) &&
            isDigit(cell[slash + 1]))
            return true;
    // Year-first and unpadded dates ("2025/10/9") have no "/" at those bytes.
    return hasDateShape(cell, separator);
}

// Example: "dd.MM.yyyy" gives '.' and "yyyy-MM-dd" gives '-'.
char dateSeparatorOf(std::string_view format) {
    const auto found = std::find_if(format.begin(), format.end(), [](char c) {
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    });
    return found == format.end() ? '/' : *found;
}

// Empty cells are skipped, so a column holding only empty cells counts as numbers. The scan stops
// once both numbers and dates are ruled out, and numbers are checked first.
CellComparison comparisonOf(const ResultsModel& results, int column) {
    const char separator = dateSeparatorOf(shortDateFormat());
    bool numbers = true;
    bool dates = true;
    for (int row = 1; row < results.rowCount() && (numbers || dates); ++row) {
        const std::string& cell = results.cell(column, row);
        if (cell.empty())
            continue;
        numbers = numbers && readsAsNumber(cell);
        dates = dates && looksLikeDate(cell, separator);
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
    // With at most one result row there is nothing to reorder.
    if (rows <= 2 || keys.empty())
        return;
    // A column named again cannot change the order its first mention gave.
    std::vector<SortKey> distinct;
    // Keeps the first mention of each column, along with its direction.
    for (const SortKey& key : keys)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const SortKey& seen) { return seen.column == key.column; }))
            distinct.push_back(key);
    const FieldOrder dateOrder = fieldOrderOf(shortDateFormat());
    std::vector<std::vector<Slot>> slots;
    std::vector<KeyRule> rules;
    for (const SortKey& key : distinct) {
        const CellComparison comparison = comparisonOf(results, key.column);
        rules.push_back(KeyRule{comparison == CellComparison::Text, key.ascending});
        // One Slot per result row. slot.size keeps the cell length so that empty cells stay empty
        // for every kind; their number is set to 0 only to keep it defined.
        std::vector<Slot>& column = slots.emplace_back(static_cast<std::size_t>(rows - 1));
        for (int row = 1; row < rows; ++row) {
            const std::string& cell = results.cell(key.column, row);
            Slot& slot = column[static_cast<std::size_t>(row - 1)];
            slot.size = cell.size();
            if (comparison == CellComparison::Text)
                slot.data = cell.data();
            else if (comparison == CellComparison::Number)
                slot.number = cell.empty() ? 0 : numberOf(cell);
            else
                slot.number = cell.empty() ? 0 : dateKeyOf(cell, dateOrder);
        }
    }
    std::vector<int> order;
    // Dispatches to a fixed key count so that Records hold plain arrays. With columns in range
    // there are at most columnCount distinct keys, so the default case handles six.
    switch (distinct.size()) {
    case 1:
        order = sortedOrder<1>(slots, rules);
        break;
    case 2:
        order = sortedOrder<2>(slots, rules);
        break;
    case 3:
        order = sortedOrder<3>(slots, rules);
        break;
    case 4:
        order = sortedOrder<4>(slots, rules);
        break;
    case 5:
        order = sortedOrder<5>(slots, rules);
        break;
    default:
        order = sortedOrder<ResultsModel::columnCount>(slots, rules);
        break;
    }
    // An order of 1, 2, ..., n means no row moved; returning here avoids a reorder and its
    // notifications.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    results.reorderResultRows(order);
}

bool ResultsSorter::headerClick(ResultsModel& results, int column, bool shift) {
    // For an unsortable column or a single result row, the keys are left untouched and nothing is
    // sorted.
    if (column < 0 || column >= ResultsModel::columnCount || !canSortColumn(column) ||
        results.rowCount() <= 2)
        return false;
    const auto existing = std::find_if(keys_.begin(), keys_.end(),
                                       [&](const SortKey& key) { return key.column == column; });
    // Example: keys {2 asc}; a click on 2 gives {2 desc}; a click on 4 gives {4 asc}; a
    // Shift-click on 2 then gives {4 asc, 2 asc}; a Shift-click on 4 gives {4 desc, 2 asc}.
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
