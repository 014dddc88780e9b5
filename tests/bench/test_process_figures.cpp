// The bench's counts of another process's memory, kernel handles, windows and
// GDI objects: a holder process takes known numbers of each on command and
// gives them back, and each figure must rise by that number and fall again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "bench/windows/ProcessFigures.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

const int kCount = 25;
const int kBusyWorkers = 2;  // callbacks the holder keeps running in the system's thread pool
const int kMegabytes = 8;
const DWORD kBoundMs = 20000;

class CHolder {
public:
    explicit CHolder(int busyWorkers = 0)
    {
        const std::wstring prefix = L"figure-holder-" + std::to_wstring(::GetCurrentProcessId());
        for (int i = 0; i < kEvents; ++i)
            m_events[i] = ::CreateEventW(nullptr, FALSE, FALSE, (prefix + kEventNames[i]).c_str());
        m_path = std::wstring(TestBinFolder().GetString()) + L"\\figure_holder.exe";
        const std::wstring line = L"\"" + m_path + L"\" " + std::to_wstring(kCount) + L" "
                                  + std::to_wstring(kMegabytes) + L" " + prefix + L" " + std::to_wstring(busyWorkers);
        m_process = StartProcess(CString(line.c_str()));
    }
    ~CHolder()
    {
        if (m_process) {
            ::TerminateProcess(m_process, 0);
            ::WaitForSingleObject(m_process, 5000);
            ::CloseHandle(m_process);
        }
        for (HANDLE event : m_events)
            if (event)
                ::CloseHandle(event);
    }
    CHolder(const CHolder&) = delete;
    CHolder& operator=(const CHolder&) = delete;

    HANDLE Process() const { return m_process; }
    const std::wstring& Path() const { return m_path; }
    // Its own set-up done, it waits for its first command.
    bool WaitUntilReady() { return ::WaitForSingleObject(m_events[0], kBoundMs) == WAIT_OBJECT_0; }
    // Takes (true) or gives back (false), and waits until it is done.
    bool Step(bool take)
    {
        ::SetEvent(m_events[take ? 1 : 3]);
        return ::WaitForSingleObject(m_events[take ? 2 : 4], kBoundMs) == WAIT_OBJECT_0;
    }

private:
    static constexpr int kEvents = 5;
    static constexpr const wchar_t* kEventNames[kEvents] = {L"-ready", L"-take", L"-taken", L"-give", L"-given"};
    HANDLE m_events[kEvents] = {};
    HANDLE m_process = nullptr;
    std::wstring m_path;
};

}  // namespace

TEST(ProcessFigures, EachFigureRisesByWhatAnotherProcessTakesAndFallsWhenItGivesItBack)
{
    CHolder holder;
    ASSERT_NE(holder.Process(), nullptr);
    ASSERT_TRUE(holder.WaitUntilReady());
    CProcessProbe probe(holder.Process(), ::GetProcessId(holder.Process()), holder.Path());
    const ProcessFigures before = probe.Take();
    ASSERT_TRUE(holder.Step(true));
    const ProcessFigures holding = probe.Take();
    ASSERT_TRUE(holder.Step(false));
    const ProcessFigures after = probe.Take();

    struct Case {
        const char* figure;
        ProcessFigure ProcessFigures::*member;
        long long least;  // the rise while held, at least
        long long most;   // and at most
    };
    const Case cases[] = {
        {"kernel handles", &ProcessFigures::handles, kCount, kCount},
        {"top-level windows", &ProcessFigures::windows, kCount, kCount},
        {"GDI objects", &ProcessFigures::gdiObjects, kCount, kCount},
        // Anonymous memory moves a little by itself (the heap, the stack).
        {"memory, KB", &ProcessFigures::memoryKb, kMegabytes * 1024, kMegabytes * 1024 + 512},
    };
    for (const Case& item : cases) {
        const ProcessFigure& from = before.*item.member;
        const ProcessFigure& held = holding.*item.member;
        const ProcessFigure& back = after.*item.member;
        ASSERT_TRUE(from.known && held.known && back.known) << item.figure << ": " << probe.Sources();
        EXPECT_GE(held.value - from.value, item.least) << item.figure;
        EXPECT_LE(held.value - from.value, item.most) << item.figure;
        EXPECT_LE(back.value - from.value, item.most - item.least) << item.figure;
        EXPECT_GE(back.value - from.value, -(item.most - item.least)) << item.figure;
    }
}

// Wine's thread pool names its workers; the soak judges memory outside their
// stacks, so the stacks must be found. Windows has no such names: Wine only.
TEST(ProcessFigures, UnderWineTheStacksOfThePoolsWorkersAreCountedAsWines)
{
    if (!::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "Wine's own threads are named under Wine only";
    CHolder holder(kBusyWorkers);
    ASSERT_NE(holder.Process(), nullptr);
    ASSERT_TRUE(holder.WaitUntilReady());
    CProcessProbe probe(holder.Process(), ::GetProcessId(holder.Process()), holder.Path());
    const ProcessFigures before = probe.Take();
    ASSERT_TRUE(holder.Step(true));
    const ProcessFigures holding = probe.Take();

    int workers = 0;
    for (size_t i : ThreadsStartedBetween(before, holding))
        workers += holding.threadNames[i] == "wine_threadpool_worker";
    EXPECT_GE(workers, kBusyWorkers);
    ASSERT_TRUE(before.wineStacksKb.known && holding.wineStacksKb.known) << probe.Sources();
    // A worker's stacks keep close to a megabyte resident from its start.
    EXPECT_GE(holding.wineStacksKb.value - before.wineStacksKb.value, workers * 512LL);
    // What the stacks hold is part of the anonymous memory, not beside it.
    EXPECT_GE(holding.memoryKb.value - before.memoryKb.value,
              kMegabytes * 1024 + holding.wineStacksKb.value - before.wineStacksKb.value);
    ASSERT_TRUE(holder.Step(false));
}
