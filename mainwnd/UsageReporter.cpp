#include "mainwnd/UsageReporter.h"

#include <deque>
#include <utility>

#include "Deployment.h"
#include "core/Settings.h"
#include "framework/Handles.h"
#include "framework/SystemFunction.h"
#include "statlib/OrvynStatInterface.h"

const wchar_t kUsageAccessCode[] = ORVYN_STAT_ACCESS_CODE;
const wchar_t kUsageRequestTarget[] = L"OrvynStat/OrvynLog.aspx";
const wchar_t kUsagePublisherMissing[] = L"SYS_EMTPY";

CUsageReport MakeUsageReport(const CString& server, const CString& group, const CString& flag,
                             const CString& action, const CString& date)
{
    CUsageReport report;
    report.args[0] = kUsageAccessCode;
    report.args[1] = server;
    report.args[2] = kUsageRequestTarget;
    report.args[3] = group.IsEmpty() ? CString(kUsagePublisherMissing) : group;
    report.args[4] = flag.IsEmpty() ? CString(kUsagePublisherMissing) : flag;
    report.args[5] = action;
    report.args[6] = date;
    return report;
}

// Shared by the reporter and its thread, so that a reporter destroyed while a
// report is under way leaves the thread something valid to finish with.
struct CUsageReporter::Shared {
    struct Job {
        CString libraryPath;
        CUsageReport report;
    };

    // Starts the worker unless it runs; the lock is held.
    bool StartThread(const std::shared_ptr<Shared>& self);

    CCriticalSection lock;
    std::deque<Job> queue;
    bool stopping = false;
    int finished = 0;
    int sent = 0;
    CHandle idleEvent{::CreateEventW(nullptr, TRUE, TRUE, nullptr)};    // manual-reset: nothing under way
    CHandle thread;    // null while no worker runs
};

bool CUsageReporter::Shared::StartThread(const std::shared_ptr<Shared>& self)
{
    if (thread)
        return true;
    // The thread owns a reference of its own; it drops it when it ends.
    auto* threadShare = new std::shared_ptr<Shared>(self);
    thread.Attach(::CreateThread(nullptr, 0, &CUsageReporter::ThreadMain, threadShare, 0, nullptr));
    if (thread.IsNull()) {
        delete threadShare;
        return false;
    }
    return true;
}

CUsageReporter::CUsageReporter() : m_shared(std::make_shared<Shared>()) {}

CUsageReporter::~CUsageReporter()
{
    CCriticalSectionLock hold(m_shared->lock);
    m_shared->stopping = true;
    m_shared->queue.clear();
}

void CUsageReporter::Post(const CString& libraryPath, const CUsageReport& report)
{
    Shared& shared = *m_shared;
    CCriticalSectionLock hold(shared.lock);
    if (shared.idleEvent.IsNull())
        return;
    if (!shared.StartThread(m_shared))
        return;  // a report that cannot run is dropped, like one that cannot be sent
    shared.queue.push_back(Shared::Job{libraryPath, report});
    ::ResetEvent(shared.idleEvent);
}

bool CUsageReporter::WaitForReports(DWORD boundMs)
{
    return ::WaitForSingleObject(m_shared->idleEvent, boundMs) == WAIT_OBJECT_0;
}

int CUsageReporter::FinishedCount() const
{
    CCriticalSectionLock hold(m_shared->lock);
    return m_shared->finished;
}

int CUsageReporter::SentCount() const
{
    CCriticalSectionLock hold(m_shared->lock);
    return m_shared->sent;
}

DWORD CUsageReporter::WorkerThreadId() const
{
    CCriticalSectionLock hold(m_shared->lock);
    return m_shared->thread ? ::GetThreadId(m_shared->thread) : 0;
}

DWORD WINAPI CUsageReporter::ThreadMain(void* param)
{
    std::shared_ptr<Shared> shared = std::move(*static_cast<std::shared_ptr<Shared>*>(param));
    delete static_cast<std::shared_ptr<Shared>*>(param);

    for (;;) {
        Shared::Job job;
        {
            CCriticalSectionLock hold(shared->lock);
            // Nothing left: the worker ends, and the next report starts
            // another. Under Wine a live thread holds about 1 MB, and an
            // idle program needs none.
            if (shared->stopping || shared->queue.empty()) {
                shared->thread.Close();
                return 0;
            }
            job = std::move(shared->queue.front());
            shared->queue.pop_front();
        }

        const int result = RunOne(job.libraryPath, job.report);

        CCriticalSectionLock hold(shared->lock);
        ++shared->finished;
        if (result == 1)
            ++shared->sent;
        if (shared->queue.empty())
            ::SetEvent(shared->idleEvent);
    }
}

int CUsageReporter::RunOne(const CString& libraryPath, const CUsageReport& report)
{
    // By full path only: a library of that name elsewhere on the search path
    // is not ours.
    CLibrary library(::LoadLibraryExW(libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (library.IsNull())
        return 0;
    int result = 0;
    if (auto addLog = MODULE_FUNCTION(library, Dll_AddLog)) {
        // By value: each argument carries a reference of its own, which the
        // library releases before it returns.
        const CString* a = report.args;
        result = addLog(a[0].PassByValue(), a[1].PassByValue(), a[2].PassByValue(), a[3].PassByValue(),
                        a[4].PassByValue(), a[5].PassByValue(), a[6].PassByValue(), a[7].PassByValue(),
                        a[8].PassByValue(), a[9].PassByValue(), a[10].PassByValue());
    }
    return result;
}

// ---- What the reports carry ---------------------------------------------

void CUsageReporter::SetDestination(const CString& libraryPath, const CString& server)
{
    m_strLibrary = libraryPath;
    m_strServer = server;
}

void CUsageReporter::LoadPublisherValues()
{
    if (!m_strPublisherGroup.IsEmpty() && !m_strPublisherFlag.IsEmpty())
        return;
    ReadProgramValue(L"PGroup", m_strPublisherGroup);
    ReadProgramValue(L"PFlag", m_strPublisherFlag);
}

void CUsageReporter::SetPublisherValues(const CString& group, const CString& flag)
{
    m_strPublisherGroup = group;
    m_strPublisherFlag = flag;
}

int CUsageReporter::ReportUsage(const CString& action, bool networkUp)
{
    if (!networkUp)
        return 0;
    LoadPublisherValues();
    const CString library = m_strLibrary.IsEmpty() ? GetProgramFolder() + L"\\OrvynStat.dll" : m_strLibrary;
    const CString server = m_strServer.IsEmpty() ? CString(ORVYN_HOST_STAT) : m_strServer;
    Post(library, MakeUsageReport(server, m_strPublisherGroup, m_strPublisherFlag, action, CurrentDateText()));
    return 1;
}
