#pragma once

#include "platform/registry/RegistryHive.h"

#include <filesystem>
#include <memory>

// The hive as last loaded, kept for the session so that opening keys does not read and parse the
// whole file each time.
namespace tidemark::hivefile {

// The hive stored at `path`, as load() gives it (nothing when there is no file or it cannot be
// read; ERegistryException for a damaged one). While the file is the same one (device, inode)
// with the same size and change times as at the last call, the hive loaded then is handed back
// without reading the file. A file changed so shortly before it was loaded that a later change
// could leave its times as they were is read again each time, and parsed again only when its
// bytes differ.
std::shared_ptr<const RegistryHive> loadShared(const std::filesystem::path& path);

} // namespace tidemark::hivefile
