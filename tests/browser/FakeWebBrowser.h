// A stand-in for the WebBrowser control, registered in the test process for
// its CLSID (CoRegisterClassObject), so the program hosts it instead of the
// real one. It records what the container does to it, counts its references
// without ever freeing itself (the registration owns every fake it made),
// and can fire DWebBrowserEvents2 events at the container's sink.
#pragma once

#include "tests/support/FakeClassFactory.h"

#include <windows.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/CString.h"
#include "framework/ComPtr.h"

extern const CLSID kClsidWebBrowser;
extern const IID kDiidWebBrowserEvents2;

// One argument of a recorded call: the type as passed, and the value behind
// a by-reference variant.
struct RecordedArg {
    VARTYPE passedType = VT_EMPTY;
    VARTYPE valueType = VT_EMPTY;
    CString text;    // VT_BSTR values
    long number = 0; // VT_I4 values
    HRESULT error = S_OK;  // VT_ERROR values
    std::vector<BYTE> bytes;  // VT_ARRAY | VT_UI1 values
    LONG lowerBound = -1;     // of that array
};

struct RecordedInvoke {
    DISPID dispid;
    WORD flags;
    std::vector<RecordedArg> args;  // declared order
    bool namedPropertyPut;
};

class CFakeWebBrowser : public IOleObject, public IOleInPlaceObject, public IOleInPlaceActiveObject, public IDispatch,
                        public IConnectionPointContainer, public IProvideClassInfo2 {
public:
    CFakeWebBrowser();
    ~CFakeWebBrowser();

    // What the container did, in order ("SetClientSite", "DoVerb", ...).
    std::vector<std::string> log;
    std::vector<RecordedInvoke> invokes;
    LONG refs = 0;

    CComPtr<IOleClientSite> clientSite;
    CComPtr<IDocHostUIHandler> hostUIHandler;   // asked of the client site, as the real control does
    CComPtr<IOleInPlaceSite> inPlaceSite;
    CComPtr<IDispatch> eventSink;
    HWND view = nullptr;                         // the in-place window
    std::vector<WPARAM> keysSeen;                // WM_KEYDOWN codes the view received
    std::vector<WPARAM> keysOffered;             // key codes offered to TranslateAccelerator
    WPARAM ownAccelerator = 'C';                 // the one key the control takes itself
    CComPtr<IOleInPlaceFrame> frame;

    // Becomes the frame's active object, as the real control does on a click.
    void UIActivate();

    long top = 10, width = 200, height = 300;
    // Like the real control: Top, Width and Height are those of the rectangle
    // the site gave it, and setting one asks the site to move it
    // (OnPosRectChange; a new Top keeps the bottom edge).
    bool movesThroughSite = false;
    RECT positionRect{};                         // from DoVerb and SetObjectRects
    std::vector<RECT> positionRequests;          // what it asked the site for

    // The document the Document property returns: none, one without the HTML
    // document interface, or an HTML document with this cookie text.
    enum class DocumentKind { None, Plain, Html };
    DocumentKind documentKind = DocumentKind::None;
    CString cookie;
    // Sets an HTML document's cookie and fires DocumentComplete.
    bool CompleteDocument(const CString& cookieText);
    DISPID failingDispid = DISPID_UNKNOWN;       // Invoke of this id fails
    HRESULT failure = E_FAIL;
    bool deferExceptionText = false;             // DISP_E_EXCEPTION: text only through the fill-in

    // Calls the container's event sink; false when none is connected.
    bool Fire(DISPID dispid, std::vector<VARIANT> args = {});

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IOleInPlaceActiveObject (GetWindow and ContextSensitiveHelp shared above)
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

private:
    // The document: an IDispatch that answers IHTMLDocument2 when it is one,
    // and its cookie property through Invoke. Counts with the fake.
    class CDocument : public IDispatch {
    public:
        explicit CDocument(CFakeWebBrowser* owner) : m_pOwner(owner) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
        STDMETHODIMP_(ULONG) AddRef() override { return m_pOwner->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return m_pOwner->Release(); }
        STDMETHODIMP GetTypeInfoCount(UINT* count) override;
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                            UINT*) override;

    private:
        CFakeWebBrowser* m_pOwner;
    } m_document{this};

    // Asks the site for a new rectangle, as the real control does.
    void RequestPosition(DISPID dispid, long value);

    // The one connection point, for DWebBrowserEvents2; counts with the fake.
    class CPoint : public IConnectionPoint {
    public:
        explicit CPoint(CFakeWebBrowser* owner) : m_pOwner(owner) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
        STDMETHODIMP_(ULONG) AddRef() override { return m_pOwner->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return m_pOwner->Release(); }
        STDMETHODIMP GetConnectionInterface(IID* iid) override;
        STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
        STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
        STDMETHODIMP Unadvise(DWORD cookie) override;
        STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    private:
        CFakeWebBrowser* m_pOwner;
    } m_point{this};
};

// Registers the fake's class factory for the WebBrowser CLSID while it lives.
// Every fake it makes stays alive (for inspection) until it is destroyed.
class CFakeBrowserRegistration {
public:
    CFakeBrowserRegistration();
    ~CFakeBrowserRegistration();
    CFakeBrowserRegistration(const CFakeBrowserRegistration&) = delete;
    CFakeBrowserRegistration& operator=(const CFakeBrowserRegistration&) = delete;

    bool Registered() const { return m_registration.IsRegistered(); }
    // Every fake made from now on moves through its site (movesThroughSite).
    void SetMovesThroughSite(bool on);
    const std::vector<std::unique_ptr<CFakeWebBrowser>>& Fakes() const;
    CFakeWebBrowser* Last() const;

private:
    CScopedClassRegistration m_registration;
};
