// COleControlSite: the container's side of one hosted ActiveX control.
//
// One site object owns the reference count. Every interface it hands out is
// a part of it (COleInterfacePart) whose IUnknown forwards to the site, so
// the control may hold any of them and the site lives until the last one is
// released. The host window holds one reference for the control's lifetime.
//
// The site finds its interfaces through GetInterface; a derived site adds
// its own there and defers to its base for the rest.
//
// Tear-down runs in a fixed order, so that the control lets go of the site
// before the site lets go of the control: InPlaceDeactivate, Unadvise,
// SetClientSite(nullptr), Close, then the site's references are released.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include "framework/ComPtr.h"

class COleControlSite;

// An interface implemented as a part of a site: QueryInterface, AddRef and
// Release are the site's own.
template <class Interface>
class COleInterfacePart : public Interface {
public:
    explicit COleInterfacePart(COleControlSite* site) noexcept : m_pSite(site) {}
    COleInterfacePart(const COleInterfacePart&) = delete;
    COleInterfacePart& operator=(const COleInterfacePart&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

protected:
    COleControlSite* m_pSite;
};

class COleControlSite {
public:
    explicit COleControlSite(HWND container);
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // The site's own IUnknown; the last Release deletes the site.
    ULONG ExternalAddRef() noexcept;
    ULONG ExternalRelease() noexcept;
    HRESULT ExternalQueryInterface(REFIID iid, void** object) noexcept;

    // Creates the control, gives it this site, connects its events and
    // activates it in place over the host window's client area. On failure
    // whatever was made is torn down again.
    HRESULT CreateControl(HWND host, REFCLSID clsid);
    // Tears the control down; harmless when there is none.
    void DestroyControl() noexcept;
    // Keeps the control over the host window's client area.
    void MoveControl(const RECT& rect) noexcept;
    // The control asked for a new rectangle (host client coordinates): the
    // host window moves and resizes to it, and the control follows.
    void MoveHostTo(const RECT& position) noexcept;
    // Offers a key to the control's active object; true when it took it.
    bool TranslateAccelerator(MSG* msg) noexcept;

    // Borrowed: valid while the control exists.
    IDispatch* GetControlDispatch() const noexcept { return m_pDispatch; }
    IUnknown* GetControlUnknown() const noexcept { return m_pObject; }
    HWND GetHostWindow() const noexcept { return m_hWndHost; }
    HWND GetContainerWindow() const noexcept { return m_hWndContainer; }

    // Sites alive in this process (leak checks).
    static long GetLiveSiteCount() noexcept;

protected:
    virtual ~COleControlSite();

    // The site's interface lookup: a borrowed pointer, or null.
    virtual IUnknown* GetInterface(REFIID iid);
    // An event from the control: handed to the container's event sink map.
    virtual void OnEvent(DISPID dispid, DISPPARAMS* params);

private:
    class XOleClientSite : public COleInterfacePart<IOleClientSite> {
    public:
        using COleInterfacePart::COleInterfacePart;
        STDMETHODIMP SaveObject() override;
        STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
        STDMETHODIMP GetContainer(IOleContainer** container) override;
        STDMETHODIMP ShowObject() override;
        STDMETHODIMP OnShowWindow(BOOL) override;
        STDMETHODIMP RequestNewObjectLayout() override;
    };

    class XOleInPlaceSite : public COleInterfacePart<IOleInPlaceSiteEx> {
    public:
        using COleInterfacePart::COleInterfacePart;
        STDMETHODIMP GetWindow(HWND* window) override;
        STDMETHODIMP ContextSensitiveHelp(BOOL) override;
        STDMETHODIMP CanInPlaceActivate() override;
        STDMETHODIMP OnInPlaceActivate() override;
        STDMETHODIMP OnUIActivate() override;
        STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                      RECT* clip, OLEINPLACEFRAMEINFO* info) override;
        STDMETHODIMP Scroll(SIZE) override;
        STDMETHODIMP OnUIDeactivate(BOOL) override;
        STDMETHODIMP OnInPlaceDeactivate() override;
        STDMETHODIMP DiscardUndoState() override;
        STDMETHODIMP DeactivateAndUndo() override;
        STDMETHODIMP OnPosRectChange(const RECT* position) override;
        STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD) override;
        STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override;
        STDMETHODIMP RequestUIActivate() override;
    };

    // The frame is the container's top-level window; the control gets no
    // menus, tool space or status text from it.
    class XOleInPlaceFrame : public COleInterfacePart<IOleInPlaceFrame> {
    public:
        using COleInterfacePart::COleInterfacePart;
        STDMETHODIMP GetWindow(HWND* window) override;
        STDMETHODIMP ContextSensitiveHelp(BOOL) override;
        STDMETHODIMP GetBorder(RECT* border) override;
        STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override;
        STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override;
        STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override;
        STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override;
        STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override;
        STDMETHODIMP RemoveMenus(HMENU) override;
        STDMETHODIMP SetStatusText(LPCOLESTR) override;
        STDMETHODIMP EnableModeless(BOOL) override;
        STDMETHODIMP TranslateAccelerator(MSG*, WORD) override;
    };

    // The control's events. Its QueryInterface answers the events interface
    // and IDispatch itself (IDispatch of the site would be ambiguous); the
    // rest, IUnknown included, and counting are the site's.
    class XEventSink : public COleInterfacePart<IDispatch> {
    public:
        using COleInterfacePart::COleInterfacePart;
        STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
        STDMETHODIMP GetTypeInfoCount(UINT* count) override;
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
        STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                            UINT*) override;
    };

    void ConnectEvents();
    void GetPlacement(RECT& rect) const noexcept;

    LONG m_cRef = 0;
    HWND m_hWndContainer;
    HWND m_hWndHost = nullptr;

    CComPtr<IOleObject> m_pObject;
    CComPtr<IOleInPlaceObject> m_pInPlaceObject;
    CComPtr<IOleInPlaceActiveObject> m_pActiveObject;
    CComPtr<IDispatch> m_pDispatch;
    CComPtr<IConnectionPoint> m_pEventPoint;
    DWORD m_dwEventCookie = 0;
    IID m_iidEvents = IID_NULL;

    XOleClientSite m_xOleClientSite{this};
    XOleInPlaceSite m_xOleInPlaceSite{this};
    XOleInPlaceFrame m_xOleInPlaceFrame{this};
    XEventSink m_xEventSink{this};
};

template <class Interface>
HRESULT COleInterfacePart<Interface>::QueryInterface(REFIID iid, void** object)
{
    return m_pSite->ExternalQueryInterface(iid, object);
}

template <class Interface>
ULONG COleInterfacePart<Interface>::AddRef()
{
    return m_pSite->ExternalAddRef();
}

template <class Interface>
ULONG COleInterfacePart<Interface>::Release()
{
    return m_pSite->ExternalRelease();
}
