#pragma once

#include "engine/results/ResultsModel.h"

#include <string>
#include <string_view>

namespace tidemark {

// The six cells of one results row: Date, Rank, Page, the URL as a link, the search term as a link
// to the page it was found on, the engine's name as a link to its home page. The last two lead
// with a hidden comment holding the plain text, by which the grid sorts them. Inserted texts go in
// as they are, without escaping.
using ResultRow = ResultsModel::Row;

struct ResultRowValues {
    int rank = 0;
    int page = 0;
    std::string_view url;     // the URL box text, as typed
    std::string_view term;    // the search term box text, as typed
    std::string_view pageURL; // the URL the page was fetched from
    std::string_view engineName;
    std::string_view engineHomePage;
};

ResultRow MakeResultRow(const ResultRowValues& values, std::string dateText);

} // namespace tidemark
