// Imports REGEDIT4 files into the machine hive, creating their keys and the hive itself where
// needed, as an installer does; the program never creates keys of its own.
//
//   tidemark-regimport [--hive HIVE] FILE.reg...     ("-" reads standard input)
//
// The hive is HIVE, else $TIDEMARK_HKLM, else /etc/tidemark/hklm.reg. Values of the same name are
// replaced, everything else in the hive is kept. Every file is read before the hive is touched,
// so a damaged file changes nothing. The program opens keys for writing, so the users who run it
// need write access to the hive and its folder.
#include "platform/Exceptions.h"
#include "platform/files/FileSizeLimit.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Regedit4Format.h"
#include "platform/registry/Registry.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using tidemark::RegistryHive;

struct Options {
    std::filesystem::path hive = tidemark::machineHivePath();
    std::vector<std::string> files;
};

constexpr const char* usageText = "usage: tidemark-regimport [--hive HIVE] FILE.reg...\n";

[[noreturn]] void usage() {
    std::cerr << usageText;
    std::exit(2);
}

Options parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << usageText;
            std::exit(0);
        }
        if (argument == "--hive" && i + 1 < argc)
            options.hive = argv[++i];
        else if (argument.starts_with("--"))
            usage();
        else
            options.files.push_back(argument);
    }
    if (options.files.empty())
        usage();
    return options;
}

std::string readInput(const std::string& name) {
    if (name == "-")
        return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw tidemark::EFileError("Cannot read \"" + name + "\"");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void merge(const RegistryHive& source, RegistryHive& hive) {
    for (const tidemark::RegistryKey& key : source.keys()) {
        tidemark::RegistryKey& target = hive.ensureKey(key.path());
        for (const tidemark::RegistryValue& value : key.values())
            target.setValue(value);
    }
}

void importFiles(const Options& options) {
    RegistryHive imported;
    for (const std::string& file : options.files)
        merge(tidemark::parseRegedit4(readInput(file), file == "-" ? "standard input" : file),
              imported);
    if (options.hive.has_parent_path())
        std::filesystem::create_directories(options.hive.parent_path());
    const bool stored = tidemark::hivefile::update(
        options.hive,
        [&](RegistryHive& hive) {
            merge(imported, hive);
            return true;
        },
        tidemark::hivefile::Missing::CreateEmpty);
    if (!stored)
        throw tidemark::EFileError("Cannot read the hive \"" + options.hive.string() + "\"");
}

} // namespace

int main(int argc, char** argv) {
    tidemark::failWritesBeyondFileSizeLimit();
    const Options options = parseArguments(argc, argv);
    try {
        importFiles(options);
    } catch (const std::exception& error) {
        std::cerr << "tidemark-regimport: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
