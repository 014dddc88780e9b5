// The usage-report worker: reports leave in the order made, each through a
// freshly loaded statistics library, and never on the caller's thread.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwnd/UsageReporter.h"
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

bool IsModuleLoaded(const wchar_t* name) { return ::GetModuleHandleW(name) != nullptr; }

}  // namespace

TEST(UsageDate, IsYearMonthDayWithoutPadding)
{
    struct Case {
        WORD year, month, day;
        const wchar_t* expected;
    } cases[] = {
        {2009, 5, 7, L"2009-5-7"},
        {2026, 12, 12, L"2026-12-12"},
        {2010, 10, 1, L"2010-10-1"},
        {2000, 1, 31, L"2000-1-31"},
    };
    for (const Case& c : cases) {
        SYSTEMTIME time{};
        time.wYear = c.year;
        time.wMonth = c.month;
        time.wDay = c.day;
        time.wHour = 23;
        EXPECT_STREQ(FormatUsageDate(time), c.expected);
    }
}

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
        const CString date = CurrentUsageDate();
        reporter.Post(StatLibraryPath(), MakeUsageReport(receiver.ServerArgument(), L"G7", L"", L"Start", date));
        reporter.Post(StatLibraryPath(), MakeUsageReport(receiver.ServerArgument(), L"G7", L"", L"Exit", date));
        ASSERT_TRUE(reporter.WaitForReports(4 * kUsageReportWaitMs));
        EXPECT_EQ(reporter.FinishedCount(), 2);
        EXPECT_EQ(reporter.SentCount(), 2);
        // Loaded for the report only.
        EXPECT_FALSE(IsModuleLoaded(L"OrvynStat.dll"));

        const std::vector<std::string> bodies = usage_fields::Bodies(receiver);
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(Field(bodies[0], "ActionFlag"), "Start");
        EXPECT_EQ(Field(bodies[1], "ActionFlag"), "Exit");
        for (const std::string& body : bodies) {
            EXPECT_EQ(Field(body, "PublisherGroup"), "G7");
            EXPECT_EQ(Field(body, "PublisherFlag"), "SYS_EMTPY");
            EXPECT_EQ(Field(body, "FireDateTime"), Narrow(date));
            EXPECT_EQ(Field(body, "LoginID"), "");
        }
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
