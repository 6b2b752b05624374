#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tidemark::test {

// Converts `files` with LibreOffice headless into `outDir`, in one call with a profile of its own
// so parallel tests never share one. `format` is soffice's --convert-to argument (e.g. "pdf",
// "csv:Text - txt - csv (StarCalc):44,34,76"), `inputFilter` its --infilter when not empty.
// Bounded in time, so a LibreOffice that hangs fails the test instead of holding it. True when
// soffice ended well; the callers look at the converted files themselves.
bool convertWithLibreOffice(const std::vector<std::filesystem::path>& files,
                            const std::string& format, const std::filesystem::path& outDir,
                            const std::string& inputFilter = {});

} // namespace tidemark::test
