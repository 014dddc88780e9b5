// Start-up of the real program in child processes: single instance, updater
// hand-over and the swap of a freshly delivered updater.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/OrvynMainApp.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

const wchar_t kCaption[] = L"틴더베일(베타)";

// The program copied into a folder of its own, so that its updater files and
// settings are the test's alone.
class ProgramFolder {
public:
    // The program with its pictures beside it, as installed; without the
    // background picture it would say so and end.
    ProgramFolder()
    {
        EXPECT_TRUE(CopyFileTo(DistFolder() + L"\\OrvynMain.exe", m_dir.File(L"OrvynMain.exe")));
        EXPECT_TRUE(CopyFolder(DistFolder() + L"\\SKIN", m_dir.File(L"SKIN")));
    }
    CString Exe() const { return m_dir.File(L"OrvynMain.exe"); }
    CString File(const wchar_t* name) const { return m_dir.File(name); }
    void AddUpdaterStub(const wchar_t* name) const
    {
        EXPECT_TRUE(CopyFileTo(TestBinFolder() + L"\\updater_stub.exe", File(name)));
    }

private:
    TempDir m_dir;
};

// A running copy of the program; ended when the test is done with it.
class RunningProgram {
public:
    explicit RunningProgram(const CString& commandLine) : m_process(StartProcess(commandLine)) {}
    ~RunningProgram()
    {
        if (m_process) {
            if (HWND window = ::FindWindowW(nullptr, kCaption))
                ::PostMessageW(window, WM_CLOSE, 0, 0);
            if (::WaitForSingleObject(m_process, 5000) != WAIT_OBJECT_0)
                ::TerminateProcess(m_process, 1);
            ::CloseHandle(m_process);
        }
    }
    HANDLE Handle() const { return m_process; }
    HWND WaitForWindow() const
    {
        HWND window = nullptr;
        PumpUntil([&] { return (window = ::FindWindowW(nullptr, kCaption)) != nullptr; }, 20000);
        return window;
    }

private:
    HANDLE m_process;
};

// The visible top-level windows of one process, by their titles.
std::vector<CString> VisibleWindowsOf(DWORD processId)
{
    std::vector<CString> titles;
    for (const CTopLevelWindow& window : TopLevelWindowsOf(processId))
        if (window.visible)
            titles.push_back(window.title);
    return titles;
}

// Waits for a process to end (bounded), looking at its windows all the while:
// once it has exited they are gone and could no longer be seen.
struct ExitWatch {
    bool exited = false;
    std::vector<CString> shown;  // titles of the visible windows it had, if any
};
ExitWatch WatchUntilExit(HANDLE process)
{
    ExitWatch watch;
    const DWORD processId = ::GetProcessId(process);
    DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 20000) {
        for (const CString& title : VisibleWindowsOf(processId))
            if (watch.shown.empty() || watch.shown.back() != title)
                watch.shown.push_back(title);
        if (::WaitForSingleObject(process, 5) == WAIT_OBJECT_0) {
            watch.exited = true;
            break;
        }
    }
    return watch;
}

std::string Titles(const std::vector<CString>& titles)
{
    std::string text;
    for (const CString& title : titles) {
        for (const wchar_t* c = title; *c; ++c)
            text += *c < 128 ? static_cast<char>(*c) : '?';
        text += "|";
    }
    return text;
}

CString Quoted(const CString& path) { return L"\"" + path + L"\""; }

}  // namespace

TEST(UpdaterDecision, OnlyTheSingleNoUpdateArgumentSkipsTheHandOver)
{
    struct Case {
        std::vector<const wchar_t*> arguments;
        UpdaterAction expected;
    };
    const Case cases[] = {
        {{L"OrvynMain.exe", L"/NoUpdate"}, UpdaterAction::SwapInFreshUpdater},
        {{L"OrvynMain.exe", L"/noupdate"}, UpdaterAction::SwapInFreshUpdater},
        {{L"OrvynMain.exe", L"/NOUPDATE"}, UpdaterAction::SwapInFreshUpdater},
        {{L"OrvynMain.exe"}, UpdaterAction::StartUpdaterIfPresent},
        {{L"OrvynMain.exe", L"/NoUpdate", L"x"}, UpdaterAction::StartUpdaterIfPresent},
        {{L"OrvynMain.exe", L"x", L"/NoUpdate"}, UpdaterAction::StartUpdaterIfPresent},
        {{L"OrvynMain.exe", L"/NoUpdateX"}, UpdaterAction::StartUpdaterIfPresent},
        {{L"OrvynMain.exe", L"NoUpdate"}, UpdaterAction::StartUpdaterIfPresent},
    };
    for (const Case& item : cases) {
        std::vector<wchar_t*> argv;
        for (const wchar_t* argument : item.arguments)
            argv.push_back(const_cast<wchar_t*>(argument));
        EXPECT_EQ(ChooseUpdaterAction(static_cast<int>(argv.size()), argv.data()), item.expected)
            << (argv.size() > 1 ? argv[1] : L"(none)");
    }
}

