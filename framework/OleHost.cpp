/*
 * The host window's class procedure does all the hosting: on WM_CREATE it gets a site from the
 * installed manager, keeps one reference to it until WM_DESTROY, and keeps the control sized and
 * focused. AfxEnableControlContainer initialises OLE on the calling thread, installs a manager and
 * registers the class once per process. Keyboard messages climb the parent chain to the first host
 * that has a live control. Events search the container's sink maps from derived to base, and the
 * first match wins.
 */
#include "framework/OleHost.h"

#include <new>

#include "framework/OleControlSite.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

namespace {

COccManager* g_pOccManager = nullptr;

const wchar_t kHostClass[] = L"AxHost";

COleControlSite* SiteOf(HWND host) noexcept
{
    // The site lives in the window's one extra LONG_PTR slot, so this reads zero before WM_CREATE
    // stores it and after WM_DESTROY clears it.
    return reinterpret_cast<COleControlSite*>(::GetWindowLongPtrW(host, 0));
}

// The host window's class procedure: it owns one reference to its site from
// WM_CREATE to WM_DESTROY.
LRESULT CALLBACK AxHostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The host's parent, the dialog, becomes the site's container window.
        COleControlSite* site = g_pOccManager ? g_pOccManager->CreateSite(::GetParent(window)) : nullptr;
        if (!site)
            return -1;  // no site, no control: the dialog fails to start
        // This reference is taken before CreateControl, so the tear-down of a failed creation
        // cannot drop the count to zero and delete the site.
        site->ExternalAddRef();
        ::SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(site));
        // A control that cannot be made leaves an empty host.
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        CLSID clsid;
        if (create->lpszName && SUCCEEDED(::CLSIDFromString(create->lpszName, &clsid)))
            site->CreateControl(window, clsid);
        return 0;
    }
    case WM_SIZE:
        if (COleControlSite* site = SiteOf(window)) {
            // WM_SIZE packs the client width and height into lParam's low and high words; for
            // example, 300 by 200 gives {0, 0, 300, 200}.
            RECT rect{0, 0, LOWORD(lParam), HIWORD(lParam)};
            site->MoveControl(rect);
        }
        return 0;
    case WM_SETFOCUS:
        // Focus belongs to the control's own window.
        if (HWND control = ::GetWindow(window, GW_CHILD))
            ::SetFocus(control);
        return 0;
    case WM_DESTROY:
        if (COleControlSite* site = SiteOf(window)) {
            ::SetWindowLongPtrW(window, 0, 0);
            site->DestroyControl();
            site->ExternalRelease();
        }
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

COleControlSite* COccManager::CreateSite(HWND container) { return new (std::nothrow) COleControlSite(container); }

void AfxEnableControlContainer(COccManager* manager)
{
    // Controls are apartment objects of this (the user-interface) thread.
    // OLE stays initialised until the thread ends.
    thread_local bool oleReady = SUCCEEDED(::OleInitialize(nullptr));
    (void)oleReady;

    if (manager) {
        g_pOccManager = manager;
    } else if (!g_pOccManager) {
        // A static default manager outlives every hosted control, and a null argument never
        // replaces an installed manager.
        static COccManager s_defaultManager;
        g_pOccManager = &s_defaultManager;
    }

    static bool registered = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = AxHostWndProc;
        // This reserves the slot that SiteOf reads.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kHostClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

COccManager* AfxGetOccManager() noexcept { return g_pOccManager; }

COleControlSite* AfxGetControlSite(HWND host) noexcept
{
    wchar_t className[16] = {};
    if (!host || !::GetClassNameW(host, className, 16) || ::lstrcmpiW(className, kHostClass) != 0)
        return nullptr;
    COleControlSite* site = SiteOf(host);
    return site && site->GetControlUnknown() ? site : nullptr;
}

bool AfxPreTranslateControlMessage(MSG* msg)
{
    if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return false;
    // The first host found decides the message, even when its control declines it.
    for (HWND window = msg->hwnd; window; window = ::GetParent(window)) {
        if (COleControlSite* site = AfxGetControlSite(window))
            return site->TranslateAccelerator(msg);
    }
    return false;
}

bool AfxDispatchControlEvent(CWnd* container, UINT controlId, DISPID dispid, DISPPARAMS* params)
{
    if (!container)
        return false;
    // The base map of CWnd has a null base, which ends the walk.
    for (const AfxEventSinkMap* map = container->GetEventSinkMap(); map; map = map->base ? map->base() : nullptr) {
        // Each entries array ends with a null-thunk terminator.
        for (const AfxEventSinkEntry* entry = map->entries; entry->thunk; ++entry) {
            if (entry->controlId == controlId && entry->dispid == dispid) {
                entry->thunk(container, params);
                return true;
            }
        }
    }
    return false;
}

const AfxEventSinkMap* CWnd::GetThisEventSinkMap()
{
    static const AfxEventSinkEntry entries[] = {{0, 0, nullptr}};
    static const AfxEventSinkMap map = {nullptr, entries};
    return &map;
}

const AfxEventSinkMap* CWnd::GetEventSinkMap() const { return GetThisEventSinkMap(); }
