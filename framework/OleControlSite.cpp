/*
 * Hosts one in-place activated OLE control over a host window. CreateControl makes the control,
 * gives it this site, initialises it, connects its default event interface and activates it over
 * the host's client area. The site exposes client site, in-place site and frame as nested objects
 * sharing one reference count and one IUnknown identity, and deletes itself when that count
 * reaches zero. Events fired by the control reach the nested sink and go to the container window's
 * object under the host's control ID. DestroyControl undoes creation in reverse order and detaches
 * the site from the control.
 */
#include "framework/OleControlSite.h"

#include "framework/OleHost.h"
#include "framework/Wnd.h"

namespace {
// Sites constructed and not yet destroyed, process-wide; changed only with interlocked calls.
LONG g_liveSites = 0;
}

COleControlSite::COleControlSite(HWND container) : m_hWndContainer(container)
{
    ::InterlockedIncrement(&g_liveSites);
}

COleControlSite::~COleControlSite()
{
    // The control is gone by now: it held this site until DestroyControl.
    ::InterlockedDecrement(&g_liveSites);
}

long COleControlSite::GetLiveSiteCount() noexcept { return g_liveSites; }

ULONG COleControlSite::ExternalAddRef() noexcept { return static_cast<ULONG>(::InterlockedIncrement(&m_cRef)); }

ULONG COleControlSite::ExternalRelease() noexcept
{
    // The count is kept in a local before delete this, so no member is read once the site is gone.
    LONG count = ::InterlockedDecrement(&m_cRef);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT COleControlSite::ExternalQueryInterface(REFIID iid, void** object) noexcept
{
    // A null out pointer gives E_POINTER; an unknown interface sets it to null and gives
    // E_NOINTERFACE; otherwise the returned part gets a reference.
    if (!object)
        return E_POINTER;
    IUnknown* part = GetInterface(iid);
    *object = part;
    if (!part)
        return E_NOINTERFACE;
    part->AddRef();
    return S_OK;
}

IUnknown* COleControlSite::GetInterface(REFIID iid)
{
    // The client site stands for the whole site's identity (IUnknown).
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        return &m_xOleClientSite;
    // IOleWindow resolves to the in-place site, so GetWindow through it returns the host window,
    // not the top-level frame.
    if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite || iid == IID_IOleInPlaceSiteEx)
        return &m_xOleInPlaceSite;
    if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow)
        return &m_xOleInPlaceFrame;
    return nullptr;
}

HRESULT COleControlSite::CreateControl(HWND host, REFCLSID clsid)
{
    // Set before anything else: GetPlacement and the in-place site's GetWindow read it during
    // activation.
    m_hWndHost = host;
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&m_pObject));
    // On a creation failure nothing is held yet, so there is nothing to tear down.
    if (FAILED(hr))
        return hr;

    // The client site first: the browser control reads its host's settings
    // (IDocHostUIHandler) as soon as it has a site.
    hr = m_pObject->SetClientSite(&m_xOleClientSite);
    if (SUCCEEDED(hr)) {
        // InitNew gives a persistable control its empty starting state; a control without
        // IPersistStreamInit skips it, and its result is ignored.
        if (CComPtr<IPersistStreamInit> persist = ComQuery<IPersistStreamInit>(m_pObject.Get()))
            persist->InitNew();
        // Both are optional; MoveControl and DestroyControl check m_pInPlaceObject before using
        // it.
        m_pObject.QueryInterface(&m_pDispatch);
        m_pObject.QueryInterface(&m_pInPlaceObject);
        // Connected before activation, so events fired while activating already reach the sink.
        ConnectEvents();
        RECT rect;
        GetPlacement(rect);
        hr = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_xOleClientSite, 0, host, &rect);
    }
    // A failure after creation tears down everything set up so far, the client site and event
    // connection included.
    if (FAILED(hr))
        DestroyControl();
    return hr;
}

