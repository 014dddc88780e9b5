// The usage reports: what the program tells the statistics library when it
// starts and ends, with the publisher values, and the worker that runs them.
// The library blocks for a whole HTTP request, so reports run on one thread
// of their own, never on the window's.
//
// Reports run one after the other in the order they were posted. Each one
// loads the library by its full path, calls Dll_AddLog once and unloads it
// again, all on the worker: the library seeds its random generator for the
// thread that loads it, and that is the thread that then reports.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/CString.h"
#include "statlib/OrvynStatInterface.h"

// Handed to Dll_AddLog, and the placeholder for a publisher value never stored.
extern const wchar_t kUsageAccessCode[];       // "KESTR4826"
extern const wchar_t kUsageRequestTarget[];    // "OrvynStat/OrvynLog.aspx"
extern const wchar_t kUsagePublisherMissing[]; // "SYS_EMTPY", as the server expects it

// The library's own bound on a request that gets no answer, which is also
// how long the exit waits, in all, for the reports still under way.
const DWORD kUsageReportWaitMs = 10000;

// The eleven texts of one call of Dll_AddLog, in its order.
struct CUsageReport {
    static const int kArgumentCount = kLogArgumentCount;
    CString args[kArgumentCount];
};

// Arguments 1 to 11: access code, server, target, group, flag, action, date,
// and four empty texts (the last is a login id the client never fills).
// An empty group or flag goes out as the placeholder.
CUsageReport MakeUsageReport(const CString& server, const CString& group, const CString& flag,
                             const CString& action, const CString& date);

class CUsageReporter {
public:
    CUsageReporter();
    // Waits for nothing: a report still under way finishes on its own thread,
    // and the ones not yet started are dropped.
    ~CUsageReporter();
    CUsageReporter(const CUsageReporter&) = delete;
    CUsageReporter& operator=(const CUsageReporter&) = delete;

    // Where the reports go: the library beside the program and the
    // deployment's statistics host unless a test points them elsewhere.
    void SetDestination(const CString& libraryPath, const CString& server);
    // Hands a report ("Start", "Exit") to the worker and returns at once:
    // 1 when it was handed over, 0 when it was dropped because the last
    // network poll found none. The library's own result is not waited for.
    int ReportUsage(const CString& action, bool networkUp);
    // Reads "PGroup" and "PFlag" again while either is still empty; once
    // both are known they stay for the run.
    void LoadPublisherValues();
    void SetPublisherValues(const CString& group, const CString& flag);
    // The publisher group, ";", then the publisher flag.
    CString GetPublishInfo() const { return m_strPublisherGroup + L";" + m_strPublisherFlag; }

    // Queues one report. The worker starts for it unless it runs, and ends
    // when no report is left.
    void Post(const CString& libraryPath, const CUsageReport& report);

    // Waits until every report posted so far has finished, at most boundMs.
    // True when none is left.
    bool WaitForReports(DWORD boundMs);

    // Reports finished, and how many of them the library says it sent.
    int FinishedCount() const;
    int SentCount() const;
    // The worker's thread while one runs, else 0.
    DWORD WorkerThreadId() const;

private:
    struct Shared;
    static DWORD WINAPI ThreadMain(void* param);
    static int RunOne(const CString& libraryPath, const CUsageReport& report);

    std::shared_ptr<Shared> m_shared;
    CString m_strLibrary;        // empty: the program folder's OrvynStat.dll
    CString m_strServer;         // empty: the deployment's statistics host
    CString m_strPublisherGroup;
    CString m_strPublisherFlag;
};
