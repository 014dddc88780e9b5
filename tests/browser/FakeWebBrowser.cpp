/*
 * Implements the fake WebBrowser control. A class factory registered under the control's CLSID
 * makes a new fake for each creation request and keeps it in a file-wide list until a registration
 * is made or destroyed. The container drives each fake through IOleObject and the in-place
 * interfaces, which open and close a child view window and log each step. Invoke records every
 * dispatch call and answers the Top, Width, Height and Document properties. The document and the
 * connection point are inner objects whose reference counts go to the fake. Fire sends events to
 * the sink the container advised, and CompleteDocument sets up an HTML document before firing one.
 */
#include "tests/browser/FakeWebBrowser.h"

#include <oleauto.h>
#include <olectl.h>

const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const IID kDiidWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

namespace {

// Every fake the factory made, in order of creation; they live here, not through their COM counts,
// and are cleared when a registration starts or ends.
std::vector<std::unique_ptr<CFakeWebBrowser>> g_fakes;
// Copied into each new fake at creation, so changing it affects only fakes made afterwards.
bool g_movesThroughSite = false;

const IID kIidHtmlDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
const DISPID kDispidCookie = 1030;

// The owning fake comes from the window's user data, which DoVerb sets just after creation;
// messages arriving before that find null and are not recorded.
LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* fake = reinterpret_cast<CFakeWebBrowser*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_KEYDOWN && fake)
        fake->keysSeen.push_back(wParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* ViewClass()
{
    // Registers the class once per process on first use; the result is ignored and the name is
    // returned either way.
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ViewProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FakeBrowserView";
        return ::RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return L"FakeBrowserView";
}

// Keeps the type the caller passed and, for a VT_VARIANT by-reference argument, the type and value
// of the variant it points to; other by-reference types keep their by-ref type and no value.
RecordedArg Record(const VARIANT& passed)
{
    RecordedArg arg;
    arg.passedType = V_VT(&passed);
    const VARIANT* value = &passed;
    if (V_VT(&passed) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(&passed))
        value = V_VARIANTREF(&passed);
    arg.valueType = V_VT(value);
    if (V_VT(value) == VT_BSTR)
        arg.text = V_BSTR(value);
    else if (V_VT(value) == VT_I4)
        arg.number = V_I4(value);
    else if (V_VT(value) == VT_ERROR)
        arg.error = V_ERROR(value);
    else if (V_VT(value) == (VT_ARRAY | VT_UI1) && V_ARRAY(value)) {
        SAFEARRAY* array = V_ARRAY(value);
        LONG upper = -1;
        ::SafeArrayGetLBound(array, 1, &arg.lowerBound);
        ::SafeArrayGetUBound(array, 1, &upper);
        BYTE* data = nullptr;
        // Only one-dimensional byte arrays are copied, with upper - lower + 1 elements: bounds
        // 0..3 give four bytes.
        if (::SafeArrayGetDim(array) == 1 && SUCCEEDED(::SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) {
            arg.bytes.assign(data, data + (upper - arg.lowerBound + 1));
            ::SafeArrayUnaccessData(array);
        }
    }
    return arg;
}

// Runs either at once from Invoke or later through the deferred fill-in; clearing the pointer
// tells the caller there is nothing more to fill in.
HRESULT CALLBACK FillInException(EXCEPINFO* exception)
{
    exception->bstrDescription = ::SysAllocString(L"refused by the fake");
    exception->pfnDeferredFillIn = nullptr;
    return S_OK;
}

// Each request makes a fresh fake, so tests can tell instances apart. Its first reference comes
// from QueryInterface, and an unknown interface leaves it in the list with no references.
CFakeClassFactory g_factory([](REFIID iid, void** object) {
    g_fakes.push_back(std::make_unique<CFakeWebBrowser>());
    g_fakes.back()->movesThroughSite = g_movesThroughSite;
    return g_fakes.back()->QueryInterface(iid, object);
});

}  // namespace

CFakeWebBrowser::CFakeWebBrowser() = default;

CFakeWebBrowser::~CFakeWebBrowser()
{
    // The view may already be gone, since InPlaceDeactivate destroys it and clears the handle.
    if (view)
        ::DestroyWindow(view);
}

HRESULT CFakeWebBrowser::QueryInterface(REFIID iid, void** object)
{
    // IUnknown is always answered through IOleObject, so every request for it gives the same
    // pointer. IOleWindow shares the IOleInPlaceObject base, which derives from it.
    if (iid == IID_IUnknown || iid == IID_IOleObject)
        *object = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
        *object = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
        *object = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IDispatch)
        *object = static_cast<IDispatch*>(this);
    else if (iid == IID_IConnectionPointContainer)
        *object = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
        *object = static_cast<IProvideClassInfo2*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// Tests read refs to check that AddRef and Release balance; reaching zero frees nothing.
ULONG CFakeWebBrowser::AddRef() { return static_cast<ULONG>(++refs); }
ULONG CFakeWebBrowser::Release() { return static_cast<ULONG>(--refs); }

HRESULT CFakeWebBrowser::SetClientSite(IOleClientSite* site)
{
    log.push_back(site ? "SetClientSite" : "SetClientSite(null)");
    clientSite = site;
    // The old handler is dropped before asking the new site, so a site without IDocHostUIHandler
    // leaves the field empty rather than stale.
    hostUIHandler.Release();
    if (site)
        site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&hostUIHandler));
    return S_OK;
}

