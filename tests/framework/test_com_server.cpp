// A minimal in-process COM server for the apartment tests: one class whose
// objects it counts, and a DllCanUnloadNow whose answer the test sets, so a
// test can see whether leaving an apartment unloads it.
#include <windows.h>
#include <objbase.h>

#include "tests/support/FakeClassFactory.h"

namespace {

LONG g_objects = 0;
LONG g_locks = 0;
bool g_refuseUnload = false;

class CObject : public IUnknown {
public:
    CObject() { ::InterlockedIncrement(&g_objects); }
    virtual ~CObject() { ::InterlockedDecrement(&g_objects); }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid != IID_IUnknown)
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG refs = ::InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }

private:
    LONG m_refs = 1;
};

// The stand-ins' class factory, with the server's lock count behind LockServer.
class CFactory : public CFakeClassFactory {
public:
    CFactory()
        : CFakeClassFactory([](REFIID iid, void** object) {
              CObject* created = new CObject;
              const HRESULT hr = created->QueryInterface(iid, object);
              created->Release();
              return hr;
          })
    {
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        if (lock)
            ::InterlockedIncrement(&g_locks);
        else
            ::InterlockedDecrement(&g_locks);
        return S_OK;
    }
};

CFactory g_factory;

}  // namespace

extern "C" {

HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID iid, void** object)
{
    return g_factory.QueryInterface(iid, object);
}

HRESULT WINAPI DllCanUnloadNow()
{
    return g_objects == 0 && g_locks == 0 && !g_refuseUnload ? S_OK : S_FALSE;
}

// The test's switch: a server that says it is still in use.
void WINAPI TestComServerRefuseUnload(BOOL refuse) { g_refuseUnload = refuse != FALSE; }

}  // extern "C"
