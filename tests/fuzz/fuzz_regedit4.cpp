// Feeds arbitrary bytes to the hive file parser. It may refuse them only with its own error, and
// whatever it accepts must format to a text that parses back to the same hive.
#include "platform/Exceptions.h"
#include "platform/registry/Regedit4Format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tidemark::RegistryHive hive;
    try {
        hive = tidemark::parseRegedit4(text, "fuzz.reg");
    } catch (const tidemark::ERegistryException&) {
        return 0;
    }
    if (!(tidemark::parseRegedit4(tidemark::formatRegedit4(hive), "formatted") == hive))
        std::abort();
    return 0;
}
