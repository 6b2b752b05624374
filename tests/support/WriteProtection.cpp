/*
 * Drops, for the calling thread, the capabilities that override file modes, and on destruction
 * restores the effective set it saved. If reading or setting the capabilities fails, nothing
 * changes.
 */
#include "tests/support/WriteProtection.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tidemark::test {

namespace {

bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
    // Version 3 calls take two data structures, one for capabilities 0 to 31 and one for 32 to 63.
    // A pid of 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, &data[0]) == 0;
}

} // namespace

ModesEnforced::ModesEnforced() {
    __user_cap_data_struct data[2]{};
    if (!capabilities(data, false))
        return;
    savedEffective_[0] = data[0].effective;
    savedEffective_[1] = data[1].effective;
    // All three capabilities are numbered below 32, so only the first word is cleared. The
    // permitted set stays as it was, which lets the destructor raise them again.
    data[0].effective &=
        ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    changed_ = capabilities(data, true);
}

ModesEnforced::~ModesEnforced() {
    // If the constructor dropped nothing, there is nothing to restore.
    if (!changed_)
        return;
    __user_cap_data_struct data[2]{};
    if (!capabilities(data, false))
        return;
    data[0].effective = savedEffective_[0];
    data[1].effective = savedEffective_[1];
    capabilities(data, true);
}

} // namespace tidemark::test
