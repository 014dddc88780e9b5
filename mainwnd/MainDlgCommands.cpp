// The main window's commands, keys and timers: opacity, always-on-top, the
// network poll and the orderly exit.
#include "mainwnd/OrvynMainDlg.h"

#include "core/PlatformUtil.h"

void COrvynMainDlg::ApplyOpacity(int alpha)
{
    // Nothing happens where the platform has no layered windows.
    SetWindowAlpha(m_hWnd, static_cast<BYTE>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
}

void COrvynMainDlg::ApplyTopMost()
{
    bool topMost = ParseDecimal(ReadUserSetting(UserEnum_UserSetting::TopMost)) == 1;
    RECT rect = GetWindowRect();
    SetWindowPos(topMost ? HWND_TOPMOST : HWND_NOTOPMOST, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void COrvynMainDlg::ShowAndActivate()
{
    ShowWindow(SW_SHOWNORMAL);
    ShowWindow(SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
}

void COrvynMainDlg::CheckNetwork()
{
    bool up = IsNetworkUp();
    m_bNetworkUp = up;
    if (up == m_bLastNetworkUp)
        return;
    m_bLastNetworkUp = up;
    if (up)
        OnNetworkUp();
    else
        OnNetworkDown();
}

void COrvynMainDlg::OnNetworkUp()
{
    m_imgOffline.ShowWindow(SW_HIDE);
    m_browser.ShowWindow(SW_SHOW);
    m_btnMenu.ShowWindow(SW_SHOW);
    // The window comes to the front whenever the network returns.
    ShowWindow(SW_HIDE);
    ShowAndActivate();
}

void COrvynMainDlg::OnNetworkDown()
{
    // The offline picture covers the browser.
    m_imgOffline.ShowWindow(SW_SHOW);
    m_imgOffline.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_btnMenu.ShowWindow(SW_HIDE);
    CloseServiceWindows();
}

void COrvynMainDlg::ExitProgram()
{
    // TODO(settings): close an open settings dialog first (m_bSettingsOpen).
    CloseServiceWindows();
    ReportUsage(L"Exit");
    // The dialog ends with IDCANCEL and the program's modal loop returns.
    SendMessage(WM_CLOSE);
}

// Filled in by the commands work (the keyboard filter); until then the
// dialog's own pre-translation runs for every key.
BOOL COrvynMainDlg::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }
