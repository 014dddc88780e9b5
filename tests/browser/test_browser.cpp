// Control hosting with the fake control: creation and in-place activation,
// the host UI handler, the wrapper's automation calls, events, tear-down.
#include <gtest/gtest.h>

#include <functional>

#include "browser/CustomControlSite.h"
#include "browser/ImpIDispatch.h"
#include "browser/WebBrowser2.h"
#include "framework/Dialog.h"
#include "framework/Exceptions.h"
#include "framework/OleHost.h"
#include "res/resource.h"
#include "tests/browser/BrowserTestSupport.h"
#include "tests/support/TestSupport.h"

COrvynMainApp theApp;

namespace {

// A dialog on a program template with its browser bound like the program's.
class CBrowserDlg : public CDialog {
public:
    explicit CBrowserDlg(UINT templateId) : CDialog(templateId) {}
    CWebBrowser2 m_browser;

protected:
    // DDX_Control attaches the wrapper to the template's existing IDC_WEB_BROWSER window instead
    // of creating one, so its automation calls go through that host's site.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_WEB_BROWSER, m_browser); }
};

const UINT kTemplates[] = {IDD_ORVYNMAIN_DIALOG, IDD_POPUP_DIALOG};

// Returns window's rectangle in parent's client coordinates. GetWindowRect gives screen
// coordinates, and MapWindowPoints from the screen (null source) converts the RECT as its two
// corner POINTs. For example, a window at screen (110,120)-(230,210) in a parent whose client
// origin is at screen (100,100) gives (10,20)-(130,110).
RECT ClientRectIn(HWND window, HWND parent)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// RECT is a plain C struct with no equality operator, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

using BrowserHosting = FakeBrowserTest;

TEST_F(BrowserHosting, TemplatesCreateTheControlAndActivateItInPlaceOverTheHost)
{
    for (UINT templateId : kTemplates) {
        SCOPED_TRACE(templateId);
        // Fakes accumulate across the loop, so the count is taken before each dialog, and creating
        // that dialog must add exactly one.
        size_t before = m_fakes->Fakes().size();
        CBrowserDlg dialog(templateId);
        ASSERT_TRUE(dialog.Create(templateId));
        ASSERT_EQ(m_fakes->Fakes().size(), before + 1);
        CFakeWebBrowser* fake = m_fakes->Last();

        // The fake logs calls in the order it receives them: first the site is set, then the event
        // connection is made, then the verb activates the control.
        std::vector<std::string> expected = {"SetClientSite", "Advise", "DoVerb"};
        EXPECT_EQ(fake->log, expected);
        HWND host = dialog.GetDlgItem(IDC_WEB_BROWSER);
        ASSERT_NE(fake->view, nullptr);
        EXPECT_EQ(::GetParent(fake->view), host);
        RECT hostClient{};
        ::GetClientRect(host, &hostClient);
        // The view covers the host's whole client area, starting at the host's client origin.
        EXPECT_TRUE(SameRect(ClientRectIn(fake->view, host), hostClient));

        // The control follows its host's size.
        ::MoveWindow(host, 2, 3, 120, 90, TRUE);
        // After the host is moved to 120 by 90, the view must sit at (0,0)-(120,90) inside it, so
        // resizing the host resizes the control.
        EXPECT_TRUE(SameRect(ClientRectIn(fake->view, host), RECT{0, 0, 120, 90}));

        // The wrapper is bound to the host and reaches the control through it.
        EXPECT_EQ(dialog.m_browser.m_hWnd, host);
        // The site is looked up from the host window. The IDispatch it hands back is the fake
        // itself, which is how the wrapper reaches the control.
        COleControlSite* site = AfxGetControlSite(host);
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(site->GetControlDispatch(), static_cast<IDispatch*>(fake));
        dialog.DestroyWindow();
    }
}

TEST_F(BrowserHosting, TheControlFindsTheHostUIHandlerOnItsClientSite)
{
    CBrowserDlg dialog(IDD_POPUP_DIALOG);
    ASSERT_TRUE(dialog.Create(IDD_POPUP_DIALOG));
    CFakeWebBrowser* fake = m_fakes->Last();
    ASSERT_TRUE(fake->hostUIHandler);

    // One object: the handler's and the event sink's IUnknown are the site's,
    // and so is the handler's count.
    ASSERT_TRUE(fake->eventSink);
    // Under COM's identity rule, asking each interface for IUnknown yields one pointer only when
    // all three belong to one object.
    CComPtr<IUnknown> fromHandler, fromClientSite, fromEventSink;
    fake->hostUIHandler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromHandler));
    fake->clientSite->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromClientSite));
    fake->eventSink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromEventSink));
    EXPECT_EQ(fromHandler.Get(), fromClientSite.Get());
    EXPECT_EQ(fromEventSink.Get(), fromClientSite.Get());
    // AddRef returns the new count. If the handler and the site share one count, the site's AddRef
    // right after must return one more. The two Releases then restore the count.
    ULONG afterHandlerAddRef = fake->hostUIHandler->AddRef();
    EXPECT_EQ(fake->clientSite->AddRef(), afterHandlerAddRef + 1);
    fake->clientSite->Release();
    fake->hostUIHandler->Release();
    dialog.DestroyWindow();
}

