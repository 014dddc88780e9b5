#include "tests/support/FakeTaskScheduler.h"

#include <ole2.h>

namespace {

// Methods the program has no business calling.
#define NOT_USED(method, params) \
    STDMETHODIMP method params override { return E_NOTIMPL; }

// A null BSTR reads as an empty string, so a null task path is looked up or stored under the name
// "".
std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

// IUnknown and IDispatch of every stand-in object: a real reference count,
// counted in the state so a test can see that every reference went back.
template <class I>
class CFakeDispatch : public I {
public:
    // Each object counts itself for its whole lifetime, so a test that sees liveObjects back at
    // zero knows every reference handed out was released.
    explicit CFakeDispatch(std::shared_ptr<FakeSchedulerState> state) : m_state(std::move(state))
    {
        ++m_state->liveObjects;
    }
    virtual ~CFakeDispatch() { --m_state->liveObjects; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Every interface answered, including the extra ones from AlsoAnswers, returns the same
        // pointer, so an object has a single reference count however it was queried.
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != __uuidof(I) && !AlsoAnswers(iid))
            return E_NOINTERFACE;
        *object = static_cast<I*>(this);
        // COM requires a successful QueryInterface to hand back a counted reference; the caller's
        // Release balances it.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // At zero the object deletes itself, and the destructor takes it off liveObjects.
        const LONG refs = ::InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }
    // IDispatch is declared but not served, so a caller must use the vtable methods and cannot
    // reach these objects through late binding.
    NOT_USED(GetTypeInfoCount, (UINT*))
    NOT_USED(GetTypeInfo, (UINT, LCID, ITypeInfo**))
    NOT_USED(GetIDsOfNames, (REFIID, LPOLESTR*, UINT, LCID, DISPID*))
    NOT_USED(Invoke, (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))

protected:
    // A subclass overrides this to answer an interface its own one derives from, such as IAction
    // for an exec action.
    virtual bool AlsoAnswers(REFIID) const { return false; }
    // Hands out a new object with its one reference.
    template <class Object, class Out>
    HRESULT Give(Object* object, Out** out)
    {
        // With no out pointer nobody could release the object, so it is deleted here rather than
        // left counted in liveObjects.
        if (!out) {
            delete object;
            return E_POINTER;
        }
        *out = object;
        return S_OK;
    }

    std::shared_ptr<FakeSchedulerState> m_state;

private:
    // Starts at one so that an object passed straight to Give hands its caller exactly one
    // reference with no extra AddRef.
    LONG m_refs = 1;
};

using DefinitionPtr = std::shared_ptr<FakeTaskDefinition>;

class CFakeTrigger : public CFakeDispatch<ITrigger> {
public:
    CFakeTrigger(std::shared_ptr<FakeSchedulerState> state, TASK_TRIGGER_TYPE2 type)
        : CFakeDispatch(std::move(state)), m_type(type)
    {
    }
    // Reports the type given to Create; nothing set on a trigger after creation is recorded.
    STDMETHODIMP get_Type(TASK_TRIGGER_TYPE2* type) override
    {
        *type = m_type;
        return S_OK;
    }
    NOT_USED(get_Id, (BSTR*))
    NOT_USED(put_Id, (BSTR))
    NOT_USED(get_Repetition, (IRepetitionPattern**))
    NOT_USED(put_Repetition, (IRepetitionPattern*))
    NOT_USED(get_ExecutionTimeLimit, (BSTR*))
    NOT_USED(put_ExecutionTimeLimit, (BSTR))
    NOT_USED(get_StartBoundary, (BSTR*))
    NOT_USED(put_StartBoundary, (BSTR))
    NOT_USED(get_EndBoundary, (BSTR*))
    NOT_USED(put_EndBoundary, (BSTR))
    NOT_USED(get_Enabled, (VARIANT_BOOL*))
    NOT_USED(put_Enabled, (VARIANT_BOOL))

private:
    TASK_TRIGGER_TYPE2 m_type;
};

