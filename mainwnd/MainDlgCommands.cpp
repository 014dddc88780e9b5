// The main window's commands, keys, timers and system commands: opacity,
// always-on-top, the settings re-apply, the quick-link panel, the network
// poll and the orderly exit. Each reads the stored settings it needs once.
#include "mainwnd/OrvynMainDlg.h"

#include "core/PlatformUtil.h"
#include "core/ProgramMessages.h"
#include "core/ServiceLinks.h"
#include "framework/WinApp.h"
#include "res/resource.h"

// ---- Window state --------------------------------------------------------

void COrvynMainDlg::ApplyOpacity(int alpha)
{
    // Nothing happens where the platform has no layered windows.
    SetWindowAlpha(m_hWnd, static_cast<BYTE>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
}

void COrvynMainDlg::ApplyTopMost(bool topMost)
{
    const RECT rect = GetWindowRect();
    // Only the band changes. Activating the window here would take the focus
    // from the settings dialog whose Apply asked for it.
    SetWindowPos(topMost ? HWND_TOPMOST : HWND_NOTOPMOST, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void COrvynMainDlg::ToggleTopMost()
{
    const bool topMost = !CUserSettings::Read().IsTopMost();
    WriteUserSetting(UserEnum_UserSetting::TopMost, topMost ? L"1" : L"0");
    ApplyTopMost(topMost);
}

void COrvynMainDlg::ShowAndActivate()
{
    ShowWindow(SW_SHOWNORMAL);
    ShowWindow(SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
}

// The slider's messages are posted: its position now is the latest value.
LRESULT COrvynMainDlg::OnSliderMoving(WPARAM controlId, LPARAM)
{
    if (controlId == IDC_SLIDER_OPACITY)
        ApplyOpacity(m_face.m_sliderOpacity.GetPosition());
    return 0;
}

LRESULT COrvynMainDlg::OnSliderMoved(WPARAM controlId, LPARAM)
{
    if (controlId == IDC_SLIDER_OPACITY) {
        CString value;
        value.Format(L"%d", m_face.m_sliderOpacity.GetPosition());
        WriteUserSetting(UserEnum_UserSetting::Opacity, value);
    }
    return 0;
}

// ---- Settings ------------------------------------------------------------

void COrvynMainDlg::OpenSettingsDialog()
{
    // The tray still reaches this window while the dialog runs its own loop.
    if (m_bSettingsOpen)
        return;
    m_bSettingsOpen = true;
    const RECT rect = GetWindowRect();
    m_settingDlg.SetOwnerRect(rect.left, rect.top, rect.right, rect.bottom);
    const INT_PTR result = m_settingDlg.DoModal();
    m_bSettingsOpen = false;
    if (result == IDOK && m_settingDlg.IsChanged())
        SendMessage(WM_SETTINGS_CHANGED);
}

LRESULT COrvynMainDlg::OnSettingsChanged(WPARAM, LPARAM)
{
    const CUserSettings settings = CUserSettings::Read();
    ApplyTopMost(settings.IsTopMost());
    ApplyOpacity(settings.WindowOpacity());
    ShowLoggedInControls(IsLoggedInState(), settings);
    ApplySkin(false, settings);
    UpdateBackground(IsLoggedInState(), settings);
    Invalidate(TRUE);
    // The hosted pages reload with the new skin.
    NavigateMain(DoGetAppInfo(UserEnum_AppInfo::Signup) + settings.skin);
    return 0;
}

// ---- Quick-link panel ----------------------------------------------------

void COrvynMainDlg::ToggleQuickLinkPanel()
{
    // The marks come from the stored list each time the panel opens.
    m_quickLinks.CheckPanelIcons(CUserSettings::Read().shownLinks);
    ExpandQuickLinkPanel(!m_quickLinks.IsExpanded());
}

void COrvynMainDlg::ApplyQuickLinkChoice()
{
    // The bar follows the panel's id order, not the order of clicking.
    CStringArray shown, hidden;
    m_quickLinks.TakeChoice(shown, hidden);
    WriteQuickLinks(shown, hidden);
    const CUserSettings settings = CUserSettings::Read();
    ShowLoggedInControls(IsLoggedInState(), settings);
    m_quickLinks.LoadQuickLinkButtons(settings.skin, settings.shownLinks);
    ExpandQuickLinkPanel(false);
}

// ---- Network -------------------------------------------------------------

void COrvynMainDlg::CheckNetwork()
{
    const bool up = IsNetworkUp();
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
    m_service.Show(true);
    m_face.ShowOffline(false);
    // At the start the window is still being dressed: ShowDressed shows it
    // once it is painted and opaque.
    if (m_bStarting)
        return;
    // The window comes to the front whenever the network returns, also from the tray.
    ShowWindow(SW_HIDE);
    ShowAndActivate();
}

void COrvynMainDlg::OnNetworkDown()
{
    m_face.ShowOffline(true);
    CloseServiceWindows();
}

// ---- Exit ----------------------------------------------------------------

void COrvynMainDlg::ExitProgram()
{
    // A modal child runs its own loop inside this window's: that loop must
    // end before this one can return.
    if (m_bSettingsOpen && ::IsWindow(m_settingDlg.m_hWnd))
        ::SendMessageW(m_settingDlg.m_hWnd, WM_CLOSE, 0, 0);
    if (::IsWindow(m_popupDlg.m_hWnd))
        ::SendMessageW(m_popupDlg.m_hWnd, WM_CLOSE, 0, 0);
    CloseServiceWindows();
    ReportUsage(L"Exit");
    // The dialog ends with IDCANCEL and the program's modal loop returns;
    // OnDestroy waits for the report once the window is off the screen.
    SendMessage(WM_CLOSE);
}

// ---- Commands --------------------------------------------------------------

void COrvynMainDlg::OnBtnClose() { ShowWindow(SW_HIDE); }
void COrvynMainDlg::OnBtnMinimize() { ShowWindow(SW_MINIMIZE); }
void COrvynMainDlg::OnBtnMenu() { m_tray.ShowMainMenu(); }
void COrvynMainDlg::OnBtnQuick() { ToggleQuickLinkPanel(); }

void COrvynMainDlg::OnQuickLink(UINT id)
{
    if (CxSkinButton* button = m_quickLinks.QuickLinkButton(id))
        OpenServicePage(button->Tag);
}

void COrvynMainDlg::OnPanelIcon(UINT id)
{
    // The clicked icon has toggled already; nothing is stored here.
    if (CxSkinButton* icon = m_quickLinks.PanelIcon(id))
        m_quickLinks.EnforceLimit(*icon);
}

void COrvynMainDlg::OnQuickDone() { ApplyQuickLinkChoice(); }
void COrvynMainDlg::OnLogin() { Login(); }
void COrvynMainDlg::OnLogout() { Logout(); }
void COrvynMainDlg::OnPhoneInfo() { OpenPhoneInfo(); }
void COrvynMainDlg::OnQuickClose() { ExpandQuickLinkPanel(false); }
void COrvynMainDlg::OnHideWindow() { ShowWindow(SW_HIDE); }
void COrvynMainDlg::OnToggleTopMost() { ToggleTopMost(); }
void COrvynMainDlg::OnOpenWindow() { ShowAndActivate(); }
void COrvynMainDlg::OnExit() { ExitProgram(); }
void COrvynMainDlg::OnSettings() { OpenSettingsDialog(); }
void COrvynMainDlg::OnServiceZone() { OpenServicePage(DoGetAppInfo(UserEnum_AppInfo::ServiceZone)); }
void COrvynMainDlg::OnFaq() { OpenServicePage(DoGetAppInfo(UserEnum_AppInfo::Faq)); }
void COrvynMainDlg::OnQandA() { OpenServicePage(DoGetAppInfo(UserEnum_AppInfo::QandA)); }
void COrvynMainDlg::OnAutoSignup() { OpenServicePage(DoGetAppInfo(UserEnum_AppInfo::AutoSignup)); }
void COrvynMainDlg::OnPhoneColor() { OpenServicePage(DoGetAppInfo(UserEnum_AppInfo::PhoneColor)); }

// A diagnostic: the folder every relative path is taken from.
void COrvynMainDlg::OnShowCurrentDirectory()
{
    wchar_t folder[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    CWinApp* app = AfxGetApp();
    ::MessageBoxW(m_hWnd, folder, app ? app->m_strAppName.GetString() : L"", MB_OK);
}

// ---- Keys, system commands, mouse and timers -------------------------------

BOOL COrvynMainDlg::PreTranslateMessage(MSG* msg)
{
    const bool keyDown = msg->message == WM_KEYDOWN;
    if (keyDown && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // Kept from the dialog manager, which would end the dialog; the page still gets them.
        return AfxPreTranslateControlMessage(msg);
    }
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F4) {
        ShowWindow(SW_HIDE);
        return TRUE;
    }
    if (keyDown && msg->wParam == VK_F1) {
        ShowInfoMessage(CString());
        return AfxPreTranslateControlMessage(msg);
    }
    return CDialog::PreTranslateMessage(msg);
}

void COrvynMainDlg::OnSysCommand(UINT id, LPARAM)
{
    // The taskbar's close only puts the window away; ExitProgram ends the program.
    if ((id & 0xFFF0) == SC_CLOSE) {
        ShowWindow(SW_HIDE);
        return;
    }
    Default();
}

void COrvynMainDlg::OnTimer(UINT_PTR id)
{
    if (id == kNetworkTimer)
        CheckNetwork();
    else if (id == CTrayIcon::kClickTimer)
        OnTrayRequest(m_tray.OnClickTimer());
    Default();
}

namespace {

// The corner the window comes back to. A minimised window sits far off the
// screen, and storing that would lose the user's place at the next start.
POINT RestoredCorner(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!::IsIconic(window) || !::GetWindowPlacement(window, &placement))
        return POINT{rect.left, rect.top};
    // The restored rectangle counts from its monitor's work area.
    POINT corner{placement.rcNormalPosition.left, placement.rcNormalPosition.top};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        corner.x += monitor.rcWork.left - monitor.rcMonitor.left;
        corner.y += monitor.rcWork.top - monitor.rcMonitor.top;
    }
    return corner;
}

}  // namespace

void COrvynMainDlg::OnDestroy()
{
    const POINT corner = RestoredCorner(m_hWnd);
    WriteStartUpPosition(corner.x, corner.y);
    Default();
    if (m_tray.IsAdded())
        m_tray.Remove();
    KillTimer(kNetworkTimer);
    KillTimer(CTrayIcon::kClickTimer);
    // Off the screen now: an "Exit", or a "Start" still under way, may take
    // the rest of the library's bound.
    m_usage.WaitForReports(kUsageReportWaitMs);
}
