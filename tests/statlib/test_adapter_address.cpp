// The adapter address lookup, against the management service of the machine
// (Wine's under test) and against locator stand-ins registered in-process.
#include <windows.h>
#include <ole2.h>
#include <wbemcli.h>
#include <wbemdisp.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "statlib/AdapterAddress.h"
#include "framework/ComPtr.h"
#include "tests/support/FakeClassFactory.h"
#include "FakeWmiService.h"
#include "ProcessUsage.h"

namespace {

// Runs a body on a thread of its own, so each case starts with COM untouched.
template <class Body>
void OnFreshThread(Body body)
{
    // COM state belongs to a thread, so a new thread starts with COM uninitialised. join waits for
    // the body, so the references that the lambdas capture stay valid.
    std::thread worker(body);
    worker.join();
}

// typeVariant is kept so that a type id that is not a 32-bit integer is still visible in the
// printout; typeId is then -1.
struct AdapterRow {
    VARTYPE typeVariant;
    long typeId;
    std::wstring address;
};

// The adapters as the service lists them, read through the core WMI
// interfaces rather than the scripting objects the library uses.
std::vector<AdapterRow> ListAdaptersThroughCoreInterfaces()
{
    std::vector<AdapterRow> rows;
    CComPtr<IWbemLocator> locator;
    CComPtr<IWbemServices> services;
    CComPtr<IEnumWbemClassObject> adapters;
    CBstr nameSpace(L"ROOT\\CIMV2"), language(L"WQL"), query(L"SELECT * FROM Win32_NetworkAdapter");
    // If creating, connecting or querying fails, the function returns no rows. The calling test
    // then fails on its assertion that an Ethernet adapter exists.
    if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  reinterpret_cast<void**>(&locator)))
        || FAILED(locator->ConnectServer(nameSpace.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                         &services))
        || FAILED(services->ExecQuery(language.Get(), query.Get(), WBEM_FLAG_FORWARD_ONLY, nullptr,
                                      &adapters)))
        return rows;
    // The walk is capped at 256 adapters. Next waits up to 5000 ms, and the loop stops at anything
    // other than exactly one returned object.
    for (int guard = 0; guard < 256; ++guard) {
        CComPtr<IWbemClassObject> adapter;
        ULONG returned = 0;
        if (adapters->Next(5000, 1, &adapter, &returned) != S_OK || returned != 1)
            break;
        CVariant type, address;
        adapter->Get(L"AdapterTypeID", 0, type.Get(), nullptr, nullptr);
        adapter->Get(L"MACAddress", 0, address.Get(), nullptr, nullptr);
        // A type id other than VT_I4 is recorded as -1, so only a true 32-bit zero can match
        // below.
        AdapterRow row{V_VT(type.Get()), V_VT(type.Get()) == VT_I4 ? V_I4(type.Get()) : -1, L""};
        if (V_VT(address.Get()) == VT_BSTR)
            row.address = V_BSTR(address.Get());
        rows.push_back(row);
    }
    return rows;
}

TEST(GetAdapterAddressTest, GivesTheFirstEthernetAdapterOfTheService)
{
    std::vector<AdapterRow> rows;
    CString address;
    // The listing brackets itself with its own CoInitialize and CoUninitialize. The lookup then
    // runs with COM uninitialised on the thread, so it has to set COM up by itself.
    OnFreshThread([&] {
        ::CoInitialize(nullptr);
        rows = ListAdaptersThroughCoreInterfaces();
        ::CoUninitialize();
        address = GetAdapterAddress();
    });

    std::wstring expected;
    for (const AdapterRow& row : rows) {
        std::wstring line = L"type " + std::to_wstring(row.typeId) + L" vt " + std::to_wstring(row.typeVariant)
                            + L" address " + row.address;
        std::printf("  adapter: %ls\n", line.c_str());
        if (expected.empty() && row.typeVariant == VT_I4 && row.typeId == 0)
            expected = row.address;
    }
    ASSERT_FALSE(expected.empty()) << "the machine lists no Ethernet adapter; nothing to compare";
    EXPECT_STREQ(address.GetString(), expected.c_str());
    // 17 characters: six groups of two digits and five separators.
    EXPECT_EQ(address.GetLength(), 17);  // six two-digit groups and five colons
}

