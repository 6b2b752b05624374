/*
 * Checks the REGEDIT4 reader and writer against each other and against fixed text. A sample hive
 * full of awkward names, types and sizes must come back equal after formatting and then parsing.
 * The writer's exact output and its line wrapping are pinned, and the reader is shown accepting a
 * byte order mark, CRLF endings, comments, loose spacing, continuations and the machine root
 * prefix. A parameterised suite feeds malformed inputs and expects an ERegistryException whose
 * message starts with the file name and line and names the problem. The last tests show that a
 * section named again in any letter case adds to the key where it first stood, keeping first-seen
 * order, even across thousands of keys.
 */
#include "platform/registry/Regedit4Format.h"

#include "platform/Exceptions.h"

#include <string>

#include <gtest/gtest.h>

namespace tidemark {
namespace {

// Builds a hive that covers the format's edge cases: quotes and backslashes in names and data, the
// unnamed default value, empty text, text with inner NULs, no terminating NUL or line breaks, a
// dword of the wrong length, a multi-string, empty and large binary, and a type number with no
// named form.
RegistryHive sampleHive() {
    RegistryHive hive;
    RegistryKey& network = hive.ensureKey("Software\\Veltrami\\Network");
    network.setValue(RegistryValue::textValue("HTTPAccept", "text/html, */*"));
    // Quotes and backslashes in both the name and the data have to be escaped when written and
    // unescaped when read.
    network.setValue(RegistryValue::textValue("Quote \"and\" \\slash\\", "C:\\Data\\ \"x\""));
    // An empty name is the default value, which WritesRegeditsForms shows is written as @.
    network.setValue(RegistryValue::textValue("", "default"));
    network.setValue(RegistryValue::textValue("Empty", ""));
    // Four bytes with the high bit set in the last one; dword bytes are little-endian, so this
    // value is 8000000a.
    network.setValue(RegistryValue{"Count", RegDword, std::string("\x0a\x00\x00\x80", 4)});
    network.setValue(RegistryValue{"Path", RegExpandSz, std::string("%TEMP%\\x\0", 10)});
    // Plain text with an inner NUL cannot be written as a quoted string without losing the bytes
    // after it, so it has to come back byte for byte by another form.
    network.setValue(RegistryValue{"Nul inside", RegSz, std::string("ab\0cd\0", 6)});
    network.setValue(RegistryValue{"Unterminated", RegSz, "abc"});
    // The CR LF inside the data must not split the written value into a second line that reads as
    // a new entry.
    network.setValue(RegistryValue{"Line break", RegSz, std::string("a\r\nb\0", 5)});
    // A one-byte dword cannot be written as dword:, because the reader always turns that form into
    // four bytes; it must still round trip unchanged.
    network.setValue(RegistryValue{"Short dword", RegDword, "\x01"});
    network.setValue(RegistryValue{"Multi", RegMultiSz, std::string("a\0b\0\0", 5)});
    network.setValue(RegistryValue{"No data", RegBinary, ""});
    // The loop yields 300 bytes: 0 through 255, then 0 through 43 again once the cast wraps. This
    // covers every byte value and forces the byte list to wrap.
    std::string large;
    for (int i = 0; i < 300; ++i)
        large.push_back(static_cast<char>(i));
    network.setValue(RegistryValue{"Large", RegBinary, large});
    // A type number with no named form must survive in the hex(n) form.
    network.setValue(RegistryValue{"Odd type", 0x1234abcd, "\xff"});
    hive.ensureKey("Software\\Veltrami\\File Locations")
        .setValue(RegistryValue::textValue("ExeFolder", "Z:\\Tidemark\\"));
    // A key with no values must still be written and read back as a key.
    hive.ensureKey("Software\\Veltrami\\MsgShow");
    // Keys whose names would read as a removal or as another root without the machine root.
    hive.ensureKey("-Software\\Dash");
    hive.ensureKey("HKEY_LOCAL_MACHINE\\Nested");
    hive.ensureKey("hkey_users");
    return hive;
}

// The formatted text is streamed into the failure message, so a mismatch shows what was written.
TEST(Regedit4Format, ParsingTheFormattedTextGivesTheSameHive) {
    const RegistryHive hive = sampleHive();
    const std::string text = formatRegedit4(hive);
    EXPECT_EQ(parseRegedit4(text, "hive"), hive) << text;
}

// Pins the writer's forms: the header, a blank line, the bracketed key, escaped quotes and
// backslashes, @ for the default value, an eight-digit lower-case dword, hex(2) for expandable
// text, hex for binary, hex(1) for plain text with an inner NUL, and a blank line after each key.
TEST(Regedit4Format, WritesRegeditsForms) {
    RegistryHive hive;
    RegistryKey& key = hive.ensureKey("Software\\Veltrami\\Network");
    key.setValue(RegistryValue::textValue("A \"b\"", "C:\\x"));
    key.setValue(RegistryValue::textValue("", "d"));
    // Bytes 0a 00 00 00, read little-endian, are 10, which is written as dword:0000000a.
    key.setValue(RegistryValue{"N", RegDword, std::string("\x0a\0\0\0", 4)});
    key.setValue(RegistryValue{"E", RegExpandSz, std::string("%T%\0", 4)});
    key.setValue(RegistryValue{"B", RegBinary, "\x01\xff"});
    key.setValue(RegistryValue{"Z", RegSz, std::string("a\0b\0", 4)});
    EXPECT_EQ(formatRegedit4(hive), "REGEDIT4\n"
                                    "\n"
                                    "[Software\\Veltrami\\Network]\n"
                                    "\"A \\\"b\\\"\"=\"C:\\\\x\"\n"
                                    "@=\"d\"\n"
                                    "\"N\"=dword:0000000a\n"
                                    "\"E\"=hex(2):25,54,25,00\n"
                                    "\"B\"=hex:01,ff\n"
                                    "\"Z\"=hex(1):61,00,62,00\n"
                                    "\n");
}

// 200 bytes at three characters each ("5a,") make about 600 characters, so wrapping must spread
// them over more than eight lines, none wider than 80 characters without its newline.
TEST(Regedit4Format, WrapsLongByteListsBelowEightyColumns) {
    RegistryHive hive;
    hive.ensureKey("K").setValue(RegistryValue{"Large", RegBinary, std::string(200, '\x5a')});
    const std::string text = formatRegedit4(hive);
    std::size_t start = 0;
    int lines = 0;
    // Walks from newline to newline; end - start is the line's length without the newline, and
    // lines counts every line passed.
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start), ++lines)
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    EXPECT_GT(lines, 8);
}

