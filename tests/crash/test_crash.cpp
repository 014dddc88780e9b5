// Real crashes in child processes with the crash filter installed: the text
// report, the dump and the message that they leave.
#include <gtest/gtest.h>

#include <windows.h>

#include <dbghelp.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "tests/crash/CrashWatch.h"
#include "tests/support/TestSupport.h"

using namespace crash_testing;
using namespace testing_support;

namespace {

// The text each crash box must carry; compared with the strings that WatchUntilExit read from the
// box's label.
const wchar_t kCrashMessage[] = L"예기치 못한 에러가 발생했습니다. 프로그램을 종료합니다.";
// The exception code the child's uncaught throw is expected to end with, both as the exit code and
// in the dump's exception stream.
const DWORD kUncaughtLanguageException = 0xE0435050;

std::wstring Wide(const CString& text) { return std::wstring(text.GetString()); }

// Reports print paths in whatever case the system hands back, so paths are compared after mapping
// both sides to upper case.
std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Packs the two halves into one 64-bit count of 100 ns ticks so that times compare in order; a
// SYSTEMTIME the call rejects leaves the count at zero.
ULONGLONG FileTimeOf(const SYSTEMTIME& time)
{
    FILETIME file = {};
    ::SystemTimeToFileTime(&time, &file);
    return (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

// One crash of crash_child.exe, run from a folder of its own.
struct ChildCrash {
    TempDir folder;
    SYSTEMTIME startedUtc = {};
    SYSTEMTIME endedUtc = {};
    WatchResult watch;
    CrashFiles files;
    // Filled only when at least one report was found; otherwise it stays empty and the tests' size
    // checks fail on it.
    std::vector<std::wstring> reportLines;  // of the first report

    CString Program() const { return folder.File(L"crash_child.exe"); }
};

// Runs the child in the given mode; the reports are read afterwards.
void RunChild(ChildCrash& crash, const char* mode, BoxAction action = BoxAction::Dismiss)
{
    // The child and the library go into the temporary folder so the report and dump land there,
    // apart from every other run, and the library beside the program is the one the loader finds.
    ASSERT_TRUE(CopyFileTo(TestBinFolder() + L"\\crash_child.exe", crash.Program()));
    ASSERT_TRUE(CopyFileTo(TestBinFolder() + L"\\libcrash_callback.dll", crash.folder.File(L"libcrash_callback.dll")));
    ::GetSystemTime(&crash.startedUtc);
    CString commandLine;
    // The mode is quoted only if it is the program path; the mode strings never hold spaces.
    commandLine.Format(L"\"%s\" %S", crash.Program().GetString(), mode);
    HANDLE process = StartProcess(commandLine);
    ASSERT_NE(process, nullptr);
    // A failed ASSERT above returns from RunChild only, so each test checks HasFatalFailure itself
    // before reading the results.
    crash.watch = WatchUntilExit(process, action);
    ::CloseHandle(process);
    ::GetSystemTime(&crash.endedUtc);
    crash.files = FindCrashFiles(crash.folder.Path());
    // Every run with a report checks the file's form: one trailing zero character and no
    // byte-order mark; only the first report, in name order, is split into lines.
    if (!crash.files.reports.empty()) {
        ReportFile report = ReadReport(crash.files.reports[0]);
        EXPECT_TRUE(report.terminated) << mode;
        EXPECT_FALSE(report.hasByteOrderMark) << mode;
        crash.reportLines = SplitLines(report.text);
    }
}

// The lines of a report after its "Call Stack:" heading.
std::vector<std::wstring> CallStackLines(const std::vector<std::wstring>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == L"Call Stack:")
            return std::vector<std::wstring>(lines.begin() + i + 1, lines.end());
    }
    // A non-fatal failure; the empty result then fails the callers' size checks.
    ADD_FAILURE() << "no call stack heading";
    return {};
}

bool IsHex(const std::wstring& text)
{
    // Upper-case digits only, since reports print hex in upper case; an empty string is not hex.
    return !text.empty() && text.find_first_not_of(L"0123456789ABCDEF") == std::wstring::npos;
}

// "%08X  path": a module line.
bool IsModuleLine(const std::wstring& line)
{
    // Eight hex digits, two spaces, then at least one character of path, so a line of just
    // "0040100  " is rejected; substr(10) is the path.
    return line.size() > 10 && IsHex(line.substr(0, 8)) && line.compare(8, 2, L"  ") == 0;
}

// "  +%08X...": an offset line.
bool IsOffsetLine(const std::wstring& line)
{
    // Three characters of prefix plus eight hex digits make the minimum of 11; substr(11) is
    // whatever follows the offset, such as "  Exception Offset" or the arguments of a frame.
    return line.size() >= 11 && line.compare(0, 3, L"  +") == 0 && IsHex(line.substr(3, 8));
}

// Eight hex digits always fit a DWORD; text that is not hex yields zero.
DWORD HexValue(const std::wstring& text) { return wcstoul(text.c_str(), nullptr, 16); }

// "Date Modified" as the report should print it for a file.
std::wstring ExpectedDateModified(const CString& path)
{
    // The date is taken from the program file's last-write time in local time, month and day
    // padded to two digits and the year not, e.g. "Date Modified:  03/07/2021".
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    FILETIME local = {};
    SYSTEMTIME time = {};
    ::GetFileAttributesExW(path, GetFileExInfoStandard, &data);
    ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    ::FileTimeToSystemTime(&local, &time);
    wchar_t text[64];
    swprintf(text, 64, L"Date Modified:  %02d/%02d/%d", time.wMonth, time.wDay, time.wYear);
    return text;
}

// Rebuilt from this test process's own version data; the child runs on the same machine, so both
// see the same values.
std::wstring ExpectedWindowsLine()
{
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
    wchar_t text[128];
    swprintf(text, 128, L"Windows:  %lu.%lu.%lu, SP %u.%u, Product Type %u", version.dwMajorVersion,
             version.dwMinorVersion, version.dwBuildNumber, version.wServicePackMajor, version.wServicePackMinor,
             version.wProductType);
    return text;
}

// The minidump's header and stream directory hold together, and its
// exception stream carries the given code.
void ExpectMinidump(const CString& path, DWORD exceptionCode)
{
    // The dump is binary; ReadTextFile is used only to get its bytes.
    std::string bytes = ReadTextFile(path);
    ASSERT_GE(bytes.size(), sizeof(MINIDUMP_HEADER));
    MINIDUMP_HEADER header;
    memcpy(&header, bytes.data(), sizeof(header));
    // "MDMP" is the minidump signature at the start of every dump.
    EXPECT_EQ(bytes.substr(0, 4), "MDMP");
    // Only the low word holds the format version; the high word is not checked.
    EXPECT_EQ(header.Version & 0xFFFF, static_cast<ULONG32>(MINIDUMP_VERSION));
    ASSERT_GT(header.NumberOfStreams, 0u);
    // The whole stream directory must lie inside the file before any entry is read from it; a
    // failed ASSERT here ends only this helper, not the caller.
    ASSERT_LE(header.StreamDirectoryRva + header.NumberOfStreams * sizeof(MINIDUMP_DIRECTORY), bytes.size());
    bool exceptionFound = false;
    for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
        MINIDUMP_DIRECTORY entry;
        // Entries are copied out with memcpy rather than cast in place, since the offsets in the
        // file need not be aligned.
        memcpy(&entry, bytes.data() + header.StreamDirectoryRva + i * sizeof(entry), sizeof(entry));
        ASSERT_LE(entry.Location.Rva + entry.Location.DataSize, bytes.size()) << "stream " << i;
        if (entry.StreamType == ExceptionStream) {
            ASSERT_GE(entry.Location.DataSize, sizeof(MINIDUMP_EXCEPTION_STREAM));
            MINIDUMP_EXCEPTION_STREAM exception;
            memcpy(&exception, bytes.data() + entry.Location.Rva, sizeof(exception));
            EXPECT_NE(exception.ThreadId, 0u);
            // The exception record in the dump must carry the same code that the process ended
            // with.
            EXPECT_EQ(exception.ExceptionRecord.ExceptionCode, exceptionCode);
            exceptionFound = true;
        }
    }
    EXPECT_TRUE(exceptionFound) << "no exception stream";
}

