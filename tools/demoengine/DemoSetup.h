#pragma once

#include <filesystem>
#include <string>

// Puts the demo together for tests, benchmarks and the console driver: the demo scripts built
// into a real SE3 table, and a hive with the settings a poll run reads.
namespace tidemark::demo {

// The demo script source (a JSON array of SE3 records) with every "@BASE@" replaced by `baseUrl`
// ("http://127.0.0.1:PORT").
std::string demoScriptSource(const std::filesystem::path& sourceFile, const std::string& baseUrl);

// Builds SE3 from the demo script source into `dataFolder` with the table builder program,
// enciphered with `password` (handed over in the environment, not on the command line). Raises
// std::runtime_error when the builder fails.
void buildDemoScriptTable(const std::filesystem::path& builder,
                          const std::filesystem::path& sourceFile, const std::string& baseUrl,
                          const std::filesystem::path& dataFolder, const std::string& password);

struct DemoHiveValues {
    std::string dataFolder; // with its trailing separator
    std::string exeFolder;  // with its trailing separator
    std::string tablePassword;
    int readTimeoutMs = 30000;
    int retryTimes = 3;
};

// A REGEDIT4 hive with the network settings and the file locations of the demo.
std::string demoHiveText(const DemoHiveValues& values);

} // namespace tidemark::demo
