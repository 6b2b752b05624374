#pragma once

#include "engine/results/ResultsModel.h"

#include <string_view>
#include <vector>

namespace tidemark {

struct SortKey {
    int column = 0;
    bool ascending = true;
    bool operator==(const SortKey&) const = default;
};

// How the cells of one column compare, chosen from what the column's non-empty result cells hold:
// numbers when every one reads as a number, dates when every one has a "/" at its second or third
// byte between two digits or is three numbers joined by the short date format's separator, else
// raw bytes (HTML and hidden comments included). One rule for the whole column keeps the order
// consistent when a column mixes kinds.
enum class CellComparison { Number, Date, Text };

// An optional sign, digits and an optional fraction: "12", "-3", "4.50".
bool readsAsNumber(std::string_view cell);
bool looksLikeDate(std::string_view cell, char separator);
// The separator the date reading takes from a short date format: its first character that is no
// letter, "/" when it has none.
char dateSeparatorOf(std::string_view format);
CellComparison comparisonOf(const ResultsModel& results, int column);

// The URL column never sorts: its links start alike and would order by their scheme.
bool canSortColumn(int column);

// Sorts the result rows by the keys, first key first; rows move whole, rows equal in every key
// keep their order, and an empty cell comes before every non-empty one (so last when descending).
// Dates are read in the field order of the short date format.
void SortResults(ResultsModel& results, const std::vector<SortKey>& keys);

// The grid's sort keys and the header click rules that change them.
class ResultsSorter final {
public:
    const std::vector<SortKey>& keys() const { return keys_; }

    // A click on the header cell of `column` (press and release both in the header, away from a
    // column border): sorts when the column may sort and there are at least two result rows.
    // Without Shift the column becomes the only key, ascending, or reverses when it already is the
    // only key; with Shift it is added ascending, or reverses when it already is a key. Returns
    // whether the rows were sorted.
    bool headerClick(ResultsModel& results, int column, bool shift);

private:
    std::vector<SortKey> keys_;
};

} // namespace tidemark
