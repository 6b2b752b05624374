#pragma once

#include <functional>
#include <string>

namespace tidemark {

// The registry key under HKEY_LOCAL_MACHINE that holds the program's folders.
inline constexpr char kFileLocationsKey[] = "Software\\Veltrami\\File Locations";

// The program's folders. ExeFolder, DataFolder and Cfg end with "/" and are used as plain
// prefixes of file names; TDExportFolder is a folder path without one.
struct FileLocations {
    std::string ExeFolder;
    std::string DataFolder;
    std::string Cfg;
    std::string TDExportFolder;
};

// Reads the four values and gives each empty one its default, written back at once, one value at
// a time: ExeFolder = `currentDirectory` and "/", DataFolder = ExeFolder and "Data/", Cfg =
// ExeFolder and "Cfg/", TDExportFolder = `documentsFolder()` (asked only when needed). A key that
// cannot be opened reads as empty, so its first write fails. Raises ERegistryException "Invalid
// data type for '<name>'" or "Failed to set data for '<name>'". An empty `currentDirectory` is one
// that could not be read: when ExeFolder needs it, nothing is written and EFileError
// (unreadableStartFolder) ends the start.
inline constexpr char unreadableStartFolder[] =
    "Tidemark cannot read the folder it was started from (it may have been deleted), so it cannot "
    "set up its program folder. Start Tidemark from an existing folder.";

FileLocations settleFileLocations(const std::string& currentDirectory,
                                  const std::function<std::string()>& documentsFolder);

// Stores TDExportFolder; raises "Failed to set data for 'TDExportFolder'" when it cannot.
void writeExportFolder(const std::string& folder);

// The table password of the enciphered script table, from the value TablePassword; "" when the
// key holds none. Raises ERegistryException when the hive is damaged or missing, or the key
// cannot be opened.
std::string readTablePassword();

} // namespace tidemark
