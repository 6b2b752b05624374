/*
 * Checks the machine hive from cheapest to deepest: whether it exists, is a readable regular file,
 * loads, holds the File Locations key and is writable. It returns a message for the first check
 * that fails. The missing, unreadable, unloadable and keyless cases also say how to create a hive,
 * while the not-writable and damaged cases do not.
 */
#include "tools/pollconsole/HiveHint.h"

#include "platform/Exceptions.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"

#include <filesystem>

#include <unistd.h>

namespace tidemark::console {

namespace {

constexpr const char* fileLocationsKey = "Software\\Veltrami\\File Locations";

std::string howToCreate() {
    return " Create it with \"tidemark-regimport FILE.reg\" from a REGEDIT4 file with the keys "
           "\"Software\\Veltrami\\File Locations\" and \"Software\\Veltrami\\Network\", or set "
           "TIDEMARK_HKLM to the hive to use.";
}

} // namespace

std::optional<std::string> hiveHint() {
    const std::filesystem::path hive = machineHivePath();
    const std::string named = "The settings hive \"" + hive.string() + "\"";
    std::error_code error;
    // With the error_code overload a failed filesystem query does not throw; exists then yields
    // false and the hive is reported as missing.
    if (!std::filesystem::exists(hive, error))
        return named + " does not exist." + howToCreate();
    // access tests read permission for the real user; a directory at that path is reported the
    // same way as an unreadable file.
    if (::access(hive.c_str(), R_OK) != 0 || !std::filesystem::is_regular_file(hive, error))
        return named + " cannot be read by this user." + howToCreate();
    try {
        const std::optional<RegistryHive> stored = hivefile::load(hive);
        if (!stored)
            return named + " cannot be read." + howToCreate();
        if (stored->findKey(fileLocationsKey) == nullptr)
            return named + " has no key \"" + fileLocationsKey + "\"." + howToCreate();
        // The program opens its keys for writing; a hive it may not replace opens none.
        if (!hivefile::writable(hive))
            return named + " cannot be written by this user (its keys open for writing only).";
    } catch (const Exception& damaged) {
        // An Exception raised while loading or searching the hive is reported with its own
        // message, without the creation advice.
        return named + " is damaged: " + damaged.message();
    }
    return std::nullopt;
}

} // namespace tidemark::console
