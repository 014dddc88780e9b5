#include "mainwnd/TrayIcon.h"

#include <shellapi.h>

#include <cwchar>

#include "core/PlatformUtil.h"
#include "core/ProgramMessages.h"
#include "core/Settings.h"
#include "framework/Handles.h"
#include "framework/SystemFunction.h"
#include "framework/WinApp.h"
#include "res/resource.h"

namespace {

// The whole current structure: the shell reads as much of it as cbSize says.
static_assert(sizeof(NOTIFYICONDATAW) == 956, "the tray icon's structure is the 956-byte one");

NOTIFYICONDATAW TrayIconData(HWND window)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = CTrayIcon::kIconId;
    return data;
}

// Tray-sized and shared, so there is nothing to destroy.
HICON LoadTrayIcon(UINT id)
{
    return static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                           ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                           LR_SHARED));
}

// The program runs elevated, and Explorer does not: without leave, the
// system drops Explorer's broadcast on its way to this window. Bound at run
// time, as systems before it lack the call.
void AllowTaskbarCreated(HWND window)
{
    static const auto filter = SYSTEM_FUNCTION(L"user32.dll", ChangeWindowMessageFilterEx);
    if (filter)
        filter(window, CTrayIcon::s_nTaskbarCreatedMessage, MSGFLT_ALLOW, nullptr);
}

}  // namespace

const UINT CTrayIcon::s_nTaskbarCreatedMessage = ::RegisterWindowMessageW(L"TaskbarCreated");

void CTrayIcon::Refresh(bool online)
{
    EndRefresh();
    AddAfresh(online);
}

void CTrayIcon::BeginRefresh(bool online)
{
    EndRefresh();
    m_bRefreshOnline = online;
    m_refreshThread.Attach(::CreateThread(nullptr, 0, RefreshThread, this, 0, nullptr));
    if (m_refreshThread.IsNull())
        AddAfresh(online);
}

void CTrayIcon::EndRefresh()
{
    if (m_refreshThread.IsNull())
        return;
    ::WaitForSingleObject(m_refreshThread, INFINITE);
    m_refreshThread.Close();
}

DWORD WINAPI CTrayIcon::RefreshThread(void* tray)
{
    auto* self = static_cast<CTrayIcon*>(tray);
    self->AddAfresh(self->m_bRefreshOnline);
    return 0;
}

void CTrayIcon::AddAfresh(bool online)
{
    NOTIFYICONDATAW data = TrayIconData(m_hWnd);
    NotifyTray(NIM_DELETE, &data);

    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_TRAYNOTIFY;
    data.hIcon = LoadTrayIcon(online ? IDI_TRAY_ONLINE : IDI_TRAY_OFFLINE);
    // The program caption, which the window takes as its title only after
    // the first icon is added.
    ::wcsncpy(data.szTip, kProgramCaption, ARRAYSIZE(data.szTip) - 1);
    NotifyTray(NIM_ADD, &data);
    m_bAdded = true;
    AllowTaskbarCreated(m_hWnd);
}

void CTrayIcon::Remove()
{
    EndRefresh();
    NOTIFYICONDATAW data = TrayIconData(m_hWnd);
    NotifyTray(NIM_DELETE, &data);
    m_bAdded = false;
}

CTrayIcon::Request CTrayIcon::OnNotify(LPARAM mouseMessage)
{
    switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONDBLCLK:
        m_bClickPending = false;
        return Request::OpenWindow;
    case WM_LBUTTONDOWN:
        // A single click waits until no double click can follow.
        if (m_bClickPending) {
            m_bClickPending = false;
            ::KillTimer(m_hWnd, kClickTimer);
        } else {
            m_bClickPending = true;
            ::SetTimer(m_hWnd, kClickTimer, ::GetDoubleClickTime(), nullptr);
        }
        return Request::None;
    case WM_RBUTTONDOWN:
        return Request::ShowMenu;
    default:
        return Request::None;
    }
}

CTrayIcon::Request CTrayIcon::OnClickTimer()
{
    ::KillTimer(m_hWnd, kClickTimer);
    if (!m_bClickPending)
        return Request::None;
    m_bClickPending = false;
    return Request::ShowMenu;
}

void CTrayIcon::ShowTrayMenu(bool loggedIn, bool topMost)
{
    CMenu menu;
    HMENU popup = menu.LoadMenu(AfxGetResourceHandle(), IDR_TRAY_MENU) ? menu.GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    if (loggedIn) {
        ::EnableMenuItem(popup, ID_TRAY_LOGIN, MF_BYCOMMAND | MF_GRAYED);
    } else {
        ::EnableMenuItem(popup, ID_TRAY_LOGOUT, MF_BYCOMMAND | MF_GRAYED);
        ::EnableMenuItem(popup, ID_TRAY_SETTINGS, MF_BYCOMMAND | MF_GRAYED);
    }
    if (topMost)
        ::CheckMenuItem(popup, ID_TRAY_TOPMOST, MF_BYCOMMAND | MF_CHECKED);

    POINT cursor{};
    ::GetCursorPos(&cursor);
    // Foreground first, or the menu stays open when the user clicks elsewhere.
    ::SetForegroundWindow(m_hWnd);
    ::TrackPopupMenu(popup, TPM_RIGHTALIGN, cursor.x, cursor.y, 0, m_hWnd, nullptr);
    // Switches the task away from the menu, so the next tray click opens a fresh one.
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

void CTrayIcon::ShowMainMenu()
{
    CMenu menu;
    HMENU popup = menu.LoadMenu(AfxGetResourceHandle(), IDR_MAIN_MENU) ? menu.GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr);
}