TEST_F(BrowserHosting, EveryHostUIHandlerSlotGivesItsFixedAnswer)
{
    CBrowserDlg dialog(IDD_POPUP_DIALOG);
    ASSERT_TRUE(dialog.Create(IDD_POPUP_DIALOG));
    IDocHostUIHandler* handler = m_fakes->Last()->hostUIHandler;
    ASSERT_NE(handler, nullptr);

    DOCHOSTUIINFO info{sizeof(info)};
    MSG msg{};
    POINT point{};
    RECT rect{};
    IDispatch* external = nullptr;
    IDropTarget* dropTarget = nullptr;
    IDataObject* dataObject = nullptr;
    LPOLESTR keyPath = nullptr;
    LPWSTR translated = nullptr;
    // index is the method's position in the interface table after IUnknown's three (0 to 2). It
    // only labels a failure message.
    struct Slot {
        int index;
        const char* name;
        std::function<HRESULT()> call;
        HRESULT expected;
    } slots[] = {
        {3, "ShowContextMenu", [&] { return handler->ShowContextMenu(0, &point, nullptr, nullptr); }, S_OK},
        {4, "GetHostInfo", [&] { return handler->GetHostInfo(&info); }, S_OK},
        {5, "ShowUI", [&] { return handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr); }, S_OK},
        {6, "HideUI", [&] { return handler->HideUI(); }, S_OK},
        {7, "UpdateUI", [&] { return handler->UpdateUI(); }, S_OK},
        {8, "EnableModeless", [&] { return handler->EnableModeless(TRUE); }, E_NOTIMPL},
        {9, "OnDocWindowActivate", [&] { return handler->OnDocWindowActivate(TRUE); }, E_NOTIMPL},
        {10, "OnFrameWindowActivate", [&] { return handler->OnFrameWindowActivate(TRUE); }, E_NOTIMPL},
        {11, "ResizeBorder", [&] { return handler->ResizeBorder(&rect, nullptr, TRUE); }, E_NOTIMPL},
        {12, "TranslateAccelerator", [&] { return handler->TranslateAccelerator(&msg, nullptr, 0); }, S_FALSE},
        {13, "GetOptionKeyPath", [&] { return handler->GetOptionKeyPath(&keyPath, 0); }, E_NOTIMPL},
        {14, "GetDropTarget", [&] { return handler->GetDropTarget(nullptr, &dropTarget); }, E_NOTIMPL},
        {15, "GetExternal", [&] { return handler->GetExternal(&external); }, S_OK},
        {16, "TranslateUrl", [&] { return handler->TranslateUrl(0, const_cast<LPWSTR>(L"http://a/"), &translated); },
         E_NOTIMPL},
        {17, "FilterDataObject", [&] { return handler->FilterDataObject(nullptr, &dataObject); }, E_NOTIMPL},
    };
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.name);
        EXPECT_EQ(slot.call(), slot.expected) << "slot " << slot.index;
    }
    // The refusing slots leave their outputs alone.
    EXPECT_EQ(keyPath, nullptr);
    EXPECT_EQ(dropTarget, nullptr);
    EXPECT_EQ(translated, nullptr);
    EXPECT_EQ(dataObject, nullptr);
    // GetExternal hands out the application's dispatch object with a reference added, so the test
    // releases it.
    EXPECT_EQ(external, static_cast<IDispatch*>(theApp.m_pDispatch));
    if (external)
        external->Release();
    dialog.DestroyWindow();
}

