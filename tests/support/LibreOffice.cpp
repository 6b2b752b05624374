/*
 * Builds one shell command for soffice from quoted arguments and reports only whether that command
 * exited with 0.
 */
#include "tests/support/LibreOffice.h"

#include "tests/support/ShellCommand.h"

namespace tidemark::test {

bool convertWithLibreOffice(const std::vector<std::filesystem::path>& files,
                            const std::string& format, const std::filesystem::path& outDir,
                            const std::string& inputFilter) {
    const std::filesystem::path profile = outDir / "lo-profile";
    // HOME and the profile both lie in outDir, so soffice keeps its settings away from the user's
    // own; timeout ends it after 90 seconds with a non-zero code.
    std::string command = "HOME=" + shellQuoted(outDir.string()) +
                          " timeout 90 soffice --headless --norestore --nolockcheck"
                          " -env:UserInstallation=file://" +
                          profile.string();
    if (!inputFilter.empty())
        command += " --infilter=" + shellQuoted(inputFilter);
    command += " --convert-to " + shellQuoted(format) + " --outdir " + shellQuoted(outDir.string());
    for (const auto& file : files)
        command += " " + shellQuoted(file.string());
    return runShellCommand(command + " >/dev/null 2>&1").exitCode == 0;
}

} // namespace tidemark::test
