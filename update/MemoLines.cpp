#include "MemoLines.h"

#include "update/FtpListing.h"

namespace tidemark::update {

std::vector<std::string> memoLines(std::string_view added) {
    // A memo line always ends with a break of its own; the split drops only that last one.
    return splitListingLines(std::string(added) + "\n");
}

} // namespace tidemark::update
