#pragma once

#include <set>
#include <string>

namespace tidemark::db {

// The enciphered tables whose images passed the full integrity check in this session, each known
// by the seals of its three files (see sealed::imageSeal). Opening the same files again (the main
// window's table and the first query over it read the same files) still opens every box, which
// proves the bytes unchanged, but does not check the images a second time.
class CheckedImages final {
public:
    bool contains(const std::string& seals) const { return seals_.contains(seals); }
    void add(const std::string& seals) { seals_.insert(seals); }

private:
    std::set<std::string> seals_;
};

} // namespace tidemark::db
