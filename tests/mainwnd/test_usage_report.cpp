// The usage-report worker: reports leave in the order made, each through a
// freshly loaded statistics library, and never on the caller's thread.
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "mainwnd/UsageReporter.h"
#include "res/resource.h"
#include "tests/mainwnd/TrayTestSupport.h"
#include "tests/mainwnd/UsageRecordFields.h"
#include "tests/support/LoopbackReceiver.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;
using usage_fields::Field;

namespace {

CString StatLibraryPath() { return DistFolder() + L"\\OrvynStat.dll"; }

std::string Narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// The local date as the records carry it ("2009-5-7"), made here rather than
// by the program's own helper.
std::string LocalDate()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return std::to_string(now.wYear) + "-" + std::to_string(now.wMonth) + "-" + std::to_string(now.wDay);
}

// Two records, "Start" then "Exit", each with these values and one of the
// dates (midnight may fall within a run).
void ExpectStartThenExit(const CLoopbackReceiver& receiver, const std::string& group, const std::string& flag,
                         const std::vector<std::string>& dates)
{
    const std::vector<std::string> bodies = usage_fields::Bodies(receiver);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(Field(bodies[0], "ActionFlag"), "Start");
    EXPECT_EQ(Field(bodies[1], "ActionFlag"), "Exit");
    for (const std::string& body : bodies) {
        EXPECT_EQ(Field(body, "PublisherGroup"), group);
        EXPECT_EQ(Field(body, "PublisherFlag"), flag);
        const std::string date = Field(body, "FireDateTime");
        EXPECT_TRUE(std::find(dates.begin(), dates.end(), date) != dates.end()) << date << " against " << dates[0];
        EXPECT_EQ(Field(body, "LoginID"), "");
    }
}

bool IsModuleLoaded(const wchar_t* name) { return ::GetModuleHandleW(name) != nullptr; }

// Whether the thread runs in this process.
bool IsThreadOfThisProcess(DWORD threadId)
{
    bool found = false;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    for (BOOL more = ::Thread32First(snapshot, &thread); more && !found; more = ::Thread32Next(snapshot, &thread))
        found = thread.th32ThreadID == threadId && thread.th32OwnerProcessID == ::GetCurrentProcessId();
    ::CloseHandle(snapshot);
    return found;
}

}  // namespace

TEST(UsageReport, ArgumentsInTheLibrarysOrderWithThePlaceholderForMissingValues)
{
    struct Case {
        const wchar_t* group;
        const wchar_t* flag;
        const wchar_t* sentGroup;
        const wchar_t* sentFlag;
    } cases[] = {
        {L"G7", L"F2", L"G7", L"F2"},
        {L"G7", L"", L"G7", L"SYS_EMTPY"},
        {L"", L"F2", L"SYS_EMTPY", L"F2"},
        {L"", L"", L"SYS_EMTPY", L"SYS_EMTPY"},
    };
    for (const Case& c : cases) {
        const CUsageReport report = MakeUsageReport(L"stats.host", c.group, c.flag, L"Start", L"2009-5-7");
        const wchar_t* expected[CUsageReport::kArgumentCount] = {
            L"KESTR4826", L"stats.host", L"OrvynStat/OrvynLog.aspx", c.sentGroup, c.sentFlag, L"Start", L"2009-5-7",
            L"", L"", L"", L""};
        for (int i = 0; i < CUsageReport::kArgumentCount; ++i)
            EXPECT_STREQ(report.args[i], expected[i]) << "argument " << i + 1;
    }
}

TEST(UsageReporter, SendsReportsInTheOrderMadeAndUnloadsTheLibrary)
{
    CLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.IsListening());
    ASSERT_FALSE(IsModuleLoaded(L"OrvynStat.dll"));
    {
        CUsageReporter reporter;
        // Not today: the date given is the date sent.
        const CString date = L"2009-5-7";
        reporter.Post(StatLibraryPath(), MakeUsageReport(receiver.ServerArgument(), L"G7", L"", L"Start", date));
        reporter.Post(StatLibraryPath(), MakeUsageReport(receiver.ServerArgument(), L"G7", L"", L"Exit", date));
        ASSERT_TRUE(reporter.WaitForReports(4 * kUsageReportWaitMs));
        EXPECT_EQ(reporter.FinishedCount(), 2);
        EXPECT_EQ(reporter.SentCount(), 2);
        // Loaded for the report only.
        EXPECT_FALSE(IsModuleLoaded(L"OrvynStat.dll"));

        ExpectStartThenExit(receiver, "G7", "SYS_EMTPY", {Narrow(date)});
        const CHttpRequest request = CHttpRequest::Parse(receiver.Requests()[0]);
        EXPECT_EQ(request.requestLine, "POST /OrvynStat/OrvynLog.aspx HTTP/1.0");
    }
}

