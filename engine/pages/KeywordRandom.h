#pragma once

#include <cstdint>
#include <random>

namespace tidemark {

// The pseudo-random integers behind the random value keywords of a script (RandN, RandAL,
// RandAU). One generator serves a whole poll run; tests seed it to make addresses repeatable.
class KeywordRandom final {
public:
    // Seeded from the system's entropy source.
    KeywordRandom();
    explicit KeywordRandom(std::uint32_t seed) : engine_(seed) {}

    void seed(std::uint32_t value) { engine_.seed(value); }
    // A fresh non-negative pseudo-random integer.
    std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

} // namespace tidemark
