/*
 * Checks two name helpers against tables of cases. fileFolder cuts a path at its last slash.
 * fittedName shortens a base so that base plus ending fits a byte limit without splitting a
 * multi-byte character.
 */
#include "platform/files/FileNames.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;

TEST(FileNames, FolderIsTheNameUpToItsLastSlash) {
    // A root file keeps its slash, a run of slashes before the name is kept whole, a trailing
    // slash is dropped, and a bare or empty name has an empty folder.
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

TEST(FileNames, AFittedNameKeepsItsEndingAndCutsBetweenCharacters) {
    const std::string e = "\xC3\xA9"; // two bytes
    struct Case {
        std::string base;
        std::size_t room;
        std::string fitted;
    };
    // With room 12, ".lock" takes 5 bytes and leaves 7, so "abcdefgh" becomes "abcdefg". With room
    // 9, 4 bytes are left for "a" plus two two-byte e's; that would end inside the second e, so
    // the cut falls after the first e.
    const std::vector<Case> cases{
        {"hklm.reg", 255, "hklm.reg.lock"},
        {"abcdefgh", 12, "abcdefg.lock"},
        {"ab" + e + e, 10, "ab" + e + ".lock"},
        {"a" + e + e, 9, "a" + e + ".lock"}, // "a", an e and half an e would fit
        {e + e, 5, ".lock"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedName(c.base, ".lock", c.room), c.fitted) << c.base << " in " << c.room;
    // Without a room argument, a 300-byte base is cut so that the whole name is 255 bytes.
    EXPECT_EQ(fittedName(std::string(300, 'n'), ".lock").size(), 255u);
}
