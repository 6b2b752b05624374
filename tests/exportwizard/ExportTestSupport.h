#pragma once

#include "engine/results/ResultsModel.h"

#include <string>
#include <vector>

namespace tidemark::test {

// One result row for a test grid: the date cell as written, rank, page, the typed URL; the rank
// and page cells can be given as raw texts instead. The term is "term <rank>", found on
// "http://se.test/?p=<page>", engine "Demo Engine" with home page "http://demo.test/".
struct GridRow {
    GridRow(std::string dateCell, int rankValue, int pageValue, std::string typedURL,
            std::string rankCell = {}, std::string pageCell = {})
        : date(std::move(dateCell)), rank(rankValue), page(pageValue), url(std::move(typedURL)),
          rankText(std::move(rankCell)), pageText(std::move(pageCell)) {}
    std::string date;
    int rank = 1;
    int page = 1;
    std::string url;
    std::string rankText; // replaces the rank cell when not empty
    std::string pageText; // replaces the page cell when not empty
};

// A grid (header row plus one row per entry) with the cells the poll writes.
ResultsModel gridWithRows(const std::vector<GridRow>& rows);

} // namespace tidemark::test