TEST_F(BrowserHosting, GetHostInfoSetsFlagsAndDoubleClickOnly)
{
    CBrowserDlg dialog(IDD_POPUP_DIALOG);
    ASSERT_TRUE(dialog.Create(IDD_POPUP_DIALOG));
    IDocHostUIHandler* handler = m_fakes->Last()->hostUIHandler;
    ASSERT_NE(handler, nullptr);

    wchar_t css[] = L"body{}";
    wchar_t ns[] = L"ns";
    DOCHOSTUIINFO info{};
    info.cbSize = 12345;  // whatever the caller put there stays
    // The flags start with high bits set and must come back as exactly 0xC, so GetHostInfo
    // replaces dwFlags rather than adding bits to it.
    info.dwFlags = 0xFFFF0000;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWCODE;
    info.pchHostCss = css;
    info.pchHostNS = ns;
    EXPECT_EQ(handler->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.cbSize, 12345u);
    EXPECT_EQ(info.dwFlags, 0xCu);
    EXPECT_EQ(info.dwDoubleClick, 0u);
    // The caller's CSS and namespace pointers are left in place.
    EXPECT_EQ(info.pchHostCss, css);
    EXPECT_EQ(info.pchHostNS, ns);
    dialog.DestroyWindow();
}

TEST_F(BrowserHosting, BothWindowsHandTheSameExternalObjectWithAReference)
{
    CBrowserDlg mainLike(IDD_ORVYNMAIN_DIALOG), popupLike(IDD_POPUP_DIALOG);
    ASSERT_TRUE(mainLike.Create(IDD_ORVYNMAIN_DIALOG));
    IDocHostUIHandler* first = m_fakes->Last()->hostUIHandler;
    ASSERT_TRUE(popupLike.Create(IDD_POPUP_DIALOG));
    IDocHostUIHandler* second = m_fakes->Last()->hostUIHandler;
    // Each dialog has its own handler, so equal results below come from the shared external
    // object, not from a shared handler.
    ASSERT_TRUE(first && second && first != second);

    IDispatch* a = nullptr;
    IDispatch* b = nullptr;
    // AddRef returns the new count, so subtracting one and then releasing reads the current count
    // without changing it.
    ULONG before = theApp.m_pDispatch->AddRef() - 1;
    theApp.m_pDispatch->Release();
    ASSERT_EQ(first->GetExternal(&a), S_OK);
    ASSERT_EQ(second->GetExternal(&b), S_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, static_cast<IDispatch*>(theApp.m_pDispatch));
    // Each GetExternal added one reference and this AddRef adds one more. From a count of 5
    // before, it must now read 8.
    EXPECT_EQ(theApp.m_pDispatch->AddRef(), before + 3);
    theApp.m_pDispatch->Release();
    a->Release();
    b->Release();
    mainLike.DestroyWindow();
    popupLike.DestroyWindow();
}

