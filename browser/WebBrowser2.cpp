/*
 * Drives a hosted WebBrowser control by dispatch id. The navigation and property calls build their
 * VARIANT arguments in declared order and pass them to InvokeHelper. InvokeHelper finds the
 * control's IDispatch through the window's control site, reverses the arguments as DISPPARAMS
 * requires, and names the value of a property put DISPID_PROPERTYPUT. A failed HRESULT becomes a
 * thrown dispatch exception carrying the control's description. Optional arguments left null are
 * sent as missing, and property reads are coerced to VT_I4.
 */
#include "browser/WebBrowser2.h"

#include <oleauto.h>

#include "framework/Exceptions.h"
#include "framework/OleControlSite.h"
#include "framework/OleHost.h"

// Create passes this as the window text of the AxHost window, which names the control to host.
const wchar_t kWebBrowserClsidText[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

namespace {

// Dispatch ids of IWebBrowser2.
const DISPID kDispidNavigate = 104;
const DISPID kDispidNavigate2 = 500;
const DISPID kDispidDocument = 203;
const DISPID kDispidTop = 207;
const DISPID kDispidWidth = 208;
const DISPID kDispidHeight = 209;

// An optional VARIANT* argument: by reference when given, else "missing".
VARIANT OptionalArg(VARIANT* value)
{
    VARIANT arg;
    ::VariantInit(&arg);
    if (value) {
        // A given value goes by reference, so the control sees the caller's VARIANT itself.
        V_VT(&arg) = VT_VARIANT | VT_BYREF;
        V_VARIANTREF(&arg) = value;
    } else {
        // VT_ERROR holding DISP_E_PARAMNOTFOUND is the automation convention for an omitted
        // optional argument.
        V_VT(&arg) = VT_ERROR;
        V_ERROR(&arg) = DISP_E_PARAMNOTFOUND;
    }
    return arg;
}

}  // namespace

bool CWebBrowser2::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    AfxEnableControlContainer();
    return parent && CreateEx(0, L"AxHost", kWebBrowserClsidText, style | WS_CHILD, rect, parent->m_hWnd, id);
}

void CWebBrowser2::InvokeHelper(DISPID dispid, WORD flags, VARIANT* args, UINT count, VARIANT* result)
{
    COleControlSite* site = AfxGetControlSite(m_hWnd);
    IDispatch* control = site ? site->GetControlDispatch() : nullptr;
    if (!control)
        AfxThrowOleDispatchException(E_NOINTERFACE);

    // DISPPARAMS lists the arguments last first.
    VARIANT reversed[5];
    // For example, Navigate's five arguments (url, flags, frame, post data, headers) land as
    // headers first and url last.
    for (UINT i = 0; i < count; ++i)
        reversed[i] = args[count - 1 - i];
    // A property put must name its value argument DISPID_PROPERTYPUT, or the control may refuse
    // the put.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{count ? reversed : nullptr, nullptr, count, 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    EXCEPINFO exception{};
    UINT argError = 0;
    HRESULT hr = control->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception, &argError);
    if (FAILED(hr)) {
        // A control may leave the texts to be filled in on demand.
        if (hr == DISP_E_EXCEPTION && exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        // The description is copied into the CString before the three strings the control
        // allocated are freed.
        CString description(exception.bstrDescription);
        ::SysFreeString(exception.bstrSource);
        ::SysFreeString(exception.bstrDescription);
        ::SysFreeString(exception.bstrHelpFile);
        AfxThrowOleDispatchException(hr, description);
    }
}

void CWebBrowser2::Navigate(const wchar_t* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                            VARIANT* headers)
{
    CVariant address;
    // A null url navigates to the empty string. The allocation is checked before VT_BSTR is set,
    // so the variant never claims a null string.
    V_BSTR(address.Get()) = ::SysAllocString(url ? url : L"");
    if (!V_BSTR(address.Get()))
        AfxThrowMemoryException();
    V_VT(address.Get()) = VT_BSTR;
    VARIANT args[5] = {*address.Get(), OptionalArg(flags), OptionalArg(targetFrameName), OptionalArg(postData),
                       OptionalArg(headers)};
    InvokeHelper(kDispidNavigate, DISPATCH_METHOD, args, 5, nullptr);
}

void CWebBrowser2::Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                             VARIANT* headers)
{
    VARIANT args[5] = {OptionalArg(url), OptionalArg(flags), OptionalArg(targetFrameName), OptionalArg(postData),
                       OptionalArg(headers)};
    InvokeHelper(kDispidNavigate2, DISPATCH_METHOD, args, 5, nullptr);
}

CComPtr<IDispatch> CWebBrowser2::GetDocument()
{
    CVariant result;
    InvokeHelper(kDispidDocument, DISPATCH_PROPERTYGET, nullptr, 0, result.Get());
    CComPtr<IDispatch> document;
    // Any result that is not VT_DISPATCH gives a null pointer instead of an exception.
    if (V_VT(result.Get()) == VT_DISPATCH)
        document = V_DISPATCH(result.Get());
    return document;
}

long CWebBrowser2::GetLongProperty(DISPID dispid)
{
    CVariant result;
    InvokeHelper(dispid, DISPATCH_PROPERTYGET, nullptr, 0, result.Get());
    // The value is converted in place, so a control answering as VT_I2 or VT_R8 still reads as a
    // long; a value that cannot convert throws.
    HRESULT hr = ::VariantChangeType(result.Get(), result.Get(), 0, VT_I4);
    if (FAILED(hr))
        AfxThrowOleDispatchException(hr);
    return V_I4(result.Get());
}

void CWebBrowser2::SetLongProperty(DISPID dispid, long value)
{
    VARIANT arg;
    ::VariantInit(&arg);
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = value;
    InvokeHelper(dispid, DISPATCH_PROPERTYPUT, &arg, 1, nullptr);
}

long CWebBrowser2::GetTop() { return GetLongProperty(kDispidTop); }
void CWebBrowser2::SetTop(long value) { SetLongProperty(kDispidTop, value); }
long CWebBrowser2::GetWidth() { return GetLongProperty(kDispidWidth); }
void CWebBrowser2::SetWidth(long value) { SetLongProperty(kDispidWidth, value); }
long CWebBrowser2::GetHeight() { return GetLongProperty(kDispidHeight); }
void CWebBrowser2::SetHeight(long value) { SetLongProperty(kDispidHeight, value); }
