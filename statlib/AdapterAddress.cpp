#include "statlib/AdapterAddress.h"

#include <windows.h>
#include <ole2.h>
#include <wbemdisp.h>

#include "framework/ComPtr.h"

namespace {

const long kReturnImmediately = 16;  // wbemFlagReturnImmediately
const long kEthernetAdapterType = 0;  // AdapterTypeID of Ethernet 802.3

// One property value of a WMI object; false when any call fails.
bool ReadProperty(ISWbemPropertySet* properties, const wchar_t* name, CVariant& value)
{
    CBstr propertyName(name);
    CComPtr<ISWbemProperty> property;
    if (!propertyName || FAILED(properties->Item(propertyName.Get(), 0, &property)) || !property)
        return false;
    return SUCCEEDED(property->get_Value(value.Receive()));
}

// All interface pointers live in here, so they are released before the
// caller's apartment guard uninitialises COM.
CString QueryFirstEthernetAddress()
{
    CComPtr<IUnknown> created;
    if (FAILED(::CoCreateInstance(__uuidof(SWbemLocator), nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(&created))) || !created)
        return CString();
    ::OleRun(created.Get());
    CComPtr<ISWbemLocator> locator;
    if (FAILED(created->QueryInterface(__uuidof(ISWbemLocator), reinterpret_cast<void**>(&locator))) || !locator)
        return CString();

    CBstr server(L"."), nameSpace(L"root\\cimv2"), empty(L"");
    CComPtr<ISWbemServices> services;
    if (FAILED(locator->ConnectServer(server.Get(), nameSpace.Get(), empty.Get(), empty.Get(), empty.Get(),
                                      empty.Get(), 0, nullptr, &services)) || !services)
        return CString();

    CBstr query(L"Select * from Win32_NetworkAdapter"), language(L"WQL");
    CComPtr<ISWbemObjectSet> adapters;
    if (FAILED(services->ExecQuery(query.Get(), language.Get(), kReturnImmediately, nullptr,
                                   &adapters)) || !adapters)
        return CString();

    CComPtr<IUnknown> enumUnknown;
    CComPtr<IEnumVARIANT> enumerator;
    if (FAILED(adapters->get__NewEnum(&enumUnknown)) || !enumUnknown
        || FAILED(enumUnknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&enumerator))) || !enumerator)
        return CString();

    for (;;) {
        CVariant element;
        if (enumerator->Next(1, element.Receive(), nullptr) != S_OK)
            return CString();  // the walk ended without an Ethernet adapter

        const VARIANT* item = element.Get();
        IUnknown* itemUnknown = V_VT(item) == VT_DISPATCH ? V_DISPATCH(item)
                              : V_VT(item) == VT_UNKNOWN ? V_UNKNOWN(item) : nullptr;
        CComPtr<ISWbemObject> adapter;
        CComPtr<ISWbemPropertySet> properties;
        if (!itemUnknown || FAILED(itemUnknown->QueryInterface(__uuidof(ISWbemObject), reinterpret_cast<void**>(&adapter)))
            || !adapter || FAILED(adapter->get_Properties_(&properties)) || !properties)
            return CString();

        CVariant adapterType;
        if (!ReadProperty(properties.Get(), L"AdapterTypeID", adapterType))
            return CString();
        // Only a 32-bit integer 0 is Ethernet; null and other types skip the adapter.
        const VARIANT* typeValue = adapterType.Get();
        if (V_VT(typeValue) != VT_I4 || V_I4(typeValue) != kEthernetAdapterType)
            continue;

        // The first Ethernet adapter decides: a null address (it cannot become
        // a string) ends the lookup empty rather than trying the next one.
        CVariant address;
        if (!ReadProperty(properties.Get(), L"MACAddress", address)
            || FAILED(::VariantChangeType(address.Get(), address.Get(), 0, VT_BSTR)))
            return CString();
        const BSTR text = V_BSTR(address.Get());
        return CString(text, static_cast<int>(::SysStringLen(text)));
    }
}

}  // namespace

CString GetAdapterAddress()
{
    // The lookup runs once per record on a thread that is otherwise done with
    // COM: what it loaded goes with it where the servers allow.
    CComApartment apartment(CComApartment::Leave::FreeServersOnLeave);
    return QueryFirstEthernetAddress();
}
