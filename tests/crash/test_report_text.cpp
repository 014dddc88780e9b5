// The report's text: the formatting of names, dates and numbers with fixed
// values, and reports built in this process for made-up exceptions and
// made-up frame chains.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "crash/CrashReporter.h"
#include "crash/ReportText.h"
#include "tests/crash/CrashWatch.h"

using namespace crash_testing;

// Each case writes into a fresh zeroed buffer of 32, so the buffer and Length must agree. Width is
// a minimum count of digits, padded with zeros, and never cuts a longer value: 0x7 at width 2
// gives "07", but 0xABC at width 1 gives "ABC" and 123 at width 2 gives "123". A negative decimal
// keeps its sign ("-5").
TEST(ReportText, NumbersAreFormattedAndTheBufferIsNeverOverrun)
{
    struct Case {
        bool hex;
        long long value;
        int width;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {true, 0, 8, L"00000000"},
        {true, 0xC0000005, 8, L"C0000005"},
        {true, 0xFFFFFFFF, 8, L"FFFFFFFF"},
        {true, 0xABC, 1, L"ABC"},
        {true, 0x7, 2, L"07"},
        {false, 0, 1, L"0"},
        {false, 7, 2, L"07"},
        {false, 123, 2, L"123"},
        {false, -5, 1, L"-5"},
        {false, 2009, 1, L"2009"},
    };
    for (const Case& item : cases) {
        wchar_t buffer[32] = {};
        CReportText text(buffer, 32);
        if (item.hex)
            text.AppendHex(static_cast<uint32_t>(item.value), item.width);
        else
            text.AppendDecimal(static_cast<long>(item.value), item.width);
        EXPECT_STREQ(buffer, item.expected);
        EXPECT_EQ(text.Length(), wcslen(item.expected));
    }

    // The array holds 9 characters but the text is given only 8. small[8] is a guard that must
    // stay '#', which shows nothing was written past the stated capacity.
    wchar_t small[9];
    wmemset(small, L'#', 9);
    small[7] = 0;
    CReportText text(small, 8);
    text.Append(L"0123");
    EXPECT_FALSE(text.Overflowed());
    // "0123" used 4 of the 7 characters that fit before the terminator. Of "456789" only "456"
    // fits, so the text ends at index 7 and Overflowed turns true.
    text.Append(L"456789");
    EXPECT_TRUE(text.Overflowed());
    EXPECT_STREQ(small, L"0123456");
    EXPECT_EQ(small[8], L'#');
}

// Fields of CCrashTime run year, month, day, hour, minute, second, millisecond. The dump path
// swaps the program's ".exe" for "(Y-M-D h;m;s;ms).dmp" with no padding, giving "2009-5-7
// 14;3;9;250". Date Modified is padded to MM/DD/YYYY and starts with CRLF.
TEST(ReportText, TheDumpNameIsUnpaddedWhileDateModifiedIsPadded)
{
    struct Case {
        CCrashTime time;
        const wchar_t* dumpPath;
        const wchar_t* dateModified;
    };
    const Case cases[] = {
        {{2009, 5, 7, 14, 3, 9, 250}, L"C:\\Apps\\OrvynMain(2009-5-7 14;3;9;250).dmp", L"\r\nDate Modified:  05/07/2009"},
        {{2010, 12, 31, 23, 59, 59, 999}, L"C:\\Apps\\OrvynMain(2010-12-31 23;59;59;999).dmp",
         L"\r\nDate Modified:  12/31/2010"},
        {{2026, 1, 1, 0, 0, 0, 0}, L"C:\\Apps\\OrvynMain(2026-1-1 0;0;0;0).dmp", L"\r\nDate Modified:  01/01/2026"},
        {{2011, 10, 9, 8, 7, 6, 5}, L"C:\\Apps\\OrvynMain(2011-10-9 8;7;6;5).dmp", L"\r\nDate Modified:  10/09/2011"},
    };
    for (const Case& item : cases) {
        wchar_t path[MAX_PATH] = {};
        EXPECT_TRUE(FormatDumpPath(L"C:\\Apps\\OrvynMain.exe", item.time, path, MAX_PATH));
        EXPECT_STREQ(path, item.dumpPath);
        wchar_t date[64] = {};
        CReportText text(date, 64);
        AppendDateModified(text, item.time);
        EXPECT_STREQ(date, item.dateModified);
    }
}

