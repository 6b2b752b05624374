#include "platform/files/FileNames.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;

TEST(FileNames, FolderIsTheNameUpToItsLastSlash) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/home/ann/results/x.td", "/home/ann/results"},
        {"/x.td", "/"},
        {"//x.td", "//"},
        {"/home/ann//x.td", "/home/ann//"},
        {"/home/ann/", "/home/ann"},
        {"x.td", ""},
        {"", ""},
        {"relative/x.td", "relative"},
    };
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(fileFolder(name), folder) << name;
}