TEST(Startup, ASecondCopyRestoresTheFirstAndShowsNothing)
{
    struct Case {
        const char* name;
        int firstCopyShow;
        bool (*restored)(HWND);
    };
    const Case cases[] = {
        {"minimised", SW_MINIMIZE, [](HWND window) { return !::IsIconic(window); }},
        {"hidden in the tray", SW_HIDE, [](HWND window) { return ::IsWindowVisible(window) != FALSE; }},
    };
    for (const Case& item : cases) {
        // An updater waits beside the program: the second copy must be turned
        // away by the running one before it looks at the updater.
        ProgramFolder folder;
        folder.AddUpdaterStub(L"OrvynUpdate.exe");
        RunningProgram first(Quoted(folder.Exe()) + L" /NoUpdate");
        HWND window = first.WaitForWindow();
        ASSERT_NE(window, nullptr) << item.name;
        // Once the first copy has shown its window, put it away.
        ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(window) != FALSE; })) << item.name;
        ::ShowWindow(window, item.firstCopyShow);
        ASSERT_TRUE(PumpUntil([&] { return !item.restored(window); })) << item.name;

        HANDLE second = StartProcess(Quoted(folder.Exe()));
        ASSERT_NE(second, nullptr) << item.name;
        ExitWatch watch = WatchUntilExit(second);
        ::CloseHandle(second);
        EXPECT_TRUE(watch.exited) << item.name;
        EXPECT_TRUE(watch.shown.empty()) << item.name << ": " << Titles(watch.shown);
        EXPECT_TRUE(PumpUntil([&] { return item.restored(window); })) << item.name;
        EXPECT_FALSE(PumpUntil([&] { return FileExists(folder.File(L"updater-args.txt")); }, 3000)) << item.name;
    }
}

TEST(Startup, NoUpdateInAnyCaseSwapsAWaitingUpdaterIn)
{
    for (const wchar_t* argument : {L"/NoUpdate", L"/noupdate", L"/NOUPDATE"}) {
        ProgramFolder folder;
        ASSERT_TRUE(WriteTextFile(folder.File(L"OrvynUpdate.exe"), "old updater"));
        ASSERT_TRUE(WriteTextFile(folder.File(L"OrvynUpdate2.exe"), "new updater"));
        RunningProgram program(Quoted(folder.Exe()) + L" " + argument);
        EXPECT_NE(program.WaitForWindow(), nullptr) << argument;
        EXPECT_FALSE(FileExists(folder.File(L"OrvynUpdate2.exe"))) << argument;
        EXPECT_EQ(ReadTextFile(folder.File(L"OrvynUpdate.exe")), "new updater") << argument;
    }
}

TEST(Startup, NoUpdateWithoutAFreshUpdaterTouchesNothing)
{
    ProgramFolder folder;
    ASSERT_TRUE(WriteTextFile(folder.File(L"OrvynUpdate.exe"), "old updater"));
    RunningProgram program(Quoted(folder.Exe()) + L" /NoUpdate");
    EXPECT_NE(program.WaitForWindow(), nullptr);
    EXPECT_EQ(ReadTextFile(folder.File(L"OrvynUpdate.exe")), "old updater");
}

TEST(Startup, APresentUpdaterIsStartedAndNoWindowIsShown)
{
    // No argument, or "/NoUpdate" with company: the updater takes over.
    for (const wchar_t* arguments : {L"", L" /NoUpdate extra", L" extra"}) {
        ProgramFolder folder;
        folder.AddUpdaterStub(L"OrvynUpdate.exe");
        HANDLE program = StartProcess(Quoted(folder.Exe()) + arguments);
        ASSERT_NE(program, nullptr);
        ExitWatch watch = WatchUntilExit(program);
        ::CloseHandle(program);
        EXPECT_TRUE(watch.exited) << arguments;
        EXPECT_TRUE(watch.shown.empty()) << arguments << ": " << Titles(watch.shown);
        CString record = folder.File(L"updater-args.txt");
        EXPECT_TRUE(PumpUntil([&] { return ReadTextFile(record) == "/Target=OrvynMain.exe"; }))
            << arguments << " got: " << ReadTextFile(record);
    }
}

TEST(Startup, AMissingBackgroundPictureIsReportedOnceAndEndsTheProgram)
{
    ProgramFolder folder;
    CString picture = folder.File(L"SKIN\\Login\\body.bmp");
    ASSERT_TRUE(::DeleteFileW(picture));
    // While the box is up the window paints again: that must not bring another.
    MessageBoxWatcher boxes(kCaption, [](HWND box) {
        HWND main = ::GetWindow(box, GW_OWNER);
        if (main)
            ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
    });
    HANDLE program = StartProcess(Quoted(folder.Exe()) + L" /NoUpdate");
    ASSERT_NE(program, nullptr);
    ExitWatch watch = WatchUntilExit(program);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(program, &exitCode);
    if (!watch.exited)
        ::TerminateProcess(program, 1);
    ::CloseHandle(program);
    EXPECT_NE(std::find(watch.shown.begin(), watch.shown.end(), CString(kCaption)), watch.shown.end())
        << Titles(watch.shown);
    EXPECT_TRUE(watch.exited);
    EXPECT_EQ(exitCode, 0u);
    std::vector<CString> texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], picture + L"\r\n이미지 파일이 손상되었습니다.\r\n설치 프로그램을 다시 설치하시기 바랍니다.");
}