TEST_F(BrowserHosting, WrapperOperationsReachTheControlByDispatchId)
{
    CBrowserDlg dialog(IDD_ORVYNMAIN_DIALOG);
    ASSERT_TRUE(dialog.Create(IDD_ORVYNMAIN_DIALOG));
    CFakeWebBrowser* fake = m_fakes->Last();
    CWebBrowser2& browser = dialog.m_browser;

    VARIANT url, frame;
    ::VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = ::SysAllocString(L"http://127.0.0.1/two");
    ::VariantInit(&frame);
    V_VT(&frame) = VT_BSTR;
    V_BSTR(&frame) = ::SysAllocString(L"OrvynOpen1");

    struct Case {
        const char* name;
        std::function<void()> run;
        DISPID dispid;
        WORD flags;
        // Omitted optional arguments arrive as VT_ERROR. Navigate2 passes its url and frame by
        // reference, while Navigate passes its address by value as a BSTR.
        std::vector<VARTYPE> passedTypes;
    } cases[] = {
        {"Navigate", [&] { browser.Navigate(L"http://127.0.0.1/one?x=1"); }, 104, DISPATCH_METHOD,
         {VT_BSTR, VT_ERROR, VT_ERROR, VT_ERROR, VT_ERROR}},
        {"Navigate2", [&] { browser.Navigate2(&url, nullptr, &frame); }, 500, DISPATCH_METHOD,
         {VT_VARIANT | VT_BYREF, VT_ERROR, VT_VARIANT | VT_BYREF, VT_ERROR, VT_ERROR}},
        {"GetDocument", [&] { EXPECT_FALSE(browser.GetDocument()); }, 203, DISPATCH_PROPERTYGET, {}},
        {"GetTop", [&] { EXPECT_EQ(browser.GetTop(), 10); }, 207, DISPATCH_PROPERTYGET, {}},
        {"SetTop", [&] { browser.SetTop(9); }, 207, DISPATCH_PROPERTYPUT, {VT_I4}},
        {"GetWidth", [&] { EXPECT_EQ(browser.GetWidth(), 200); }, 208, DISPATCH_PROPERTYGET, {}},
        {"SetWidth", [&] { browser.SetWidth(201); }, 208, DISPATCH_PROPERTYPUT, {VT_I4}},
        {"GetHeight", [&] { EXPECT_EQ(browser.GetHeight(), 300); }, 209, DISPATCH_PROPERTYGET, {}},
        {"SetHeight", [&] { browser.SetHeight(299); }, 209, DISPATCH_PROPERTYPUT, {VT_I4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = fake->invokes.size();
        c.run();
        // Each wrapper call must cause exactly one Invoke on the control.
        ASSERT_EQ(fake->invokes.size(), before + 1);
        const RecordedInvoke& call = fake->invokes.back();
        EXPECT_EQ(call.dispid, c.dispid);
        EXPECT_EQ(call.flags, c.flags);
        // Every property put must carry the named property-put argument, and no other kind of call
        // may carry it.
        EXPECT_EQ(call.namedPropertyPut, c.flags == DISPATCH_PROPERTYPUT);
        ASSERT_EQ(call.args.size(), c.passedTypes.size());
        for (size_t i = 0; i < call.args.size(); ++i) {
            EXPECT_EQ(call.args[i].passedType, c.passedTypes[i]) << "argument " << i;
            if (call.args[i].passedType == VT_ERROR) {
                // A missing argument carries DISP_E_PARAMNOTFOUND, the COM marker for an omitted
                // optional parameter.
                EXPECT_EQ(call.args[i].error, DISP_E_PARAMNOTFOUND) << "argument " << i;
            }
        }
    }
    // The values behind the arguments.
    EXPECT_EQ(fake->invokes[0].args[0].text, CString(L"http://127.0.0.1/one?x=1"));
    // invokes follow the case order. Index 1 is Navigate2, whose third argument is the frame name,
    // and index 4 is SetTop.
    EXPECT_EQ(fake->invokes[1].args[0].text, CString(L"http://127.0.0.1/two"));
    EXPECT_EQ(fake->invokes[1].args[2].text, CString(L"OrvynOpen1"));
    EXPECT_EQ(fake->invokes[4].args[0].number, 9);
    EXPECT_EQ(fake->top, 9);
    EXPECT_EQ(fake->width, 201);
    EXPECT_EQ(fake->height, 299);

    ::VariantClear(&url);
    ::VariantClear(&frame);
    dialog.DestroyWindow();
}

TEST_F(BrowserHosting, TheHostMovesAndResizesToTheRectangleTheControlAsksFor)
{
    // With this switch on, each position property put reaches the host as a request, counted in
    // positionRequests.
    m_fakes->SetMovesThroughSite(true);
    CBrowserDlg dialog(IDD_ORVYNMAIN_DIALOG);
    ASSERT_TRUE(dialog.Create(IDD_ORVYNMAIN_DIALOG));
    CFakeWebBrowser* fake = m_fakes->Last();
    CWebBrowser2& browser = dialog.m_browser;
    // This is the running expectation, in the dialog's client coordinates, starting where the
    // template placed the host.
    RECT expected = ClientRectIn(browser.m_hWnd, dialog.m_hWnd);
    // The host must be taller than 10 so that taking 5 off still leaves a positive height.
    ASSERT_GT(expected.bottom - expected.top, 10);

    // Each request is in the host's client coordinates: a new Top keeps the
    // bottom edge, Width and Height keep the top-left corner.
    struct Case {
        const char* name;
        std::function<void()> request;
        RECT delta;  // added to the expected rectangle
    } cases[] = {
        {"one up", [&] { browser.SetTop(browser.GetTop() - 1); }, {0, -1, 0, 0}},
        {"one wider", [&] { browser.SetWidth(browser.GetWidth() + 1); }, {0, 0, 1, 0}},
        {"same height", [&] { browser.SetHeight(browser.GetHeight()); }, {0, 0, 0, 0}},
        {"five lower", [&] { browser.SetHeight(browser.GetHeight() - 5); }, {0, 0, 0, -5}},
        {"three down", [&] { browser.SetTop(browser.GetTop() + 3); }, {0, 3, 0, 0}},
    };
    // Deltas accumulate. After "one up" and "one wider" the host is one pixel taller and one wider
    // than at the start, and "five lower" then takes five off the bottom.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t requests = fake->positionRequests.size();
        c.request();
        ASSERT_EQ(fake->positionRequests.size(), requests + 1);
        expected.left += c.delta.left;
        expected.top += c.delta.top;
        expected.right += c.delta.right;
        expected.bottom += c.delta.bottom;
        RECT host = ClientRectIn(browser.m_hWnd, dialog.m_hWnd);
        EXPECT_TRUE(SameRect(host, expected)) << host.left << "," << host.top << " " << host.right << ","
                                              << host.bottom;
        // The control is put back over the whole host, at its origin.
        RECT client{0, 0, expected.right - expected.left, expected.bottom - expected.top};
        EXPECT_TRUE(SameRect(ClientRectIn(fake->view, browser.m_hWnd), client));
        // positionRect is the rectangle the host last gave the control, and it must match the
        // view.
        EXPECT_TRUE(SameRect(fake->positionRect, client));
    }
    dialog.DestroyWindow();
}

TEST_F(BrowserHosting, AFailedAutomationCallRaisesTheDispatchException)
{
    CBrowserDlg dialog(IDD_POPUP_DIALOG);
    ASSERT_TRUE(dialog.Create(IDD_POPUP_DIALOG));
    CFakeWebBrowser* fake = m_fakes->Last();
    struct Case {
        HRESULT failure;
        bool deferred;
        const wchar_t* description;
    } cases[] = {{E_ACCESSDENIED, false, L""},
                 {DISP_E_EXCEPTION, false, L"refused by the fake"},
                 {DISP_E_EXCEPTION, true, L"refused by the fake"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.failure << (c.deferred ? " deferred" : ""));
        // 208 is the dispatch ID the wrapper uses for Width, so GetWidth hits the forced failure.
        fake->failingDispid = 208;
        fake->failure = c.failure;
        // In the deferred case the fake fills in the description late. The same text is still
        // expected as in the immediate case.
        fake->deferExceptionText = c.deferred;
        try {
            dialog.m_browser.GetWidth();
            ADD_FAILURE() << "no exception";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_scError, c.failure);
            EXPECT_EQ(e.m_strDescription, CString(c.description));
        }
    }
    dialog.DestroyWindow();
}