void COleControlSite::ConnectEvents()
{
    CComPtr<IProvideClassInfo2> classInfo = ComQuery<IProvideClassInfo2>(m_pObject.Get());
    // A control that names no default source interface, or offers no connection point for it,
    // stays usable without events.
    if (!classInfo || FAILED(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_iidEvents)))
        return;
    CComPtr<IConnectionPointContainer> points = ComQuery<IConnectionPointContainer>(m_pObject.Get());
    if (!points || FAILED(points->FindConnectionPoint(m_iidEvents, &m_pEventPoint)))
        return;
    // A failed Advise drops the connection point, so DestroyControl never unadvises a cookie that
    // was never issued.
    if (FAILED(m_pEventPoint->Advise(&m_xEventSink, &m_dwEventCookie)))
        m_pEventPoint.Release();
}

void COleControlSite::DestroyControl() noexcept
{
    // Deactivation comes while the control still has its site, then the event connection is
    // broken, then the site detached and the control closed without saving; pointers are released
    // last.
    if (m_pInPlaceObject)
        m_pInPlaceObject->InPlaceDeactivate();
    if (m_pEventPoint) {
        m_pEventPoint->Unadvise(m_dwEventCookie);
        m_pEventPoint.Release();
        m_dwEventCookie = 0;
    }
    if (m_pObject) {
        // Detaching the client site lets the control give back its references to the site.
        m_pObject->SetClientSite(nullptr);
        m_pObject->Close(OLECLOSE_NOSAVE);
    }
    // Releasing the active object stops TranslateAccelerator from reaching a closed control.
    m_pActiveObject.Release();
    m_pInPlaceObject.Release();
    m_pDispatch.Release();
    m_pObject.Release();
}

void COleControlSite::GetPlacement(RECT& rect) const noexcept
{
    // Without a host the placement is an empty rectangle at the origin.
    rect = RECT{};
    if (m_hWndHost)
        ::GetClientRect(m_hWndHost, &rect);
}

void COleControlSite::MoveControl(const RECT& rect) noexcept
{
    if (m_pInPlaceObject)
        m_pInPlaceObject->SetObjectRects(&rect, &rect);
}

