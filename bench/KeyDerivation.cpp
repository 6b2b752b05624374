// The second reference of bench_main_window_start: derives the key of an enciphered table file
// from its password with the file's own settings, as opening the table must, and nothing else.
#include "platform/tables/SealedFile.h"

#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::string head(256, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const auto header = tidemark::db::sealed::readHeader(head);
    tidemark::db::sealed::Key key{};
    return header && tidemark::db::sealed::deriveKey(argv[2], header->params, key) ? 0 : 1;
}