HRESULT CFakeWebBrowser::GetClientSite(IOleClientSite** site)
{
    *site = clientSite;
    if (*site)
        (*site)->AddRef();
    return S_OK;
}

HRESULT CFakeWebBrowser::Close(DWORD)
{
    log.push_back("Close");
    return S_OK;
}

HRESULT CFakeWebBrowser::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect)
{
    log.push_back("DoVerb");
    // Only the first in-place activation proceeds: any other verb, a missing site or an existing
    // view returns E_NOTIMPL, leaving just the log entry.
    if (verb != OLEIVERB_INPLACEACTIVATE || !site || view)
        return E_NOTIMPL;
    // The in-place site is kept for later OnPosRectChange calls and for deactivation.
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite))))
        return E_NOINTERFACE;
    if (inPlaceSite->CanInPlaceActivate() != S_OK)
        return E_FAIL;
    inPlaceSite->OnInPlaceActivate();

    HWND siteWindow = nullptr;
    inPlaceSite->GetWindow(&siteWindow);
    CComPtr<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{sizeof(info)};
    // The frame is kept for UIActivate and deactivation, while the document window is released on
    // return. A rectangle passed to DoVerb overrides the one from the site.
    inPlaceSite->GetWindowContext(&frame, &document, &position, &clip, &info);
    if (rect)
        position = *rect;
    positionRect = position;
    // Parented to the window DoVerb was given, else to the site's window. The user data set next
    // lets ViewProc record key presses.
    view = ::CreateWindowExW(0, ViewClass(), L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, position.left, position.top,
                             position.right - position.left, position.bottom - position.top,
                             parent ? parent : siteWindow, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return S_OK;
}

HRESULT CFakeWebBrowser::GetUserClassID(CLSID* clsid)
{
    *clsid = kClsidWebBrowser;
    return S_OK;
}

HRESULT CFakeWebBrowser::GetMiscStatus(DWORD, DWORD* status)
{
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE;
    return S_OK;
}

HRESULT CFakeWebBrowser::GetWindow(HWND* window)
{
    *window = view;
    // With no view the fake is not active, so the caller gets a null window and E_FAIL.
    return view ? S_OK : E_FAIL;
}

HRESULT CFakeWebBrowser::InPlaceDeactivate()
{
    // Undoes DoVerb: the view, then the frame's active object, then the site's notification. Each
    // is released, so a second call only logs.
    log.push_back("InPlaceDeactivate");
    if (view) {
        ::DestroyWindow(view);
        view = nullptr;
    }
    if (frame) {
        frame->SetActiveObject(nullptr, nullptr);
        frame.Release();
    }
    if (inPlaceSite) {
        inPlaceSite->OnInPlaceDeactivate();
        inPlaceSite.Release();
    }
    return S_OK;
}

void CFakeWebBrowser::UIActivate()
{
    if (frame)
        frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
}

HRESULT CFakeWebBrowser::TranslateAccelerator(LPMSG msg)
{
    // Every key-down offered is recorded, but only ownAccelerator is claimed: with the default
    // 'C', that key returns S_OK and any other S_FALSE, meaning not handled.
    if (msg->message != WM_KEYDOWN)
        return S_FALSE;
    keysOffered.push_back(msg->wParam);
    return msg->wParam == ownAccelerator ? S_OK : S_FALSE;
}

