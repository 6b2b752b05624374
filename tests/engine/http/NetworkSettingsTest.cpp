/*
 * Tests ApplyNetworkSettings, which reads network values from a registry export file whose path
 * comes from TIDEMARK_HKLM. It stores them into an HttpClient's settings and into a retry limit
 * passed by reference. Each test writes that file through writeHive, then calls apply, which
 * returns the error message or an empty string. Values are read in the function's own fixed order
 * and stored as they are read, so a failure leaves the earlier ones applied. Neither the client
 * nor the retry limit is reset between calls within one test.
 */
#include "engine/http/NetworkSettings.h"

#include "platform/Exceptions.h"
#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace tidemark::http;

namespace {

using Values = std::map<std::string, std::string>;

// The values an installer writes, every one valid.
Values installed() {
    // Booleans are spelled in mixed case, "true", "TRUE" and "False", and all are accepted.
    return {
        {"HTTPReadTimeout", "30000"},   {"HTTPHandleRedirects", "true"},
        {"HTTPAllowCookies", "TRUE"},   {"HTTPPort", "80"},
        {"HTTPProtocolVersion", "1"},   {"HTTPRecvBufferSize", "32768"},
        {"HTTPRedirectMaximum", "15"},  {"HTTPAccept", "text/html, */*"},
        {"HTTPContentLength", "-1"},    {"HTTPContentRangeEnd", "0"},
        {"HTTPContentRangeStart", "0"}, {"HTTPSendBufferSize", "32768"},
        {"HTTPRetryTimes", "3"},        {"ProxyAuth", "False"},
    };
}

class NetworkSettingsTest : public testing::Test {
protected:
    // The file named here does not exist until writeHive creates it; TearDown removes the variable
    // so later tests do not read this folder.
    void SetUp() override { ::setenv("TIDEMARK_HKLM", hive.c_str(), 1); }
    void TearDown() override { ::unsetenv("TIDEMARK_HKLM"); }

    void writeHive(const Values& values, const std::string& extraLines = "") {
        // Every value is written as a quoted string; extraLines are appended after them so a test
        // can add a value of another type.
        std::string text = "REGEDIT4\n\n[Software\\Veltrami\\Network]\n";
        // std::map iterates in name order, so the file lists HTTPPort before HTTPReadTimeout; the
        // FirstBadValue test shows the function still reads HTTPReadTimeout first, so file order
        // does not matter.
        for (const auto& [name, value] : values)
            text += "\"" + name + "\"=\"" + value + "\"\n";
        test::writeFile(hive, text + extraLines);
    }

    // Applies `values`; the error message, or empty.
    std::string apply(const Values& values) {
        writeHive(values);
        try {
            // retryLimit is an out parameter that the function overwrites on success.
            ApplyNetworkSettings(client, retryLimit);
        } catch (const Exception& e) {
            return e.message();
        }
        return {};
    }

    test::TempDir folder;
    // Declared after `folder`, so the folder exists when this path is formed.
    std::string hive = (folder / "hklm.reg").string();
    HttpClient client;
    // Sentinel that shows whether ApplyNetworkSettings reached the retry value; it stays -7 when
    // reading fails earlier.
    int retryLimit = -7;
};

} // namespace

// acceptEncoding "*" and asciiFilter are set although the file has no values for them. Protocol
// version "1" maps to Http11, and "tRuE" turns the proxy on, which shows flags are read without
// regard to case.
TEST_F(NetworkSettingsTest, ConfiguresTheClientAndTheRetryLimit) {
    Values values = installed();
    values["ProxyAuth"] = "tRuE";
    values["ProxyHost"] = "proxy.local";
    values["ProxyPort"] = "8080";
    values["ProxyUserName"] = "me";
    values["ProxyPassword"] = "pw";
    values["HTTPContentRangeStart"] = "100";
    ASSERT_EQ(apply(values), "");
    const HttpSettings& s = client.settings();
    EXPECT_EQ(s.readTimeout, 30000);
    EXPECT_TRUE(s.handleRedirects);
    EXPECT_TRUE(s.allowCookies);
    EXPECT_EQ(s.port, 80);
    EXPECT_EQ(s.protocolVersion, ProtocolVersion::Http11);
    EXPECT_EQ(s.recvBufferSize, 32768);
    EXPECT_EQ(s.redirectMaximum, 15);
    EXPECT_EQ(s.accept, "text/html, */*");
    EXPECT_EQ(s.contentLength, -1);
    EXPECT_EQ(s.contentRangeStart, 100);
    EXPECT_EQ(s.acceptEncoding, "*");
    EXPECT_TRUE(s.asciiFilter);
    EXPECT_EQ(retryLimit, 3);
    EXPECT_TRUE(s.proxy.basicAuthentication);
    EXPECT_EQ(s.proxy.server, "proxy.local");
    EXPECT_EQ(s.proxy.port, 8080);
    EXPECT_EQ(s.proxy.username, "me");
    EXPECT_EQ(s.proxy.password, "pw");
}

