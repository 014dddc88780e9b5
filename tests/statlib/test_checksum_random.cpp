// The wide checksum wrapper and the library's random generator.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChecksumBlock.h"
#include "statlib/Checksum.h"
#include "statlib/UsageRandom.h"

namespace {

// Constants pinned by the cipher tests (from the openssl command line tool).
struct WideChecksumCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* expected;
};

const WideChecksumCase kWideChecksumCases[] = {
    {"date and random text", L"2009-5-712345", L"81620DCC4452F4FB93BAE00C73E8F8ED"},
    {"15 characters, the terminator is byte 16", L"ABCDEFGHIJKLMNO", L"4BCD88EF715BBADED6DE2EE1F242131F"},
    {"exactly 16 characters", L"0123456789ABCDEF", L"AF4D0F1F892BB85C8A4FF3D3E9B70CBB"},
    {"longer text, cut to 16 bytes", L"0123456789ABCDEF-and-more", L"AF4D0F1F892BB85C8A4FF3D3E9B70CBB"},
};

TEST(MakeChecksumTextTest, WideTextGivesThePinnedChecksum)
{
    for (const WideChecksumCase& c : kWideChecksumCases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<wchar_t[]> checksum(MakeChecksumText(c.text));
        ASSERT_NE(checksum, nullptr);
        EXPECT_STREQ(checksum.get(), c.expected);
    }
}

TEST(MakeChecksumTextTest, LongestPlaintextOfARecordStillFitsOneBlock)
{
    // Two-digit month and day plus five random digits: 15 characters, so the
    // terminator is the block's last byte and the text is not cut.
    const std::unique_ptr<wchar_t[]> full(MakeChecksumText(L"2009-12-3132767"));
    const std::unique_ptr<wchar_t[]> shorter(MakeChecksumText(L"2009-12-313276"));
    EXPECT_EQ(std::wcslen(full.get()), 32u);
    EXPECT_STRNE(full.get(), shorter.get());
}

// The text becomes bytes in the calling thread's code page, and the block is
// its first 16 bytes, not characters.
TEST(MakeChecksumTextTest, ConvertsWithTheCallingThreadsCodePage)
{
    const LCID kKorean = MAKELCID(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), SORT_DEFAULT);
    const LCID kEnglish = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    const std::string kStart949 = "\xBD\xC3\xC0\xDB";  // "시작" in code page 949
    struct Case {
        const char* name;
        LCID threadLocale;
        const wchar_t* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"Hangul in code page 949", kKorean, L"\xC2DC\xC791", kStart949},
        {"a cut through a double-byte character keeps its first byte", kKorean,
         L"A\xC2DC\xC791\xC2DC\xC791\xC2DC\xC791\xC2DC\xC791", "A" + kStart949 + kStart949 + kStart949 + "\xBD\xC3\xC0"},
        {"Hangul has no bytes in code page 1252", kEnglish, L"\xC2DC\xC791", "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring checksum;
        BOOL localeSet = FALSE;
        std::thread caller([&] {  // the thread's locale dies with the thread
            localeSet = ::SetThreadLocale(c.threadLocale);
            const std::unique_ptr<wchar_t[]> text(MakeChecksumText(c.text));
            checksum = text.get();
        });
        caller.join();
        ASSERT_TRUE(localeSet);
        const std::string expected = ChecksumHexOfAnsiText(c.bytes);
        EXPECT_EQ(checksum, std::wstring(expected.begin(), expected.end()));
    }
}

// The generator the record's random text comes from.
unsigned NextOfFormula(unsigned& state)
{
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
}

TEST(UsageRandomTest, DrawsAfterASeedFollowTheLinearCongruentialFormula)
{
    for (unsigned seed : {0u, 1u, 12345u, 1241654400u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        SeedUsageRandom(seed);
        unsigned state = seed;
        for (int draw = 0; draw < 8; ++draw)
            ASSERT_EQ(static_cast<unsigned>(DrawUsageRandom()), NextOfFormula(state)) << "draw " << draw;
    }
}

TEST(UsageRandomTest, EachThreadDrawsFromItsOwnState)
{
    SeedUsageRandom(777);
    unsigned state = 777;
    EXPECT_EQ(static_cast<unsigned>(DrawUsageRandom()), NextOfFormula(state));

    std::vector<unsigned> fresh, reseeded;
    std::thread other([&] {
        for (int draw = 0; draw < 3; ++draw)  // a thread that never seeded starts from 1
            fresh.push_back(static_cast<unsigned>(DrawUsageRandom()));
        SeedUsageRandom(99);
        for (int draw = 0; draw < 50; ++draw)
            reseeded.push_back(static_cast<unsigned>(DrawUsageRandom()));
    });
    other.join();

    unsigned freshState = 1, reseededState = 99;
    for (unsigned value : fresh)
        EXPECT_EQ(value, NextOfFormula(freshState));
    for (unsigned value : reseeded)
        EXPECT_EQ(value, NextOfFormula(reseededState));
    // The other thread's seeding and draws left this thread's sequence alone.
    for (int draw = 0; draw < 3; ++draw)
        EXPECT_EQ(static_cast<unsigned>(DrawUsageRandom()), NextOfFormula(state));
}

}  // namespace
