#include "core/PlatformUtil.h"

#include "core/Settings.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

void ShowInfoMessage(const CString& text)
{
    CWnd* main = AfxGetMainWnd();
    ::MessageBoxW(main ? main->m_hWnd : nullptr, text, kProgramCaption, MB_OK | MB_ICONINFORMATION);
}

bool IsNetworkUp()
{
    // The event notification service is optional on a system; bind it at run
    // time, from the system folder only: the program runs as administrator,
    // and a bare name would find a library planted in the program's folder first.
    using IsNetworkAliveFn = BOOL(WINAPI*)(LPDWORD);
    static IsNetworkAliveFn isNetworkAlive = [] {
        HMODULE sens = ::LoadLibraryExW(L"sensapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return sens ? reinterpret_cast<IsNetworkAliveFn>(::GetProcAddress(sens, "IsNetworkAlive")) : nullptr;
    }();
    DWORD flags = 0;
    return isNetworkAlive && isNetworkAlive(&flags);
}

bool SetWindowAlpha(HWND window, BYTE alpha)
{
    using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
    static SetLayeredFn setLayered = [] {
        HMODULE user32 = ::LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return user32 ? reinterpret_cast<SetLayeredFn>(::GetProcAddress(user32, "SetLayeredWindowAttributes"))
                      : nullptr;
    }();
    if (!setLayered)
        return false;
    ::SetLastError(0);
    ::SetWindowLongW(window, GWL_EXSTYLE, ::GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
    if (::GetLastError() != 0)
        return false;
    setLayered(window, 0xFFFFFF, alpha, LWA_ALPHA);
    return true;
}
