/*
 * Builds a fixed list of made-up site names and, for each engine and term, a hash-seeded affine
 * permutation over that list. siteAt maps a rank to a site through it, and firstRankOf inverts the
 * same mapping; both derive it from permutationFor with the same key, so their answers agree.
 */
#include "tools/demoengine/DemoCorpus.h"

#include <array>

namespace tidemark::demo {

namespace {

constexpr std::array<std::string_view, 24> adjectives = {
    "amber", "brisk",  "cobalt", "dusky", "eager",  "fallow", "gilded", "hollow",
    "ivory", "jolly",  "kindly", "lunar", "mellow", "nimble", "olive",  "placid",
    "quiet", "russet", "silver", "tawny", "umber",  "velvet", "windy",  "zesty"};
constexpr std::array<std::string_view, 24> nouns = {
    "anchor", "beacon", "canyon", "delta",   "ember",  "fjord",  "garden",  "harbor",
    "inlet",  "jetty",  "kettle", "lagoon",  "meadow", "nook",   "orchard", "pier",
    "quarry", "ridge",  "spruce", "thicket", "upland", "valley", "willow",  "yarrow"};
constexpr std::array<std::string_view, 2> domains = {".example", ".test"};

constexpr int siteCount =
    static_cast<int>(adjectives.size() * nouns.size() * domains.size()); // 1152 = 2^7 * 9

// Coefficients of the per-term permutation rank -> corpus index: index = (a * (rank - 1) + b) mod
// siteCount, with `a` coprime to siteCount so that every site appears once per cycle.
struct Permutation {
    long long a;
    long long b;
};

Permutation permutationFor(std::string_view engine, std::string_view term) {
    std::string key(engine);
    key += '\n';
    key += term;
    const std::uint64_t hash = stableHash(key);
    // Setting the low bit makes `a` odd, and the step below moves a multiple of 3 off it (1149
    // becomes 1151), so `a` shares no factor with 1152 = 2^7 * 9 and stays at most 1151.
    long long a = static_cast<long long>((hash >> 20) % siteCount) | 1;
    if (a % 3 == 0)
        a += 2;
    return {a % siteCount, static_cast<long long>(hash % siteCount)};
}

// Searches for the x with a * x ≡ 1 mod m by brute force; an `a` from permutationFor is coprime to
// siteCount, so x turns up within siteCount - 1 tries.
long long inverseModulo(long long a, long long m) {
    for (long long x = 1; x < m; ++x)
        if (a * x % m == 1)
            return x;
    return 1;
}

} // namespace

std::uint64_t stableHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

int corpusSize() {
    return siteCount;
}

std::string corpusSite(int index) {
    // The double modulo also maps negative indexes, so -1 becomes 1151, the last ".test" site.
    const int i = ((index % siteCount) + siteCount) % siteCount;
    const int perDomain = static_cast<int>(adjectives.size() * nouns.size());
    const int domain = i / perDomain;
    // Indexes 0..575 take ".example" and 576..1151 take ".test"; e.g. 600 gives domain 1 and
    // within 24, so adjective 1 and noun 0: "brisk-anchor.test".
    const int within = i % perDomain;
    std::string site(adjectives[static_cast<std::size_t>(within) / nouns.size()]);
    site += '-';
    site += nouns[static_cast<std::size_t>(within) % nouns.size()];
    site += domains[static_cast<std::size_t>(domain)];
    return site;
}

std::string siteAt(std::string_view engine, std::string_view term, int rank) {
    const Permutation p = permutationFor(engine, term);
    const long long index = (p.a * ((rank - 1) % siteCount) + p.b) % siteCount;
    return corpusSite(static_cast<int>(index));
}

int firstRankOf(std::string_view engine, std::string_view term, std::string_view site) {
    for (int index = 0; index < siteCount; ++index) {
        if (corpusSite(index) != site)
            continue;
        const Permutation p = permutationFor(engine, term);
        // Solves index = a * (rank - 1) + b for rank - 1 by multiplying index - b, shifted into
        // 0..siteCount-1, by the inverse of `a`; index equal to b gives offset 0, rank 1.
        const long long offset = ((index - p.b) % siteCount + siteCount) % siteCount *
                                 inverseModulo(p.a, siteCount) % siteCount;
        return static_cast<int>(offset) + 1;
    }
    return 0;
}

} // namespace tidemark::demo