class CFakeTriggers : public CFakeDispatch<ITriggerCollection> {
public:
    CFakeTriggers(std::shared_ptr<FakeSchedulerState> state, DefinitionPtr definition)
        : CFakeDispatch(std::move(state)), m_definition(std::move(definition))
    {
    }
    STDMETHODIMP Create(TASK_TRIGGER_TYPE2 type, ITrigger** trigger) override
    {
        // Any result set for "Create" stops trigger creation before the type is recorded, so a
        // failed Create leaves the definition's trigger list unchanged.
        if (HRESULT hr = m_state->FailureOf("Create"))
            return hr;
        // Triggers are recorded in the order they were created.
        m_definition->triggers.push_back(type);
        return Give(new CFakeTrigger(m_state, type), trigger);
    }
    NOT_USED(get_Count, (LONG*))
    NOT_USED(get_Item, (LONG, ITrigger**))
    NOT_USED(get__NewEnum, (IUnknown**))
    NOT_USED(Remove, (VARIANT))
    NOT_USED(Clear, ())

private:
    DefinitionPtr m_definition;
};

class CFakeExecAction : public CFakeDispatch<IExecAction> {
public:
    CFakeExecAction(std::shared_ptr<FakeSchedulerState> state, DefinitionPtr definition, size_t index)
        : CFakeDispatch(std::move(state)), m_definition(std::move(definition)), m_index(index)
    {
    }
    STDMETHODIMP get_Type(TASK_ACTION_TYPE* type) override
    {
        *type = TASK_ACTION_EXEC;
        return S_OK;
    }
    STDMETHODIMP put_Path(BSTR path) override
    {
        Action().path = Text(path);
        return S_OK;
    }
    STDMETHODIMP put_Arguments(BSTR arguments) override
    {
        Action().arguments = Text(arguments);
        return S_OK;
    }
    STDMETHODIMP put_WorkingDirectory(BSTR directory) override
    {
        Action().workingDirectory = Text(directory);
        return S_OK;
    }
    NOT_USED(get_Id, (BSTR*))
    NOT_USED(put_Id, (BSTR))
    NOT_USED(get_Path, (BSTR*))
    NOT_USED(get_Arguments, (BSTR*))
    NOT_USED(get_WorkingDirectory, (BSTR*))

protected:
    // Create returns this object as an IAction, so a query for IAction must succeed as well as one
    // for IExecAction.
    bool AlsoAnswers(REFIID iid) const override { return iid == __uuidof(IAction); }

private:
    // The action is reached by its position rather than by a held reference, because a later
    // push_back may move the vector's elements; actions are never removed, so the index stays
    // valid.
    FakeTaskAction& Action() { return m_definition->actions[m_index]; }
    DefinitionPtr m_definition;
    size_t m_index;
};

class CFakeActions : public CFakeDispatch<IActionCollection> {
public:
    CFakeActions(std::shared_ptr<FakeSchedulerState> state, DefinitionPtr definition)
        : CFakeDispatch(std::move(state)), m_definition(std::move(definition))
    {
    }
    STDMETHODIMP Create(TASK_ACTION_TYPE type, IAction** action) override
    {
        // Only exec actions are made; any other type is refused and nothing is recorded.
        if (type != TASK_ACTION_EXEC)
            return E_NOTIMPL;
        // The new action starts with empty path, arguments and working directory, which the put_
        // methods of the returned object fill in.
        m_definition->actions.push_back({type, {}, {}, {}});
        // size() - 1 is the position of the action just appended.
        return Give(new CFakeExecAction(m_state, m_definition, m_definition->actions.size() - 1), action);
    }
    NOT_USED(get_Count, (LONG*))
    NOT_USED(get_Item, (LONG, IAction**))
    NOT_USED(get__NewEnum, (IUnknown**))
    NOT_USED(get_XmlText, (BSTR*))
    NOT_USED(put_XmlText, (BSTR))
    NOT_USED(Remove, (VARIANT))
    NOT_USED(Clear, ())
    NOT_USED(get_Context, (BSTR*))
    NOT_USED(put_Context, (BSTR))

private:
    DefinitionPtr m_definition;
};

