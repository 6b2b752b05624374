#pragma once

#include "platform/registry/RegistryHive.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The hive file on disk: reading it, and changing it safely while other processes do the same.
// Readers need no lock, since every writer replaces the whole file at once.
namespace tidemark::hivefile {

// The hive stored at `path`, or nothing when there is no file or it cannot be read. A file that
// does not parse raises ERegistryException naming the file and the line.
std::optional<RegistryHive> load(const std::filesystem::path& path);
// The hive file's text, or nothing when there is no file or it cannot be read; a file too large
// for a hive raises ERegistryException.
std::optional<std::string> readText(const std::filesystem::path& path);

// Whether this user may replace the hive: it exists, can be read and written, and its folder
// takes new files.
bool writable(const std::filesystem::path& path);

enum class Missing { Fail, CreateEmpty };

// Under an exclusive lock on "<hive>.lock" beside the hive (the hive's name cut short where the
// folder holds no longer name), reads the hive as it is now, lets `change` edit it and stores the
// result atomically, so that concurrent writers never lose each other's changes. Nothing is stored
// when `change` returns false. A missing hive makes the update return false, unless `missing` asks
// to start from an empty one (as an installer does). Raises EFileError when the lock or the file
// cannot be had, ERegistryException for a damaged hive.
bool update(const std::filesystem::path& path, const std::function<bool(RegistryHive&)>& change,
            Missing missing = Missing::Fail);

} // namespace tidemark::hivefile