// The lookup balances its COM initialisation on every kind of calling thread.
TEST(GetAdapterAddressTest, LeavesTheCallersApartmentAsItFoundIt)
{
    struct Case {
        const char* name;
        DWORD init;  // COINIT_* for the caller, or ~0 for none
        HRESULT expectedAfter;
    };
    // Without COM, the apartment query after the lookup must still fail with CO_E_NOTINITIALIZED,
    // which shows the lookup undid its own initialisation. With COM, the apartment type must be
    // unchanged.
    const Case cases[] = {
        {"no COM on the thread", ~0u, CO_E_NOTINITIALIZED},
        {"single-threaded apartment", COINIT_APARTMENTTHREADED, S_OK},
        // CoInitialize is refused here; the lookup still runs in the caller's
        // apartment and must not uninitialise it.
        {"multithreaded apartment", COINIT_MULTITHREADED, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString address;
        HRESULT after = E_FAIL;
        APTTYPE type = APTTYPE_CURRENT, typeAfter = APTTYPE_CURRENT;
        OnFreshThread([&] {
            APTTYPEQUALIFIER qualifier;
            if (c.init != ~0u)
                ::CoInitializeEx(nullptr, c.init);
            ::CoGetApartmentType(&type, &qualifier);
            address = GetAdapterAddress();
            // The state is read before the caller's own CoUninitialize, so it reflects only the
            // lookup.
            after = ::CoGetApartmentType(&typeAfter, &qualifier);
            if (c.init != ~0u)
                ::CoUninitialize();
        });
        EXPECT_EQ(after, c.expectedAfter);
        if (c.expectedAfter == S_OK) {
            EXPECT_EQ(typeAfter, type);
        }
        EXPECT_FALSE(address.IsEmpty());
    }
}

// Every object, string and value of a lookup goes back: a hundred lookups
// leave the process as they found it.
TEST(GetAdapterAddressTest, RepeatedLookupsKeepNothing)
{
    // Ten lookups run before the first measurement, so whatever the first lookups set up once
    // falls outside the measured window.
    OnFreshThread([] {
        for (int i = 0; i < 10; ++i)
            GetAdapterAddress();
        const CProcessUsage before = MeasureProcess();
        for (int i = 0; i < 100; ++i)
            GetAdapterAddress();
        const CProcessUsage after = MeasureProcess();
        EXPECT_EQ(after.handles, before.handles);
        // The 256-byte bound spread over 100 lookups fails if each lookup keeps as little as three
        // bytes.
        EXPECT_LE(Growth(before.heapBytes, after.heapBytes), 256);
    });
}

// ---------------------------------------------------------------------------
// Stand-ins for the locator, registered for its class in this process.

class CFakeLocator : public ISWbemLocator {
public:
    // With offersLocator false, the object answers only IUnknown and IDispatch, so the lookup's
    // request for the locator interface fails.
    explicit CFakeLocator(bool offersLocator) : m_offersLocator(offersLocator) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || (m_offersLocator && iid == __uuidof(ISWbemLocator))) {
            *object = static_cast<ISWbemLocator*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // Never deletes the object, because it lives on the test's stack. m_refs returning to 0 shows
    // that every AddRef was matched.
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // lives on the test's stack

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // Records what the lookup asks for; without services it refuses, as a
    // missing namespace does.
    STDMETHODIMP ConnectServer(BSTR server, BSTR nameSpace, BSTR user, BSTR password, BSTR locale,
                               BSTR authority, LONG securityFlags, IDispatch* namedValues,
                               ISWbemServices** services) override
    {
        // Joins every argument with '|'. A null text prints as "(null)", so empty fields in the
        // expected string mean empty, non-null texts. For example, the lookup's call gives
        // ".|root\\cimv2|||||0|none".
        ++m_connects;
        m_arguments = Text(server) + L"|" + Text(nameSpace) + L"|" + Text(user) + L"|" + Text(password) + L"|"
                      + Text(locale) + L"|" + Text(authority) + L"|" + std::to_wstring(securityFlags)
                      + (namedValues ? L"|values" : L"|none");
        *services = nullptr;
        if (!m_services)
            return WBEM_E_INVALID_NAMESPACE;
        // The reference added here belongs to the caller, which must release it. That release is
        // what brings References() back to zero.
        m_services->AddRef();
        *services = m_services;
        return S_OK;
    }
    STDMETHODIMP get_Security_(ISWbemSecurity** security) override
    {
        *security = nullptr;
        return E_NOTIMPL;
    }

    // The fields are public so the tests can read the counters after the lookup.
    long m_refs = 0;
    int m_connects = 0;
    std::wstring m_arguments;
    ISWbemServices* m_services = nullptr;

private:
    // Reads the full length from SysStringLen, so a text with an embedded null is recorded whole.
    static std::wstring Text(BSTR text) { return text ? std::wstring(text, ::SysStringLen(text)) : L"(null)"; }
    bool m_offersLocator;
};

// Hands out the locator; without one, creation fails as for an unregistered class.
CFakeClassFactory::Creator LocatorCreator(CFakeLocator* locator)
{
    // The factory asks the shared locator for each interface, so every creation adds a reference
    // that the lookup must release. A null locator fails as an unregistered class would.
    return [locator](REFIID iid, void** object) {
        return locator ? locator->QueryInterface(iid, object) : CLASS_E_CLASSNOTAVAILABLE;
    };
}

// Runs the lookup on a fresh thread while the stand-in factory serves the
// locator class there.
CString LookUpWithLocatorFactory(IClassFactory* factory)
{
    CString address;
    OnFreshThread([&] {
        ::CoInitialize(nullptr);
        {
            // The registration is scoped inside the CoInitialize/CoUninitialize pair, so it is
            // revoked before COM shuts down on the thread. If registration fails, a marker text
            // comes back that matches no expected address.
            CScopedClassRegistration registration(__uuidof(SWbemLocator), factory);
            address = registration.IsRegistered() ? GetAdapterAddress() : CString(L"(factory not registered)");
        }
        ::CoUninitialize();
    });
    return address;
}

TEST(GetAdapterAddressTest, EmptyWhenTheLocatorCannotBeCreated)
{
    CFakeClassFactory failingFactory(LocatorCreator(nullptr));
    EXPECT_STREQ(LookUpWithLocatorFactory(&failingFactory).GetString(), L"");
}

TEST(GetAdapterAddressTest, EmptyWhenTheObjectIsNoLocator)
{
    CFakeLocator notALocator(false);
    CFakeClassFactory factory(LocatorCreator(&notALocator));
    EXPECT_STREQ(LookUpWithLocatorFactory(&factory).GetString(), L"");
    // Zero connects shows the lookup stopped as soon as the locator interface was refused.
    EXPECT_EQ(notALocator.m_connects, 0);
    EXPECT_EQ(notALocator.m_refs, 0) << "every reference taken is given back";
}

TEST(GetAdapterAddressTest, EmptyWhenTheConnectionIsRefused)
{
    CFakeLocator locator(true);
    CFakeClassFactory factory(LocatorCreator(&locator));
    EXPECT_STREQ(LookUpWithLocatorFactory(&factory).GetString(), L"");
    EXPECT_EQ(locator.m_connects, 1);
    // The expected string reads: local server ".", the lower-case namespace, four empty texts,
    // flags 0 and no named values.
    EXPECT_EQ(locator.m_arguments, L".|root\\cimv2|||||0|none");
    EXPECT_EQ(locator.m_refs, 0) << "every reference taken is given back";
}

// The walk over the adapters, on a service whose list the test chooses.
TEST(GetAdapterAddressTest, TakesTheFirstAdapterWithTypeIdZero)
{
    struct Value {
        VARTYPE type;
        long number;
        const wchar_t* text;
    };
    const Value kNull{VT_NULL, 0, nullptr};
    const auto I4 = [](long number) { return Value{VT_I4, number, nullptr}; };
    const auto Text = [](const wchar_t* text) { return Value{VT_BSTR, 0, text}; };
    // Only its being non-zero matters to the walk.
    const long kWireless = 9;
    struct Case {
        const char* name;
        std::vector<std::pair<Value, Value>> adapters;  // type id, address
        const wchar_t* expected;
        int adaptersLookedAt;
    };
    const Case cases[] = {
        {"no adapters", {}, L"", 0},
        {"only wireless adapters", {{I4(kWireless), Text(L"00:11:22:33:44:55")}, {I4(kWireless), Text(L"X")}}, L"", 2},
        {"two Ethernet adapters (a virtual one first): the first, as listed",
         {{I4(0), Text(L"02:00:4c:4f:4f:50")}, {I4(0), Text(L"00:1A:2B:3C:4D:5E")}}, L"02:00:4c:4f:4f:50", 1},
        {"wireless first, then Ethernet", {{I4(kWireless), Text(L"A")}, {I4(0), Text(L"00:1A:2B:3C:4D:5E")}},
         L"00:1A:2B:3C:4D:5E", 2},
        {"a null type id, or a zero that is no 32-bit integer, is skipped",
         {{kNull, Text(L"A")}, {Value{VT_I2, 0, nullptr}, Text(L"B")}, {Text(L"0"), Text(L"C")}, {I4(0), Text(L"D")}},
         L"D", 4},
        {"a null address of the first Ethernet adapter ends the walk empty",
         {{I4(0), kNull}, {I4(0), Text(L"00:1A:2B:3C:4D:5E")}}, L"", 1},
        {"an address that is no string is converted", {{I4(0), I4(1234)}}, L"1234", 1},
    };
    // Fills only the payloads of the BSTR, I2 and I4 cases. VT_NULL carries no payload.
    const auto ToVariant = [](const Value& value, CVariant& variant) {
        V_VT(variant.Get()) = value.type;
        if (value.type == VT_BSTR)
            V_BSTR(variant.Get()) = ::SysAllocString(value.text);
        else if (value.type == VT_I2)
            V_I2(variant.Get()) = static_cast<SHORT>(value.number);
        else if (value.type == VT_I4)
            V_I4(variant.Get()) = value.number;
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeServices services;
        for (const auto& adapter : c.adapters) {
            CVariant typeId, address;
            ToVariant(adapter.first, typeId);
            ToVariant(adapter.second, address);
            services.m_adapters.Add(*typeId.Get(), *address.Get());
        }
        CFakeLocator locator(true);
        locator.m_services = &services;
        CFakeClassFactory factory(LocatorCreator(&locator));

        EXPECT_STREQ(LookUpWithLocatorFactory(&factory).GetString(), c.expected);
        // Each case also pins the exact query that the lookup sent.
        EXPECT_EQ(services.m_query, L"Select * from Win32_NetworkAdapter|WQL|16|none");
        int lookedAt = 0;
        for (const CFakeAdapter& adapter : services.m_adapters.m_adapters)
            lookedAt += adapter.m_propertyReads;
        EXPECT_EQ(lookedAt, c.adaptersLookedAt) << "adapters after the first accepted one are not looked at";
        // The locator's count and the service's references must both return to zero across every
        // case.
        EXPECT_EQ(locator.m_refs + services.References(), 0) << "every reference taken is given back";
    }
}

}  // namespace