// Nothing to load, or nothing to call: the reports finish quietly, unsent.
TEST(UsageReporter, DropsReportsWhenTheLibraryOrItsExportIsMissing)
{
    CLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.IsListening());
    TempDir empty;
    const CString libraries[] = {
        empty.File(L"OrvynStat.dll"),          // not there
        DistFolder() + L"\\OVKillPs.dll",      // there, without Dll_AddLog
    };
    CUsageReporter reporter;
    for (const CString& library : libraries)
        reporter.Post(library, MakeUsageReport(receiver.ServerArgument(), L"", L"", L"Start", L"2009-5-7"));
    ASSERT_TRUE(reporter.WaitForReports(4 * kUsageReportWaitMs));
    EXPECT_EQ(reporter.FinishedCount(), 2);
    EXPECT_EQ(reporter.SentCount(), 0);
    EXPECT_EQ(receiver.ConnectionCount(), 0);
    EXPECT_FALSE(IsModuleLoaded(L"OVKillPs.dll"));
}

// A server that accepts and never answers holds the worker, not the caller.
TEST(UsageReporter, ASilentServerHoldsOnlyTheWorker)
{
    CLoopbackReceiver receiver(CLoopbackReceiver::Answer::Never);
    ASSERT_TRUE(receiver.IsListening());
    {
        CUsageReporter reporter;
        reporter.Post(StatLibraryPath(), MakeUsageReport(receiver.ServerArgument(), L"", L"", L"Start", L"2009-5-7"));
        reporter.Post(StatLibraryPath(), MakeUsageReport(receiver.ServerArgument(), L"", L"", L"Exit", L"2009-5-7"));
        ASSERT_TRUE(PumpUntil([&] { return receiver.Requests().size() == 1; }, 4 * kUsageReportWaitMs));
        // The first report is under way at the silent server, the second waits its turn.
        EXPECT_EQ(reporter.FinishedCount(), 0);
        EXPECT_FALSE(reporter.WaitForReports(0));
        EXPECT_EQ(receiver.Requests().size(), 1u);
        EXPECT_EQ(Field(CHttpRequest::Parse(receiver.Requests()[0]).body, "ActionFlag"), "Start");
    }
}

// An idle program keeps no worker: it runs while reports are queued, ends
// when none is left, and the next report starts another.
TEST(UsageReporter, TheWorkerRunsOnlyWhileReportsAreQueued)
{
    TempDir empty;
    const CString missing = empty.File(L"OrvynStat.dll");
    CUsageReporter reporter;
    EXPECT_EQ(reporter.WorkerThreadId(), 0u);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        CHandle worker;
        {
            CLoopbackReceiver receiver(CLoopbackReceiver::Answer::Never);
            ASSERT_TRUE(receiver.IsListening());
            reporter.Post(StatLibraryPath(),
                          MakeUsageReport(receiver.ServerArgument(), L"", L"", L"Start", L"2009-5-7"));
            // Held by the silent server: the worker is there, a thread of this process.
            ASSERT_TRUE(PumpUntil([&] { return receiver.Requests().size() == 1; }, 4 * kUsageReportWaitMs));
            const DWORD workerId = reporter.WorkerThreadId();
            ASSERT_NE(workerId, 0u);
            EXPECT_TRUE(IsThreadOfThisProcess(workerId));
            worker.Attach(::OpenThread(SYNCHRONIZE, FALSE, workerId));
            ASSERT_FALSE(worker.IsNull());
            EXPECT_EQ(::WaitForSingleObject(worker, 0), static_cast<DWORD>(WAIT_TIMEOUT));
            // Queued behind it, for the same worker.
            reporter.Post(missing, MakeUsageReport(receiver.ServerArgument(), L"", L"", L"Exit", L"2009-5-7"));
            EXPECT_EQ(reporter.WorkerThreadId(), workerId);
        }
        // The server has gone, and with it the first report's wait.
        ASSERT_TRUE(reporter.WaitForReports(4 * kUsageReportWaitMs));
        EXPECT_EQ(reporter.FinishedCount(), 2 * round);
        // Nothing left: the worker ends.
        EXPECT_EQ(::WaitForSingleObject(worker, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(reporter.WorkerThreadId(), 0u);
    }
}

// ---- The window's reports ----------------------------------------------------

class UsageWindowTest : public TrayWindowTest {
protected:
    // Runs the window until "종료"; prepare runs first inside its loop and
    // may take several rounds (it returns true when done).
    INT_PTR RunUntilExit(std::function<bool()> prepare = [] { return true; })
    {
        theApp.m_pMainWnd = &dlg;
        CModalScript script({
            [&] {
                UseTestFolder();
                return true;
            },
            prepare,
            [&] {
                dlg.PostMessage(WM_COMMAND, ID_TRAY_EXIT, 0);
                return true;
            },
        });
        const INT_PTR result = script.Run(dlg);
        EXPECT_TRUE(script.Completed());
        theApp.m_pMainWnd = nullptr;
        return result;
    }
};

TEST_F(UsageWindowTest, StartAndExitArriveInThatOrderWithTheirFields)
{
    CLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.IsListening());
    SetPublisherValue(L"PGroup", L"G7");
    SetPublisherValue(L"PFlag", L"F2");
    dlg.SetUsageDestination(StatLibraryPath(), receiver.ServerArgument());
    const std::string dayBefore = LocalDate();
    EXPECT_EQ(RunUntilExit(), IDCANCEL);
    ExpectStartThenExit(receiver, "G7", "F2", {dayBefore, LocalDate()});
}

