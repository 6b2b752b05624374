#include "platform/files/CreateFailure.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tidemark {

std::string createFailureReason(const std::filesystem::path& file, int error) {
    if (error == ENOENT) {
        std::error_code failed;
        const std::filesystem::path folder = std::filesystem::absolute(file, failed).parent_path();
        const std::filesystem::file_status status = std::filesystem::status(folder, failed);
        if (status.type() == std::filesystem::file_type::not_found)
            return "the folder '" + folder.string() + "' does not exist";
        if (status.type() == std::filesystem::file_type::directory)
            return "the folder '" + folder.string() + "' cannot hold new files";
    }
    return std::strerror(error);
}

} // namespace tidemark
