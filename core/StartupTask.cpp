#include "core/StartupTask.h"

#include <windows.h>
#include <ole2.h>
#include <taskschd.h>

#include "framework/ComPtr.h"

const wchar_t kStartupTaskName[] = L"Tindervale";

namespace {

// BUILTIN\Users by its SID: the group's name is translated on Korean and
// other Windows, the SID is not. With a group principal the scheduler starts
// the task for whichever member logs on, with that user's own token, in that
// user's interactive session; every interactive user is a member. A single
// user's principal (interactive token with a user id) would start it for that
// one user only, and the other logon types run out of sight in session 0.
const wchar_t kUsersGroupSid[] = L"S-1-5-32-545";

// The scheduler of this machine, connected as the calling user.
CComPtr<ITaskService> ConnectToScheduler()
{
    CComPtr<ITaskService> service;
    if (FAILED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  reinterpret_cast<void**>(&service))) ||
        !service)
        return {};
    CVariant none;  // this machine, the calling user
    if (FAILED(service->Connect(*none.Get(), *none.Get(), *none.Get(), *none.Get())))
        return {};
    return service;
}

CComPtr<ITaskFolder> RootFolder(ITaskService* service)
{
    CComPtr<ITaskFolder> folder;
    CBstr root(L"\\");
    if (!service || !root || FAILED(service->GetFolder(root.Get(), &folder)))
        return {};
    return folder;
}

// A task that starts at any user's logon, elevated, in that user's session.
bool DescribeTask(ITaskService* service, const CString& path, CComPtr<ITaskDefinition>& definition)
{
    if (FAILED(service->NewTask(0, &definition)) || !definition)
        return false;

    // The highest level is an administrator's full token, which the manifest
    // asks for. A standard user has none; Windows then refuses the start, as
    // it did with the Run value.
    CComPtr<IPrincipal> principal;
    CBstr group(kUsersGroupSid);
    if (FAILED(definition->get_Principal(&principal)) || !principal || !group ||
        FAILED(principal->put_GroupId(group.Get())) || FAILED(principal->put_LogonType(TASK_LOGON_GROUP)) ||
        FAILED(principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST)))
        return false;

    // No user id on the trigger: any user's logon.
    CComPtr<ITriggerCollection> triggers;
    CComPtr<ITrigger> trigger;
    if (FAILED(definition->get_Triggers(&triggers)) || !triggers ||
        FAILED(triggers->Create(TASK_TRIGGER_LOGON, &trigger)) || !trigger)
        return false;

    // Quoted, so that a folder with spaces ("Program Files") is one command.
    CComPtr<IActionCollection> actions;
    CComPtr<IAction> action;
    if (FAILED(definition->get_Actions(&actions)) || !actions || FAILED(actions->Create(TASK_ACTION_EXEC, &action)))
        return false;
    CComPtr<IExecAction> exec = ComQuery<IExecAction>(action.Get());
    CBstr command(L"\"" + path + L"\"");
    if (!exec || !command || FAILED(exec->put_Path(command.Get())))
        return false;

    // The program stays in the tray for the whole session: no time limit, and
    // a laptop on battery starts and keeps it too. A logon missed while the
    // service was busy starts it as soon as it can.
    CComPtr<ITaskSettings> settings;
    CBstr noLimit(L"PT0S");
    if (FAILED(definition->get_Settings(&settings)) || !settings || !noLimit ||
        FAILED(settings->put_DisallowStartIfOnBatteries(VARIANT_FALSE)) ||
        FAILED(settings->put_StopIfGoingOnBatteries(VARIANT_FALSE)) ||
        FAILED(settings->put_ExecutionTimeLimit(noLimit.Get())) ||
        FAILED(settings->put_StartWhenAvailable(VARIANT_TRUE)))
        return false;
    return true;
}

}  // namespace

bool RegisterStartupTask(const CString& path)
{
    // The settings dialog calls from the UI thread, already a single-threaded
    // apartment (it hosts the browser control): that only counts once more.
    CComApartment com;
    if (!com.Usable())
        return false;
    CComPtr<ITaskService> service = ConnectToScheduler();
    CComPtr<ITaskFolder> root = RootFolder(service);
    CComPtr<ITaskDefinition> definition;
    if (!root || !DescribeTask(service, path, definition))
        return false;
    CBstr name(kStartupTaskName);
    if (!name)
        return false;
    // No user of its own: with group activation the principal's group id
    // names the group, and a name here would have to be the translated one.
    CVariant none;
    CComPtr<IRegisteredTask> task;
    return SUCCEEDED(root->RegisterTaskDefinition(name.Get(), definition, TASK_CREATE_OR_UPDATE, *none.Get(),
                                                  *none.Get(), TASK_LOGON_GROUP, *none.Get(), &task));
}

bool RemoveStartupTask()
{
    CComApartment com;
    if (!com.Usable())
        return false;
    CComPtr<ITaskFolder> root = RootFolder(ConnectToScheduler());
    CBstr name(kStartupTaskName);
    if (!root || !name)
        return false;
    const HRESULT hr = root->DeleteTask(name.Get(), 0);
    return SUCCEEDED(hr) || hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

bool StartupTaskExists()
{
    CComApartment com;
    if (!com.Usable())
        return false;
    CComPtr<ITaskFolder> root = RootFolder(ConnectToScheduler());
    CBstr name(kStartupTaskName);
    CComPtr<IRegisteredTask> task;
    return root && name && SUCCEEDED(root->GetTask(name.Get(), &task)) && task;
}