HRESULT CFakeWebBrowser::SetObjectRects(LPCRECT position, LPCRECT)
{
    // Kept even without a view, so reads under movesThroughSite reflect the latest rectangle the
    // site set.
    if (position)
        positionRect = *position;
    if (view && position)
        ::MoveWindow(view, position->left, position->top, position->right - position->left,
                     position->bottom - position->top, TRUE);
    return S_OK;
}

HRESULT CFakeWebBrowser::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

HRESULT CFakeWebBrowser::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, UINT*)
{
    // Recorded before any failure or property handling, so even a failing call appears in invokes.
    RecordedInvoke call{dispid, flags, {}, false};
    if (params) {
        // rgvarg holds the arguments last first, so walking it backwards stores them in declared
        // order: with cArgs 2, rgvarg[1] is stored first.
        for (UINT i = params->cArgs; i-- > 0;)
            call.args.push_back(Record(params->rgvarg[i]));
        // A property put carries exactly one named argument, DISPID_PROPERTYPUT.
        call.namedPropertyPut = params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                                params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    }
    invokes.push_back(call);
    if (dispid == failingDispid) {
        // Only DISP_E_EXCEPTION with an EXCEPINFO gets a description, filled at once or left to
        // the deferred fill-in.
        if (exception && failure == DISP_E_EXCEPTION) {
            if (deferExceptionText)
                exception->pfnDeferredFillIn = &FillInException;
            else
                FillInException(exception);
        }
        return failure;
    }

    // Reads come from positionRect: left 0, top 10, right 200, bottom 310 reads Top 10, Width 200,
    // Height 300. Writes only ask the site, and the rectangle changes once the site calls
    // SetObjectRects.
    if (movesThroughSite && dispid >= 207 && dispid <= 209) {
        if ((flags & DISPATCH_PROPERTYGET) && result) {
            V_VT(result) = VT_I4;
            V_I4(result) = dispid == 207 ? positionRect.top
                         : dispid == 208 ? positionRect.right - positionRect.left
                                         : positionRect.bottom - positionRect.top;
        } else if ((flags & DISPATCH_PROPERTYPUT) && params && params->cArgs == 1 &&
                   V_VT(&params->rgvarg[0]) == VT_I4) {
            RequestPosition(dispid, V_I4(&params->rgvarg[0]));
        }
        return S_OK;
    }
    // Otherwise Top, Width and Height are plain fields. A put without exactly one VT_I4 argument
    // is ignored, yet still returns S_OK.
    long* property = dispid == 207 ? &top : dispid == 208 ? &width : dispid == 209 ? &height : nullptr;
    if (property && (flags & DISPATCH_PROPERTYGET) && result) {
        V_VT(result) = VT_I4;
        V_I4(result) = *property;
    } else if (property && (flags & DISPATCH_PROPERTYPUT) && params && params->cArgs == 1 &&
               V_VT(&params->rgvarg[0]) == VT_I4) {
        *property = V_I4(&params->rgvarg[0]);
    } else if (dispid == 203 && result) {
        // No document: the page never loaded.
        V_VT(result) = VT_DISPATCH;
        V_DISPATCH(result) = nullptr;
        // Plain and Html both return the inner document, taking a reference on the fake; only Html
        // also answers IHTMLDocument2.
        if (documentKind != DocumentKind::None) {
            V_DISPATCH(result) = &m_document;
            m_document.AddRef();
        }
    }
    return S_OK;
}

HRESULT CFakeWebBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    *point = nullptr;
    if (iid != kDiidWebBrowserEvents2)
        return CONNECT_E_NOCONNECTION;
    *point = &m_point;
    // The point's reference counts against the fake, like every inner object's.
    AddRef();
    return S_OK;
}

HRESULT CFakeWebBrowser::GetGUID(DWORD kind, GUID* guid)
{
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *guid = kDiidWebBrowserEvents2;
    return S_OK;
}

bool CFakeWebBrowser::Fire(DISPID dispid, std::vector<VARIANT> args)
{
    if (!eventSink)
        return false;
    // DISPPARAMS carries the arguments last first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // An empty list passes a null argument array with a count of zero.
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    CComPtr<IDispatch> sink = eventSink;  // the handler may close the window and unadvise
    // The sink's result is ignored, so true means only that a sink was connected.
    sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    return true;
}