// With ProxyAuth False, every proxy field is cleared and ProxyPort is never parsed, so its bad
// text raises no error.
TEST_F(NetworkSettingsTest, ProxyOffClearsTheProxyAndReadsNoneOfItsValues) {
    client.settings().proxy = {true, "old", 1, "old.proxy", "old"};
    Values values = installed();
    values["ProxyPort"] = "not a number";
    ASSERT_EQ(apply(values), "");
    const ProxySettings& proxy = client.settings().proxy;
    EXPECT_FALSE(proxy.basicAuthentication);
    EXPECT_EQ(proxy.server, "");
    EXPECT_EQ(proxy.port, 0);
    EXPECT_EQ(proxy.username, "");
    EXPECT_EQ(proxy.password, "");
}

// A leading blank is accepted, but a trailing one is rejected. The "$7530" form is accepted and
// yields 30000. Protocol version 0 gives Http10 and -1 gives Http11. Only the word true, in any
// case and with nothing around it, sets a flag. An empty string is fine for text but not for an
// integer.
TEST_F(NetworkSettingsTest, IntegerAndFlagEdges) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
        std::function<bool(const HttpSettings&)> holds;
    } cases[] = {
        {"HTTPReadTimeout", " 30000", "", [](auto& s) { return s.readTimeout == 30000; }},
        {"HTTPReadTimeout", "$7530", "", [](auto& s) { return s.readTimeout == 30000; }},
        {"HTTPReadTimeout", "30000 ", "'30000 ' is not a valid integer value", nullptr},
        {"HTTPProtocolVersion", "0", "",
         [](auto& s) { return s.protocolVersion == ProtocolVersion::Http10; }},
        {"HTTPProtocolVersion", "-1", "",
         [](auto& s) { return s.protocolVersion == ProtocolVersion::Http11; }},
        {"HTTPProtocolVersion", "1.0", "'1.0' is not a valid integer value", nullptr},
        {"HTTPHandleRedirects", "True", "", [](auto& s) { return s.handleRedirects; }},
        {"HTTPHandleRedirects", "1", "", [](auto& s) { return !s.handleRedirects; }},
        {"HTTPAllowCookies", "yes", "", [](auto& s) { return !s.allowCookies; }},
        {"HTTPAllowCookies", " true", "", [](auto& s) { return !s.allowCookies; }},
        {"HTTPAccept", "", "", [](auto& s) { return s.accept.empty(); }},
        {"HTTPPort", "", "'' is not a valid integer value", nullptr},
    };
    // Each case starts from the full valid set, so exactly one value differs from installed().
    for (const Case& c : cases) {
        Values values = installed();
        values[c.name] = c.text;
        EXPECT_EQ(apply(values), c.error) << c.name << "=" << c.text;
        // Cases that expect an error carry no check, since settings after a failure depend on how
        // far reading got.
        if (c.holds) {
            EXPECT_TRUE(c.holds(client.settings())) << c.name << "=" << c.text;
        }
    }
}

TEST_F(NetworkSettingsTest, FirstBadValueInReadingOrderWins) {
    Values values = installed();
    values["HTTPRetryTimes"] = "many";
    values["HTTPPort"] = "eighty";
    values["HTTPReadTimeout"] = "1234";
    EXPECT_EQ(apply(values), "'eighty' is not a valid integer value");
    EXPECT_EQ(client.settings().readTimeout, 1234); // stored before the bad one was read
    EXPECT_EQ(retryLimit, -7);

    values["HTTPPort"] = "80";
    EXPECT_EQ(apply(values), "'many' is not a valid integer value");
    EXPECT_EQ(client.settings().acceptEncoding, "*"); // the fixed settings come before it
}

// Under another key, the first integer the function reads comes back as empty text and fails as
// ''. A dword where a string is read raises ERegistryException naming the value.
TEST_F(NetworkSettingsTest, MissingKeyAndValueOfAnotherType) {
    test::writeFile(hive, "REGEDIT4\n\n[Software\\Veltrami\\Other]\n\"HTTPReadTimeout\"=\"1\"\n");
    try {
        ApplyNetworkSettings(client, retryLimit);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'' is not a valid integer value");
    }
    Values values = installed();
    values.erase("HTTPPort");
    writeHive(values, "\"HTTPPort\"=dword:00000050\n");
    try {
        ApplyNetworkSettings(client, retryLimit);
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.message(), "Invalid data type for 'HTTPPort'");
    }
}
