/*
 * Builds every wider number from u8 calls, low byte first, so each value lands little-endian at
 * the end of the string; put16 and put32 instead overwrite bytes already appended, for a value
 * known only later.
 */
#include "export/ByteWriter.h"

#include <cstring>

namespace tidemark::exporting {

void ByteWriter::u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value));
    u8(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value));
    u16(static_cast<std::uint16_t>(value >> 16));
}

void ByteWriter::u64(std::uint64_t value) {
    u32(static_cast<std::uint32_t>(value));
    u32(static_cast<std::uint32_t>(value >> 32));
}

void ByteWriter::f64(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    u64(bits);
}

void ByteWriter::put16(std::size_t at, std::uint16_t value) {
    bytes_[at] = static_cast<char>(value);
    bytes_[at + 1] = static_cast<char>(value >> 8);
}

// Two put16 calls, low half first: 0x11223344 put at 10 gives 44 33 22 11 in bytes 10 to 13, which
// must already exist.
void ByteWriter::put32(std::size_t at, std::uint32_t value) {
    put16(at, static_cast<std::uint16_t>(value));
    put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

} // namespace tidemark::exporting
