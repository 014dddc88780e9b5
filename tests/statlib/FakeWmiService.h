// Stand-ins for the management service's scripting objects below the locator:
// services, the result set of a query, its enumerator, and adapters with two
// properties. They live on the test's stack and count the references they
// hand out, so a test can see that the lookup gives every one back.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <wbemdisp.h>

#include <deque>
#include <string>

// IUnknown and IDispatch for one scripting interface; no dispatch, only vtable calls.
template <class I>
class CFakeDispatch : public I {
public:
    CFakeDispatch() = default;
    CFakeDispatch(const CFakeDispatch&) = delete;
    CFakeDispatch& operator=(const CFakeDispatch&) = delete;
    virtual ~CFakeDispatch() = default;

    // Hands out this same object for IUnknown, IDispatch and the wrapped interface, counting one
    // reference each time. Any other iid returns E_NOINTERFACE with *object set to null, so a
    // caller that checks only the pointer still sees the failure.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != __uuidof(I))
            return E_NOINTERFACE;
        *object = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    // AddRef and Release only move m_refs and never delete, whatever the count reaches. When every
    // AddRef is matched by a Release, the counter returns to the value it had before the lookup.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--m_refs); }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Name lookup and Invoke both fail with E_NOTIMPL, so any late-bound access gets an error
    // instead of a value.
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // This is the net count of references handed out and not yet released, starting at 0. It is
    // public so that the References() sums of the enclosing fakes, and the tests, can read it
    // directly.
    long m_refs = 0;
};

// Adds exactly one reference before storing the pointer, so each out-parameter filled this way is
// one reference the caller must release. It always returns S_OK. For example, ExecQuery followed
// by one Release of the result leaves the set's m_refs back at 0.
template <class I>
HRESULT HandOut(CFakeDispatch<I>& object, I** out)
{
    object.AddRef();
    *out = &object;
    return S_OK;
}

class CFakeProperty : public CFakeDispatch<ISWbemProperty> {
public:
    // VariantInit gives m_value VT_EMPTY, so the destructor's VariantClear works on a valid
    // variant even when Add never stored a value.
    CFakeProperty() { ::VariantInit(&m_value); }
    ~CFakeProperty() override { ::VariantClear(&m_value); }

