/*
 * Drives the main window's browser control: its placement, its navigation, and the cookie of its
 * current document, read through the document's dispatch interface. OpenServicePage builds a form
 * body from an address and that cookie, packs it into a byte array and posts it to the single
 * sign-on address in a named browser window. With no document loaded, the cookie is empty and the
 * body carries only the address. CloseServiceWindows walks the top-level windows and posts a close
 * to each one whose caption holds the service address.
 */
#include "mainwnd/ServiceBrowser.h"

#include <exdisp.h>
#include <mshtml.h>
#include <mshtmdid.h>
#include <oleauto.h>

#include "Deployment.h"
#include "core/ServiceLinks.h"
#include "framework/ComPtr.h"
#include "framework/OleHost.h"
#include "res/resource.h"

const wchar_t kLoginCookieName[] = L"kelvonetid";
const wchar_t kServiceWindowTarget[] = L"OrvynOpen1";
const wchar_t kFormContentTypeHeader[] = L"Content-Type: application/x-www-form-urlencoded\r\n";

namespace {

// The text that IsServiceWindowTitle searches captions for.
const wchar_t kServiceAddress[] = L"http://" ORVYN_HOST_CLIENT;

// A text variant that frees itself.
class CTextVariant {
public:
    explicit CTextVariant(const CString& text)
    {
        V_VT(m_value.Get()) = VT_BSTR;
        V_BSTR(m_value.Get()) = ::SysAllocStringLen(text, static_cast<UINT>(text.GetLength()));
    }
    VARIANT* Get() { return m_value.Get(); }

private:
    CVariant m_value;
};

BOOL CALLBACK CloseIfServiceWindow(HWND window, LPARAM)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
    // Child windows, hidden ones, and those lacking either of the two caption style bits are
    // passed over, and enumeration goes on.
    if (!(style & WS_VISIBLE) || (style & WS_CAPTION) != WS_CAPTION || ::GetParent(window))
        return TRUE;
    // Titles longer than 255 characters are cut, so an address past that point is not found.
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    if (IsServiceWindowTitle(title))
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

CString BuildServicePageBody(const CString& address, const CString& cookie)
{
    // The address's own semicolons become ampersands as well; address "p" and cookie "a=1;b=2"
    // give "redir=p&a=1&b=2".
    CString body = L"redir=" + address + L";" + cookie;
    body.Replace(L";", L"&");
    return body;
}

bool IsServiceWindowTitle(const CString& title) { return title.Find(kServiceAddress) >= 0; }

void CServiceBrowser::Bind(CDataExchange* dx) { DDX_Control(dx, IDC_WEB_BROWSER, m_browser); }

void CServiceBrowser::Nudge(int pixel)
{
    // A control may keep its bottom edge when its top moves, so the height
    // is taken first and put back last.
    const long height = m_browser.GetHeight();
    // With pixel 2, a top of 10 and a width of 300 become 8 and 302, and the height stays as it
    // was.
    m_browser.SetTop(m_browser.GetTop() - pixel);
    m_browser.SetWidth(m_browser.GetWidth() + pixel);
    m_browser.SetHeight(height);
}

void CServiceBrowser::Show(bool show) { m_browser.ShowWindow(show ? SW_SHOW : SW_HIDE); }

void CServiceBrowser::Navigate(const CString& address)
{
    CTextVariant url(address);
    m_browser.Navigate2(url.Get());
}

void CServiceBrowser::OpenServicePage(const CString& address)
{
    CString body = BuildServicePageBody(address, GetDocumentCookie());

    // One byte per code unit: its low eight bits. Nothing is encoded.
    CVariant postData;
    // One element for each UTF-16 code unit, so the array's length matches the loop below.
    SAFEARRAY* bytes = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(body.GetLength()));
    if (!bytes)
        return;
    BYTE* data = nullptr;
    if (SUCCEEDED(::SafeArrayAccessData(bytes, reinterpret_cast<void**>(&data)))) {
        for (int i = 0; i < body.GetLength(); ++i)
            data[i] = static_cast<BYTE>(body[i] & 0xFF);
        ::SafeArrayUnaccessData(bytes);
    }
    V_VT(postData.Get()) = VT_ARRAY | VT_UI1;
    V_ARRAY(postData.Get()) = bytes;  // destroyed with the variant

    CTextVariant url(DoGetAppInfo(UserEnum_AppInfo::SsoAppAuth));
    CVariant noFlags;
    CTextVariant target(kServiceWindowTarget);
    CTextVariant headers(kFormContentTypeHeader);
    m_browser.Navigate2(url.Get(), noFlags.Get(), target.Get(), postData.Get(), headers.Get());
}

void CServiceBrowser::CloseServiceWindows() { ::EnumWindows(&CloseIfServiceWindow, 0); }

CString CServiceBrowser::GetDocumentCookie()
{
    CComPtr<IDispatch> document = m_browser.GetDocument();
    if (!document)
        return CString();
    CComPtr<IDispatch> html;
    // The cookie is read through IHTMLDocument2's dispatch side, which every
    // HTML document answers.
    if (FAILED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html))) || !html)
        return CString();
    // The property get takes no arguments.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CVariant cookie;
    if (FAILED(html->Invoke(DISPID_IHTMLDOCUMENT2_COOKIE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                            cookie.Get(), nullptr, nullptr)) ||
        V_VT(cookie.Get()) != VT_BSTR)
        return CString();
    return CString(V_BSTR(cookie.Get()));
}

bool CServiceBrowser::IsLoggedIn() { return GetDocumentCookie().Find(kLoginCookieName) >= 0; }

void CServiceBrowser::KeepOutOfHistory(DISPPARAMS* params)
{
    // Cancel is left alone.
    VARIANT* flags = AfxEventArg(params, 2);
    if (!flags)
        return;
    // The argument may arrive by reference; the variant it points to is the one written to.
    if (V_VT(flags) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(flags))
        flags = V_VARIANTREF(flags);
    ::VariantClear(flags);
    V_VT(flags) = VT_I4;
    V_I4(flags) = navNoHistory;
}
