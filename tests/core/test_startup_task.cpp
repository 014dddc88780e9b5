// Start with Windows: the logon task, against a stand-in Task Scheduler
// registered in this process, and what Wine's own scheduler makes of it.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <taskschd.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Settings.h"
#include "core/StartupTask.h"
#include "framework/ComPtr.h"
#include "tests/support/FakeTaskScheduler.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

const wchar_t kUsersSid[] = L"S-1-5-32-545";

// The apartment of the thread, as the settings dialog's UI thread has one.
class ScopedApartment {
public:
    explicit ScopedApartment(DWORD model) : m_hr(::CoInitializeEx(nullptr, model)) {}
    ~ScopedApartment()
    {
        if (SUCCEEDED(m_hr))
            ::CoUninitialize();
    }
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};

// For failure messages: the stored XML is ASCII.
std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring ModulePath()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The thread holds no COM initialisation: a first one succeeds with S_OK
// (S_FALSE would mean that one was left counted). Undone at once.
bool ThreadHasNoCom()
{
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr))
        ::CoUninitialize();
    return hr == S_OK;
}

class StartupTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_apartment.Result(), S_OK);
        ASSERT_TRUE(m_scheduler.IsRegistered());
        DeleteOldRunValue();
    }
    void TearDown() override { DeleteOldRunValue(); }

    // A case's start: the stand-in empty and answering, no old Run value.
    FakeSchedulerState& StartCase()
    {
        FakeSchedulerState& state = m_scheduler.State();
        state.tasks.clear();
        state.calls.clear();
        state.failures.clear();
        DeleteOldRunValue();
        return state;
    }

    ScopedApartment m_apartment{COINIT_APARTMENTTHREADED};
    CFakeTaskScheduler m_scheduler;
};

}  // namespace

TEST_F(StartupTaskTest, TheTaskStartsThisProgramElevatedAtAnyUsersLogonInTheirSession)
{
    ASSERT_TRUE(SetRunAtStartup(true));
    ASSERT_TRUE(m_scheduler.HasTask(L"Tindervale"));
    EXPECT_EQ(m_scheduler.State().tasks.size(), 1u);
    const FakeTaskDefinition& task = m_scheduler.Task(L"Tindervale");

    // One logon trigger without a user: every user's logon.
    EXPECT_EQ(task.triggers, std::vector<TASK_TRIGGER_TYPE2>{TASK_TRIGGER_LOGON});
    EXPECT_EQ(task.runLevel, TASK_RUNLEVEL_HIGHEST);
    // The Users group by SID, each member in their own session.
    EXPECT_EQ(task.groupId, kUsersSid);
    EXPECT_EQ(task.logonType, TASK_LOGON_GROUP);
    EXPECT_EQ(task.userId, L"");
    EXPECT_EQ(task.registrationLogonType, TASK_LOGON_GROUP);
    EXPECT_EQ(task.registrationUserType, static_cast<VARTYPE>(VT_EMPTY));
    EXPECT_EQ(task.registrationFlags, TASK_CREATE_OR_UPDATE);

    ASSERT_EQ(task.actions.size(), 1u);
    EXPECT_EQ(task.actions[0].type, TASK_ACTION_EXEC);
    EXPECT_EQ(task.actions[0].path, L"\"" + ModulePath() + L"\"");
    EXPECT_EQ(task.actions[0].arguments, L"");

    EXPECT_FALSE(task.disallowStartIfOnBatteries);
    EXPECT_FALSE(task.stopIfGoingOnBatteries);
    EXPECT_EQ(task.executionTimeLimit, L"PT0S");
    EXPECT_TRUE(task.startWhenAvailable);

    // Nothing was written where Windows would block it.
    EXPECT_FALSE(OldRunValueExists());
    // Every reference the program took went back.
    EXPECT_EQ(m_scheduler.State().liveObjects, 0);

    // A second "on" replaces the task rather than failing on it.
    ASSERT_TRUE(SetRunAtStartup(true));
    EXPECT_EQ(m_scheduler.State().tasks.size(), 1u);
}