TEST_F(BrowserHosting, AControlThatCannotBeMadeLeavesAnEmptyHostAndTheWrapperThrows)
{
    CBrowserDlg dialog(IDD_POPUP_DIALOG);
    ASSERT_TRUE(dialog.Create(IDD_POPUP_DIALOG));
    CWebBrowser2 orphan;
    RECT rect{0, 0, 50, 50};
    // A class nobody registered.
    ASSERT_TRUE(orphan.CreateEx(0, L"AxHost", L"{00000000-1111-2222-3333-444444444444}", WS_CHILD, rect,
                                dialog.m_hWnd, 2000));
    // No control could be made for that class, so no site is attached to the host window.
    EXPECT_EQ(AfxGetControlSite(orphan.m_hWnd), nullptr);
    // Without a site, wrapper calls still throw the dispatch exception.
    EXPECT_THROW(orphan.GetTop(), COleDispatchException);
    EXPECT_THROW(orphan.Navigate(L"http://127.0.0.1/"), COleDispatchException);
    EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 2);  // the dialog's and the empty host's
    orphan.DestroyWindow();
    dialog.DestroyWindow();
    EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 0);
}

TEST_F(BrowserHosting, WithoutASiteTheControlAndItsDialogAreNotCreated)
{
    struct CNoSiteManager : COccManager {
        COleControlSite* CreateSite(HWND) override { return nullptr; }
    } noSites;
    // noSites lives on this stack frame, so the program's manager is reinstalled right after
    // Create, before any check can end the test.
    AfxEnableControlContainer(&noSites);
    CBrowserDlg dialog(IDD_POPUP_DIALOG);
    bool created = dialog.Create(IDD_POPUP_DIALOG);
    theApp.PrepareControlHosting();  // the program's manager back
    EXPECT_FALSE(created);
    // With no site, no control was requested and the fake factory made nothing.
    EXPECT_TRUE(m_fakes->Fakes().empty());
}

