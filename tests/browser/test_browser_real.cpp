// The platform's own WebBrowser control (no fake registered): it is created
// from the template under the program's site, asks that site for the host UI
// handler, a navigation reaches a loopback HTTP server run by the test, and
// the control's BeforeNavigate2 reaches the dialog's event sink map.
// Under Wine nothing renders, so no document and no DocumentComplete are
// awaited here. The test runs with Wine's HTML engine switched off for its
// process (CMakeLists.txt): with no engine the response is never handed to
// it, so no prompt for the engine's add-on can appear and block the thread.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "app/OrvynMainApp.h"
#include "browser/CustomControlSite.h"
#include "browser/CustomOccManager.h"
#include "browser/WebBrowser2.h"
#include "framework/Dialog.h"
#include "res/resource.h"
#include "tests/support/TestSupport.h"

COrvynMainApp theApp;

namespace {

// Answers HTTP requests on 127.0.0.1 (an ephemeral port) until stopped or
// until its time runs out; remembers the request lines.
class CLoopbackServer {
public:
    ~CLoopbackServer() { Stop(); }

    bool Start()
    {
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return false;
        m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int length = sizeof(address);
        if (m_listener == INVALID_SOCKET || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener != INVALID_SOCKET) {
            ::closesocket(m_listener);
            m_listener = INVALID_SOCKET;
            ::WSACleanup();
        }
    }

    int Port() const { return m_port; }
    std::vector<std::string> RequestLines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requestLines;
    }

private:
    void Serve()
    {
        const DWORD start = ::GetTickCount();
        while (!m_stop && ::GetTickCount() - start < 60000) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_listener, &readable);
            timeval wait{0, 100000};
            if (::select(0, &readable, nullptr, nullptr, &wait) != 1)
                continue;
            SOCKET client = ::accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                continue;
            std::string request;
            char buffer[2048];
            DWORD readStart = ::GetTickCount();
            while (request.find("\r\n\r\n") == std::string::npos && ::GetTickCount() - readStart < 5000) {
                fd_set ready;
                FD_ZERO(&ready);
                FD_SET(client, &ready);
                timeval poll{0, 100000};
                if (::select(0, &ready, nullptr, nullptr, &poll) != 1)
                    continue;
                int got = ::recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requestLines.push_back(request.substr(0, request.find("\r\n")));
            }
            static const char answer[] =
                "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 12\r\nConnection: close\r\n\r\n"
                "<p>phone</p>";
            ::send(client, answer, sizeof(answer) - 1, 0);
            ::shutdown(client, SD_SEND);
            ::closesocket(client);
        }
    }

    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requestLines;
};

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
    COleControlSite* CreateSite(HWND container) override { return new CSpySite(container); }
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

    CLoopbackServer server;
    ASSERT_TRUE(server.Start());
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

        size_t before = server.RequestLines().size();
        CString url;
        url.Format(L"http://127.0.0.1:%d%s", server.Port(), window.path);
        dialog.m_browser.Navigate(url);
        EXPECT_TRUE(testing_support::PumpUntil([&] { return server.RequestLines().size() > before; }, 20000));
        std::vector<std::string> lines = server.RequestLines();
        ASSERT_GT(lines.size(), before);
        EXPECT_EQ(AsciiText(lines[before].c_str()), L"GET " + CString(window.path) + L" HTTP/1.1");
        // The control's events reach the dialog's event sink map.
        ASSERT_EQ(dialog.beforeNavigate.size(), 1u);
        EXPECT_EQ(dialog.beforeNavigate[0], url);
        testing_support::PumpMessages();
        dialog.DestroyWindow();
    }
    server.Stop();
    theApp.PrepareControlHosting();
    EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 0);
}