void COleControlSite::MoveHostTo(const RECT& position) noexcept
{
    HWND host = m_hWndHost;
    if (!host)
        return;
    // The control's rectangle is in the host's client coordinates (the host is
    // the in-place site's window); the host moves in its parent's.
    RECT placed{};
    ::GetWindowRect(host, &placed);
    ::MapWindowPoints(nullptr, ::GetParent(host), reinterpret_cast<POINT*>(&placed), 2);
    // Example: host at (10, 20) in its parent and a requested rectangle (5, 5, 105, 55) moves the
    // host to (15, 25), sized 100x50; a negative size becomes 0.
    int width = position.right - position.left;
    int height = position.bottom - position.top;
    ::SetWindowPos(host, nullptr, placed.left + position.left, placed.top + position.top, width < 0 ? 0 : width,
                   height < 0 ? 0 : height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A move without a change of size sends no WM_SIZE: put the control back
    // over the host either way.
    RECT rect;
    GetPlacement(rect);
    MoveControl(rect);
}

bool COleControlSite::TranslateAccelerator(MSG* msg) noexcept
{
    // Hold the object: translating a key may end its activation.
    CComPtr<IOleInPlaceActiveObject> active = m_pActiveObject;
    // Only S_OK counts as consumed; S_FALSE or an error gives false.
    return active && active->TranslateAccelerator(msg) == S_OK;
}

void COleControlSite::OnEvent(DISPID dispid, DISPPARAMS* params)
{
    // The container is looked up now: during dialog creation, when the
    // control was made, the dialog had no object yet.
    CWnd* container = CWnd::FromHandlePermanent(m_hWndContainer);
    // Events are dropped when the container has no permanent window object or no host was set.
    if (container && m_hWndHost)
        AfxDispatchControlEvent(container, static_cast<UINT>(::GetDlgCtrlID(m_hWndHost)), dispid, params);
}

// IOleClientSite ------------------------------------------------------------

HRESULT COleControlSite::XOleClientSite::SaveObject() { return E_NOTIMPL; }

HRESULT COleControlSite::XOleClientSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    // Out pointers are set to null even on failure.
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControlSite::XOleClientSite::GetContainer(IOleContainer** container)
{
    if (container)
        *container = nullptr;
    // The site offers no container object.
    return E_NOINTERFACE;
}

HRESULT COleControlSite::XOleClientSite::ShowObject() { return S_OK; }
HRESULT COleControlSite::XOleClientSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT COleControlSite::XOleClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// IOleInPlaceSiteEx ---------------------------------------------------------

HRESULT COleControlSite::XOleInPlaceSite::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = m_pSite->m_hWndHost;
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT COleControlSite::XOleInPlaceSite::CanInPlaceActivate() { return S_OK; }
HRESULT COleControlSite::XOleInPlaceSite::OnInPlaceActivate() { return S_OK; }
HRESULT COleControlSite::XOleInPlaceSite::OnUIActivate() { return S_OK; }

HRESULT COleControlSite::XOleInPlaceSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                           RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* info)
{
    if (!frame || !document || !position || !clip || !info)
        return E_POINTER;
    *frame = &m_pSite->m_xOleInPlaceFrame;
    (*frame)->AddRef();
    *document = nullptr;
    // Position and clip are both the host's client area, so the control fills the host and is
    // clipped only at its edges.
    m_pSite->GetPlacement(*position);
    *clip = *position;
    info->fMDIApp = FALSE;
    // The same top-level window that XOleInPlaceFrame::GetWindow reports.
    info->hwndFrame = ::GetAncestor(m_pSite->m_hWndHost, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT COleControlSite::XOleInPlaceSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT COleControlSite::XOleInPlaceSite::DiscardUndoState() { return E_NOTIMPL; }
HRESULT COleControlSite::XOleInPlaceSite::DeactivateAndUndo() { return E_NOTIMPL; }

HRESULT COleControlSite::XOleInPlaceSite::OnPosRectChange(const RECT* position)
{
    if (!position)
        return E_POINTER;
    // The host moves and resizes to the control's request, then the control is placed back over
    // the host's client area.
    m_pSite->MoveHostTo(*position);
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD)
{
    if (noRedraw)
        *noRedraw = FALSE;
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceSite::OnInPlaceDeactivateEx(BOOL) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceSite::RequestUIActivate() { return S_OK; }

// IOleInPlaceFrame ----------------------------------------------------------

HRESULT COleControlSite::XOleInPlaceFrame::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = ::GetAncestor(m_pSite->m_hWndHost, GA_ROOT);
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceFrame::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
// Refusing border space keeps the control from placing toolbars on the frame.
HRESULT COleControlSite::XOleInPlaceFrame::GetBorder(RECT*) { return INPLACE_E_NOTOOLSPACE; }
HRESULT COleControlSite::XOleInPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT COleControlSite::XOleInPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }

HRESULT COleControlSite::XOleInPlaceFrame::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR)
{
    // A null argument clears it, after which TranslateAccelerator returns false.
    m_pSite->m_pActiveObject = active;
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::RemoveMenus(HMENU) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::EnableModeless(BOOL) { return S_OK; }
// The frame has no accelerators of its own, so S_FALSE leaves the key unprocessed.
HRESULT COleControlSite::XOleInPlaceFrame::TranslateAccelerator(MSG*, WORD) { return S_FALSE; }

// Event sink ----------------------------------------------------------------

HRESULT COleControlSite::XEventSink::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // IUnknown stays the site's: one object, one identity.
    if (iid == IID_IDispatch || (iid != IID_NULL && iid == m_pSite->m_iidEvents)) {
        *object = static_cast<IDispatch*>(this);
        // IDispatch and the control's source interface both map to this sink; the IID_NULL test
        // keeps a query for IID_NULL from matching an unset event interface.
        AddRef();
        return S_OK;
    }
    // Everything else, IUnknown included, is answered as the site answers it.
    return m_pSite->ExternalQueryInterface(iid, object);
}

HRESULT COleControlSite::XEventSink::GetTypeInfoCount(UINT* count)
{
    // No type information is offered, so the sink is reached only through Invoke by DISPID.
    if (count)
        *count = 0;
    return E_NOTIMPL;
}

HRESULT COleControlSite::XEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControlSite::XEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT COleControlSite::XEventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                            EXCEPINFO*, UINT*)
{
    // A handler may close the dialog: the site stays until the call returns.
    CComPtr<IDispatch> keepAlive(this);
    // Every event returns S_OK whatever the container did with it.
    m_pSite->OnEvent(dispid, params);
    return S_OK;
}
