// The main window in the tray: its icon, the icon's clicks, and the two menus.
#include "mainwnd/OrvynMainDlg.h"

#include <shellapi.h>

#include <cwchar>

#include "core/PlatformUtil.h"
#include "core/ProgramMessages.h"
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
    data.uID = COrvynMainDlg::kTrayIconId;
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
        filter(window, COrvynMainDlg::s_nTaskbarCreatedMessage, MSGFLT_ALLOW, nullptr);
}

}  // namespace

const UINT COrvynMainDlg::s_nTaskbarCreatedMessage = ::RegisterWindowMessageW(L"TaskbarCreated");

void COrvynMainDlg::RefreshTrayIcon()
{
    NOTIFYICONDATAW data = TrayIconData(m_hWnd);
    NotifyTray(NIM_DELETE, &data);

    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_TRAYNOTIFY;
    // The cookie itself: at a login the flag is set only after this call.
    data.hIcon = LoadTrayIcon(IsLoggedIn() && m_bNetworkUp ? IDI_TRAY_ONLINE : IDI_TRAY_OFFLINE);
    // The program caption, which the window takes as its title only after
    // the first icon is added.
    ::wcsncpy(data.szTip, kProgramCaption, ARRAYSIZE(data.szTip) - 1);
    NotifyTray(NIM_ADD, &data);
    m_bTrayIconAdded = true;
    AllowTaskbarCreated(m_hWnd);

    SetWindowIcons();
}

void COrvynMainDlg::SetWindowIcons()
{
    // Only a change is sent: setting the icon the window already has changes
    // nothing, yet costs some milliseconds under Wine, which hands the window
    // manager a fresh copy of it, and every tray refresh sets it again.
    for (WPARAM size : {ICON_BIG, ICON_SMALL}) {
        if (reinterpret_cast<HICON>(SendMessage(WM_GETICON, size)) != m_hIcon)
            SendMessage(WM_SETICON, size, reinterpret_cast<LPARAM>(m_hIcon));
    }
}

void COrvynMainDlg::RemoveTrayIcon()
{
    NOTIFYICONDATAW data = TrayIconData(m_hWnd);
    NotifyTray(NIM_DELETE, &data);
    m_bTrayIconAdded = false;
}

// A program that lives in the tray is unreachable without its icon.
LRESULT COrvynMainDlg::OnTaskbarCreated(WPARAM, LPARAM)
{
    if (m_bTrayIconAdded)
        RefreshTrayIcon();
    return 0;
}

LRESULT COrvynMainDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDBLCLK:
        m_bTrayClickPending = false;
        ShowAndActivate();
        break;
    case WM_LBUTTONDOWN:
        // A single click waits until no double click can follow.
        if (m_bTrayClickPending) {
            m_bTrayClickPending = false;
            KillTimer(kTrayClickTimer);
        } else {
            m_bTrayClickPending = true;
            SetTimer(kTrayClickTimer, ::GetDoubleClickTime());
        }
        break;
    case WM_RBUTTONDOWN:
        ShowTrayMenu();
        break;
    default:
        break;
    }
    return 0;
}

void COrvynMainDlg::OnTrayClickTimer()
{
    KillTimer(kTrayClickTimer);
    if (m_bTrayClickPending) {
        m_bTrayClickPending = false;
        ShowTrayMenu();
    }
}

void COrvynMainDlg::ShowTrayMenu()
{
    CMenu menu;
    HMENU popup = menu.LoadMenu(AfxGetResourceHandle(), IDR_TRAY_MENU) ? menu.GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    if (m_bLoggedIn) {
        ::EnableMenuItem(popup, ID_TRAY_LOGIN, MF_BYCOMMAND | MF_GRAYED);
    } else {
        ::EnableMenuItem(popup, ID_TRAY_LOGOUT, MF_BYCOMMAND | MF_GRAYED);
        ::EnableMenuItem(popup, ID_TRAY_SETTINGS, MF_BYCOMMAND | MF_GRAYED);
    }
    if (ParseDecimal(ReadUserSetting(UserEnum_UserSetting::TopMost)) == 1)
        ::CheckMenuItem(popup, ID_TRAY_TOPMOST, MF_BYCOMMAND | MF_CHECKED);

    POINT cursor{};
    ::GetCursorPos(&cursor);
    // Foreground first, or the menu stays open when the user clicks elsewhere.
    ::SetForegroundWindow(m_hWnd);
    ::TrackPopupMenu(popup, TPM_RIGHTALIGN, cursor.x, cursor.y, 0, m_hWnd, nullptr);
    // Switches the task away from the menu, so the next tray click opens a fresh one.
    PostMessage(WM_NULL);
}

void COrvynMainDlg::ShowMainMenu()
{
    CMenu menu;
    HMENU popup = menu.LoadMenu(AfxGetResourceHandle(), IDR_MAIN_MENU) ? menu.GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr);
}
