/*
 * Checks how the export file name is built from a folder and how the folder is taken back from a
 * file name. The round-trip test shows the two give back the starting folder.
 */
#include "export/ExportFileName.h"

#include <gtest/gtest.h>

namespace tidemark::exporting {
namespace {

TEST(ExportFileName, IsTidemarkInTheExportFolder) {
    EXPECT_EQ(exportFileName("/home/ann/Documents"), "/home/ann/Documents/Tidemark");
    EXPECT_EQ(exportFileName("/"), "/Tidemark");
    // No folder at all: the name alone, which the wizard takes in the current folder.
    EXPECT_EQ(exportFileName(""), "Tidemark");
}

TEST(FolderOfFileName, DropsTheLastSeparatorExceptTheRoot) {
    EXPECT_EQ(folderOfFileName("/home/ann/Documents/Tidemark.html"), "/home/ann/Documents");
    // For a name at the root, the root "/" is kept. A name with no '/' gives an empty folder,
    // which matches what exportFileName builds from "" and "/".
    EXPECT_EQ(folderOfFileName("/Tidemark.html"), "/");
    EXPECT_EQ(folderOfFileName("Tidemark.html"), "");
}

TEST(ExportFolder, StaysTheSameAcrossExportsThatKeepTheStartName) {
    for (std::string folder : {"/", "/home/ann/Documents", "/tmp/x y", ""}) {
        const std::string start = folder;
        for (int exportRun = 0; exportRun < 3; ++exportRun)
            folder = folderOfFileName(exportFileName(folder));
        EXPECT_EQ(folder, start);
    }
}

} // namespace
} // namespace tidemark::exporting