// The crash ended the child through the filter, after one message, one
// report and one dump.
void ExpectCrashEnded(const ChildCrash& crash, DWORD exceptionCode)
{
    // The process ended by itself through the filter, not by the watcher's bound, and its exit
    // code is the exception code.
    EXPECT_TRUE(crash.watch.exited);
    EXPECT_EQ(crash.watch.exitCode, exceptionCode);
    // Exactly one box: a second box or none at all both fail here.
    ASSERT_EQ(crash.watch.messages.size(), 1u);
    EXPECT_EQ(crash.watch.messages[0], kCrashMessage);
    ASSERT_EQ(crash.files.reports.size(), 1u);
    ASSERT_EQ(crash.files.dumps.size(), 1u);
    ExpectMinidump(crash.files.dumps[0], exceptionCode);
}

}  // namespace

TEST(Crash, AWriteToAddressZeroLeavesAReportAndADumpBesideTheProgram)
{
    ChildCrash crash;
    RunChild(crash, "write-null");
    ExpectCrashEnded(crash, EXCEPTION_ACCESS_VIOLATION);
    // ExpectCrashEnded's ASSERTs return only from it, so this stops the test before indexing files
    // that are not there.
    ASSERT_FALSE(HasFatalFailure());

    // The dump takes the program's name with the UTC time of the crash, unpadded.
    CString dump = crash.files.dumps[0];
    std::wstring name = Wide(dump.Mid(dump.ReverseFind(L'\\') + 1));
    int fields[7] = {};
    // The name must parse as year, month, day, hour, minute, second and millisecond; printing the
    // seven numbers back with %d and comparing shows no field was zero-padded, e.g. "05" would
    // come back as "5".
    ASSERT_EQ(swscanf(name.c_str(), L"crash_child(%d-%d-%d %d;%d;%d;%d).dmp", &fields[0], &fields[1], &fields[2],
                      &fields[3], &fields[4], &fields[5], &fields[6]),
              7)
        << name;
    wchar_t rebuilt[MAX_PATH];
    swprintf(rebuilt, MAX_PATH, L"crash_child(%d-%d-%d %d;%d;%d;%d).dmp", fields[0], fields[1], fields[2], fields[3],
             fields[4], fields[5], fields[6]);
    EXPECT_EQ(name, rebuilt);
    // SYSTEMTIME's order is year, month, day of week, day, hour, minute, second, millisecond; the
    // day of week is left at 0.
    const SYSTEMTIME stamp = {static_cast<WORD>(fields[0]), static_cast<WORD>(fields[1]), 0, static_cast<WORD>(fields[2]),
             static_cast<WORD>(fields[3]), static_cast<WORD>(fields[4]), static_cast<WORD>(fields[5]),
             static_cast<WORD>(fields[6])};
    // The stamp must fall between the UTC times read just before the child started and just after
    // it ended.
    EXPECT_LE(FileTimeOf(crash.startedUtc), FileTimeOf(stamp)) << name;
    EXPECT_LE(FileTimeOf(stamp), FileTimeOf(crash.endedUtc)) << name;
    // The report shares the dump's name, with ".dmp" (4 characters) replaced by ".txt".
    EXPECT_EQ(Wide(crash.files.reports[0]), Wide(dump.Left(dump.GetLength() - 4)) + L".txt");

    // The header lines, in order.
    const std::vector<std::wstring>& lines = crash.reportLines;
    // Thirteen lines reach the "Call Stack:" heading at index 12; the header starts with an empty
    // line.
    ASSERT_GE(lines.size(), 13u);
    const std::wstring program = Upper(Wide(crash.Program()));
    EXPECT_EQ(lines[0], L"");
    EXPECT_EQ(lines[1], ExpectedWindowsLine());
    EXPECT_EQ(Upper(lines[2]), L"PROCESS:  " + program);
    EXPECT_EQ(Upper(lines[3]), L"MODULE:  " + program);
    EXPECT_EQ(lines[4], ExpectedDateModified(crash.Program()));
    EXPECT_EQ(lines[5], L"Exception Code:  C0000005");
    EXPECT_EQ(lines[6], L"Write Address:  00000000");
    // These are the bytes of WriteNull's store: opcode and address mode, the zero address, then
    // 0x600DF00D in little-endian order.
    EXPECT_TRUE(StartsWith(lines[7], L"Instruction:  C7 05 00 00 00 00 0D F0 0D 60 ")) << lines[7];
    // Sixteen bytes are dumped, three characters each (" XX"), after the 13 characters of
    // "Instruction: ", giving 61.
    EXPECT_EQ(lines[7].size(), std::wstring(L"Instruction: ").size() + 16 * 3) << lines[7];
    EXPECT_EQ(lines[8], L"Registers:");
    // The values loaded by WriteNull just before its store, showing the registers are those at the
    // fault.
    EXPECT_EQ(lines[9], L"EAX: AAAA0001  EBX: BBBB0002  ECX: CCCC0003  EDX: DDDD0004");
    EXPECT_TRUE(StartsWith(lines[10], L"ESI: 5151E005  EDI: D1D1D006  ESP: ")) << lines[10];
    EXPECT_TRUE(StartsWith(lines[11], L"EIP: ")) << lines[11];
    EXPECT_EQ(lines[12], L"Call Stack:");

    // The stack opens with the program's module, and the faulting frame sits
    // at the instruction pointer.
    std::vector<std::wstring> stack = CallStackLines(lines);
    ASSERT_GE(stack.size(), 2u);
    ASSERT_TRUE(IsModuleLine(stack[0])) << stack[0];
    EXPECT_EQ(Upper(stack[0].substr(10)), program);
    ASSERT_TRUE(IsOffsetLine(stack[1])) << stack[1];
    EXPECT_EQ(stack[1].substr(11), L"  Exception Offset");
    // Module base plus exception offset must equal EIP, whose eight hex digits start at index 5 of
    // "EIP: ".
    EXPECT_EQ(HexValue(stack[0].substr(0, 8)) + HexValue(stack[1].substr(3, 8)), HexValue(lines[11].substr(5, 8)));
}