    // The target is initialised first because VariantCopy clears its destination before copying.
    // The caller owns the copy and must clear it; a BSTR value, for instance, arrives as a
    // separate string. An unset value comes back as VT_EMPTY with S_OK.
    STDMETHODIMP get_Value(VARIANT* value) override
    {
        ::VariantInit(value);
        return ::VariantCopy(value, &m_value);
    }
    STDMETHODIMP put_Value(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsLocal(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Origin(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CIMType(WbemCimtypeEnum*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Qualifiers_(ISWbemQualifierSet**) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsArray(VARIANT_BOOL*) override { return E_NOTIMPL; }

    VARIANT m_value;
};

// A Win32_NetworkAdapter row: its AdapterTypeID and MACAddress.
class CFakeAdapter : public CFakeDispatch<ISWbemObject> {
public:
    class CProperties : public CFakeDispatch<ISWbemPropertySet> {
    public:
        STDMETHODIMP get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
        // Only flags 0 is accepted; anything else returns E_INVALIDARG with a null out pointer.
        // Names are compared exactly and case-sensitively, so "macaddress" gets wbemErrNotFound.
        // Each found property gains one reference through HandOut.
        STDMETHODIMP Item(BSTR name, LONG flags, ISWbemProperty** property) override
        {
            *property = nullptr;
            if (flags != 0)
                return E_INVALIDARG;
            if (std::wstring(name) == L"AdapterTypeID")
                return HandOut<ISWbemProperty>(m_type, property);
            if (std::wstring(name) == L"MACAddress")
                return HandOut<ISWbemProperty>(m_address, property);
            return wbemErrNotFound;
        }
        STDMETHODIMP get_Count(LONG*) override { return E_NOTIMPL; }
        STDMETHODIMP Add(BSTR, WbemCimtypeEnum, VARIANT_BOOL, LONG, ISWbemProperty**) override { return E_NOTIMPL; }
        STDMETHODIMP Remove(BSTR, LONG) override { return E_NOTIMPL; }

        // Both properties are owned by value, so their counters live as long as the adapter and
        // can be summed by References().
        CFakeProperty m_type, m_address;
    };

    // Each call bumps m_propertyReads, whether or not any property is asked for afterwards. A test
    // can therefore tell how many times the lookup reached this adapter.
    STDMETHODIMP get_Properties_(ISWbemPropertySet** properties) override
    {
        ++m_propertyReads;
        return HandOut<ISWbemPropertySet>(m_properties, properties);
    }

    STDMETHODIMP Put_(LONG, IDispatch*, ISWbemObjectPath**) override { return E_NOTIMPL; }
    STDMETHODIMP PutAsync_(IDispatch*, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP Delete_(LONG, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteAsync_(IDispatch*, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP Instances_(LONG, IDispatch*, ISWbemObjectSet**) override { return E_NOTIMPL; }
    STDMETHODIMP InstancesAsync_(IDispatch*, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP Subclasses_(LONG, IDispatch*, ISWbemObjectSet**) override { return E_NOTIMPL; }
    STDMETHODIMP SubclassesAsync_(IDispatch*, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP Associators_(BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR, BSTR, LONG, IDispatch*,
                              ISWbemObjectSet**) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP AssociatorsAsync_(IDispatch*, BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR, BSTR, LONG,
                                   IDispatch*, IDispatch*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP References_(BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR, LONG, IDispatch*,
                             ISWbemObjectSet**) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP ReferencesAsync_(IDispatch*, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR, LONG, IDispatch*,
                                  IDispatch*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP ExecMethod_(BSTR, IDispatch*, LONG, IDispatch*, ISWbemObject**) override { return E_NOTIMPL; }
    STDMETHODIMP ExecMethodAsync_(IDispatch*, BSTR, IDispatch*, LONG, IDispatch*, IDispatch*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Clone_(ISWbemObject**) override { return E_NOTIMPL; }
    STDMETHODIMP GetObjectText_(LONG, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SpawnDerivedClass_(LONG, ISWbemObject**) override { return E_NOTIMPL; }
    STDMETHODIMP SpawnInstance_(LONG, ISWbemObject**) override { return E_NOTIMPL; }
    STDMETHODIMP CompareTo_(IDispatch*, LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Qualifiers_(ISWbemQualifierSet**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Methods_(ISWbemMethodSet**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Derivation_(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Path_(ISWbemObjectPath**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Security_(ISWbemSecurity**) override { return E_NOTIMPL; }

    // Sums the adapter, its property set and both properties, giving 0 once every handed-out
    // reference is back. For example, an adapter fetched by Next, then its property set, then
    // MACAddress, with nothing released, reports 3.
    long References() const
    {
        return m_refs + m_properties.m_refs + m_properties.m_type.m_refs + m_properties.m_address.m_refs;
    }

    CProperties m_properties;
    int m_propertyReads = 0;  // how often the lookup looked at this adapter
};

// The query's result: the adapters in the order the service lists them.
class CFakeAdapterSet : public CFakeDispatch<ISWbemObjectSet> {
public:
    // The enumerator does not derive from CFakeDispatch because IEnumVARIANT is not a dispatch
    // interface. It answers QueryInterface for IUnknown and IEnumVARIANT only, with the same
    // counting rules.
    class CEnumerator : public IEnumVARIANT {
    public:
        STDMETHODIMP QueryInterface(REFIID iid, void** object) override
        {
            *object = nullptr;
            if (iid != IID_IUnknown && iid != IID_IEnumVARIANT)
                return E_NOINTERFACE;
            *object = static_cast<IEnumVARIANT*>(this);
            AddRef();
            return S_OK;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_refs); }
        STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--m_refs); }
        // Only single-element fetches are served. Any other count, or the end of the list, returns
        // S_FALSE with *fetched at 0 and element left unwritten. The adapter comes back as
        // VT_DISPATCH carrying one reference that the caller must release. With two adapters,
        // successive calls return S_OK, S_OK, then S_FALSE.
        STDMETHODIMP Next(ULONG count, VARIANT* element, ULONG* fetched) override
        {
            if (fetched)
                *fetched = 0;
            if (count != 1 || m_next >= m_adapters->size())
                return S_FALSE;
            // The position advances past this adapter before the element is filled, so the next
            // call yields the following one.
            CFakeAdapter& adapter = (*m_adapters)[m_next++];
            adapter.AddRef();
            V_VT(element) = VT_DISPATCH;
            V_DISPATCH(element) = &adapter;
            if (fetched)
                *fetched = 1;
            return S_OK;
        }
        STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
        STDMETHODIMP Reset() override { return E_NOTIMPL; }
        STDMETHODIMP Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

        // This points at the owning set's deque. It is wired in the set's constructor and stays
        // null in a free-standing enumerator.
        std::deque<CFakeAdapter>* m_adapters = nullptr;
        size_t m_next = 0;
        long m_refs = 0;
    };

    // The base class deletes copying, so a set cannot be copied and leave this pointer aimed at
    // another object's deque.
    CFakeAdapterSet() { m_enumerator.m_adapters = &m_adapters; }

    // There is one embedded enumerator, rewound to the first adapter on each call. Two
    // enumerations open at once would therefore share a single position. One reference is added
    // for the caller.
    STDMETHODIMP get__NewEnum(IUnknown** enumerator) override
    {
        m_enumerator.m_next = 0;
        m_enumerator.AddRef();
        *enumerator = &m_enumerator;
        return S_OK;
    }
    STDMETHODIMP Item(BSTR, LONG, ISWbemObject**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Count(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Security_(ISWbemSecurity**) override { return E_NOTIMPL; }
    STDMETHODIMP ItemIndex(LONG, ISWbemObject**) override { return E_NOTIMPL; }

    // Appends an adapter and copies both variants into its two properties; the caller keeps
    // ownership of the variants it passed. The returned reference stays usable after later calls,
    // so a test can read that adapter's m_propertyReads or References() afterwards.
    CFakeAdapter& Add(const VARIANT& typeId, const VARIANT& address)
    {
        m_adapters.emplace_back();
        ::VariantCopy(&m_adapters.back().m_properties.m_type.m_value, const_cast<VARIANT*>(&typeId));
        ::VariantCopy(&m_adapters.back().m_properties.m_address.m_value, const_cast<VARIANT*>(&address));
        return m_adapters.back();
    }

    // Totals the set, its enumerator and every adapter, giving 0 when nothing handed out through
    // the query is still held.
    long References() const
    {
        long refs = m_refs + m_enumerator.m_refs;
        for (const CFakeAdapter& adapter : m_adapters)
            refs += adapter.References();
        return refs;
    }

    std::deque<CFakeAdapter> m_adapters;  // a deque: adding keeps the earlier ones in place
    CEnumerator m_enumerator;
};

// Answers one query with its adapter set and records how it was asked.
class CFakeServices : public CFakeDispatch<ISWbemServices> {
public:
    // The query text is not inspected: every call returns the same set and overwrites m_query, so
    // only the last call is recorded. Null strings are recorded as "(null)". For example, query
    // "Q", language "WQL", flags 0 and no named values give "Q|WQL|0|none".
    STDMETHODIMP ExecQuery(BSTR query, BSTR language, LONG flags, IDispatch* namedValues,
                           ISWbemObjectSet** result) override
    {
        m_query = std::wstring(query ? query : L"(null)") + L"|" + (language ? language : L"(null)") + L"|"
                  + std::to_wstring(flags) + (namedValues ? L"|values" : L"|none");
        return HandOut<ISWbemObjectSet>(m_adapters, result);
    }

    STDMETHODIMP Get(BSTR, LONG, IDispatch*, ISWbemObject**) override { return E_NOTIMPL; }
    STDMETHODIMP GetAsync(IDispatch*, BSTR, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP Delete(BSTR, LONG, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteAsync(IDispatch*, BSTR, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP InstancesOf(BSTR, LONG, IDispatch*, ISWbemObjectSet**) override { return E_NOTIMPL; }
    STDMETHODIMP InstancesOfAsync(IDispatch*, BSTR, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP SubclassesOf(BSTR, LONG, IDispatch*, ISWbemObjectSet**) override { return E_NOTIMPL; }
    STDMETHODIMP SubclassesOfAsync(IDispatch*, BSTR, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP ExecQueryAsync(IDispatch*, BSTR, BSTR, LONG, IDispatch*, IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP AssociatorsOf(BSTR, BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR, BSTR, LONG,
                               IDispatch*, ISWbemObjectSet**) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP AssociatorsOfAsync(IDispatch*, BSTR, BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR, BSTR,
                                    LONG, IDispatch*, IDispatch*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP ReferencesTo(BSTR, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR, LONG, IDispatch*,
                              ISWbemObjectSet**) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP ReferencesToAsync(IDispatch*, BSTR, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, BSTR, LONG, IDispatch*,
                                   IDispatch*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP ExecNotificationQuery(BSTR, BSTR, LONG, IDispatch*, ISWbemEventSource**) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP ExecNotificationQueryAsync(IDispatch*, BSTR, BSTR, LONG, IDispatch*, IDispatch*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP ExecMethod(BSTR, BSTR, IDispatch*, LONG, IDispatch*, ISWbemObject**) override { return E_NOTIMPL; }
    STDMETHODIMP ExecMethodAsync(IDispatch*, BSTR, BSTR, IDispatch*, LONG, IDispatch*, IDispatch*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP get_Security_(ISWbemSecurity**) override { return E_NOTIMPL; }

    // Covers the services object plus everything reachable from the query result, so one check can
    // confirm that the whole lookup released what it took.
    long References() const { return m_refs + m_adapters.References(); }

    // Tests fill this through m_adapters.Add before the lookup runs. The order of the Add calls is
    // the order in which Next returns the adapters.
    CFakeAdapterSet m_adapters;
    std::wstring m_query;
};
