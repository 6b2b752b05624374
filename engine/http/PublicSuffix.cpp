#include "engine/http/PublicSuffix.h"

#include <libpsl.h>

namespace tidemark::http {

namespace {

// The newest list on the machine (the system's list file when it is newer than the one built
// into libpsl), loaded once and kept for the life of the process.
const psl_ctx_t* suffixList() {
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest != nullptr ? latest : psl_builtin();
    }();
    return list;
}

} // namespace

bool isPublicSuffix(const std::string& domain) {
    const psl_ctx_t* list = suffixList();
    return list != nullptr && psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY) != 0;
}

std::optional<std::string> registrableDomain(const std::string& domain) {
    const psl_ctx_t* list = suffixList();
    const char* registered =
        list != nullptr ? psl_registrable_domain(list, domain.c_str()) : nullptr;
    if (registered == nullptr)
        return std::nullopt;
    return std::string(registered);
}

} // namespace tidemark::http
