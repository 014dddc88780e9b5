// The floor of the start-up, memory and idle figures: the least a Win32
// program does to show the platform's WebBrowser control in a dialog. The
// system's own ActiveX host window class ("AtlAxWin", registered by
// AtlAxWinInit of atl.dll) creates the control from the CLSID in its window
// text. Built with FLOOR_BARE it shows the same dialog without the control.
#include <windows.h>
#include <ole2.h>
#include <exdisp.h>

namespace {

const int kFloorTemplate = 101;
const int kBareTemplate = 102;

const int kBrowserId = 1000;

#ifndef FLOOR_BARE
// A floor without its browser would measure nothing: it then ends before
// its window shows, and the launcher reports no start-up.
bool HostsControl(HWND dialog)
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
    browser->Release();
    return true;
}
#endif

INT_PTR CALLBACK FloorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
#ifndef FLOOR_BARE
        if (!HostsControl(dialog))
            ::ExitProcess(3);  // before the dialog is shown
#endif
        return TRUE;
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
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(kFloorTemplate), nullptr, FloorDialogProc, 0);
    ::OleUninitialize();
#endif
    return 0;
}