// Only a complete pair is kept: with the flag missing, each report asks the
// registry again, and so sees a group changed in between.
TEST_F(UsageWindowTest, AGroupWithoutAFlagIsReadAgainForEveryReport)
{
    CLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.IsListening());
    SetPublisherValue(L"PGroup", L"G1");
    dlg.SetUsageDestination(StatLibraryPath(), receiver.ServerArgument());
    EXPECT_EQ(RunUntilExit([&] {
                  SetPublisherValue(L"PGroup", L"G2");
                  return true;
              }),
              IDCANCEL);

    const std::vector<std::string> bodies = usage_fields::Bodies(receiver);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(Field(bodies[0], "PublisherGroup"), "G1");
    EXPECT_EQ(Field(bodies[1], "PublisherGroup"), "G2");
    EXPECT_EQ(Field(bodies[0], "PublisherFlag"), "SYS_EMTPY");
    EXPECT_EQ(Field(bodies[1], "PublisherFlag"), "SYS_EMTPY");
}

TEST_F(UsageWindowTest, WithoutTheLibraryBesideTheProgramStartAndExitRunAndNothingIsSent)
{
    CLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.IsListening());
    ASSERT_FALSE(FileExists(GetProgramFolder() + L"\\OrvynStat.dll"));
    // The library path left to the program: its own folder.
    dlg.SetUsageDestination(L"", receiver.ServerArgument());
    EXPECT_EQ(RunUntilExit(), IDCANCEL);
    EXPECT_EQ(receiver.ConnectionCount(), 0);
}

// No "Start" while the network is down; the "Exit" after a poll found it up.
TEST_F(UsageWindowTest, StartedWithTheNetworkDownNoStartIsSent)
{
    CLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.IsListening());
    dlg.SetUsageDestination(StatLibraryPath(), receiver.ServerArgument());
    TestNetwork::up = false;
    bool startSent = true;
    EXPECT_EQ(RunUntilExit([&] {
                  if (TestNetwork::up)
                      return dlg.m_bNetworkUp;  // the next poll has seen it
                  startSent = !dlg.WaitForUsageReports(0) || receiver.ConnectionCount() != 0;
                  TestNetwork::up = true;
                  return false;
              }),
              IDCANCEL);
    EXPECT_FALSE(startSent);
    EXPECT_EQ(usage_fields::Actions(receiver), std::vector<std::string>{"Exit"});
}

namespace {

// The answer of the pages' window.external to "DoExternalGetPublishInfo",
// asked as a page asks it: through the external object of the browser's site.
std::wstring PublishInfoForThePages(CFakeWebBrowser* browser)
{
    IDispatch* external = nullptr;
    if (!browser || !browser->hostUIHandler || browser->hostUIHandler->GetExternal(&external) != S_OK || !external)
        return L"(no external object)";
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"DoExternalGetPublishInfo")};
    DISPID id = DISPID_UNKNOWN;
    external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    VARIANT result;
    ::VariantInit(&result);
    DISPPARAMS none = {};
    external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
    const std::wstring answer =
        V_VT(&result) == VT_BSTR && V_BSTR(&result) ? V_BSTR(&result) : L"(not a text)";
    ::VariantClear(&result);
    external->Release();
    return answer;
}

}  // namespace

