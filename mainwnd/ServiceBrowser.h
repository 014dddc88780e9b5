// CServiceBrowser: the main window's browser control and what the window
// knows through it: where it navigates, the login state seen at the last
// completed document, and the single sign-on requests that open the
// portal's services in a browser window of their own.
#pragma once

#include <oaidl.h>

#include "browser/WebBrowser2.h"
#include "framework/CString.h"
#include "framework/Dialog.h"

// The login marker: the portal's login-id cookie name.
extern const wchar_t kLoginCookieName[];            // "kelvonetid"
// The named browser window every single sign-on request opens in.
extern const wchar_t kServiceWindowTarget[];        // "OrvynOpen1"
// The form header of the single sign-on request (49 characters).
extern const wchar_t kFormContentTypeHeader[];

// The single sign-on request body: "redir=" + address + ";" + cookie, every
// ";" turned into "&". Exposed for tests.
CString BuildServicePageBody(const CString& address, const CString& cookie);
// True when the window title names a page of the client's own service site.
bool IsServiceWindowTitle(const CString& title);

class CServiceBrowser {
public:
    void Bind(CDataExchange* dx);
    // One pixel (at 96 DPI: `pixel` at the window's) up and one wider, as
    // the skin art wants it.
    void Nudge(int pixel);
    void Show(bool show);

    void Navigate(const CString& address);
    // Posts the address and the user's cookie pairs to the single sign-on
    // gateway, in the browser window "OrvynOpen1".
    void OpenServicePage(const CString& address);
    // Posts WM_CLOSE to every visible, captioned top-level window whose
    // title holds the service site's address.
    static void CloseServiceWindows();

    CString GetDocumentCookie();
    // What the document's cookie says now.
    bool IsLoggedIn();
    // What it said at the last completed document.
    bool IsLoggedInState() const noexcept { return m_bLoggedIn; }
    void SetLoggedInState(bool loggedIn) noexcept { m_bLoggedIn = loggedIn; }

    // BeforeNavigate2: no navigation goes into the history.
    static void KeepOutOfHistory(DISPPARAMS* params);

    CWebBrowser2 m_browser;  // 1000

private:
    bool m_bLoggedIn = false;
};
