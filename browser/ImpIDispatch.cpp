/*
 * Answers the pages' window.external calls by name. GetIDsOfNames maps each name to a fixed DISPID
 * through DispidOfName, and Invoke acts on that DISPID, writing any answer through SetText or
 * SetTrue. Reading one of the three Do… members as a property gives true. Calling one closes the
 * host's popup, returns a fixed text, or returns the host's publish info. The host is looked up
 * through m_findHost on each call, so a missing host changes only the answer. No type information
 * is offered.
 */
#include "browser/ImpIDispatch.h"

#include <oleauto.h>

#include <cwchar>

#include "browser/ExternalHost.h"
#include "framework/CString.h"
#include "framework/Exceptions.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

const wchar_t kExternalTestMember[] = L"xxyyzz";
const wchar_t kExternalCloseWindow[] = L"DoCloseExternalWindow";
const wchar_t kExternalValidatePage[] = L"DoExternalValidatePage";
const wchar_t kExternalGetPublishInfo[] = L"DoExternalGetPublishInfo";

namespace {

const wchar_t kValidatePageAnswer[] = L"Tindervale";
const wchar_t kTestMemberAnswer[] = L"Wibble";

// The test member: the first three characters decide, compared in the
// caller's locale with width ignored. A shorter name is compared over its
// own length and so never matches.
bool IsTestMemberName(const wchar_t* name, LCID locale)
{
    int length = static_cast<int>(std::wcslen(name));
    int compared = length < 3 ? length : 3;
    return ::CompareStringW(locale, NORM_IGNOREWIDTH, name, compared, kExternalTestMember, 3) == CSTR_EQUAL;
}

// Names other than the test member must match exactly, case included, so "docloseexternalwindow"
// gives DISPID_UNKNOWN.
DISPID DispidOfName(const wchar_t* name, LCID locale)
{
    if (!name)
        return DISPID_UNKNOWN;
    if (IsTestMemberName(name, locale))
        return DISPID_EXTERNAL_TEST;
    if (std::wcscmp(name, kExternalCloseWindow) == 0)
        return DISPID_EXTERNAL_CLOSEWINDOW;
    if (std::wcscmp(name, kExternalValidatePage) == 0)
        return DISPID_EXTERNAL_VALIDATEPAGE;
    if (std::wcscmp(name, kExternalGetPublishInfo) == 0)
        return DISPID_EXTERNAL_GETPUBLISHINFO;
    return DISPID_UNKNOWN;
}

void SetText(VARIANT* result, const wchar_t* text)
{
    // The string is allocated before the VARIANT is reset, so on failure the exception leaves
    // result as it was.
    BSTR value = ::SysAllocString(text);
    if (!value)
        AfxThrowMemoryException();
    ::VariantInit(result);
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = value;
}

void SetTrue(VARIANT* result)
{
    ::VariantInit(result);
    V_VT(result) = VT_BOOL;
    V_BOOL(result) = VARIANT_TRUE;
}

}  // namespace

HRESULT CImpIDispatch::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CImpIDispatch::AddRef() { return static_cast<ULONG>(++m_cRef); }
ULONG CImpIDispatch::Release() { return static_cast<ULONG>(--m_cRef); }

HRESULT CImpIDispatch::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT CImpIDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CImpIDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale, DISPID* ids)
{
    // With count zero no pointer is checked and S_OK is returned. Otherwise every name is still
    // mapped, and one unknown name makes the whole call DISP_E_UNKNOWNNAME.
    if (count && (!names || !ids))
        return E_POINTER;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DispidOfName(names[i], locale);
        if (ids[i] == DISPID_UNKNOWN)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT CImpIDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    // A caller may set both flags. DoExternalValidatePage then first gets true and then the text,
    // which replaces it, so the text is what comes back.
    const bool get = (flags & DISPATCH_PROPERTYGET) != 0;
    const bool call = (flags & DISPATCH_METHOD) != 0;
    switch (id) {
    case DISPID_EXTERNAL_TEST:
        if (get && result)
            SetText(result, kTestMemberAnswer);
        break;
    case DISPID_EXTERNAL_CLOSEWINDOW:
        if (get && result)
            SetTrue(result);
        if (call) {
            if (IExternalHost* host = m_findHost())
                host->CloseExternalWindow();
        }
        break;
    case DISPID_EXTERNAL_VALIDATEPAGE:
        if (get && result)
            SetTrue(result);
        if (call && result)
            SetText(result, kValidatePageAnswer);
        break;
    case DISPID_EXTERNAL_GETPUBLISHINFO:
        if (get && result)
            SetTrue(result);
        if (call && result) {
            IExternalHost* host = m_findHost();
            // With no host the answer is ";": an empty group and an empty flag.
            SetText(result, host ? host->GetPublishInfo() : CString(L";"));
        }
        break;
    default:
        break;
    }
    return S_OK;
}