TEST(Crash, ADeepRecursionListsTwentyFramesUnderOneModuleLine)
{
    ChildCrash crash;
    RunChild(crash, "deep");
    ExpectCrashEnded(crash, EXCEPTION_ACCESS_VIOLATION);
    ASSERT_FALSE(HasFatalFailure());

    std::vector<std::wstring> stack = CallStackLines(crash.reportLines);
    // Recurse runs 30 levels deep, yet the listing holds only the module line and 20 frame lines.
    ASSERT_EQ(stack.size(), 21u);
    ASSERT_TRUE(IsModuleLine(stack[0])) << stack[0];
    EXPECT_EQ(Upper(stack[0].substr(10)), Upper(Wide(crash.Program())));
    for (size_t i = 1; i < stack.size(); ++i)
        EXPECT_TRUE(IsOffsetLine(stack[i])) << i << ": " << stack[i];
    // The faulting function, the frame that called it, then the recursion
    // from its innermost call outwards, each with the arguments it was given.
    EXPECT_EQ(stack[1].substr(11), L"  Exception Offset");
    // stack[2] is the Recurse call at depth 0 that called WriteNull; from stack[3] on, frame
    // depth+3 shows Recurse's arguments for depth 0 to 17, its depth printed in hex, which fills
    // the 21 lines.
    for (int depth = 0; depth < 18; ++depth) {
        wchar_t arguments[64];
        swprintf(arguments, 64, L"  (%X, A11CE, B0B, C0C, D0D)", depth);
        ASSERT_LT(static_cast<size_t>(depth + 3), stack.size());
        EXPECT_EQ(stack[depth + 3].substr(11), arguments) << "depth " << depth;
    }
}