// Swapping ".exe" (4 characters) for "(2009-5-7 14;3;9;250).dmp" (25 characters) adds 21. With
// MAX_PATH of 260, a 238-character program gives 259 characters plus the terminator and just fits,
// while 239 would need 261. A 3-character name gets no ".exe" and is refused too.
TEST(ReportText, ADumpPathThatWouldNotFitIsNotMade)
{
    // The stamp of this time adds 21 characters to the program's path.
    const CCrashTime time = {2009, 5, 7, 14, 3, 9, 250};
    struct Case {
        size_t programLength;
        bool fits;
    };
    for (const Case& item : {Case{238, true}, Case{239, false}, Case{259, false}, Case{3, false}}) {
        std::wstring program(item.programLength, L'a');
        if (item.programLength >= 4)
            program.replace(program.size() - 4, 4, L".exe");
        wchar_t path[MAX_PATH];
        // The buffer is filled with '#' so the check below shows a refused path still leaves an
        // empty string, not leftovers.
        wmemset(path, L'#', MAX_PATH);
        EXPECT_EQ(FormatDumpPath(program.c_str(), time, path, MAX_PATH), item.fits) << item.programLength;
        if (item.fits) {
            EXPECT_EQ(wcslen(path), item.programLength + 21);
            // The stamp starts where ".exe" used to be, at programLength - 4.
            EXPECT_EQ(std::wstring(path).substr(item.programLength - 4),
                      L"(2009-5-7 14;3;9;250).dmp");
        } else {
            EXPECT_EQ(path[0], 0) << item.programLength;
        }
    }
}

// Only a trailing ".dmp" is swapped for ".txt". An empty path fails and leaves an empty result,
// and a path without ".dmp" fails.
TEST(ReportText, TheTextReportTakesTheDumpNameWithItsOwnExtension)
{
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(FormatTextReportPath(L"C:\\Apps\\OrvynMain(2009-5-7 14;3;9;250).dmp", path, MAX_PATH));
    EXPECT_STREQ(path, L"C:\\Apps\\OrvynMain(2009-5-7 14;3;9;250).txt");
    EXPECT_FALSE(FormatTextReportPath(L"", path, MAX_PATH));
    EXPECT_STREQ(path, L"");
    EXPECT_FALSE(FormatTextReportPath(L"C:\\Apps\\OrvynMain.exe", path, MAX_PATH));
}

namespace {

// Kept out of line, with an empty asm body, so it has its own address inside this program's image.
// ProgramCode uses it as a code address in the main module.
__attribute__((noinline)) void CodeOfThisProgram() { asm volatile(""); }

// The casts of pointers to DWORD and the x86 register names in CONTEXT tie these tests to a 32-bit
// build.
DWORD ProgramCode() { return reinterpret_cast<DWORD>(&CodeOfThisProgram); }
DWORD ProgramBase() { return reinterpret_cast<DWORD>(::GetModuleHandleW(nullptr)); }
DWORD KernelCode()
{
    // An address inside kernel32's code, taken from one of its exports, for frames that fall in a
    // second module.
    return reinterpret_cast<DWORD>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "GetTickCount"));
}
DWORD KernelBase() { return reinterpret_cast<DWORD>(::GetModuleHandleW(L"kernel32")); }

std::wstring ModulePath(DWORD base)
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(reinterpret_cast<HMODULE>(base), path, MAX_PATH);
    return path;
}

// Formats exactly one unsigned value. The buffer leaves room for a module path plus the format's
// own characters.
std::wstring Format(const wchar_t* format, DWORD value)
{
    wchar_t text[MAX_PATH + 32];
    swprintf(text, MAX_PATH + 32, format, static_cast<unsigned>(value));
    return text;
}
// The heading that the call stack prints when it enters a module: the base in eight hex digits,
// two spaces, then the module's file path.
std::wstring ModuleLine(DWORD base) { return Format(L"%08X  ", base) + ModulePath(base); }
// A frame line: two spaces, "+", then the address's offset from its module's base in eight hex
// digits.
std::wstring OffsetLine(DWORD address, DWORD base) { return Format(L"  +%08X", address - base); }

// An exception made up in this process.
struct MadeUpException {
    EXCEPTION_RECORD record = {};
    CONTEXT context = {};
    // pointers holds the addresses of the two members above, so the object is built and used in
    // place and never copied.
    EXCEPTION_POINTERS pointers = {&record, &context};

    // The walk starts from Ebp. Eip and ExceptionAddress both hold the faulting address.
    MadeUpException(DWORD code, DWORD address, DWORD framePointer)
    {
        record.ExceptionCode = code;
        record.ExceptionAddress = reinterpret_cast<void*>(address);
        context.Ebp = framePointer;
        context.Eip = address;
    }
};

