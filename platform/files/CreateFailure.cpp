#include "platform/files/CreateFailure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tidemark {

namespace {

// The folder as the user would look for it: a symbolic link's target such as "names/../nosuch"
// is shown as the folder it means.
std::filesystem::path shownFolder(const std::filesystem::path& folder) {
    const bool climbs = std::any_of(folder.begin(), folder.end(),
                                    [](const std::filesystem::path& part) { return part == ".."; });
    if (!climbs)
        return folder;
    std::error_code failed;
    const std::filesystem::path meant = std::filesystem::weakly_canonical(folder, failed);
    return failed ? folder.lexically_normal() : meant;
}

} // namespace

std::string createFailureReason(const std::filesystem::path& file, int error) {
    if (error == ENOENT) {
        std::error_code failed;
        const std::filesystem::path folder =
            shownFolder(std::filesystem::absolute(file, failed).parent_path());
        const std::filesystem::file_status status = std::filesystem::status(folder, failed);
        if (status.type() == std::filesystem::file_type::not_found)
            return "the folder '" + folder.string() + "' does not exist";
        if (status.type() == std::filesystem::file_type::directory)
            return "the folder '" + folder.string() + "' cannot hold new files";
    }
    return std::strerror(error);
}

} // namespace tidemark
