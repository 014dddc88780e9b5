// CComPtr: one owned reference to a COM interface.
//
// Construction from a raw pointer adds a reference; Attach takes one over.
// operator& hands out the address for an out parameter and releases what the
// pointer held first, so a reference can never be overwritten and lost.
#pragma once

#include <objbase.h>
#include <unknwn.h>
#include <oleauto.h>

template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(T* p) noexcept : m_p(p)  // NOLINT: implicit like the classic one
    {
        if (m_p)
            m_p->AddRef();
    }
    CComPtr(const CComPtr& other) noexcept : CComPtr(other.m_p) {}
    CComPtr(CComPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~CComPtr() { Release(); }

    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.m_p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }
    CComPtr& operator=(T* p) noexcept
    {
        if (p)
            p->AddRef();
        Release();
        m_p = p;
        return *this;
    }

    void Release() noexcept
    {
        T* p = m_p;
        m_p = nullptr;
        if (p)
            p->Release();
    }
    void Attach(T* p) noexcept
    {
        Release();
        m_p = p;
    }
    T* Detach() noexcept
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    // Queries the held object for another interface.
    template <class Q>
    HRESULT QueryInterface(Q** out) const noexcept
    {
        *out = nullptr;
        return m_p ? m_p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out)) : E_POINTER;
    }

    T* operator->() const noexcept { return m_p; }
    operator T*() const noexcept { return m_p; }
    T** operator&() noexcept
    {
        Release();
        return &m_p;
    }
    T* Get() const noexcept { return m_p; }

private:
    T* m_p = nullptr;
};

// Queries any interface for another one, as an owned reference.
template <class Q, class T>
CComPtr<Q> ComQuery(T* from) noexcept
{
    CComPtr<Q> result;
    if (from)
        from->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(&result));
    return result;
}

// Owns one BSTR.
class CBstr {
public:
    explicit CBstr(const wchar_t* text) : m_bstr(::SysAllocString(text)) {}
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
    ~CBstr() { ::SysFreeString(m_bstr); }

    BSTR Get() const { return m_bstr; }
    explicit operator bool() const { return m_bstr != nullptr; }

private:
    BSTR m_bstr;
};

// Owns one VARIANT and whatever it holds.
class CVariant {
public:
    CVariant() { ::VariantInit(&m_value); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
    ~CVariant() { ::VariantClear(&m_value); }

    VARIANT* Get() { return &m_value; }
    // For out parameters: clears the current value first.
    VARIANT* Receive()
    {
        ::VariantClear(&m_value);
        return &m_value;
    }

private:
    VARIANT m_value;
};

// COM for the calling thread, for one scope: joins (or makes) a
// single-threaded apartment and leaves it on the way out, but only when the
// join took. A thread already in the multithreaded apartment refuses
// (RPC_E_CHANGED_MODE); it can make its calls as it is, and undoing anyway
// would tear down the caller's COM.
//
// Leaving an apartment does not unload the servers that COM loaded into it:
// they stay mapped, with what they allocated, until the process ends. A scope
// that loads a server for one job and is done with it asks for the release
// (FreeServersOnLeave): on the way out, once the scope's own interfaces are
// gone, every server that answers it can be unloaded now is unloaded.
class CComApartment {
public:
    enum class Leave { KeepServers, FreeServersOnLeave };

    explicit CComApartment(Leave leave = Leave::KeepServers) noexcept
        : m_hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)), m_leave(leave)
    {
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;
    ~CComApartment()
    {
        // Only servers whose DllCanUnloadNow says yes go, so a server the
        // caller still uses stays; no delay, the job is over.
        if (m_leave == Leave::FreeServersOnLeave && Usable())
            ::CoFreeUnusedLibrariesEx(0, 0);
        if (SUCCEEDED(m_hr))
            ::CoUninitialize();
    }
    // The thread can make COM calls now.
    bool Usable() const noexcept { return SUCCEEDED(m_hr) || m_hr == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_hr;
    Leave m_leave;
};