// Builds the report with a fresh reporter and splits it into lines. The text is released with
// FreeReportText, and a null report gives no lines.
std::vector<std::wstring> ReportLines(EXCEPTION_POINTERS* pointers)
{
    CrashReporter reporter;
    wchar_t* text = reporter.BuildReportText(pointers);
    if (!text)
        return {};
    std::vector<std::wstring> lines = SplitLines(text);
    CrashReporter::FreeReportText(text);
    return lines;
}

// Returns the lines after the "Call Stack:" heading. If the heading is missing, it returns one
// marker line so that any comparison fails visibly.
std::vector<std::wstring> StackLines(const std::vector<std::wstring>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == L"Call Stack:")
            return std::vector<std::wstring>(lines.begin() + i + 1, lines.end());
    }
    return {L"(no call stack heading)"};
}

// Two pages, the second one inaccessible: data placed at the end of the
// first runs into it.
class PageEdge {
public:
    // Commits two read-write pages, then makes the second one no-access. A read running past the
    // first page then faults instead of finding data.
    PageEdge()
        : m_pages(static_cast<BYTE*>(::VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)))
    {
        DWORD old = 0;
        ::VirtualProtect(m_pages + kPage, kPage, PAGE_NOACCESS, &old);
    }
    ~PageEdge() { ::VirtualFree(m_pages, 0, MEM_RELEASE); }
    PageEdge(const PageEdge&) = delete;
    PageEdge& operator=(const PageEdge&) = delete;
    // The last bytes of the readable page.
    BYTE* Last(size_t bytes) const { return m_pages + kPage - bytes; }

private:
    // The page size these tests assume.
    static const size_t kPage = 4096;
    BYTE* m_pages;
};

// A chain of frames: saved frame pointer, return address, five arguments.
struct MadeUpFrame {
    // Laid out as an EBP-based x86 frame: the saved frame pointer at [ebp], the return address at
    // [ebp+4], and the arguments from [ebp+8].
    DWORD savedFramePointer;
    DWORD returnAddress;
    DWORD arguments[5];
};

DWORD Address(const void* p) { return reinterpret_cast<DWORD>(p); }

}  // namespace

// With no exception there are exactly four lines: an empty line, the Windows line, the process
// path, and the stack heading with nothing under it.
TEST(ReportText, WithoutExceptionThereIsNoExceptionPart)
{
    std::vector<std::wstring> lines = ReportLines(nullptr);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], L"");
    EXPECT_EQ(lines[1].substr(0, 10), L"Windows:  ");
    EXPECT_EQ(lines[2], L"Process:  " + ModulePath(ProgramBase()));
    EXPECT_EQ(lines[3], L"Call Stack:");
}

TEST(ReportText, TheAccessLineNamesWhatWasTried)
{
    struct Case {
        DWORD code;
        ULONG_PTR kind;
        const wchar_t* line;  // after the exception code, or null for none
    };
    const Case cases[] = {
        {EXCEPTION_ACCESS_VIOLATION, 0, L"Read Address:  DEADBEEF"},
        {EXCEPTION_ACCESS_VIOLATION, 1, L"Write Address:  DEADBEEF"},
        {EXCEPTION_ACCESS_VIOLATION, 8, L"Write Address:  DEADBEEF"},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, 1, nullptr},
    };
    for (const Case& item : cases) {
        MadeUpException exception(item.code, ProgramCode(), 0);
        exception.record.NumberParameters = 2;
        exception.record.ExceptionInformation[0] = item.kind;
        exception.record.ExceptionInformation[1] = 0xDEADBEEF;
        std::vector<std::wstring> lines = ReportLines(&exception.pointers);
        ASSERT_GE(lines.size(), 8u);
        // With the module found, its date comes before the code.
        EXPECT_EQ(lines[3], L"Module:  " + ModulePath(ProgramBase()));
        EXPECT_EQ(lines[4].substr(0, 16), L"Date Modified:  ");
        EXPECT_EQ(lines[5], Format(L"Exception Code:  %08X", item.code));
        if (item.line)
            EXPECT_EQ(lines[6], item.line) << item.kind;
        else
            EXPECT_EQ(lines[6].substr(0, 13), L"Instruction: ");
    }
}

TEST(ReportText, InstructionBytesThatCannotBeReadAreMarked)
{
    PageEdge edge;
    BYTE* code = edge.Last(4);
    const BYTE bytes[] = {0x8B, 0x45, 0x08, 0xC3};
    memcpy(code, bytes, 4);
    MadeUpException exception(EXCEPTION_ILLEGAL_INSTRUCTION, Address(code), 0);
    std::vector<std::wstring> lines = ReportLines(&exception.pointers);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], Format(L"Exception Addr:  %08X", Address(code)));
    EXPECT_EQ(lines[5], L"Instruction:  8B 45 08 C3 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??");
}

