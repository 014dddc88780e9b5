// The pieces of a usage record: server address, body bytes, date text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "statlib/OrvynStatInterface.h"
#include "statlib/UsageRecord.h"

namespace {

TEST(SplitServerAddressTest, TakesAPortSuffixOnlyWhenItIsOne)
{
    const INTERNET_PORT kDefaultPort = 0;  // WinINet then connects to 80
    struct Case {
        const wchar_t* server;
        const wchar_t* host;
        INTERNET_PORT port;
    };
    const Case cases[] = {
        {L"stats.example.com", L"stats.example.com", kDefaultPort},
        {L"127.0.0.1:18081", L"127.0.0.1", 18081},
        {L"host:65535", L"host", 65535},
        // Not a port: the whole text goes to name resolution, which refuses it.
        {L"host:0", L"host:0", kDefaultPort},
        {L"host:65536", L"host:65536", kDefaultPort},
        {L"host:", L"host:", kDefaultPort},
        {L"host:80a", L"host:80a", kDefaultPort},
        {L":80", L":80", kDefaultPort},
        {L"::1", L"::1", kDefaultPort},
        {L"", L"", kDefaultPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.server)));
        const CServerAddress address = SplitServerAddress(c.server);
        EXPECT_STREQ(address.host.GetString(), c.host);
        EXPECT_EQ(address.port, c.port);
    }
}

TEST(EncodeFormBodyTest, AsciiVerbatimEverythingElseAsPercentEncodedUtf8)
{
    struct Case {
        const char* name;
        const wchar_t* form;
        std::string body;
    };
    const Case cases[] = {
        {"empty", L"", ""},
        {"ASCII, separators and percent sign kept", L"a=1&b= %20+?#", "a=1&b= %20+?#"},
        {"Hangul", L"A=\xC2DC\xC791", "A=%EC%8B%9C%EC%9E%91"},
        {"Latin-1", L"\x00E9", "%C3%A9"},
        {"outside the BMP (a surrogate pair)", L"\xD83D\xDE00", "%F0%9F%98%80"},
        {"a lone surrogate becomes U+FFFD", L"x\xD800y", "x%EF%BF%BDy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeFormBody(c.form), c.body);
    }
}

TEST(FormatDateTextTest, YearMonthDayWithoutPadding)
{
    struct Case {
        WORD year, month, day;
        const wchar_t* text;
    };
    const Case cases[] = {
        {2009, 5, 7, L"2009-5-7"},
        {2009, 12, 31, L"2009-12-31"},  // the longest: 10 characters
        {2026, 1, 10, L"2026-1-10"},
        {2010, 10, 1, L"2010-10-1"},
        {2000, 1, 31, L"2000-1-31"},
    };
    for (const Case& c : cases) {
        SYSTEMTIME time{};
        time.wYear = c.year;
        time.wMonth = c.month;
        time.wDay = c.day;
        EXPECT_STREQ(FormatDateText(time).GetString(), c.text);
    }
}

}  // namespace
