#pragma once

namespace tidemark::db {

// How hard the key of an enciphered table is to derive from its password. Interactive is for real
// tables; Fast only for tests, where the derivation would otherwise dominate.
enum class KeyStrength { Interactive, Fast };

} // namespace tidemark::db