TEST(ReportText, RegistersComeFromTheContext)
{
    MadeUpException exception(EXCEPTION_BREAKPOINT, ProgramCode(), 0x10);
    CONTEXT& context = exception.context;
    context.Eax = 0xA;
    context.Ebx = 0xB;
    context.Ecx = 0xC;
    context.Edx = 0xD;
    context.Esi = 0x51;
    context.Edi = 0xD1;
    context.Esp = 0x5B;
    context.EFlags = 0x246;
    std::vector<std::wstring> lines = ReportLines(&exception.pointers);
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[7], L"Registers:");
    EXPECT_EQ(lines[8], L"EAX: 0000000A  EBX: 0000000B  ECX: 0000000C  EDX: 0000000D");
    EXPECT_EQ(lines[9], L"ESI: 00000051  EDI: 000000D1  ESP: 0000005B  EBP: 00000010");
    EXPECT_EQ(lines[10], Format(L"EIP: %08X  EFlags: 00000246", ProgramCode()));
}

// The cases check five things. The listing stops at 20 entries: the exception line and 19 frames.
// An unreadable frame pointer or a return address of 4 leaves only the exception line. A module
// heading is printed again each time the module changes. A return address in a bare VirtualAlloc
// page is shown as a plain address with no arguments.
TEST(ReportText, TheWalkFollowsTheChainAsFarAsItHolds)
{
    const DWORD program = ProgramBase();
    const DWORD kernel = KernelBase();
    const std::wstring first = OffsetLine(ProgramCode(), program) + L"  Exception Offset";
    const std::wstring arguments = L"  (A1, B2, C3, D4, E5)";

    struct Case {
        const char* name;
        std::vector<DWORD> returns;  // of the chained frames; the last one's saved pointer is 0
        DWORD framePointer;          // when not the chain's first frame
        std::vector<std::wstring> expected;
    };
    std::vector<std::wstring> deep = {ModuleLine(program), first};
    for (int i = 1; i < 20; ++i)
        deep.push_back(OffsetLine(ProgramCode(), program) + arguments);
    void* data = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const std::vector<Case> cases = {
        {"deeper than twenty frames", std::vector<DWORD>(25, ProgramCode()), 0, deep},
        {"unreadable frame pointer", {}, 0x10, {ModuleLine(program), first}},
        {"return address is no code", {4, ProgramCode()}, 0, {ModuleLine(program), first}},
        {"modules change",
         {KernelCode(), KernelCode(), ProgramCode()},
         0,
         {ModuleLine(program), first, ModuleLine(kernel), OffsetLine(KernelCode(), kernel) + arguments,
          OffsetLine(KernelCode(), kernel) + arguments, ModuleLine(program),
          OffsetLine(ProgramCode(), program) + arguments}},
        {"return address in no module",
         {Address(data)},
         0,
         {ModuleLine(program), first, Format(L"%08X", Address(data))}},
    };
    for (const Case& item : cases) {
        // One more frame than return addresses. Each frame's saved pointer is the address of the
        // next, so the chain lives inside the vector, which is never resized after those addresses
        // are taken. The zeroed last frame ends the chain.
        std::vector<MadeUpFrame> frames(item.returns.size() + 1);
        for (size_t i = 0; i < item.returns.size(); ++i)
            frames[i] = {Address(&frames[i + 1]), item.returns[i], {0xA1, 0xB2, 0xC3, 0xD4, 0xE5}};
        frames.back() = {};
        MadeUpException exception(EXCEPTION_ACCESS_VIOLATION, ProgramCode(),
                                  item.framePointer ? item.framePointer : Address(frames.data()));
        EXPECT_EQ(StackLines(ReportLines(&exception.pointers)), item.expected) << item.name;
    }
    ::VirtualFree(data, 0, MEM_RELEASE);
}

// An 8-byte frame at the very end of the page: its saved pointer and return address can be read,
// but its arguments fall on the no-access page. It is listed with its offset but without the
// argument list.
TEST(ReportText, AFrameWhoseArgumentsCannotBeReadIsListedWithoutThem)
{
    PageEdge edge;
    auto* frame = reinterpret_cast<DWORD*>(edge.Last(8));
    frame[0] = 0;
    frame[1] = ProgramCode();
    MadeUpException exception(EXCEPTION_ACCESS_VIOLATION, ProgramCode(), Address(frame));
    const DWORD program = ProgramBase();
    const std::vector<std::wstring> expected = {ModuleLine(program),
                                                OffsetLine(ProgramCode(), program) + L"  Exception Offset",
                                                OffsetLine(ProgramCode(), program)};
    EXPECT_EQ(StackLines(ReportLines(&exception.pointers)), expected);
}
