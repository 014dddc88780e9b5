// The network watch as the program runs it: polled by the usage reporter's
// worker in its idle time, with a probe that the test sets, posting to a
// message-only window of the test. Each state is held until the watch has
// polled it a few times (counted, not timed), so a post for a poll without a
// change would show.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/PlatformUtil.h"
#include "mainwnd/NetworkWatch.h"
#include "mainwnd/UsageReporter.h"
#include "tests/support/TestSupport.h"

using testing_support::PumpMessages;
using testing_support::PumpUntil;

namespace {

const UINT kChanged = WM_APP + 7;
const DWORD kPeriodMs = 5;      // a short period: the test waits for polls, not for time
const int kPollsPerState = 4;

std::atomic<bool> g_up{true};
std::atomic<int> g_polls{0};

bool Probe()
{
    ++g_polls;
    return g_up.load();
}

std::vector<WPARAM>* g_posted = nullptr;

LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kChanged && g_posted)
        g_posted->push_back(wParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window that records what the watch posts.
class CReceiver {
public:
    CReceiver()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Receive;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"NetworkWatchTestReceiver";
        ::RegisterClassW(&wc);
        m_window = ::CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                   nullptr);
        g_posted = &posted;
    }
    ~CReceiver()
    {
        ::DestroyWindow(m_window);
        g_posted = nullptr;
    }
    HWND Window() const { return m_window; }
    std::vector<WPARAM> posted;

private:
    HWND m_window = nullptr;
};

class CProbeScope {
public:
    CProbeScope() : m_previous(SetNetworkProbe(&Probe)) {}
    ~CProbeScope() { SetNetworkProbe(m_previous); }

private:
    NetworkProbe m_previous;
};

struct WatchCase {
    const char* name;
    bool windowLastUp;            // what the window acted on before the watch started
    std::vector<bool> states;     // the network, each held for a few polls
    std::vector<WPARAM> posted;   // what the window is told
};

const WatchCase kWatchCases[] = {
    {"SteadyNetworkTellsNothing", true, {true}, {}},
    {"SteadyOutageTellsNothing", false, {false}, {}},
    {"LossAndReturnEachToldOnce", true, {false, true}, {0, 1}},
    {"ALongerLossIsToldOnce", true, {false, false, false}, {0}},
    {"TheFirstPollComparesWithTheWindowsState", false, {true}, {1}},
};

class NetworkWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(NetworkWatchTest, PostsOnlyChanges)
{
    const WatchCase& c = GetParam();
    CProbeScope probe;
    CReceiver receiver;
    ASSERT_NE(receiver.Window(), nullptr);
    g_up = c.states.front();
    g_polls = 0;

    CNetworkWatch watch;
    watch.Reset(receiver.Window(), kChanged, c.windowLastUp);
    CUsageReporter reporter;
    ASSERT_TRUE(reporter.SetIdleTask([&] { watch.Poll(); }, kPeriodMs));
    for (bool up : c.states) {
        g_up = up;
        const int from = g_polls.load();
        ASSERT_TRUE(PumpUntil([&] { return g_polls.load() >= from + kPollsPerState; }, 10000))
            << c.name << ": the watch stopped polling";
    }
    ASSERT_TRUE(reporter.SetIdleTask(nullptr, INFINITE));
    const int pollsAtStop = g_polls.load();
    PumpMessages();
    EXPECT_EQ(receiver.posted, c.posted) << c.name;
    EXPECT_EQ(g_polls.load(), pollsAtStop) << "no poll once the task was taken back";
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkWatchTest, ::testing::ValuesIn(kWatchCases),
                         [](const ::testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

}  // namespace

namespace {

// The worker's idle task never holds up a report, and polling goes on after it.
TEST(NetworkWatchOnTheReporter, ReportsRunBetweenPolls)
{
    CProbeScope probe;
    g_up = true;
    g_polls = 0;
    CUsageReporter reporter;
    ASSERT_TRUE(reporter.SetIdleTask([] { Probe(); }, kPeriodMs));
    ASSERT_TRUE(PumpUntil([] { return g_polls.load() >= kPollsPerState; }, 10000));

    // A library that is not there: the report runs and finishes at once.
    reporter.Post(L"C:\\no such folder\\OrvynStat.dll", MakeUsageReport(L"127.0.0.1", L"", L"", L"Start", L"2009-5-7"));
    EXPECT_TRUE(reporter.WaitForReports(10000));
    EXPECT_EQ(reporter.FinishedCount(), 1);

    const int from = g_polls.load();
    EXPECT_TRUE(PumpUntil([&] { return g_polls.load() >= from + kPollsPerState; }, 10000))
        << "the worker went back to polling";
    ASSERT_TRUE(reporter.SetIdleTask(nullptr, INFINITE));
}

}  // namespace
