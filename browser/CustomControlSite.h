// The site of every browser control of the program. Its host UI handler
// makes the control part of the application rather than a browser: no
// context menu, no 3-D border, no scroll bars, and the external object it is
// given as the pages' window.external.
#pragma once

#include <mshtmhst.h>

#include "framework/OleControlSite.h"

class CCustomControlSite : public COleControlSite {
public:
    // external: the pages' window.external, borrowed for the site's life;
    // null gives the pages none.
    CCustomControlSite(HWND container, IDispatch* external) : COleControlSite(container), m_pExternal(external) {}

protected:
    IUnknown* GetInterface(REFIID iid) override;

private:
    // Every answer but the external object is fixed.
    class XDocHostUIHandler : public COleInterfacePart<IDocHostUIHandler> {
    public:
        using COleInterfacePart::COleInterfacePart;
        STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override;
        STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
        STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                            IOleInPlaceUIWindow*) override;
        STDMETHODIMP HideUI() override;
        STDMETHODIMP UpdateUI() override;
        STDMETHODIMP EnableModeless(BOOL) override;
        STDMETHODIMP OnDocWindowActivate(BOOL) override;
        STDMETHODIMP OnFrameWindowActivate(BOOL) override;
        STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override;
        STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override;
        STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override;
        STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override;
        STDMETHODIMP GetExternal(IDispatch** dispatch) override;
        STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override;
        STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override;
    };

    XDocHostUIHandler m_xDocHostUIHandler{this};
    IDispatch* const m_pExternal;
};