TEST_F(BrowserHosting, ClosingTheWindowReleasesEveryReferenceInTheFixedOrder)
{
    {
        // The inner scope also destroys the dialog object, so the checks below see the state after
        // both the window and the C++ object are gone.
        CBrowserDlg dialog(IDD_ORVYNMAIN_DIALOG);
        ASSERT_TRUE(dialog.Create(IDD_ORVYNMAIN_DIALOG));
        // The wrapper in use, an external object handed out and given back.
        dialog.m_browser.GetTop();
        IDispatch* external = nullptr;
        m_fakes->Last()->hostUIHandler->GetExternal(&external);
        external->Release();
        EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 1);
        dialog.DestroyWindow();
    }
    CFakeWebBrowser* fake = m_fakes->Last();
    // Teardown runs in reverse order: in-place deactivation, then the event connection is closed,
    // the client site is cleared, and finally Close.
    std::vector<std::string> expected = {"SetClientSite",       "Advise", "DoVerb", "InPlaceDeactivate", "Unadvise",
                                         "SetClientSite(null)", "Close"};
    EXPECT_EQ(fake->log, expected);
    // After Close the fake holds no references and has dropped every host pointer it was given.
    EXPECT_EQ(fake->refs, 0);
    EXPECT_FALSE(fake->clientSite);
    EXPECT_FALSE(fake->hostUIHandler);
    EXPECT_FALSE(fake->eventSink);
    EXPECT_EQ(fake->view, nullptr);
    EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 0);
}

// Events ----------------------------------------------------------------------

namespace {

const UINT kOtherBrowserId = 1100;

class CEventDlg : public CDialog {
public:
    CEventDlg() : CDialog(IDD_POPUP_DIALOG) {}
    std::vector<DISPID> seen;
    std::vector<CString> urls;
    bool closeOnComplete = false;

protected:
    // BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
    void OnBeforeNavigate2(DISPPARAMS* params)
    {
        seen.push_back(250);
        // The index follows the parameter order in the comment above: 1 is URL and 2 is Flags.
        VARIANT* url = AfxEventArg(params, 1);
        VARIANT* flags = AfxEventArg(params, 2);
        // Only a by-reference VARIANT holding a BSTR is read. Anything else is skipped and no URL
        // is recorded.
        if (url && V_VT(url) == (VT_VARIANT | VT_BYREF) && V_VT(V_VARIANTREF(url)) == VT_BSTR)
            urls.push_back(CString(V_BSTR(V_VARIANTREF(url))));
        // Writing through the reference changes the caller's variable. Its old value is cleared
        // and replaced with the integer 2.
        if (flags && V_VT(flags) == (VT_VARIANT | VT_BYREF)) {
            VARIANT* value = V_VARIANTREF(flags);
            ::VariantClear(value);
            V_VT(value) = VT_I4;
            V_I4(value) = 2;
        }
    }
    void OnDocumentComplete(DISPPARAMS*)
    {
        seen.push_back(259);
        // Destroying the window while the event is still being delivered; the test then checks
        // that every reference was released.
        if (closeOnComplete)
            DestroyWindow();
    }

