// CString: sharing, copy-on-write, formatting, search and replace, case.
#include <gtest/gtest.h>

#include "framework/CString.h"

TEST(CString, CopiesShareOneBufferUntilOneIsWritten)
{
    CString a(L"틴더베일");
    CString b = a;
    EXPECT_EQ(a.GetString(), b.GetString());
    // Both strings point at one buffer, and ShareCount reports its two holders.
    EXPECT_EQ(a.ShareCount(), 2);

    // SetAt on a shared text copies it for b before writing, which leaves a as the buffer's only
    // holder.
    b.SetAt(0, L'X');
    EXPECT_NE(a.GetString(), b.GetString());
    EXPECT_STREQ(a, L"틴더베일");
    EXPECT_STREQ(b, L"X더베일");
    EXPECT_EQ(a.ShareCount(), 1);
}

TEST(CString, GetBufferOnASharedTextLeavesTheOtherCopyAlone)
{
    CString a(L"abc");
    CString b = a;
    // b gets its own buffer of at least 10 characters plus the terminator, which the 11 characters
    // copied here fill exactly; ReleaseBuffer without a length then measures up to the terminator.
    wchar_t* buffer = b.GetBuffer(10);
    wcscpy(buffer, L"0123456789");
    b.ReleaseBuffer();
    EXPECT_STREQ(a, L"abc");
    EXPECT_STREQ(b, L"0123456789");
    EXPECT_EQ(b.GetLength(), 10);
}

TEST(CString, AppendingItselfAndItsOwnTail)
{
    CString a(L"ab");
    // The appended text is a's own buffer, which the append may replace as it grows, yet all of it
    // must still be read.
    a += a;
    EXPECT_STREQ(a, L"abab");
    // This pointer is into a's buffer at index 2, so it appends the tail "ab" of "abab": 4 + 2 = 6
    // characters.
    a += a.GetString() + 2;
    EXPECT_STREQ(a, L"ababab");
}

TEST(CString, EmptyTextsAreSharedAndNeverFreed)
{
    CString a;
    CString b(L"");
    CString c(nullptr);
    EXPECT_TRUE(a.IsEmpty() && b.IsEmpty() && c.IsEmpty());
    // Every empty text shares one buffer whose ShareCount stays 0, unlike the counted buffers
    // above.
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(a.ShareCount(), 0);
    CString d(L"x");
    d.Empty();
    EXPECT_STREQ(d, L"");
}

TEST(CString, Format)
{
    struct Case {
        const wchar_t* expected;
        CString actual;
    };
    CString skin(L"TypeC");
    CString a, b, c, d;
    a.Format(L"QuickLink%d", 9);
    b.Format(L"%d-%d-%d", 2009, 5, 7);
    c.Format(L"%s?Skin=%s", L"http://h/", skin.GetString());
    d.Format(L"%s", L"");
    const Case cases[] = {{L"QuickLink9", a}, {L"2009-5-7", b}, {L"http://h/?Skin=TypeC", c}, {L"", d}};
    for (const Case& item : cases)
        EXPECT_STREQ(item.actual, item.expected);

    CString long_text;
    long_text.Format(L"%s", std::wstring(5000, L'가').c_str());
    EXPECT_EQ(long_text.GetLength(), 5000);
}

TEST(CString, FindReplaceAndParts)
{
    CString text(L"a&b=c&d");
    EXPECT_EQ(text.Find(L'&'), 1);
    // The '&' characters sit at indices 1 and 5; starting the search at 2 skips the first.
    EXPECT_EQ(text.Find(L'&', 2), 5);
    EXPECT_EQ(text.Find(L"=c"), 3);
    EXPECT_EQ(text.Find(L"zz"), -1);
    EXPECT_EQ(text.ReverseFind(L'&'), 5);
    EXPECT_EQ(text.Find(L'a', 99), -1);

    CString copy = text;
    // Replace returns how many it replaced; text shared copy's buffer before the write and keeps
    // its own text.
    EXPECT_EQ(copy.Replace(L"&", L"&&"), 2);
    EXPECT_STREQ(copy, L"a&&b=c&&d");
    EXPECT_STREQ(text, L"a&b=c&d");
    EXPECT_EQ(copy.Replace(L"", L"x"), 0);
    EXPECT_EQ(copy.Replace(L'&', L'+'), 4);
    EXPECT_STREQ(copy, L"a++b=c++d");

    EXPECT_STREQ(text.Left(3), L"a&b");
    EXPECT_STREQ(text.Mid(4), L"c&d");
    // A count past the end is cut to what remains, and a negative count or a far start gives an
    // empty text.
    EXPECT_STREQ(text.Mid(4, 100), L"c&d");
    EXPECT_STREQ(text.Right(2), L"&d");
    EXPECT_STREQ(text.Left(-1), L"");
    EXPECT_STREQ(text.Mid(50), L"");
}

TEST(CString, CompareNoCase)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
    };
    const Case cases[] = {
        {L"/NoUpdate", L"/noupdate", true},
        {L"/NoUpdate", L"/NOUPDATE", true},
        {L"/NoUpdate", L"/NoUpdate ", false},
        {L"/NoUpdate", L"/NoUpdat", false},
        {L"", L"", true},
    };
    for (const Case& item : cases)
        EXPECT_EQ(CString(item.a).CompareNoCase(item.b) == 0, item.equal) << item.a << L" vs " << item.b;
    // Ignoring case, 'c' sorts before 'D', so the result is negative.
    EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_NE(CString(L"abc").Compare(L"ABC"), 0);
}

TEST(CString, ReleaseBufferTakesALengthWithinTheBuffer)
{
    CString text;
    wcscpy(text.GetBuffer(5), L"hello");
    // ReleaseBuffer(3) sets the length to 3 and ends the text there.
    text.ReleaseBuffer(3);
    EXPECT_STREQ(text, L"hel");
    EXPECT_EQ(text.GetLength(), 3);

    // A length past the buffer is cut to what the buffer holds.
    CString shortText(L"ab");
    shortText.GetBuffer();
    shortText.ReleaseBuffer(1000);
    EXPECT_LE(shortText.GetLength(), 2);
    EXPECT_EQ(shortText.GetString()[shortText.GetLength()], L'\0');
}

TEST(CString, FormatMayReadItsOwnText)
{
    CString text(L"ab");
    // Both arguments point into the text that Format replaces, yet each is read in full.
    text.Format(L"%s/%s", text.GetString(), text.GetString());
    EXPECT_STREQ(text, L"ab/ab");
    text.AppendFormat(L"-%s", text.GetString());
    EXPECT_STREQ(text, L"ab/ab-ab/ab");
}