// The header has a UTF-8 byte order mark and every line ends in CRLF. The body adds a comment
// line, spaces around "=" and after a value, and a continued byte list with spaces around a comma
// and a single-digit byte. It also has an upper-case DWORD with two digits and the machine root
// prefix, which is stripped.
TEST(Regedit4Format, ReadsAnExportOfTheMachineRoot) {
    const std::string text = "\xEF\xBB\xBFREGEDIT4\r\n"
                             "\r\n"
                             "; written by an installer\r\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\Veltrami\\Network]\r\n"
                             "\"HTTPPort\"=\"80\"   \r\n"
                             "  \"ProxyUsername\" = \"me\"\r\n"
                             "\"Bytes\"=hex:01,02,\\\r\n"
                             "  03 , 4\r\n"
                             "\"Kind\"=DWORD:FF\r\n"
                             "\r\n"
                             "[hkey_local_machine\\SOFTWARE\\veltrami\\network]\r\n"
                             "\"httpport\"=\"8080\"\r\n";
    // The second section names the same key in other case, so it merges: httpport replaces the
    // data of HTTPPort, the first spelling of the name stays, and four values remain in first-seen
    // order.
    const RegistryHive hive = parseRegedit4(text, "export.reg");
    ASSERT_EQ(hive.keys().size(), 1u);
    const RegistryKey& key = hive.keys().front();
    EXPECT_EQ(key.path(), "Software\\Veltrami\\Network");
    ASSERT_EQ(key.values().size(), 4u);
    EXPECT_EQ(key.values()[0], RegistryValue::textValue("HTTPPort", "8080"));
    EXPECT_EQ(key.values()[1], RegistryValue::textValue("ProxyUsername", "me"));
    EXPECT_EQ(key.values()[2], (RegistryValue{"Bytes", RegBinary, "\x01\x02\x03\x04"}));
    // dword:FF is padded to four little-endian bytes, ff 00 00 00.
    EXPECT_EQ(key.values()[3], (RegistryValue{"Kind", RegDword, std::string("\xff\0\0\0", 4)}));
}

