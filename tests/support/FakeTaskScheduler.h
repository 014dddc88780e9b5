// A stand-in for the Task Scheduler (CLSID_TaskScheduler), registered in the
// test process with CoRegisterClassObject, so the program talks to it instead
// of the real service. Wine's own service makes only some kinds of trigger (no
// logon trigger) and keeps neither triggers nor actions, so what the program
// asks for can only be read back here.
//
// It keeps the tasks of its root folder by name, with everything that was set
// on their definitions, and logs each call that touches a task. A method can
// be told to fail with a chosen result. The registration lives on the
// thread that made it: only callers in that apartment reach the stand-in.
#pragma once

#include <windows.h>
#include <taskschd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FakeClassFactory.h"

struct FakeTaskAction {
    TASK_ACTION_TYPE type = TASK_ACTION_EXEC;
    std::wstring path, arguments, workingDirectory;
};

// A definition as the caller left it. The defaults are the real service's,
// so a setting the caller forgot shows as such.
struct FakeTaskDefinition {
    std::vector<TASK_TRIGGER_TYPE2> triggers;
    std::vector<FakeTaskAction> actions;
    std::wstring groupId, userId;
    TASK_LOGON_TYPE logonType = TASK_LOGON_INTERACTIVE_TOKEN;
    TASK_RUNLEVEL_TYPE runLevel = TASK_RUNLEVEL_LUA;
    bool disallowStartIfOnBatteries = true;
    bool stopIfGoingOnBatteries = true;
    std::wstring executionTimeLimit = L"PT72H";
    bool startWhenAvailable = false;
    // As given to RegisterTaskDefinition.
    LONG registrationFlags = 0;
    VARTYPE registrationUserType = VT_EMPTY;
    std::wstring registrationUser;
    TASK_LOGON_TYPE registrationLogonType = TASK_LOGON_NONE;
};

struct FakeSchedulerState {
    std::map<std::wstring, FakeTaskDefinition> tasks;  // the root folder
    // "Connect", "GetFolder \", "NewTask", "GetTask <name>", "DeleteTask <name>",
    // "RegisterTaskDefinition <name>", in order.
    std::vector<std::wstring> calls;
    // Method name ("CreateInstance", "Connect", "Create", "RegisterTaskDefinition",
    // "DeleteTask", "GetTask" ...) and the result it gives instead of its work.
    std::map<std::string, HRESULT> failures;
    // Objects of the stand-in still referenced by someone.
    LONG liveObjects = 0;

    HRESULT FailureOf(const char* method) const;
};

class CFakeTaskScheduler {
public:
    CFakeTaskScheduler();
    CFakeTaskScheduler(const CFakeTaskScheduler&) = delete;
    CFakeTaskScheduler& operator=(const CFakeTaskScheduler&) = delete;

    bool IsRegistered() const { return m_registration.IsRegistered(); }
    FakeSchedulerState& State() { return *m_state; }
    bool HasTask(const std::wstring& name) const { return m_state->tasks.count(name) != 0; }
    const FakeTaskDefinition& Task(const std::wstring& name) const { return m_state->tasks.at(name); }

private:
    std::shared_ptr<FakeSchedulerState> m_state;
    CFakeClassFactory m_factory;
    CScopedClassRegistration m_registration;
};
