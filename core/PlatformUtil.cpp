#include "core/PlatformUtil.h"

#include <sensapi.h>

#include "core/Settings.h"
#include "framework/Handles.h"
#include "framework/SystemFunction.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

void ShowInfoMessage(const CString& text)
{
    CWnd* main = AfxGetMainWnd();
    ::MessageBoxW(main ? main->m_hWnd : nullptr, text, kProgramCaption, MB_OK | MB_ICONINFORMATION);
}

namespace {
NetworkProbe g_networkProbe = nullptr;
TrayNotifier g_trayNotifier = nullptr;

DWORD WINAPI LoadNetworkCheckLibrary(void*)
{
    ::LoadLibraryExW(L"sensapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return 0;
}
}

TrayNotifier SetTrayNotifier(TrayNotifier notifier)
{
    TrayNotifier previous = g_trayNotifier;
    g_trayNotifier = notifier;
    return previous;
}

BOOL NotifyTray(DWORD message, NOTIFYICONDATAW* data)
{
    return g_trayNotifier ? g_trayNotifier(message, data) : ::Shell_NotifyIconW(message, data);
}

NetworkProbe SetNetworkProbe(NetworkProbe probe)
{
    NetworkProbe previous = g_networkProbe;
    g_networkProbe = probe;
    return previous;
}

void PrepareNetworkCheck()
{
    // Its first call loads the event notification service's library and
    // those it needs: that happens on a thread of its own, beside whatever
    // the caller does meanwhile. The library stays, as the check keeps it.
    CHandle thread(::CreateThread(nullptr, 0, LoadNetworkCheckLibrary, nullptr, 0, nullptr));
}

bool IsNetworkUp()
{
    if (g_networkProbe)
        return g_networkProbe();
    // The event notification service is optional on a system: bound at run
    // time, and from the system folder only, never from the program's own.
    static const auto isNetworkAlive = SYSTEM_FUNCTION(L"sensapi.dll", IsNetworkAlive);
    DWORD flags = 0;
    return isNetworkAlive && isNetworkAlive(&flags);
}

bool SetWindowAlpha(HWND window, BYTE alpha)
{
    static const auto setLayered = SYSTEM_FUNCTION(L"user32.dll", SetLayeredWindowAttributes);
    if (!setLayered)
        return false;
    ::SetLastError(0);
    ::SetWindowLongW(window, GWL_EXSTYLE, ::GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
    if (::GetLastError() != 0)
        return false;
    setLayered(window, 0xFFFFFF, alpha, LWA_ALPHA);
    return true;
}
