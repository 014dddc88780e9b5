// The platform's own WebBrowser control (no fake registered): it is created
// from the template under the program's site, asks that site for the host UI
// handler, a navigation reaches a loopback HTTP server run by the test, and
// the control's BeforeNavigate2 reaches the dialog's event sink map.
// Under Wine nothing renders, so no document and no DocumentComplete are
// awaited here. The test runs with Wine's HTML engine switched off for its
// process (CMakeLists.txt): with no engine the response is never handed to
// it, so no prompt for the engine's add-on can appear and block the thread.
#include <gtest/gtest.h>
#include <winsock2.h>  // before windows.h, for the loopback receiver

#include <string>

#include "app/OrvynMainApp.h"
#include "browser/CustomControlSite.h"
#include "browser/CustomOccManager.h"
#include "browser/ImpIDispatch.h"
#include "browser/WebBrowser2.h"
#include "framework/Dialog.h"
#include "res/resource.h"
#include "tests/support/LoopbackReceiver.h"
#include "tests/support/TestSupport.h"

COrvynMainApp theApp;

namespace {

// Request lines are ASCII.
CString AsciiText(const char* text)
{
    CString wide;
    for (; *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

// The program's site, noting what the control asks of it.
class CSpySite : public CCustomControlSite {
public:
    using CCustomControlSite::CCustomControlSite;
    static bool s_bAskedForHostUIHandler;

protected:
    IUnknown* GetInterface(REFIID iid) override
    {
        if (iid == IID_IDocHostUIHandler)
            s_bAskedForHostUIHandler = true;
        return CCustomControlSite::GetInterface(iid);
    }
};
bool CSpySite::s_bAskedForHostUIHandler = false;

class CSpyManager : public CCustomOccManager {
public:
    CSpyManager() : CCustomOccManager(theApp.m_pDispatch) {}
    COleControlSite* CreateSite(HWND container) override { return new CSpySite(container, External()); }
};

class CBrowserDlg : public CDialog {
public:
    explicit CBrowserDlg(UINT templateId) : CDialog(templateId) {}
    CWebBrowser2 m_browser;
    std::vector<CString> beforeNavigate;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_WEB_BROWSER, m_browser); }
    // BeforeNavigate2(pDisp, URL, ...): the address as the control reports it.
    void OnBeforeNavigate2(DISPPARAMS* params)
    {
        VARIANT* url = AfxEventArg(params, 1);
        if (url && V_VT(url) == (VT_VARIANT | VT_BYREF) && V_VT(V_VARIANTREF(url)) == VT_BSTR)
            beforeNavigate.push_back(CString(V_BSTR(V_VARIANTREF(url))));
        else
            beforeNavigate.push_back(L"(no address)");
    }

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CBrowserDlg, CDialog)
    ON_EVENT(CBrowserDlg, IDC_WEB_BROWSER, 250, OnBeforeNavigate2)
END_EVENTSINK_MAP()

}  // namespace

TEST(RealBrowserControl, IsHostedFromTheTemplatesNavigatesAndReportsItsEvents)
{
    theApp.PrepareControlHosting();
    CSpyManager spy;
    AfxEnableControlContainer(&spy);

    CLoopbackReceiver server;
    ASSERT_TRUE(server.IsListening());
    const struct {
        UINT templateId;
        const wchar_t* path;
    } windows[] = {{IDD_POPUP_DIALOG, L"/phoneinfo.asp?Skin=TypeA"}, {IDD_ORVYNMAIN_DIALOG, L"/main.asp?Skin=TypeC"}};
    for (const auto& window : windows) {
        SCOPED_TRACE(window.templateId);
        CSpySite::s_bAskedForHostUIHandler = false;
        CBrowserDlg dialog(window.templateId);
        ASSERT_TRUE(dialog.Create(window.templateId));
        COleControlSite* site = AfxGetControlSite(dialog.m_browser.m_hWnd);
        ASSERT_NE(site, nullptr);
        EXPECT_NE(site->GetControlDispatch(), nullptr);
        EXPECT_TRUE(CSpySite::s_bAskedForHostUIHandler);
        // The control's window lives inside the host.
        EXPECT_NE(::GetWindow(dialog.m_browser.m_hWnd, GW_CHILD), nullptr);

        size_t before = server.Requests().size();
        CString url;
        url.Format(L"http://127.0.0.1:%d%s", server.Port(), window.path);
        dialog.m_browser.Navigate(url);
        EXPECT_TRUE(testing_support::PumpUntil([&] { return server.Requests().size() > before; }, 20000));
        std::vector<std::string> requests = server.Requests();
        ASSERT_GT(requests.size(), before);
        EXPECT_EQ(AsciiText(CHttpRequest::Parse(requests[before]).requestLine.c_str()),
                  L"GET " + CString(window.path) + L" HTTP/1.1");
        // The control's events reach the dialog's event sink map.
        ASSERT_EQ(dialog.beforeNavigate.size(), 1u);
        EXPECT_EQ(dialog.beforeNavigate[0], url);
        testing_support::PumpMessages();
        dialog.DestroyWindow();
    }
    theApp.PrepareControlHosting();
    EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 0);
}

TEST(RealBrowserControl, MovesItsHostWhenItsPositionPropertiesAreSet)
{
    theApp.PrepareControlHosting();
    {
        CBrowserDlg dialog(IDD_ORVYNMAIN_DIALOG);
        ASSERT_TRUE(dialog.Create(IDD_ORVYNMAIN_DIALOG));
        CWebBrowser2& browser = dialog.m_browser;
        ASSERT_NE(AfxGetControlSite(browser.m_hWnd), nullptr);
        auto placed = [&] {
            RECT rect{};
            ::GetWindowRect(browser.m_hWnd, &rect);
            ::MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
            return rect;
        };
        RECT before = placed();
        long height = browser.GetHeight();
        browser.SetTop(browser.GetTop() - 1);
        browser.SetWidth(browser.GetWidth() + 1);
        browser.SetHeight(height);
        RECT after = placed();
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top - 1);
        EXPECT_EQ(after.right - after.left, before.right - before.left + 1);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
        dialog.DestroyWindow();
    }
    EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 0);
}
