/*
 * An open-addressing hash table: (hash, position) slots in a power-of-two vector, found by masking
 * the hash and probing forward, with kFree marking empty slots. add() doubles the table to keep it
 * at most half full, grow() re-places every taken slot, and Candidates walks the probe run from
 * the home slot, yielding matching positions until it meets a free slot.
 */
#include "platform/registry/KeyIndex.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <stdexcept>

namespace tidemark {

namespace {

// Slots are at most half full, so that a probe rarely passes more than one taken slot.
constexpr std::size_t kSlotsPerPosition = 2;
constexpr std::size_t kMinSlots = 16;

} // namespace

std::uint32_t foldedNameHash(std::string_view name) {
    // Folded a chunk at a time on the stack: key paths rarely pass one chunk.
    std::array<char, 128> chunk;
    std::size_t hash = 0;
    while (!name.empty()) {
        const std::size_t length = std::min(name.size(), chunk.size());
        std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length),
                       chunk.begin(), [](char c) { return ascii::lowerCased(c); });
        const std::size_t chunkHash = std::hash<std::string_view>{}({chunk.data(), length});
        // The first chunk's hash is kept as is; each later one is mixed in by rotating the running
        // hash 5 bits and xoring.
        hash = hash == 0 ? chunkHash : std::rotl(hash, 5) ^ chunkHash;
        name.remove_prefix(length);
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

KeyIndex::Candidates::Candidates(const KeyIndex& index, std::uint32_t hash)
    : index_(index), hash_(hash), slot_(index.slots_.empty() ? 0 : index.slotOf(hash)) {}

std::optional<std::size_t> KeyIndex::Candidates::next() {
    const std::vector<Slot>& slots = index_.slots_;
    if (slots.empty())
        return std::nullopt;
    // The mask wraps the probe from the last slot to the first; a free slot always ends it, since
    // add keeps the table at most half full.
    for (;; slot_ = (slot_ + 1) & (slots.size() - 1)) {
        const Slot& slot = slots[slot_];
        if (slot.position == kFree)
            return std::nullopt;
        if (slot.hash == hash_) {
            // Stepping past the match lets the next call resume there.
            slot_ = (slot_ + 1) & (slots.size() - 1);
            return slot.position;
        }
    }
}

KeyIndex::Candidates KeyIndex::candidates(std::uint32_t hash) const {
    return Candidates(*this, hash);
}

void KeyIndex::add(std::uint32_t hash, std::size_t position) {
    if (position >= kFree)
        throw std::length_error("a hive holds too many keys");
    // With 16 slots, the ninth add finds (8 + 1) * 2 = 18 > 16 and doubles to 32.
    if ((size_ + 1) * kSlotsPerPosition > slots_.size())
        grow(std::max(kMinSlots, slots_.size() * 2));
    place(Slot{hash, static_cast<std::uint32_t>(position)});
    ++size_;
}

void KeyIndex::reserve(std::size_t positions) {
    // Rounded to a power of two for slotOf's mask: 100 positions need 200 slots, giving 256.
    const std::size_t needed = std::bit_ceil(std::max(kMinSlots, positions * kSlotsPerPosition));
    if (needed > slots_.size())
        grow(needed);
}

void KeyIndex::prefetch(std::uint32_t hash) const {
    if (!slots_.empty())
        __builtin_prefetch(&slots_[slotOf(hash)]);
}

void KeyIndex::place(Slot slot) {
    std::size_t at = slotOf(slot.hash);
    while (slots_[at].position != kFree)
        at = (at + 1) & (slots_.size() - 1);
    slots_[at] = slot;
}

void KeyIndex::grow(std::size_t slotCount) {
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.position != kFree)
            place(slot);
}

} // namespace tidemark
