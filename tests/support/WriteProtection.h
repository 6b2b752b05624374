#pragma once

#include <cstdint>

namespace tidemark::test {

// Makes file modes hold for the calling thread while it lives. Tests often run as root, whom a
// read-only folder or file does not stop; this sets aside the power to override file modes, so a
// test of an unwritable file sees what a normal user sees.
class ModesEnforced final {
public:
    ModesEnforced();
    ~ModesEnforced();
    ModesEnforced(const ModesEnforced&) = delete;
    ModesEnforced& operator=(const ModesEnforced&) = delete;

private:
    std::uint32_t savedEffective_[2] = {0, 0};
    bool changed_ = false;
};

} // namespace tidemark::test