// The pages get the values the window keeps for its reports, as they are:
// nothing before the first report has read them, no placeholder for a
// missing one, and no fresh look at the registry.
TEST_F(UsageWindowTest, ThePagesGetTheStoredPublisherValuesOnlyAfterTheFirstReport)
{
    struct Case {
        const char* name;
        const wchar_t* group;  // null: no value
        const wchar_t* flag;
        bool networkUp;        // else no "Start" report at the opening
        const wchar_t* answer;
    } cases[] = {
        {"nothing stored", nullptr, nullptr, true, L";"},
        {"both stored", L"G7", L"F2", true, L"G7;F2"},
        {"no flag", L"G7", nullptr, true, L"G7;"},
        {"no group", nullptr, L"F2", true, L";F2"},
        {"both stored, no report yet", L"G7", L"F2", false, L";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemovePublisherValues();
        if (c.group)
            SetPublisherValue(L"PGroup", c.group);
        if (c.flag)
            SetPublisherValue(L"PFlag", c.flag);
        TestNetwork::up = c.networkUp;

        CTrayTestDlg window;
        window.SetUsageDestination(folder.File(L"NoSuchLibrary.dll"), L"127.0.0.1:9");
        EXPECT_EQ(std::wstring(window.GetPublishInfo().GetString()), L";") << "read before the window opened";
        theApp.m_pMainWnd = &window;
        ASSERT_TRUE(window.Create(IDD_ORVYNMAIN_DIALOG));
        UseTestFolder();
        CFakeWebBrowser* browser = m_fakes->Last();
        EXPECT_EQ(PublishInfoForThePages(browser), c.answer);

        // The registry changes under the running window: the pages still get
        // what the last report read.
        SetPublisherValue(L"PGroup", L"X9");
        SetPublisherValue(L"PFlag", L"Y9");
        EXPECT_EQ(PublishInfoForThePages(browser), c.answer);

        window.DestroyWindow();
        theApp.m_pMainWnd = nullptr;
    }
}

// ---- A silent statistics server, with the program in a process of its own ----

namespace {

const wchar_t kChildServerVariable[] = L"ORVYN_TRAY_CHILD_SERVER";
const wchar_t kChildMarker[] = L"child-ended.txt";

HWND FindMainWindowOf(HANDLE process)
{
    for (const CTopLevelWindow& window : TopLevelWindowsOf(::GetProcessId(process)))
        if (window.title == kMainCaption)
            return window.window;
    return nullptr;
}

}  // namespace

// The child's side: the window as the program runs it, reporting to the
// parent's receiver through the library beside this copy of the program.
TEST(UsageChild, RunsTheWindowUntilItEnds)
{
    wchar_t server[64] = {};
    if (!::GetEnvironmentVariableW(kChildServerVariable, server, 64))
        GTEST_SKIP() << "run by the parent test only";
    theApp.PrepareControlHosting();
    CFakeBrowserRegistration fakes;
    ASSERT_TRUE(fakes.Registered());
    CTrayTestDlg window;
    window.SetUsageDestination(L"", server);
    theApp.m_pMainWnd = &window;
    const INT_PTR result = window.DoModal();
    theApp.m_pMainWnd = nullptr;
    WriteTextFile(GetProgramFolder() + L"\\" + kChildMarker, std::to_string(result));
}

TEST(UsageSilentServer, NeitherFreezesTheWindowNorKeepsTheProgramFromEnding)
{
    CLoopbackReceiver receiver(CLoopbackReceiver::Answer::Never);
    ASSERT_TRUE(receiver.IsListening());
    TempDir install;
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const CString program = install.File(L"test_mainwnd_tray.exe");
    ASSERT_TRUE(CopyFileTo(self, program));
    ASSERT_TRUE(CopyFileTo(StatLibraryPath(), install.File(L"OrvynStat.dll")));
    ASSERT_TRUE(CopyFolder(GetProgramFolder() + L"\\SKIN", install.File(L"SKIN")));

    ::SetEnvironmentVariableW(kChildServerVariable, receiver.ServerArgument());
    HANDLE process = StartProcess(L"\"" + program + L"\" --gtest_filter=UsageChild.*");
    ::SetEnvironmentVariableW(kChildServerVariable, nullptr);
    ASSERT_NE(process, nullptr);

    HWND window = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (window = FindMainWindowOf(process)) != nullptr; }, 30000));
    // The "Start" record is at the server, which holds it without an answer.
    EXPECT_TRUE(PumpUntil([&] { return receiver.Requests().size() == 1; }, 30000));
    if (window) {
        EXPECT_TRUE(::IsWindowVisible(window));
        DWORD_PTR answer = 0;
        EXPECT_NE(::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0)
            << "the window answers while the report waits";

        // The system's close only hides: the program goes on.
        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(window); }, 5000));
        EXPECT_EQ(::WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_TRUE(::IsWindow(window));

        ::PostMessageW(window, WM_COMMAND, ID_TRAY_EXIT, 0);
    }
    // "종료" ends the program within the bound it gives the reports in all,
    // answer or not; the margin is for ending the process.
    const bool ended = ::WaitForSingleObject(process, kUsageReportWaitMs + 10000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(process, &exitCode);
    if (!ended)
        ::TerminateProcess(process, 1);
    ::CloseHandle(process);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadTextFile(install.File(kChildMarker)), std::to_string(IDCANCEL)) << "the child ran its window";
}