    DECLARE_EVENTSINK_MAP()
};

// Both entries are keyed to IDC_WEB_BROWSER, so events from a control with any other ID never
// reach these handlers.
BEGIN_EVENTSINK_MAP(CEventDlg, CDialog)
    ON_EVENT(CEventDlg, IDC_WEB_BROWSER, 250, OnBeforeNavigate2)
    ON_EVENT(CEventDlg, IDC_WEB_BROWSER, 259, OnDocumentComplete)
END_EVENTSINK_MAP()

VARIANT ByRef(VARIANT* value)
{
    // Wraps a pointer to the caller's VARIANT without copying it. The pointee stays owned by the
    // caller and must outlive the event call.
    VARIANT arg;
    ::VariantInit(&arg);
    V_VT(&arg) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&arg) = value;
    return arg;
}

}  // namespace

TEST_F(BrowserHosting, EventsReachTheHandlersOfTheirControlIdOnly)
{
    CEventDlg dialog;
    ASSERT_TRUE(dialog.Create(IDD_POPUP_DIALOG));
    CFakeWebBrowser* listed = m_fakes->Last();
    CWebBrowser2 other;
    ASSERT_TRUE(other.Create(WS_VISIBLE, RECT{0, 0, 40, 40}, &dialog, kOtherBrowserId));
    CFakeWebBrowser* unlisted = m_fakes->Last();
    ASSERT_NE(listed, unlisted);

    // Fire reports delivery even though no handler runs for the control whose ID is not in the
    // map.
    EXPECT_TRUE(unlisted->Fire(259));
    EXPECT_TRUE(unlisted->Fire(250));
    EXPECT_TRUE(dialog.seen.empty());
    EXPECT_TRUE(listed->Fire(105));  // not in the map: ignored
    EXPECT_TRUE(dialog.seen.empty());

    VARIANT url, flags, empty;
    ::VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = ::SysAllocString(L"http://127.0.0.1/page");
    ::VariantInit(&flags);
    V_VT(&flags) = VT_I4;
    V_I4(&flags) = 0;
    ::VariantInit(&empty);
    // Cancel points at this local, so a handler could set it. It stays false because the handler
    // never touches Cancel.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelArg;
    V_VT(&cancelArg) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&cancelArg) = &cancel;
    VARIANT disp;
    ::VariantInit(&disp);
    V_VT(&disp) = VT_DISPATCH;
    V_DISPATCH(&disp) = nullptr;
    // Seven arguments in BeforeNavigate2's declared order: the null dispatch first, and the unused
    // ones all pointing at one empty VARIANT.
    EXPECT_TRUE(listed->Fire(250, {disp, ByRef(&url), ByRef(&flags), ByRef(&empty), ByRef(&empty), ByRef(&empty),
                                   cancelArg}));
    EXPECT_TRUE(listed->Fire(259));
    std::vector<DISPID> expected = {250, 259};
    EXPECT_EQ(dialog.seen, expected);
    ASSERT_EQ(dialog.urls.size(), 1u);
    EXPECT_EQ(dialog.urls[0], CString(L"http://127.0.0.1/page"));
    EXPECT_EQ(V_I4(&flags), 2);  // written back through the reference
    EXPECT_EQ(cancel, VARIANT_FALSE);
    ::VariantClear(&url);

    // A handler that closes the window while the event is delivered.
    dialog.closeOnComplete = true;
    EXPECT_TRUE(listed->Fire(259));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // Destroying the dialog also tore down its unlisted child control, so both fakes and their
    // sites are released.
    EXPECT_EQ(listed->refs, 0);
    EXPECT_EQ(unlisted->refs, 0);
    EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 0);
}
