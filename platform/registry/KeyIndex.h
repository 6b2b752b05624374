#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Positions of a hive's keys by the hashes of their paths (or of a key's values by the hashes of
// their names), in one flat array of (hash, position) slots probed linearly. A lookup reads a slot
// or two that lie side by side and then only the entries whose hashes match; a node-based map
// holding a folded copy of every path chased pointers across the heap once a hive of 100,000 keys
// no longer fitted the caches.
namespace tidemark {

// A hash of the name with A-Z folded, taken without a folded copy on the heap.
std::uint32_t foldedNameHash(std::string_view name);

class KeyIndex final {
public:
    // The positions stored under one hash, in the order the probe meets them.
    class Candidates final {
    public:
        std::optional<std::size_t> next();

    private:
        friend class KeyIndex;
        Candidates(const KeyIndex& index, std::uint32_t hash);

        const KeyIndex& index_;
        std::uint32_t hash_;
        std::size_t slot_;
    };

    Candidates candidates(std::uint32_t hash) const;
    // Stores a position under `hash`; the caller has made sure the key is not stored yet.
    void add(std::uint32_t hash, std::size_t position);
    // Room for `positions` positions, so that filling the index never moves its slots.
    void reserve(std::size_t positions);
    // Asks the processor to fetch the slot where a probe for `hash` starts, so that filling the
    // index from many keys at once need not wait for each slot in turn.
    void prefetch(std::uint32_t hash) const;

private:
    static constexpr std::uint32_t kFree = UINT32_MAX;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = kFree;
    };

    std::size_t slotOf(std::uint32_t hash) const { return hash & (slots_.size() - 1); }
    void place(Slot slot);
    void grow(std::size_t slotCount);

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

} // namespace tidemark
