#pragma once

#include <string>
#include <vector>

namespace tidemark::exporting {

struct CompoundStream {
    std::u16string name;
    std::string bytes;
};

// A compound file (the OLE2 container of the binary office formats, 512-byte sectors) holding
// the streams in the root storage. Streams shorter than 4096 bytes are padded with zeros to that
// size, so the container needs no mini stream; the formats stored in it mark their own ends.
std::string compoundFile(std::vector<CompoundStream> streams);

} // namespace tidemark::exporting
