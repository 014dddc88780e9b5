#include "framework/OleHost.h"

#include <windows.h>

#include "framework/WinApp.h"

void AfxEnableControlContainer()
{
    static bool registered = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"AxHost";
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}
