// Hosting ActiveX controls placed by dialog templates.
//
// How it fits together:
// - A template places a control as a child of class "AxHost" whose window
//   text is the control's CLSID. AfxEnableControlContainer registers that
//   class (and initialises OLE on the thread); it must run before the first
//   dialog that hosts a control is created.
// - The host window asks the installed control-container manager for a site
//   (COccManager::CreateSite), creates the control, gives it the site and
//   activates it in place over the host's client area, and keeps it sized
//   with the host. When the host window is destroyed the site tears the
//   control down (OleControlSite.h has the order).
// - The host window has no C++ object of its own: its class procedure does
//   the hosting, so a wrapper (CWebBrowser2) binds to it by DDX_Control like
//   to any other control, and reaches the control through AfxGetControlSite.
// - The control's events arrive at the site's sink and go to the dialog's
//   event sink map, matched by control id and dispatch id.
#pragma once

#include <windows.h>
#include <ole2.h>

class CWnd;
class COleControlSite;

// Makes the sites of hosted controls. A program installs its own manager to
// hand out its own site class.
class COccManager {
public:
    COccManager() = default;
    COccManager(const COccManager&) = delete;
    COccManager& operator=(const COccManager&) = delete;
    virtual ~COccManager() = default;

    // A new site (no references yet) for a control inside the container
    // window, or null when none can be made: the control is then not created.
    virtual COleControlSite* CreateSite(HWND container);
};

// Enables control hosting with the given manager, which must live as long as
// any hosted control. Null keeps the installed manager, or installs the
// framework's plain one when there is none yet.
void AfxEnableControlContainer(COccManager* manager = nullptr);
COccManager* AfxGetOccManager() noexcept;

// The site of the control in a host window, or null (not a host window, or
// the control could not be created).
COleControlSite* AfxGetControlSite(HWND host) noexcept;

// ---------------------------------------------------------------------------
// Event sink maps: a dialog lists the control events it handles.
//
//   BEGIN_EVENTSINK_MAP(CMyDlg, CDialog)
//       ON_EVENT(CMyDlg, IDC_WEB_BROWSER, 259, OnDocumentComplete)
//   END_EVENTSINK_MAP()
//
// A handler is void OnX(DISPPARAMS* params); AfxEventArg gives the arguments
// in their declared order. Only the listed control id's events reach it.

using AfxEventThunk = void (*)(CWnd* self, DISPPARAMS* params);

struct AfxEventSinkEntry {
    UINT controlId;
    DISPID dispid;
    AfxEventThunk thunk;
};

struct AfxEventSinkMap {
    const AfxEventSinkMap* (*base)();
    const AfxEventSinkEntry* entries;
};

template <class T, void (T::*Handler)(DISPPARAMS*)>
void AfxThunkEvent(CWnd* self, DISPPARAMS* params)
{
    (static_cast<T*>(self)->*Handler)(params);
}

// The argument at a declared position (DISPPARAMS holds them last first), or
// null when the event carries fewer.
inline VARIANT* AfxEventArg(DISPPARAMS* params, UINT position) noexcept
{
    if (!params || position >= params->cArgs)
        return nullptr;
    return &params->rgvarg[params->cArgs - 1 - position];
}

#define DECLARE_EVENTSINK_MAP()                                     \
public:                                                             \
    static const AfxEventSinkMap* GetThisEventSinkMap();            \
    const AfxEventSinkMap* GetEventSinkMap() const override;        \
protected:

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                            \
    const AfxEventSinkMap* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
    const AfxEventSinkMap* theClass::GetThisEventSinkMap()                                  \
    {                                                                                       \
        using TheBaseClass = baseClass;                                                     \
        static const AfxEventSinkEntry entries[] = {

// void handler(DISPPARAMS*) for event dispid of control id
#define ON_EVENT(theClass, id, dispid, handler) \
    {id, dispid, &AfxThunkEvent<theClass, &theClass::handler>},

#define END_EVENTSINK_MAP()                                                                 \
            {0, 0, nullptr}};                                                               \
        static const AfxEventSinkMap map = {&TheBaseClass::GetThisEventSinkMap, entries};   \
        return &map;                                                                        \
    }

// Offers a keyboard message to the hosted control that contains its window,
// so the control's own keys (Tab within a page, Ctrl+C) work inside dialogs;
// true when the control took it. Modal loops call it after
// PreTranslateMessage and before the dialog manager.
bool AfxPreTranslateControlMessage(MSG* msg);

// Sends an event to the handler that the window's event sink map lists for
// the control id and dispatch id; false when none does.
bool AfxDispatchControlEvent(CWnd* container, UINT controlId, DISPID dispid, DISPPARAMS* params);
