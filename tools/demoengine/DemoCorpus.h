#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The made-up web that the demo search engine ranks. Every site name is built from two word lists
// and ends in ".example" or ".test", so no demo page ever names a real site. The ranking is a pure
// function of engine, term and rank, so tests can ask which site stood at which rank without
// talking to the server.
namespace tidemark::demo {

// Number of distinct sites in the corpus.
int corpusSize();

// The site at `index` (0-based, taken modulo the corpus size), e.g. "amber-harbor.example". No site
// name holds a dot before its top-level domain, so one site never matches inside another's name.
std::string corpusSite(int index);

// The site that `engine` ranks at `rank` (1-based) for `term`. Within every run of corpusSize()
// consecutive ranks each site appears exactly once.
std::string siteAt(std::string_view engine, std::string_view term, int rank);

// The first rank (1-based) at which `engine` lists `site` for `term`, or 0 for a site outside the
// corpus.
int firstRankOf(std::string_view engine, std::string_view term, std::string_view site);

// A stable 64-bit hash (FNV-1a), used to vary page details per term.
std::uint64_t stableHash(std::string_view text);

} // namespace tidemark::demo