TEST(Crash, ModuleLinesChangeWithTheModuleOfTheFrames)
{
    // The program calls into a library, which calls back into the program.
    ChildCrash crash;
    RunChild(crash, "through-library");
    ExpectCrashEnded(crash, EXCEPTION_ACCESS_VIOLATION);
    ASSERT_FALSE(HasFatalFailure());

    std::vector<std::wstring> modules;
    std::vector<int> framesPerModule;
    // Offset lines are counted under the latest module line; any before the first module line are
    // ignored.
    for (const std::wstring& line : CallStackLines(crash.reportLines)) {
        if (IsModuleLine(line)) {
            modules.push_back(Upper(line.substr(10)));
            framesPerModule.push_back(0);
        } else if (IsOffsetLine(line) && !framesPerModule.empty()) {
            ++framesPerModule.back();
        }
    }
    const std::wstring program = Upper(Wide(crash.Program()));
    const std::wstring library = Upper(Wide(crash.folder.File(L"libcrash_callback.dll")));
    // Program, then library, then program again: the listing opens a new module line each time the
    // module of the frames changes.
    ASSERT_GE(modules.size(), 3u);
    EXPECT_EQ(modules[0], program);
    EXPECT_EQ(framesPerModule[0], 2);  // the write and the callback that called it
    EXPECT_EQ(modules[1], library);
    // CallBack's frame stays on the chain because its call is not a tail call.
    EXPECT_EQ(framesPerModule[1], 1);
    EXPECT_EQ(modules[2], program);
}

