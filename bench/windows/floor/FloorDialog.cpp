// The floor of the start-up, memory and idle figures: the least a Win32
// program does to do the main window's job. It shows the platform's
// WebBrowser control in a dialog and navigates it to the same home page, on
// the same site, as the program's first navigation; it puts an icon in the
// tray and takes it out at exit; and its manifest asks for the common
// controls 6, as the program's does. The system's own ActiveX host window
// class ("AtlAxWin", registered by AtlAxWinInit of atl.dll) creates the
// control from the CLSID in its window text. Built with FLOOR_BARE it shows
// the same dialog with none of that, for scale. Built with FLOOR_CONTROLS it
// also has the main window's other controls, each drawn as one grey
// rectangle, and folds its bottom away as the main window does at start: what
// those controls cost the platform, without any of the program's work.
#include <windows.h>
#include <ole2.h>
#include <exdisp.h>
#include <shellapi.h>

#ifndef FLOOR_BARE
#include "Deployment.h"
#endif

namespace {

const int kFloorTemplate = 101;
const int kBareTemplate = 102;
const int kControlsTemplate = 103;
#ifdef FLOOR_CONTROLS
const int kTemplate = kControlsTemplate;
#else
const int kTemplate = kFloorTemplate;
#endif

#ifndef FLOOR_BARE
const int kBrowserId = 1000;
const UINT kTrayIconId = 1;
const UINT kTrayMessage = WM_APP + 1;

// The program's home page with no settings stored: its default skin.
const wchar_t kHomePage[] = L"http://" ORVYN_HOST_CLIENT L"/?Skin=TypeA";

// A floor that loads no page would measure less than the job: without its
// browser or its first navigation it ends before its window shows, and the
// launcher reports no start-up.
bool NavigatesHome(HWND dialog)
{
    using AtlAxGetControlFn = HRESULT(WINAPI*)(HWND, IUnknown**);
    HMODULE atl = ::GetModuleHandleW(L"atl.dll");
    auto getControl = atl ? reinterpret_cast<AtlAxGetControlFn>(::GetProcAddress(atl, "AtlAxGetControl")) : nullptr;
    IUnknown* control = nullptr;
    if (!getControl || FAILED(getControl(::GetDlgItem(dialog, kBrowserId), &control)) || !control)
        return false;
    IWebBrowser2* browser = nullptr;
    control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
    control->Release();
    if (!browser)
        return false;
    BSTR url = ::SysAllocString(kHomePage);
    const HRESULT navigated = url ? browser->Navigate(url, nullptr, nullptr, nullptr, nullptr) : E_OUTOFMEMORY;
    ::SysFreeString(url);
    browser->Release();
    return SUCCEEDED(navigated);
}

NOTIFYICONDATAW TrayIconData(HWND dialog)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = dialog;
    data.uID = kTrayIconId;
    return data;
}

void AddTrayIcon(HWND dialog)
{
    NOTIFYICONDATAW data = TrayIconData(dialog);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    ::lstrcpynW(data.szTip, L"Floor", ARRAYSIZE(data.szTip));
    ::Shell_NotifyIconW(NIM_ADD, &data);
}

void RemoveTrayIcon(HWND dialog)
{
    NOTIFYICONDATAW data = TrayIconData(dialog);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
}
#endif

INT_PTR CALLBACK FloorDialogProc(HWND dialog, UINT message, WPARAM wParam, [[maybe_unused]] LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
#ifndef FLOOR_BARE
        if (!NavigatesHome(dialog))
            ::ExitProcess(3);  // before the dialog is shown
        AddTrayIcon(dialog);
#endif
#ifdef FLOOR_CONTROLS
        {
            // The quick-link panel's 100 pixels are cut off, as at the main window's start.
            RECT rect;
            ::GetWindowRect(dialog, &rect);
            ::SetWindowPos(dialog, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top - 100,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
#endif
        return TRUE;
#ifdef FLOOR_CONTROLS
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        ::FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
        return TRUE;
    }
#endif
#ifndef FLOOR_BARE
    case WM_DESTROY:
        RemoveTrayIcon(dialog);
        break;
#endif
    case WM_CLOSE:
        ::EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
#ifdef FLOOR_BARE
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(kBareTemplate), nullptr, FloorDialogProc, 0);
#else
    ::OleInitialize(nullptr);
    HMODULE atl = ::LoadLibraryExW(L"atl.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    using AtlAxWinInitFn = BOOL(WINAPI*)();
    auto init = atl ? reinterpret_cast<AtlAxWinInitFn>(::GetProcAddress(atl, "AtlAxWinInit")) : nullptr;
    if (!init || !init())
        return 2;  // no host window class: nothing to measure
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(kTemplate), nullptr, FloorDialogProc, 0);
    ::OleUninitialize();
#endif
    return 0;
}