TEST_F(StartupTaskTest, TurningOnAndOff)
{
    enum Start { Nothing = 0, Task = 1, RunValue = 2, Both = 3 };
    struct Case {
        const char* name;
        Start start;
        bool on;
        const char* failingMethod;  // of the stand-in, or null
        HRESULT failure;
        bool result;
        bool taskAfter, runValueAfter;
    };
    const HRESULT notImplemented = E_NOTIMPL, denied = E_ACCESSDENIED;
    const HRESULT notRunning = static_cast<HRESULT>(0x80041315);  // SCHED_E_SERVICE_NOT_RUNNING
    const Case cases[] = {
        {"on registers", Nothing, true, nullptr, S_OK, true, true, false},
        {"off removes", Task, false, nullptr, S_OK, true, false, false},
        {"off with nothing there", Nothing, false, nullptr, S_OK, true, false, false},
        {"on over an old Run value removes the value", RunValue, true, nullptr, S_OK, true, true, false},
        {"off with an old Run value removes it", RunValue, false, nullptr, S_OK, true, false, false},
        {"off with task and Run value removes both", Both, false, nullptr, S_OK, true, false, false},
        {"registration refused", Nothing, true, "RegisterTaskDefinition", denied, false, false, false},
        {"registration refused keeps the old value", RunValue, true, "RegisterTaskDefinition", denied, false, false,
         true},
        {"no logon trigger (as on Wine)", Nothing, true, "Create", notImplemented, false, false, false},
        {"service not running", RunValue, true, "Connect", notRunning, false, false, true},
        {"no scheduler class", Nothing, true, "CreateInstance", REGDB_E_CLASSNOTREG, false, false, false},
        {"removal refused", Task, false, "DeleteTask", denied, false, true, false},
        {"off without a scheduler still removes the value", RunValue, false, "CreateInstance", REGDB_E_CLASSNOTREG,
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSchedulerState& state = StartCase();
        if (c.start & Task)
            state.tasks[L"Tindervale"] = FakeTaskDefinition{};
        if (c.start & RunValue)
            ASSERT_TRUE(WriteOldRunValue(L"C:\\Program Files\\Tindervale\\OrvynMain.exe"));
        if (c.failingMethod)
            state.failures[c.failingMethod] = c.failure;

        EXPECT_EQ(SetRunAtStartup(c.on), c.result);
        EXPECT_EQ(m_scheduler.HasTask(L"Tindervale"), c.taskAfter);
        EXPECT_EQ(OldRunValueExists(), c.runValueAfter);
        EXPECT_EQ(state.liveObjects, 0);
        // What the settings dialog reads back next.
        state.failures.clear();
        EXPECT_EQ(IsRunAtStartup(), c.taskAfter || c.runValueAfter);
    }
}

TEST_F(StartupTaskTest, IsRunAtStartupAsksForTheTaskAndCountsTheOldValue)
{
    struct Case {
        const char* name;
        bool task, runValue;
        const char* failingMethod;
        bool expected;
    };
    const Case cases[] = {
        {"task", true, false, nullptr, true},
        {"old Run value only", false, true, nullptr, true},
        {"both", true, true, nullptr, true},
        {"neither", false, false, nullptr, false},
        {"query refused", true, false, "GetTask", false},
        {"query refused, old value", true, true, "GetTask", true},
        {"no scheduler", false, false, "CreateInstance", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSchedulerState& state = StartCase();
        if (c.task)
            state.tasks[L"Tindervale"] = FakeTaskDefinition{};
        // A task of another program does not count.
        state.tasks[L"Tindervale Updater"] = FakeTaskDefinition{};
        if (c.runValue)
            ASSERT_TRUE(WriteOldRunValue(ModulePath()));
        if (c.failingMethod)
            state.failures[c.failingMethod] = E_ACCESSDENIED;

        EXPECT_EQ(IsRunAtStartup(), c.expected);
        if (!c.failingMethod || std::string(c.failingMethod) != "CreateInstance") {
            const std::vector<std::wstring> asked = {L"Connect", L"GetFolder \\", L"GetTask Tindervale"};
            EXPECT_EQ(state.calls, asked);
        }
        // Reading changes nothing.
        EXPECT_EQ(m_scheduler.HasTask(L"Tindervale"), c.task);
        EXPECT_EQ(OldRunValueExists(), c.runValue);
        EXPECT_EQ(state.liveObjects, 0);
    }
}

// The caller's thread may be in either apartment, or in none: the store uses
// it as it is and leaves it so.
TEST(StartupTaskApartments, TheCallersApartmentIsUsedAndLeftAsItWas)
{
    for (DWORD model : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
        SCOPED_TRACE(model == COINIT_MULTITHREADED ? "multithreaded" : "single-threaded");
        bool registered = false, on = false, queried = false, off = false, stillInitialised = false, nothingLeft = false;
        std::vector<std::wstring> calls;
        std::thread caller([&] {
            {
                ScopedApartment apartment(model);
                if (apartment.Result() != S_OK)
                    return;
                {
                    CFakeTaskScheduler scheduler;
                    registered = scheduler.IsRegistered();
                    on = SetRunAtStartup(true) && scheduler.HasTask(L"Tindervale");
                    queried = IsRunAtStartup();
                    off = SetRunAtStartup(false) && !scheduler.HasTask(L"Tindervale");
                    calls = scheduler.State().calls;
                }
                APTTYPE type;
                APTTYPEQUALIFIER qualifier;
                // The process's first single-threaded apartment is its main one.
                stillInitialised = SUCCEEDED(::CoGetApartmentType(&type, &qualifier)) &&
                                   (model == COINIT_MULTITHREADED ? type == APTTYPE_MTA
                                                                  : type == APTTYPE_STA || type == APTTYPE_MAINSTA);
            }
            // The apartment's one uninitialisation ended it: nothing of ours was left counted.
            nothingLeft = ThreadHasNoCom();
        });
        caller.join();
        EXPECT_TRUE(registered);
        EXPECT_TRUE(on);
        EXPECT_TRUE(queried);
        EXPECT_TRUE(off);
        EXPECT_EQ(calls.size(), 10u);  // each of the three calls reached the stand-in
        EXPECT_TRUE(stillInitialised);
        EXPECT_TRUE(nothingLeft);
        DeleteOldRunValue();
    }
}

namespace {

// Wine's scheduler service is started on demand only (on Windows it always
// runs); without it, Connect fails with SCHED_E_SERVICE_NOT_RUNNING.
bool StartSchedulerService()
{
    SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return false;
    SC_HANDLE service = ::OpenServiceW(manager, L"Schedule", SERVICE_START | SERVICE_QUERY_STATUS);
    bool running = false;
    if (service) {
        if (!::StartServiceW(service, 0, nullptr) && ::GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
            ::CloseServiceHandle(service);
            ::CloseServiceHandle(manager);
            return false;
        }
        for (int i = 0; i < 300 && !running; ++i) {  // bounded: 30 s on a loaded machine
            SERVICE_STATUS status{};
            running = ::QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
            if (!running)
                ::Sleep(100);
        }
        ::CloseServiceHandle(service);
    }
    ::CloseServiceHandle(manager);
    return running;
}

// Straight to the real scheduler, around the program's code.
CComPtr<ITaskFolder> RealRootFolder(CComPtr<ITaskService>& service)
{
    CComPtr<ITaskFolder> root;
    if (FAILED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  reinterpret_cast<void**>(&service))))
        return root;
    CVariant none;
    CBstr path(L"\\");
    if (SUCCEEDED(service->Connect(*none.Get(), *none.Get(), *none.Get(), *none.Get())))
        service->GetFolder(path.Get(), &root);
    return root;
}

bool RealTaskExists(ITaskFolder* root)
{
    CBstr name(L"Tindervale");
    CComPtr<IRegisteredTask> task;
    return SUCCEEDED(root->GetTask(name.Get(), &task));
}

}  // namespace