// One malformed input, the 1-based line the error must name, and a fragment that must appear in
// the message.
struct BrokenHive {
    std::string text;
    int line;
    std::string problem;
};

class Regedit4FormatRefuses : public testing::TestWithParam<BrokenHive> {};

// The message must begin exactly with the quoted path and the line number; the problem fragment
// may stand anywhere in it.
TEST_P(Regedit4FormatRefuses, NamingTheFileAndTheLine) {
    const BrokenHive& broken = GetParam();
    try {
        parseRegedit4(broken.text, "/etc/tidemark/hklm.reg");
        ADD_FAILURE() << "accepted: " << broken.text;
    } catch (const ERegistryException& error) {
        const std::string where =
            "Registry file \"/etc/tidemark/hklm.reg\", line " + std::to_string(broken.line) + ": ";
        EXPECT_EQ(error.message().substr(0, where.size()), where) << error.message();
        EXPECT_NE(error.message().find(broken.problem), std::string::npos) << error.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regedit4Format, Regedit4FormatRefuses,
    testing::Values(BrokenHive{"", 1, "REGEDIT4"}, BrokenHive{"[K]\n", 1, "REGEDIT4"},
                    BrokenHive{"Windows Registry Editor Version 5.00\n", 1, "REGEDIT4"},
                    BrokenHive{"REGEDIT4\n\"a\"=\"b\"\n", 2, "before the first key"},
                    BrokenHive{"REGEDIT4\n[K\n", 2, "]"},
                    BrokenHive{"REGEDIT4\n[-K]\n", 2, "removing keys"},
                    BrokenHive{"REGEDIT4\n[]\n", 2, "empty part"},
                    BrokenHive{"REGEDIT4\n[A\\\\B]\n", 2, "empty part"},
                    BrokenHive{"REGEDIT4\n[HKEY_LOCAL_MACHINE]\n", 2, "empty part"},
                    BrokenHive{"REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n", 2,
                               "HKEY_LOCAL_MACHINE"},
                    BrokenHive{"REGEDIT4\n[K]\nname=\"x\"\n", 3, "value name"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"\"x\"\n", 3, "\"=\""},
                    BrokenHive{"REGEDIT4\n[K]\n\"a=\"x\"\n", 3, "\"=\""},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=\"x\n", 3, "closing quote"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=\"x\\n\"\n", 3, "backslash"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=\"x\" y\n", 3, "after the value"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=-\n", 3, "removing values"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=5\n", 3, "after \"=\""},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=dword:\n", 3, "dword"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=dword:123456789\n", 3, "dword"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=dword:12 34\n", 3, "dword"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=hex:1g\n", 3, "byte list"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=hex:100\n", 3, "byte list"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=hex:01,,02\n", 3, "byte list"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=hex:01,\n", 3, "ends with a comma"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=hex:01,\\\n  02,\\\n  zz\n", 5, "byte list"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=hex:01,\\\n", 3, "past the end"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=hex(:01\n", 3, "type number"},
                    BrokenHive{"REGEDIT4\n[K]\n\"a\"=hex(123456789):01\n", 3, "type number"}));