TEST(Crash, ABrokenFrameChainEndsTheListing)
{
    // A frame pointer into unreadable memory; a readable frame whose return
    // address is no code.
    for (const char* mode : {"unreadable-frame", "frame-without-code"}) {
        ChildCrash crash;
        RunChild(crash, mode);
        ExpectCrashEnded(crash, EXCEPTION_ACCESS_VIOLATION);
        // An ASSERT inside ExpectCrashEnded returns only from it, so the loop stops here rather
        // than index missing files.
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> stack = CallStackLines(crash.reportLines);
        // Only the module line and the faulting frame: the walk stops at the broken frame instead
        // of listing further.
        ASSERT_EQ(stack.size(), 2u) << mode;
        EXPECT_TRUE(IsModuleLine(stack[0])) << mode << ": " << stack[0];
        EXPECT_TRUE(IsOffsetLine(stack[1]) && stack[1].substr(11) == L"  Exception Offset") << mode << ": " << stack[1];
    }
}

TEST(Crash, AJumpToAnUnreadableAddressIsReportedWithoutReadingIt)
{
    ChildCrash crash;
    RunChild(crash, "jump");
    ExpectCrashEnded(crash, EXCEPTION_ACCESS_VIOLATION);
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<std::wstring>& lines = crash.reportLines;
    // With the instruction pointer outside every module the header has one line fewer: "Exception
    // Addr:" stands where the Module and Date Modified lines stand in the write-null report.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[3], L"Exception Addr:  00000010");
    EXPECT_EQ(lines[4], L"Exception Code:  C0000005");
    // Either kind of access is accepted for the jump.
    EXPECT_TRUE(lines[5] == L"Read Address:  00000010" || lines[5] == L"Write Address:  00000010") << lines[5];
    std::wstring unreadable = L"Instruction: ";
    for (int i = 0; i < 16; ++i)
        unreadable += L" ??";
    EXPECT_EQ(lines[6], unreadable);
    EXPECT_EQ(lines[7], L"Registers:");
    EXPECT_TRUE(StartsWith(lines[10], L"EIP: 00000010  EFlags: ")) << lines[10];
    // The made-up first frame returns to no code: the listing is empty.
    EXPECT_EQ(lines[11], L"Call Stack:");
}