HRESULT CFakeWebBrowser::CPoint::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *object = this;
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CFakeWebBrowser::CPoint::GetConnectionInterface(IID* iid)
{
    *iid = kDiidWebBrowserEvents2;
    return S_OK;
}

HRESULT CFakeWebBrowser::CPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    *container = m_pOwner;
    // The container handed out is the fake itself, so the reference goes to its count.
    AddRef();
    return S_OK;
}

HRESULT CFakeWebBrowser::CPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    m_pOwner->log.push_back("Advise");
    // One connection at a time: a null sink, or an Advise while a sink is held, is refused.
    if (!sink || m_pOwner->eventSink)
        return CONNECT_E_ADVISELIMIT;
    // The real control asks the sink for the events interface.
    if (FAILED(sink->QueryInterface(kDiidWebBrowserEvents2, reinterpret_cast<void**>(&m_pOwner->eventSink))))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = 1;
    return S_OK;
}

HRESULT CFakeWebBrowser::CPoint::Unadvise(DWORD cookie)
{
    m_pOwner->log.push_back("Unadvise");
    // Only cookie 1, the one Advise hands out, disconnects, and only while a sink is held.
    if (cookie != 1 || !m_pOwner->eventSink)
        return CONNECT_E_NOCONNECTION;
    m_pOwner->eventSink.Release();
    return S_OK;
}

CFakeBrowserRegistration::CFakeBrowserRegistration() : m_registration(kClsidWebBrowser, &g_factory)
{
    // Each registration starts with no fakes left from an earlier test, and the destructor clears
    // them again, so no fake outlives it.
    g_fakes.clear();
    g_movesThroughSite = false;
}

CFakeBrowserRegistration::~CFakeBrowserRegistration()
{
    g_fakes.clear();
    g_movesThroughSite = false;
}

const std::vector<std::unique_ptr<CFakeWebBrowser>>& CFakeBrowserRegistration::Fakes() const { return g_fakes; }

CFakeWebBrowser* CFakeBrowserRegistration::Last() const { return g_fakes.empty() ? nullptr : g_fakes.back().get(); }

void CFakeWebBrowser::RequestPosition(DISPID dispid, long value)
{
    // Starts from the current rectangle. Top moves only the top edge, so the height changes, while
    // Width and Height keep left and top: with 0,10,200,310, Top 50 asks for 0,50,200,310. Each
    // request is recorded even with no site.
    RECT wanted = positionRect;
    if (dispid == 207)
        wanted.top = value;
    else if (dispid == 208)
        wanted.right = wanted.left + value;
    else
        wanted.bottom = wanted.top + value;
    positionRequests.push_back(wanted);
    if (inPlaceSite)
        inPlaceSite->OnPosRectChange(&wanted);
}

bool CFakeWebBrowser::CompleteDocument(const CString& cookieText)
{
    // The kind and cookie are set before firing, so a handler reading Document during the event
    // sees the HTML document; false means no sink was connected.
    documentKind = DocumentKind::Html;
    cookie = cookieText;
    return Fire(259);
}

HRESULT CFakeWebBrowser::CDocument::QueryInterface(REFIID iid, void** object)
{
    // The HTML interface is offered only while the kind is Html, so a Plain document answers
    // IDispatch alone.
    bool html = m_pOwner->documentKind == DocumentKind::Html;
    if (iid == IID_IUnknown || iid == IID_IDispatch || (html && iid == kIidHtmlDocument2)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CFakeWebBrowser::CDocument::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

HRESULT CFakeWebBrowser::CDocument::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                           EXCEPINFO*, UINT*)
{
    // Only a read of the cookie succeeds; any other id, or a put, gets DISP_E_MEMBERNOTFOUND.
    if (dispid != kDispidCookie || !(flags & DISPATCH_PROPERTYGET) || !result)
        return DISP_E_MEMBERNOTFOUND;
    V_VT(result) = VT_BSTR;
    // A new BSTR on each read, which the caller owns through the VARIANT.
    V_BSTR(result) = ::SysAllocStringLen(m_pOwner->cookie, static_cast<UINT>(m_pOwner->cookie.GetLength()));
    return S_OK;
}

// The flag is file-wide rather than kept per registration, and both the constructor and the
// destructor reset it to false.
void CFakeBrowserRegistration::SetMovesThroughSite(bool on) { g_movesThroughSite = on; }
