/*
 * Prepares the demo's files. It reads a script source, swaps its "@BASE@" markers for the server's
 * base URL, writes the result into the data folder, runs the external table builder on it and
 * deletes it again. It also renders the settings hive as REGEDIT4 text, quoting every name and
 * value. Files are read and written whole, and failures are raised as std::runtime_error.
 */
#include "tools/demoengine/DemoSetup.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tidemark::demo {

namespace {

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeWhole(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Checking the flush makes a failed write show up here instead of going unnoticed when the
    // stream closes.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// Runs `arguments` with `extraEnvironment` added and waits for it; its exit status.
int runProgram(const std::vector<std::string>& arguments,
               const std::vector<std::string>& extraEnvironment) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The child gets the parent's whole environment, with the extra entries placed after it.
    for (char** entry = environ; *entry != nullptr; ++entry)
        envp.push_back(*entry);
    for (const std::string& entry : extraEnvironment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    // argv[0] is used as a path exactly as given, since posix_spawn does not search PATH.
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    // Returns -1 when the program cannot be started, when the wait fails, or when the child ends
    // by a signal instead of exiting.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Escapes backslashes and double quotes and wraps the result in quotes, so C:\x becomes "C:\\x",
// the form REGEDIT4 string values take.
std::string regText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return "\"" + out + "\"";
}

} // namespace

std::string demoScriptSource(const std::filesystem::path& sourceFile, const std::string& baseUrl) {
    std::string source = readWhole(sourceFile);
    const std::string placeholder = "@BASE@";
    // The search resumes after the inserted URL, so a URL that itself contains "@BASE@" is not
    // replaced again and the loop still ends.
    for (auto at = source.find(placeholder); at != std::string::npos;
         at = source.find(placeholder, at + baseUrl.size()))
        source.replace(at, placeholder.size(), baseUrl);
    return source;
}

void buildDemoScriptTable(const std::filesystem::path& builder,
                          const std::filesystem::path& sourceFile, const std::string& baseUrl,
                          const std::filesystem::path& dataFolder, const std::string& password) {
    std::filesystem::create_directories(dataFolder);
    const std::filesystem::path source = dataFolder / "se3-demo.json";
    writeWhole(source, demoScriptSource(sourceFile, baseUrl));
    const int status = runProgram({builder.string(), "--table", "SE3", "--source", source.string(),
                                   "--output", dataFolder.string()},
                                  {"TIDEMARK_TABLE_PASSWORD=" + password});
    // The temporary source is removed before the status is checked, so it is gone even when the
    // build failed.
    std::filesystem::remove(source);
    if (status != 0)
        throw std::runtime_error("the table builder " + builder.string() + " failed (" +
                                 std::to_string(status) + ")");
}

std::string demoHiveText(const DemoHiveValues& values) {
    const std::pair<const char*, std::string> network[] = {
        {"HTTPReadTimeout", std::to_string(values.readTimeoutMs)},
        {"HTTPHandleRedirects", "TRUE"},
        {"HTTPAllowCookies", "TRUE"},
        {"HTTPPort", "80"},
        {"HTTPProtocolVersion", "1"},
        {"HTTPRecvBufferSize", "32768"},
        {"HTTPRedirectMaximum", "5"},
        {"HTTPAccept", "text/html, */*"},
        {"HTTPContentLength", "0"},
        {"HTTPContentRangeEnd", "0"},
        {"HTTPContentRangeStart", "0"},
        {"HTTPSendBufferSize", "32768"},
        {"HTTPRetryTimes", std::to_string(values.retryTimes)},
        {"ProxyAuth", "FALSE"},
        {"ProxyHost", ""},
        {"ProxyPort", "0"},
        {"ProxyUsername", ""},
        {"ProxyPassword", ""},
    };
    // Every network value is written as a quoted string, numbers included, under one key, and the
    // file locations follow under a second key.
    std::string hive = "REGEDIT4\n\n[Software\\Veltrami\\Network]\n";
    for (const auto& [name, value] : network)
        hive += regText(name) + "=" + regText(value) + "\n";
    hive += "\n[Software\\Veltrami\\File Locations]\n";
    hive += "\"ExeFolder\"=" + regText(values.exeFolder) + "\n";
    hive += "\"DataFolder\"=" + regText(values.dataFolder) + "\n";
    // Cfg and the export folder are appended straight to exeFolder, which is why it must end in a
    // separator: "/opt/demo/" gives "/opt/demo/Cfg/".
    hive += "\"Cfg\"=" + regText(values.exeFolder + "Cfg/") + "\n";
    hive += "\"TDExportFolder\"=" + regText(values.exeFolder + "Exports") + "\n";
    hive += "\"TablePassword\"=" + regText(values.tablePassword) + "\n";
    return hive;
}

} // namespace tidemark::demo