TEST(Crash, AFaultInsideTheMessageBoxWritesASecondReportAndTheProcessEnds)
{
    // The box is left open: its own loop runs into the second fault.
    ChildCrash crash;
    // With FaultInItsLoop the watcher leaves the box open and posts the trigger message, which the
    // box's own message loop dispatches to the faulting window.
    RunChild(crash, "fault-in-message-box", BoxAction::FaultInItsLoop);
    EXPECT_TRUE(crash.watch.exited);
    EXPECT_EQ(crash.watch.exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    // The first box stays up until the process ends; the second fault adds
    // its report and dump but no box of its own.
    EXPECT_EQ(crash.watch.messages, std::vector<std::wstring>{kCrashMessage});
    ASSERT_EQ(crash.files.reports.size(), 2u);
    ASSERT_EQ(crash.files.dumps.size(), 2u);

    std::vector<std::wstring> accesses;
    for (const CString& path : crash.files.reports) {
        ReportFile report = ReadReport(path);
        EXPECT_TRUE(report.terminated);
        for (const std::wstring& line : SplitLines(report.text)) {
            if (line.find(L" Address:  ") != std::wstring::npos)
                accesses.push_back(line);
        }
    }
    // Reports come in name order, which need not be the order of the faults, so the lines are
    // sorted first: address 0 from WriteNull, address 8 from FaultingWindowProc.
    std::sort(accesses.begin(), accesses.end());
    EXPECT_EQ(accesses, (std::vector<std::wstring>{L"Write Address:  00000000", L"Write Address:  00000008"}));
    for (const CString& dump : crash.files.dumps)
        ExpectMinidump(dump, EXCEPTION_ACCESS_VIOLATION);
}

TEST(Crash, AnUncaughtCppExceptionIsReportedLikeAStructuredOne)
{
    ChildCrash crash;
    RunChild(crash, "uncaught-exception");
    ExpectCrashEnded(crash, kUncaughtLanguageException);
    ASSERT_FALSE(HasFatalFailure());
    // Raised where the throw ended: no access line follows the code.
    const std::vector<std::wstring>& lines = crash.reportLines;
    // The report has no read or write address line for this code, so the line right after the code
    // is the instruction line.
    auto code = std::find(lines.begin(), lines.end(), L"Exception Code:  E0435050");
    ASSERT_NE(code, lines.end());
    ASSERT_NE(code + 1, lines.end());
    EXPECT_TRUE(StartsWith(code[1], L"Instruction: ")) << code[1];
}

namespace {

// Copies a folder with everything in it into another folder.
bool CopyFolderInto(const CString& from, const CString& into)
{
    // SHFileOperationW takes lists of paths, each ended by a zero with one more zero ending the
    // list, hence two zeros after each single path.
    std::vector<wchar_t> source(from.GetString(), from.GetString() + from.GetLength());
    source.push_back(0);
    source.push_back(0);
    std::vector<wchar_t> target(into.GetString(), into.GetString() + into.GetLength());
    target.push_back(0);
    target.push_back(0);
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_COPY;
    operation.pFrom = source.data();
    operation.pTo = target.data();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI | FOF_SILENT;
    // Success needs both a zero result and no operation cancelled along the way.
    return ::SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

}  // namespace

TEST(Crash, TheProgramReportsACrashOnAnyOfItsThreads)
{
    // An installation: the program with its skins.
    TempDir folder;
    // The installed program is run from a temporary folder with its SKIN folder beside it, so its
    // crash files land there.
    const CString program = folder.File(L"OrvynMain.exe");
    ASSERT_TRUE(CopyFileTo(DistFolder() + L"\\OrvynMain.exe", program));
    ASSERT_TRUE(CopyFolderInto(DistFolder() + L"\\SKIN", folder.Path()));
    ASSERT_TRUE(FileExists(folder.File(L"SKIN")));

    HANDLE process = StartProcess(L"\"" + program + L"\"");
    ASSERT_NE(process, nullptr);
    HWND mainWindow = nullptr;
    // The visible window with the program caption is taken as the main window; the loop waits up
    // to 20 seconds for it to appear.
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (HWND window : CaptionedWindowsOf(::GetProcessId(process))) {
                if (::IsWindowVisible(window))
                    mainWindow = window;
            }
            return mainWindow != nullptr;
        },
        20000));

    // A thread of the running program starts at an address where nothing is.
    HANDLE thread = nullptr;
    // The remote thread is only started once the main window is up, so the program is running its
    // loop when the thread faults on its first instruction at 0x10.
    if (mainWindow)
        thread = ::CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(0x10), nullptr,
                                      0, nullptr);
    EXPECT_NE(thread, nullptr);
    if (thread)
        ::CloseHandle(thread);
    // The main window is passed as besides so that it is not taken for a crash box.
    WatchResult watch = WatchUntilExit(process, BoxAction::Dismiss, mainWindow);
    ::CloseHandle(process);
    // Checked only after the watch, so the process has ended, by itself or by the watcher, before
    // the test can stop here.
    ASSERT_TRUE(mainWindow && thread);

    EXPECT_TRUE(watch.exited);
    EXPECT_EQ(watch.exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    ASSERT_EQ(watch.messages.size(), 1u);
    EXPECT_EQ(watch.messages[0], kCrashMessage);
    // The crash box is owned by the main window even though the fault happened on another thread.
    EXPECT_EQ(watch.owners[0], mainWindow);

    CrashFiles files = FindCrashFiles(folder.Path());
    ASSERT_EQ(files.reports.size(), 1u);
    ASSERT_EQ(files.dumps.size(), 1u);
    const CString dump = files.dumps[0];
    // The crash files take the name of the program that crashed, so the dump name begins with
    // "OrvynMain(".
    EXPECT_TRUE(StartsWith(Wide(dump), Wide(folder.File(L"OrvynMain(")))) << Wide(dump);
    ExpectMinidump(dump, EXCEPTION_ACCESS_VIOLATION);
    ReportFile report = ReadReport(files.reports[0]);
    EXPECT_TRUE(report.terminated);
    std::vector<std::wstring> lines = SplitLines(report.text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(Upper(lines[2]), L"PROCESS:  " + Upper(Wide(program)));
    // As with the jump, address 0x10 lies in no module, so the Exception Addr line stands at index
    // 3.
    EXPECT_EQ(lines[3], L"Exception Addr:  00000010");
    EXPECT_EQ(lines[4], L"Exception Code:  C0000005");
}

TEST(Crash, ADebugLibraryWithoutTheDumpWriterStillGetsTheTextReport)
{
    // A library of that name beside the program is the one loaded; this one
    // has no dump writer.
    ChildCrash crash;
    // The callback library is copied under the name DBGHELP.DLL, so the crash runs with a library
    // that exports no dump writer.
    ASSERT_TRUE(CopyFileTo(TestBinFolder() + L"\\libcrash_callback.dll", crash.folder.File(L"DBGHELP.DLL")));
    RunChild(crash, "write-null");
    EXPECT_TRUE(crash.watch.exited);
    EXPECT_EQ(crash.watch.exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    ASSERT_EQ(crash.watch.messages.size(), 1u);
    EXPECT_EQ(crash.watch.messages[0], kCrashMessage);
    // No dump is written, yet the box, the exit code and the report are as for the write-null
    // crash.
    EXPECT_EQ(crash.files.dumps.size(), 0u);
    ASSERT_EQ(crash.files.reports.size(), 1u);
    ASSERT_GE(crash.reportLines.size(), 13u);
    // The report keeps the same layout as with the real library: the access line at index 6 and
    // the call-stack heading at index 12.
    EXPECT_EQ(crash.reportLines[6], L"Write Address:  00000000");
    EXPECT_EQ(crash.reportLines[12], L"Call Stack:");
}