// Wine's own scheduler, with no stand-in: it cannot hold this program's task,
// and these checks say where it stops. When a later Wine learns more, they
// fail, and the stand-in's place in the other tests can be looked at again.
TEST(WineTaskScheduler, WhatTheRealServiceAccepts)
{
    ScopedApartment apartment(COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(StartSchedulerService());
    CComPtr<ITaskService> service;
    CComPtr<ITaskFolder> root = RealRootFolder(service);
    ASSERT_TRUE(root);
    CBstr name(L"Tindervale");
    root->DeleteTask(name.Get(), 0);
    DeleteOldRunValue();

    // The program's own request fails, and leaves nothing behind.
    EXPECT_FALSE(SetRunAtStartup(true));
    EXPECT_FALSE(RealTaskExists(root));
    EXPECT_FALSE(IsRunAtStartup());
    // Off with no task is no error, against the real service too.
    EXPECT_TRUE(SetRunAtStartup(false));

    // The calls that fail: the principal's run level, group and logon type, and
    // a logon trigger. A daily trigger is made.
    CComPtr<ITaskDefinition> definition;
    ASSERT_EQ(service->NewTask(0, &definition), S_OK);
    CComPtr<IPrincipal> principal;
    ASSERT_EQ(definition->get_Principal(&principal), S_OK);
    EXPECT_EQ(principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST), E_NOTIMPL);
    EXPECT_EQ(principal->put_LogonType(TASK_LOGON_GROUP), E_NOTIMPL);
    CBstr group(kUsersSid);
    EXPECT_EQ(principal->put_GroupId(group.Get()), E_NOTIMPL);
    CComPtr<ITriggerCollection> triggers;
    ASSERT_EQ(definition->get_Triggers(&triggers), S_OK);
    CComPtr<ITrigger> trigger;
    EXPECT_EQ(triggers->Create(TASK_TRIGGER_LOGON, &trigger), E_NOTIMPL);
    ASSERT_EQ(triggers->Create(TASK_TRIGGER_DAILY, &trigger), S_OK);
    CComPtr<IActionCollection> actions;
    CComPtr<IAction> action;
    ASSERT_EQ(definition->get_Actions(&actions), S_OK);
    ASSERT_EQ(actions->Create(TASK_ACTION_EXEC, &action), S_OK);
    CComPtr<IExecAction> exec = ComQuery<IExecAction>(action.Get());
    CBstr command((L"\"" + ModulePath() + L"\"").c_str());
    ASSERT_TRUE(exec);
    EXPECT_EQ(exec->put_Path(command.Get()), S_OK);
    CComPtr<ITaskSettings> settings;
    CBstr noLimit(L"PT0S");
    ASSERT_EQ(definition->get_Settings(&settings), S_OK);
    EXPECT_EQ(settings->put_ExecutionTimeLimit(noLimit.Get()), S_OK);
    EXPECT_EQ(settings->put_DisallowStartIfOnBatteries(VARIANT_FALSE), S_OK);

    // That definition registers under the program's name; what the service
    // stored keeps the settings, but neither the trigger nor the command.
    CVariant none;
    CComPtr<IRegisteredTask> registered;
    ASSERT_EQ(root->RegisterTaskDefinition(name.Get(), definition, TASK_CREATE_OR_UPDATE, *none.Get(), *none.Get(),
                                           TASK_LOGON_INTERACTIVE_TOKEN, *none.Get(), &registered),
              S_OK);
    ASSERT_TRUE(RealTaskExists(root));
    CComPtr<IRegisteredTask> reread;
    ASSERT_EQ(root->GetTask(name.Get(), &reread), S_OK);
    BSTR xml = nullptr;
    ASSERT_EQ(reread->get_Xml(&xml), S_OK);
    const std::wstring stored = xml ? xml : L"";
    ::SysFreeString(xml);
    EXPECT_NE(stored.find(L"<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"), std::wstring::npos) << Ascii(stored);
    EXPECT_NE(stored.find(L"<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"), std::wstring::npos);
    EXPECT_EQ(stored.find(L"Trigger>"), std::wstring::npos) << Ascii(stored);  // no trigger of any kind
    EXPECT_EQ(stored.find(L"<Command>"), std::wstring::npos) << Ascii(stored);
    EXPECT_EQ(stored.find(L"test_settings"), std::wstring::npos);
    EXPECT_EQ(stored.find(L"<RunLevel>"), std::wstring::npos);

    // The program finds and removes a task of that name through the real
    // service, also from a thread without COM, which it leaves without.
    bool found = false, removed = false, leftWithout = false, startedWithout = false;
    std::thread caller([&] {
        startedWithout = ThreadHasNoCom();
        found = IsRunAtStartup();
        removed = SetRunAtStartup(false);
        leftWithout = ThreadHasNoCom();
    });
    caller.join();
    EXPECT_TRUE(startedWithout);
    EXPECT_TRUE(found);
    EXPECT_TRUE(removed);
    EXPECT_TRUE(leftWithout);
    EXPECT_FALSE(RealTaskExists(root));
    root->DeleteTask(name.Get(), 0);
    DeleteOldRunValue();
}
