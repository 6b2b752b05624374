#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tidemark::exporting {

// Little-endian bytes appended to a string, as the binary office formats store their numbers.
class ByteWriter final {
public:
    void u8(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void f64(double value);
    void raw(std::string_view bytes) { bytes_.append(bytes); }
    void zeros(std::size_t count) { bytes_.append(count, '\0'); }
    void put16(std::size_t at, std::uint16_t value);
    void put32(std::size_t at, std::uint32_t value);

    std::size_t size() const { return bytes_.size(); }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

} // namespace tidemark::exporting
