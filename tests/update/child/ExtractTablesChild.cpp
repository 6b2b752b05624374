// Extracts the three table archives SE3DAT.ZIP, SE3IDX.ZIP and SE3BLB.ZIP found in the folder
// given as the argument over the table files there, as the script update does. The kill tests run
// it under strace, which kills it at a chosen system call.
#include "update/TableArchiveExtractor.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    try {
        tidemark::update::extractTogether({{folder + "/SE3DAT.ZIP", "SE3.DAT"},
                                           {folder + "/SE3IDX.ZIP", "SE3.IDX"},
                                           {folder + "/SE3BLB.ZIP", "SE3.BLB"}},
                                          folder);
    } catch (const tidemark::update::EExtractError& error) {
        std::fprintf(stderr, "%s\n", error.message().c_str());
        return 1;
    }
    return 0;
}