class CFakePrincipal : public CFakeDispatch<IPrincipal> {
public:
    CFakePrincipal(std::shared_ptr<FakeSchedulerState> state, DefinitionPtr definition)
        : CFakeDispatch(std::move(state)), m_definition(std::move(definition))
    {
    }
    // Principal settings go straight into the shared definition, so they count even if this object
    // is released before registration.
    STDMETHODIMP put_UserId(BSTR user) override
    {
        m_definition->userId = Text(user);
        return S_OK;
    }
    STDMETHODIMP put_GroupId(BSTR group) override
    {
        m_definition->groupId = Text(group);
        return S_OK;
    }
    STDMETHODIMP put_LogonType(TASK_LOGON_TYPE type) override
    {
        m_definition->logonType = type;
        return S_OK;
    }
    STDMETHODIMP put_RunLevel(TASK_RUNLEVEL_TYPE level) override
    {
        m_definition->runLevel = level;
        return S_OK;
    }
    NOT_USED(get_Id, (BSTR*))
    NOT_USED(put_Id, (BSTR))
    NOT_USED(get_DisplayName, (BSTR*))
    NOT_USED(put_DisplayName, (BSTR))
    NOT_USED(get_UserId, (BSTR*))
    NOT_USED(get_LogonType, (TASK_LOGON_TYPE*))
    NOT_USED(get_GroupId, (BSTR*))
    NOT_USED(get_RunLevel, (TASK_RUNLEVEL_TYPE*))

private:
    DefinitionPtr m_definition;
};

