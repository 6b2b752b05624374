#pragma once

#include <functional>
#include <string>

// Helpers shared by the registry tests.
namespace tidemark::test {

// A hive with the keys of a finished installation.
inline const std::string installedHive = "REGEDIT4\n"
                                         "\n"
                                         "[Software\\Veltrami\\Network]\n"
                                         "\"HTTPReadTimeout\"=\"30000\"\n"
                                         "\"ProxyUsername\"=\"proxy user\"\n"
                                         "\"FTPLastSE3\"=\"old marker\"\n"
                                         "\n"
                                         "[Software\\Veltrami\\File Locations]\n"
                                         "\"ExeFolder\"=\"Z:\\\\Tidemark\\\\\"\n";

// Runs `check` in a child process and hands back what it returned ("" for success), so that a
// test can change the process's user or environment without affecting the others.
std::string runInChildProcess(const std::function<std::string()>& check);

} // namespace tidemark::test
