#include "machine/FileLocations.h"

#include "platform/Exceptions.h"
#include "platform/registry/Registry.h"

namespace tidemark {

namespace {

// Keeps a value, or gives it its default and writes that back.
void settle(Registry& registry, const char* name, std::string& value,
            const std::function<std::string()>& makeDefault) {
    if (!value.empty())
        return;
    value = makeDefault();
    registry.WriteString(name, value);
}

} // namespace

FileLocations settleFileLocations(const std::string& currentDirectory,
                                  const std::function<std::string()>& documentsFolder) {
    Registry registry;
    registry.OpenKey(kFileLocationsKey);
    FileLocations locations;
    locations.DataFolder = registry.ReadString("DataFolder");
    locations.ExeFolder = registry.ReadString("ExeFolder");
    locations.Cfg = registry.ReadString("Cfg");
    locations.TDExportFolder = registry.ReadString("TDExportFolder");
    settle(registry, "ExeFolder", locations.ExeFolder, [&] {
        // A folder that cannot be named (deleted while we were started from it) must not become
        // "/", the program folder of every user of the machine.
        if (currentDirectory.empty())
            throw EFileError(unreadableStartFolder);
        return currentDirectory + "/";
    });
    settle(registry, "DataFolder", locations.DataFolder,
           [&] { return locations.ExeFolder + "Data/"; });
    settle(registry, "Cfg", locations.Cfg, [&] { return locations.ExeFolder + "Cfg/"; });
    settle(registry, "TDExportFolder", locations.TDExportFolder, documentsFolder);
    registry.CloseKey();
    return locations;
}

void writeExportFolder(const std::string& folder) {
    Registry registry;
    registry.OpenKey(kFileLocationsKey);
    registry.WriteString("TDExportFolder", folder);
    registry.CloseKey();
}

std::string readTablePassword() {
    Registry registry;
    // A damaged hive raises its own error in OpenKey. One that is gone, or a key it no longer
    // holds, is said here: left to the table, it would pass for a wrong password.
    if (!registry.OpenKey(kFileLocationsKey))
        throw ERegistryException(
            "The table password cannot be read: the key \"" + std::string(kFileLocationsKey) +
            "\" of \"" + registry.hivePath().string() + "\" is missing or cannot be opened");
    return registry.ReadString("TablePassword");
}

} // namespace tidemark