class CFakeSettings : public CFakeDispatch<ITaskSettings> {
public:
    CFakeSettings(std::shared_ptr<FakeSchedulerState> state, DefinitionPtr definition)
        : CFakeDispatch(std::move(state)), m_definition(std::move(definition))
    {
    }
    STDMETHODIMP put_DisallowStartIfOnBatteries(VARIANT_BOOL value) override
    {
        // Any value other than VARIANT_FALSE counts as true, not only VARIANT_TRUE.
        m_definition->disallowStartIfOnBatteries = value != VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP put_StopIfGoingOnBatteries(VARIANT_BOOL value) override
    {
        m_definition->stopIfGoingOnBatteries = value != VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP put_ExecutionTimeLimit(BSTR limit) override
    {
        m_definition->executionTimeLimit = Text(limit);
        return S_OK;
    }
    STDMETHODIMP put_StartWhenAvailable(VARIANT_BOOL value) override
    {
        m_definition->startWhenAvailable = value != VARIANT_FALSE;
        return S_OK;
    }
    // Accepted and not recorded: harmless for this program's task.
    STDMETHODIMP put_Priority(INT) override { return S_OK; }
    STDMETHODIMP put_MultipleInstances(TASK_INSTANCES_POLICY) override { return S_OK; }
    STDMETHODIMP put_AllowDemandStart(VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP put_Enabled(VARIANT_BOOL) override { return S_OK; }
    NOT_USED(get_AllowDemandStart, (VARIANT_BOOL*))
    NOT_USED(get_RestartInterval, (BSTR*))
    NOT_USED(put_RestartInterval, (BSTR))
    NOT_USED(get_RestartCount, (INT*))
    NOT_USED(put_RestartCount, (INT))
    NOT_USED(get_MultipleInstances, (TASK_INSTANCES_POLICY*))
    NOT_USED(get_StopIfGoingOnBatteries, (VARIANT_BOOL*))
    NOT_USED(get_DisallowStartIfOnBatteries, (VARIANT_BOOL*))
    NOT_USED(get_AllowHardTerminate, (VARIANT_BOOL*))
    NOT_USED(put_AllowHardTerminate, (VARIANT_BOOL))
    NOT_USED(get_StartWhenAvailable, (VARIANT_BOOL*))
    NOT_USED(get_XmlText, (BSTR*))
    NOT_USED(put_XmlText, (BSTR))
    NOT_USED(get_RunOnlyIfNetworkAvailable, (VARIANT_BOOL*))
    NOT_USED(put_RunOnlyIfNetworkAvailable, (VARIANT_BOOL))
    NOT_USED(get_ExecutionTimeLimit, (BSTR*))
    NOT_USED(get_Enabled, (VARIANT_BOOL*))
    NOT_USED(get_DeleteExpiredTaskAfter, (BSTR*))
    NOT_USED(put_DeleteExpiredTaskAfter, (BSTR))
    NOT_USED(get_Priority, (INT*))
    NOT_USED(get_Compatibility, (TASK_COMPATIBILITY*))
    NOT_USED(put_Compatibility, (TASK_COMPATIBILITY))
    NOT_USED(get_Hidden, (VARIANT_BOOL*))
    NOT_USED(put_Hidden, (VARIANT_BOOL))
    NOT_USED(get_IdleSettings, (IIdleSettings**))
    NOT_USED(put_IdleSettings, (IIdleSettings*))
    NOT_USED(get_RunOnlyIfIdle, (VARIANT_BOOL*))
    NOT_USED(put_RunOnlyIfIdle, (VARIANT_BOOL))
    NOT_USED(get_WakeToRun, (VARIANT_BOOL*))
    NOT_USED(put_WakeToRun, (VARIANT_BOOL))
    NOT_USED(get_NetworkSettings, (INetworkSettings**))
    NOT_USED(put_NetworkSettings, (INetworkSettings*))

private:
    DefinitionPtr m_definition;
};

class CFakeDefinition : public CFakeDispatch<ITaskDefinition> {
public:
    // Each NewTask starts from a fresh record holding the header's defaults, so definitions never
    // share settings.
    explicit CFakeDefinition(std::shared_ptr<FakeSchedulerState> state)
        : CFakeDispatch(std::move(state)), m_definition(std::make_shared<FakeTaskDefinition>())
    {
    }
    // Read by the folder when the definition is registered.
    const FakeTaskDefinition& Recorded() const { return *m_definition; }

    // Each call makes a new child object, and each one writes into the same record as the others.
    STDMETHODIMP get_Triggers(ITriggerCollection** triggers) override
    {
        return Give(new CFakeTriggers(m_state, m_definition), triggers);
    }
    STDMETHODIMP get_Actions(IActionCollection** actions) override
    {
        return Give(new CFakeActions(m_state, m_definition), actions);
    }
    STDMETHODIMP get_Principal(IPrincipal** principal) override
    {
        return Give(new CFakePrincipal(m_state, m_definition), principal);
    }
    STDMETHODIMP get_Settings(ITaskSettings** settings) override
    {
        return Give(new CFakeSettings(m_state, m_definition), settings);
    }
    NOT_USED(get_RegistrationInfo, (IRegistrationInfo**))
    NOT_USED(put_RegistrationInfo, (IRegistrationInfo*))
    NOT_USED(put_Triggers, (ITriggerCollection*))
    NOT_USED(put_Settings, (ITaskSettings*))
    NOT_USED(get_Data, (BSTR*))
    NOT_USED(put_Data, (BSTR))
    NOT_USED(put_Principal, (IPrincipal*))
    NOT_USED(put_Actions, (IActionCollection*))
    NOT_USED(get_XmlText, (BSTR*))
    NOT_USED(put_XmlText, (BSTR))

private:
    DefinitionPtr m_definition;
};

class CFakeRegisteredTask : public CFakeDispatch<IRegisteredTask> {
public:
    CFakeRegisteredTask(std::shared_ptr<FakeSchedulerState> state, std::wstring name)
        : CFakeDispatch(std::move(state)), m_name(std::move(name))
    {
    }
    // The caller owns the returned BSTR; an allocation failure is reported as E_OUTOFMEMORY.
    STDMETHODIMP get_Name(BSTR* name) override
    {
        *name = ::SysAllocString(m_name.c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    NOT_USED(get_Path, (BSTR*))
    NOT_USED(get_State, (TASK_STATE*))
    NOT_USED(get_Enabled, (VARIANT_BOOL*))
    NOT_USED(put_Enabled, (VARIANT_BOOL))
    NOT_USED(Run, (VARIANT, IRunningTask**))
    NOT_USED(RunEx, (VARIANT, LONG, LONG, BSTR, IRunningTask**))
    NOT_USED(GetInstances, (LONG, IRunningTaskCollection**))
    NOT_USED(get_LastRunTime, (DATE*))
    NOT_USED(get_LastTaskResult, (LONG*))
    NOT_USED(get_NumberOfMissedRuns, (LONG*))
    NOT_USED(get_NextRunTime, (DATE*))
    NOT_USED(get_Definition, (ITaskDefinition**))
    NOT_USED(get_Xml, (BSTR*))
    NOT_USED(GetSecurityDescriptor, (LONG, BSTR*))
    NOT_USED(SetSecurityDescriptor, (BSTR, LONG))
    NOT_USED(Stop, (LONG))
    NOT_USED(GetRunTimes, (const LPSYSTEMTIME, const LPSYSTEMTIME, DWORD*, LPSYSTEMTIME*))

private:
    std::wstring m_name;
};

class CFakeFolder : public CFakeDispatch<ITaskFolder> {
public:
    using CFakeDispatch::CFakeDispatch;

    STDMETHODIMP GetTask(BSTR path, IRegisteredTask** task) override
    {
        const std::wstring name = Text(path);
        // The call is logged before the forced failure is checked, so failed and missing lookups
        // still show up in calls.
        m_state->calls.push_back(L"GetTask " + name);
        if (HRESULT hr = m_state->FailureOf("GetTask"))
            return hr;
        if (!m_state->tasks.count(name))
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        return Give(new CFakeRegisteredTask(m_state, name), task);
    }
    STDMETHODIMP DeleteTask(BSTR path, LONG) override
    {
        const std::wstring name = Text(path);
        m_state->calls.push_back(L"DeleteTask " + name);
        if (HRESULT hr = m_state->FailureOf("DeleteTask"))
            return hr;
        // erase returns how many entries it removed, so deleting an unknown name gives
        // ERROR_FILE_NOT_FOUND.
        return m_state->tasks.erase(name) ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    STDMETHODIMP RegisterTaskDefinition(BSTR path, ITaskDefinition* definition, LONG flags, VARIANT user, VARIANT,
                                        TASK_LOGON_TYPE logonType, VARIANT, IRegisteredTask** task) override
    {
        const std::wstring name = Text(path);
        m_state->calls.push_back(L"RegisterTaskDefinition " + name);
        if (HRESULT hr = m_state->FailureOf("RegisterTaskDefinition"))
            return hr;
        if (!definition)
            return E_POINTER;
        // Only the stand-in's own service makes the definitions it is given.
        FakeTaskDefinition recorded = static_cast<CFakeDefinition*>(definition)->Recorded();
        recorded.registrationFlags = flags;
        recorded.registrationUserType = user.vt;
        // The user's variant type is always recorded, but its text only when it is a BSTR.
        if (user.vt == VT_BSTR)
            recorded.registrationUser = Text(user.bstrVal);
        recorded.registrationLogonType = logonType;
        m_state->tasks[name] = recorded;
        // The out pointer is optional; when given, it receives a new object with one reference.
        if (task)
            *task = new CFakeRegisteredTask(m_state, name);
        return S_OK;
    }
    NOT_USED(get_Name, (BSTR*))
    NOT_USED(get_Path, (BSTR*))
    NOT_USED(GetFolder, (BSTR, ITaskFolder**))
    NOT_USED(GetFolders, (LONG, ITaskFolderCollection**))
    NOT_USED(CreateFolder, (BSTR, VARIANT, ITaskFolder**))
    NOT_USED(DeleteFolder, (BSTR, LONG))
    NOT_USED(GetTasks, (LONG, IRegisteredTaskCollection**))
    NOT_USED(RegisterTask, (BSTR, BSTR, LONG, VARIANT, VARIANT, TASK_LOGON_TYPE, VARIANT, IRegisteredTask**))
    NOT_USED(GetSecurityDescriptor, (LONG, BSTR*))
    NOT_USED(SetSecurityDescriptor, (BSTR, LONG))
};

class CFakeService : public CFakeDispatch<ITaskService> {
public:
    using CFakeDispatch::CFakeDispatch;

    STDMETHODIMP Connect(VARIANT, VARIANT, VARIANT, VARIANT) override
    {
        m_state->calls.push_back(L"Connect");
        // A forced failure leaves the service disconnected, so later GetFolder and NewTask calls
        // fail with ERROR_ONLY_IF_CONNECTED.
        if (HRESULT hr = m_state->FailureOf("Connect"))
            return hr;
        m_connected = true;
        return S_OK;
    }
    STDMETHODIMP get_Connected(VARIANT_BOOL* connected) override
    {
        *connected = m_connected ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP GetFolder(BSTR path, ITaskFolder** folder) override
    {
        // Logged before the checks, so a call made before Connect is still visible in calls.
        m_state->calls.push_back(L"GetFolder " + Text(path));
        if (!m_connected)
            return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
        // Only the root folder "\" exists; any other path fails as not found.
        if (Text(path) != L"\\")
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        return Give(new CFakeFolder(m_state), folder);
    }
    STDMETHODIMP NewTask(DWORD, ITaskDefinition** definition) override
    {
        m_state->calls.push_back(L"NewTask");
        if (!m_connected)
            return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
        // A new definition is handed out only to a connected service.
        return Give(new CFakeDefinition(m_state), definition);
    }
    NOT_USED(GetRunningTasks, (LONG, IRunningTaskCollection**))
    NOT_USED(get_TargetServer, (BSTR*))
    NOT_USED(get_ConnectedUser, (BSTR*))
    NOT_USED(get_ConnectedDomain, (BSTR*))
    NOT_USED(get_HighestVersion, (DWORD*))

private:
    // The flag belongs to this service object alone; every CreateInstance makes a new service that
    // starts disconnected.
    bool m_connected = false;
};

}  // namespace

// Returns S_OK when nothing is set; callers return any nonzero value without doing their work, so
// even a success code such as S_FALSE replaces the method's effect.
HRESULT FakeSchedulerState::FailureOf(const char* method) const
{
    auto found = failures.find(method);
    return found == failures.end() ? S_OK : found->second;
}

// The header declares m_state, m_factory and m_registration in that order, so the factory exists
// before it is registered and the registration is revoked before the factory is destroyed.
CFakeTaskScheduler::CFakeTaskScheduler()
    : m_state(std::make_shared<FakeSchedulerState>()),
      m_factory([state = m_state](REFIID iid, void** object) -> HRESULT {
          if (HRESULT hr = state->FailureOf("CreateInstance"))
              return hr;
          // The service starts with one reference, QueryInterface adds one for the caller, and
          // Release drops the first, so a refused interface leaves the service to delete itself.
          auto* service = new CFakeService(state);
          const HRESULT hr = service->QueryInterface(iid, object);
          service->Release();
          return hr;
      }),
      m_registration(CLSID_TaskScheduler, &m_factory)
{
}