// Both [SOFTWARE\FIRST] and the root-prefixed lower-case form add to Software\First, which keeps
// its first spelling and stays before Second. "spelling" overwrites the data of Spelling but not
// its name, and ADDED overwrites Added, so dword:2 is the value kept.
TEST(Regedit4Format, ASectionNamedAgainChangesTheKeyWhereItFirstStood) {
    const std::string text = "REGEDIT4\n"
                             "[Software\\First]\n\"Keep\"=\"1\"\n\"Spelling\"=\"old\"\n"
                             "[Software\\Second]\n\"a\"=\"2\"\n"
                             "[SOFTWARE\\FIRST]\n\"spelling\"=\"new\"\n\"Added\"=dword:1\n"
                             "\"ADDED\"=dword:2\n"
                             "[HKEY_LOCAL_MACHINE\\software\\first]\n@=\"d\"\n";

    EXPECT_EQ(formatRegedit4(parseRegedit4(text, "again.reg")),
              "REGEDIT4\n"
              "\n"
              "[Software\\First]\n\"Keep\"=\"1\"\n\"Spelling\"=\"new\"\n"
              "\"Added\"=dword:00000002\n@=\"d\"\n"
              "\n"
              "[Software\\Second]\n\"a\"=\"2\"\n"
              "\n");
}

// Makes 3000 keys spread over seven vendor parents. Lookups in other case and with a trailing
// backslash must find each sampled key, and the pointer returned must be the element at the key's
// index in keys().
TEST(Regedit4Format, AHiveOfManyKeysFindsEachKeyInAnyCaseAndKeepsItsOrder) {
    std::string text = "REGEDIT4\r\n";
    constexpr int keyCount = 3000;
    for (int i = 0; i < keyCount; ++i)
        text += "\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor" + std::to_string(i % 7) + "\\Key" +
                std::to_string(i) + "]\r\n\"N\"=\"" + std::to_string(i) + "\"\r\n";
    // A section named again, in other case, adds to the key it names.
    text += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\vendor3\\key10]\r\n\"Extra\"=\"x\"\r\n";
    RegistryHive hive = parseRegedit4(text, "many.reg");

    ASSERT_EQ(hive.keys().size(), static_cast<std::size_t>(keyCount));
    // Samples every 97th key: 0, 97, 194 and so on up to 2910. Since 97 % 7 is 6, the samples fall
    // under all seven vendors.
    for (int i = 0; i < keyCount; i += 97) {
        const std::string path =
            "software\\VENDOR" + std::to_string(i % 7) + "\\key" + std::to_string(i) + "\\";
        const RegistryKey* key = hive.findKey(path);
        ASSERT_NE(key, nullptr) << path;
        EXPECT_EQ(key->findValue("n")->text(), std::to_string(i));
        EXPECT_EQ(&hive.keys()[static_cast<std::size_t>(i)], key) << "keys keep the file's order";
    }
    // Key10 sits under Vendor3 because 10 % 7 is 3; the extra section added its value there
    // instead of making a 3001st key.
    EXPECT_EQ(hive.findKey("Software\\Vendor3\\Key10")->findValue("Extra")->text(), "x");
    EXPECT_EQ(hive.findKey("Software\\Vendor3\\Key11"), nullptr) << "11 % 7 is 4";
    // A parent of stored keys exists even though no section names it; Vendor7 never occurs because
    // i % 7 stays below 7.
    EXPECT_TRUE(hive.keyExists("Software\\vendor6"));
    EXPECT_FALSE(hive.keyExists("Software\\Vendor7"));

    // A leading backslash and other case still find the first key, so ensureKey returns it and
    // adds nothing.
    RegistryKey& again = hive.ensureKey("\\SOFTWARE\\VENDOR0\\KEY0");
    EXPECT_EQ(&again, &hive.keys().front());
    hive.ensureKey("Software\\New");
    EXPECT_EQ(hive.keys().size(), static_cast<std::size_t>(keyCount + 1));
    EXPECT_EQ(parseRegedit4(formatRegedit4(hive), "again.reg"), hive);
}

} // namespace
} // namespace tidemark
