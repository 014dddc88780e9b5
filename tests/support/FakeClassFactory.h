// A class factory for test stand-ins: registered in this process with
// CoRegisterClassObject, it overrides the real class for the code under test.
// It lives on the stack or as a global and ignores its reference count.
#pragma once

#include <objbase.h>

#include <functional>

class CFakeClassFactory : public IClassFactory {
public:
    // Makes the object for CreateInstance; a failed HRESULT refuses creation.
    using Creator = std::function<HRESULT(REFIID iid, void** object)>;

    explicit CFakeClassFactory(Creator create) : m_create(std::move(create)) {}
    CFakeClassFactory(const CFakeClassFactory&) = delete;
    CFakeClassFactory& operator=(const CFakeClassFactory&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return m_create(iid, object);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    Creator m_create;
};

// Serves a class from a factory on this thread while in scope.
class CScopedClassRegistration {
public:
    CScopedClassRegistration(REFCLSID clsid, IClassFactory* factory)
    {
        m_registered = SUCCEEDED(::CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                          &m_cookie));
    }
    CScopedClassRegistration(const CScopedClassRegistration&) = delete;
    CScopedClassRegistration& operator=(const CScopedClassRegistration&) = delete;
    ~CScopedClassRegistration()
    {
        if (m_registered)
            ::CoRevokeClassObject(m_cookie);
    }
    bool IsRegistered() const { return m_registered; }

private:
    DWORD m_cookie = 0;
    bool m_registered = false;
};
