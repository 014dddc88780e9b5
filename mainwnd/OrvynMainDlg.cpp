// The main window's maps, its start sequence, and what ties its parts
// together: the look, the browser's events, the tray.
#include "mainwnd/OrvynMainDlg.h"

#include <exdispid.h>

#include "core/PlatformUtil.h"
#include "core/ProgramMessages.h"
#include "core/ServiceLinks.h"
#include "core/SkinPaths.h"
#include "framework/Dpi.h"
#include "framework/WinApp.h"
#include "res/resource.h"

const wchar_t kBrokenPictureMessage[] =
    L"\r\n이미지 파일이 손상되었습니다.\r\n설치 프로그램을 다시 설치하시기 바랍니다.";

BEGIN_MESSAGE_MAP(COrvynMainDlg, CBorderlessDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_DESTROY()
    ON_WM_SYSCOMMAND()
    ON_WM_TIMER()
    ON_MESSAGE(WM_MAIN_EXIT_REQUEST, OnMainExitRequest)
    ON_MESSAGE(WM_DPICHANGED, OnDpiChanged)
    ON_MESSAGE(WM_TRAYNOTIFY, OnTrayNotify)
    ON_MESSAGE(WM_SETTINGS_CHANGED, OnSettingsChanged)
    ON_MESSAGE(WM_SLIDER_MOVING, OnSliderMoving)
    ON_MESSAGE(WM_SLIDER_MOVED, OnSliderMoved)
    ON_REGISTERED_MESSAGE(CTrayIcon::s_nTaskbarCreatedMessage, OnTaskbarCreated)
    ON_COMMAND(IDC_BTN_CLOSE, OnBtnClose)
    ON_COMMAND(IDC_BTN_MINIMIZE, OnBtnMinimize)
    ON_COMMAND(IDC_BTN_MENU, OnBtnMenu)
    ON_COMMAND(IDC_BTN_QUICK, OnBtnQuick)
    ON_COMMAND_RANGE(IDC_QUICKLINK_FIRST, IDC_QUICKLINK_LAST, OnQuickLink)
    ON_COMMAND_RANGE(IDC_PANEL_ICON_FIRST, IDC_PANEL_ICON_LAST, OnPanelIcon)
    ON_COMMAND(IDC_BTN_QUICK_DONE, OnQuickDone)
    ON_COMMAND(IDC_BTN_QUICK_CLOSE, OnQuickClose)
    ON_COMMAND(ID_TRAY_LOGIN, OnLogin)
    ON_COMMAND(ID_TRAY_LOGOUT, OnLogout)
    ON_COMMAND(ID_MENU_LOGOUT, OnLogout)
    ON_COMMAND(ID_MENU_PHONEINFO, OnPhoneInfo)
    ON_COMMAND(ID_TRAY_SETTINGS, OnSettings)
    ON_COMMAND(ID_MENU_SETTINGS, OnSettings)
    ON_COMMAND(ID_TRAY_HIDE, OnHideWindow)
    ON_COMMAND(ID_MENU_HIDE, OnHideWindow)
    ON_COMMAND(ID_TRAY_TOPMOST, OnToggleTopMost)
    ON_COMMAND(ID_TRAY_OPEN, OnOpenWindow)
    ON_COMMAND(ID_TRAY_EXIT, OnExit)
    ON_COMMAND(ID_MENU_EXIT, OnExit)
    ON_COMMAND(ID_MENU_SERVICEZONE, OnServiceZone)
    ON_COMMAND(ID_MENU_FAQ, OnFaq)
    ON_COMMAND(ID_MENU_QANDA, OnQandA)
    ON_COMMAND(ID_AUTOSIGNUP, OnAutoSignup)
    ON_COMMAND(ID_PHONECOLOR, OnPhoneColor)
    ON_COMMAND(ID_SHOW_CURRENT_DIRECTORY, OnShowCurrentDirectory)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(COrvynMainDlg, CDialog)
    ON_EVENT(COrvynMainDlg, IDC_WEB_BROWSER, DISPID_DOCUMENTCOMPLETE, OnDocumentComplete)
    ON_EVENT(COrvynMainDlg, IDC_WEB_BROWSER, DISPID_BEFORENAVIGATE2, OnBeforeNavigate2)
    ON_EVENT(COrvynMainDlg, IDC_WEB_BROWSER, DISPID_NEWWINDOW2, OnNewWindow2)
    ON_EVENT(COrvynMainDlg, IDC_WEB_BROWSER, DISPID_COMMANDSTATECHANGE, OnCommandStateChange)
END_EVENTSINK_MAP()

namespace {

void CentreOnScreen(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    MONITORINFO monitor{sizeof(monitor)};
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// True when a rectangle meets the work area of some monitor.
bool MeetsAWorkArea(const RECT& rect)
{
    HMONITOR monitor = ::MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
    if (!monitor)
        return false;
    MONITORINFO info{sizeof(info)};
    RECT common{};
    return ::GetMonitorInfoW(monitor, &info) && ::IntersectRect(&common, &rect, &info.rcWork);
}

}  // namespace

COrvynMainDlg::COrvynMainDlg(CWnd* parent)
    : CBorderlessDialog(IDD_ORVYNMAIN_DIALOG, parent, kCaptionBand),
      m_hIcon(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_MAINFRAME)))
{
}

COrvynMainDlg::~COrvynMainDlg() = default;

void COrvynMainDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    m_service.Bind(dx);
    m_face.Bind(dx);
    m_quickLinks.Bind(dx);
}

void COrvynMainDlg::PreCreateDialog()
{
    // Every later relative path (the settings file) depends on it.
    ::SetCurrentDirectoryW(GetProgramFolder());
    PrepareNetworkCheck();
    // The pictures of the first look are read on a second thread while the
    // dialog makes its controls, the browser control above all.
    SetDpi(GetScreenDpi());
    m_startSettings = CUserSettings::Read();
    const CUserSettings& settings = m_startSettings;
    std::vector<CString> paths;
    m_face.ListOfflinePicture(paths);
    ListSkinPictures(true, settings, paths);
    const CPictureFile background = BackgroundFile(false, settings);
    if (background.path != GetBackgroundPath())
        paths.push_back(background.path);
    m_startPictures = std::make_unique<CPictureBatch>(std::move(paths));
}

void COrvynMainDlg::SetDpi(UINT dpi)
{
    m_nDpi = dpi;
    SetCaptionBandDpi(dpi);
    m_face.SetDpi(dpi);
    m_quickLinks.SetDpi(dpi);
}

BOOL COrvynMainDlg::OnInitDialog()
{
    m_startupProfile.AddSinceStart(CStartupProfile::Browser);
    // What was read ahead serves this start only.
    const std::unique_ptr<CPictureBatch> readAhead = std::move(m_startPictures);
    const CPictureBatch::CScope takeReadAhead(readAhead.get());
    CDialog::OnInitDialog();
    // The monitor's scale; the layout below is this program's at every scale.
    SetDpi(GetWindowDpi(m_hWnd));
    KeepDialogLayoutOurs(m_hWnd);
    m_tray.SetWindow(m_hWnd);
    SetWindowIcons();
    // As read just before the dialog was made.
    const CUserSettings settings = std::move(m_startSettings);

    PlaceAtStartUpPosition();

    m_quickLinks.SetExpanded(true);
    // The icon is added beside the rest of the start, which waits for it last.
    m_startupProfile.Run(CStartupProfile::TrayIcon, [&] { RefreshTrayIcon(true); });
    UpdateWindowRegion();

    SetWindowText(kProgramCaption);
    // The borderless window gets a system menu and can be minimised.
    ModifyStyle(0, WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX);

    m_startupProfile.Run(CStartupProfile::Skins, [&] { m_face.SkinOfflinePicture(); });

    SetTimer(kNetworkTimer, kNetworkPollMs);

    ApplyTopMost(settings.IsTopMost());
    // Nearly invisible, so that the moves below are not seen.
    ApplyOpacity(1);

    m_startupProfile.Run(CStartupProfile::Browser, [&] { m_service.Nudge(ScaleForDpi(1, m_nDpi)); });

    const RECT window = GetWindowRect();
    m_quickLinks.SetHeights(window.bottom - window.top);
    ExpandQuickLinkPanel(!m_quickLinks.IsExpanded());

    m_face.NudgeControls();
    m_quickLinks.NudgeButtons();

    m_startupProfile.Run(CStartupProfile::Skins, [&] {
        ApplySkin(true, settings);
        UpdateBackground(false, settings);
    });

    m_startupProfile.Run(CStartupProfile::Browser,
                         [&] { NavigateMain(DoGetAppInfo(UserEnum_AppInfo::Home) + settings.skin); });

    // Remember the opposite of the real state, so that the first poll acts.
    m_bLastNetworkUp = !IsNetworkUp();
    CheckNetwork();

    // After the check, which may show the menu again; the window is still
    // hidden, where showing and hiding controls costs no painting.
    ShowLoggedInControls(IsLoggedInState(), settings);

    ShowDressed(settings.WindowOpacity());
    m_bStarting = false;

    m_startupProfile.Run(CStartupProfile::ReportStart, [&] { ReportUsage(L"Start"); });
    m_startupProfile.Run(CStartupProfile::TrayIcon, [&] { m_tray.EndRefresh(); });
    m_layout.Remember(m_hWnd, m_nDpi);
    m_startupProfile.Tell();
    return TRUE;
}

// The first frame anyone sees is the whole look, online or offline. The
// window is shown transparent and inactive, without the erase that a show
// does, since every control of the look was set while it was hidden; it is
// painted once, child controls and browser included, then made opaque, and
// only then activated. The dialog finds it shown and leaves it so.
void COrvynMainDlg::ShowDressed(int alpha)
{
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ApplyOpacity(alpha);
    ShowAndActivate();
}

void COrvynMainDlg::PlaceAtStartUpPosition()
{
    POINT stored = ReadStartUpPosition();
    RECT rect = GetWindowRect();
    RECT placed{stored.x, stored.y, stored.x + rect.right - rect.left, stored.y + rect.bottom - rect.top};
    // A position off every screen (a monitor since unplugged) is as good as none.
    if (stored.x < 1 || stored.y < 1 || !MeetsAWorkArea(placed)) {
        CentreOnScreen(m_hWnd);
        return;
    }
    SetWindowPos(nullptr, stored.x, stored.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// ---- The look ----------------------------------------------------------------

void COrvynMainDlg::ApplySkin(bool loggedOutLook, const CUserSettings& settings)
{
    const CString skin = loggedOutLook ? CString(kDefaultSkin) : settings.skin;
    // The pictures that change are read on two threads.
    std::vector<CString> paths;
    ListSkinPictures(loggedOutLook, settings, paths);
    const auto readAhead = CPictureBatch::StartUnlessReading(std::move(paths));
    const CPictureBatch::CScope takeReadAhead(readAhead.get());
    m_face.ApplySkin(skin, settings.opacity);
    // The bar always wears the stored skin.
    m_quickLinks.LoadQuickLinkButtons(settings.skin, settings.shownLinks);
    m_quickLinks.SkinPanel(skin, settings.shownLinks);
}

void COrvynMainDlg::ListSkinPictures(bool loggedOutLook, const CUserSettings& settings,
                                     std::vector<CString>& paths) const
{
    const CString skin = loggedOutLook ? CString(kDefaultSkin) : settings.skin;
    m_face.ListSkinPictures(skin, paths);
    m_quickLinks.ListButtonPictures(settings.skin, settings.shownLinks, paths);
    m_quickLinks.ListPanelPictures(skin, paths);
}

CPictureFile COrvynMainDlg::BackgroundFile(bool loggedIn, const CUserSettings& settings) const
{
    return loggedIn ? GetSkinPictureFile(settings.skin, SkinPicture::Body, false, m_nDpi) : GetLoginBodyFile(m_nDpi);
}

void COrvynMainDlg::UpdateBackground(bool loggedIn, const CUserSettings& settings)
{
    m_face.SetBackground(BackgroundFile(loggedIn, settings));
}

// Another monitor, another scale: the suggested place, every length and
// picture at the new scale, and one repaint when all is in place.
LRESULT COrvynMainDlg::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    const UINT dpi = DpiChangedDpi(wParam);
    const RECT suggested = DpiChangedRect(m_hWnd, lParam);
    const int wholeHeight = ::MulDiv(m_quickLinks.WholeHeight(), static_cast<int>(dpi), static_cast<int>(m_nDpi));
    SetDpi(dpi);
    SendMessage(WM_SETREDRAW, FALSE);
    m_layout.LayOutAt(dpi);
    m_quickLinks.SetHeights(wholeHeight);
    SetWindowPos(nullptr, suggested.left, suggested.top, suggested.right - suggested.left, m_quickLinks.WindowHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindowRegion();
    const CUserSettings settings = CUserSettings::Read();
    m_face.SkinOfflinePicture();
    ApplySkin(!IsLoggedInState(), settings);
    UpdateBackground(IsLoggedInState(), settings);
    SendMessage(WM_SETREDRAW, TRUE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return 0;
}

void COrvynMainDlg::ShowLoggedInControls(bool loggedIn, const CUserSettings& settings)
{
    m_face.ShowLoginButtons(loggedIn);
    if (loggedIn)
        m_quickLinks.UpdateQuickLinkBar(settings.shownLinks);
    else
        m_quickLinks.HideButtons();
}

void COrvynMainDlg::ExpandQuickLinkPanel(bool expand)
{
    if (!m_quickLinks.SetExpanded(expand))
        return;
    // The panel's controls lie in the window's bottom band: folding cuts them off.
    const RECT rect = GetWindowRect();
    MoveWindow(rect.left, rect.top, rect.right - rect.left, m_quickLinks.WindowHeight(), TRUE);
    UpdateWindowRegion();
}

void COrvynMainDlg::OnPaint()
{
    // No modal box inside WM_PAINT: it would stack a box per repaint.
    if (!m_face.Paint(m_hWnd) && !m_bExitRequested) {
        m_bExitRequested = true;
        PostMessage(WM_MAIN_EXIT_REQUEST);
    }
}

LRESULT COrvynMainDlg::OnMainExitRequest(WPARAM, LPARAM)
{
    ShowInfoMessage(GetBackgroundPath() + kBrokenPictureMessage);
    ExitProgram();
    return 0;
}

HCURSOR COrvynMainDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

// ---- The browser's events, login and logout ------------------------------------

void COrvynMainDlg::OnDocumentComplete(DISPPARAMS*)
{
    const bool now = m_service.IsLoggedIn();
    // Pictures are reloaded only when the state changes.
    if (now != m_service.IsLoggedInState()) {
        const CUserSettings settings = CUserSettings::Read();
        ApplySkin(!now, settings);
        ShowLoggedInControls(now, settings);
        UpdateBackground(now, settings);
        Invalidate(TRUE);
        RefreshTrayIcon();
    }
    m_service.SetLoggedInState(now);
}

void COrvynMainDlg::OnBeforeNavigate2(DISPPARAMS* params) { CServiceBrowser::KeepOutOfHistory(params); }

void COrvynMainDlg::OnNewWindow2(DISPPARAMS*) {}

void COrvynMainDlg::OnCommandStateChange(DISPPARAMS*) {}

void COrvynMainDlg::Login()
{
    NavigateMain(DoGetAppInfo(UserEnum_AppInfo::Signup) + CUserSettings::Read().skin);
    ShowAndActivate();
}

void COrvynMainDlg::Logout()
{
    CloseServiceWindows();
    ExpandQuickLinkPanel(false);
    // The state itself follows the next completed document.
    NavigateMain(DoGetAppInfo(UserEnum_AppInfo::Logout) + CUserSettings::Read().skin);
    ShowAndActivate();
}

void COrvynMainDlg::OpenPhoneInfo()
{
    m_popupDlg.SetURL(DoGetAppInfo(UserEnum_AppInfo::PhoneInfo));
    m_popupDlg.DoModal();
}

// ---- The tray ------------------------------------------------------------------

void COrvynMainDlg::RefreshTrayIcon(bool inBackground)
{
    // The cookie itself: at a login the state is recorded only after this call.
    const bool online = m_service.IsLoggedIn() && m_bNetworkUp;
    if (inBackground)
        m_tray.BeginRefresh(online);
    else
        m_tray.Refresh(online);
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

LRESULT COrvynMainDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    OnTrayRequest(m_tray.OnNotify(lParam));
    return 0;
}

// A program that lives in the tray is unreachable without its icon.
LRESULT COrvynMainDlg::OnTaskbarCreated(WPARAM, LPARAM)
{
    if (m_tray.IsAdded())
        RefreshTrayIcon();
    return 0;
}

void COrvynMainDlg::OnTrayRequest(CTrayIcon::Request request)
{
    if (request == CTrayIcon::Request::OpenWindow)
        ShowAndActivate();
    else if (request == CTrayIcon::Request::ShowMenu)
        ShowTrayMenu();
}

void COrvynMainDlg::ShowTrayMenu() { m_tray.ShowTrayMenu(IsLoggedInState(), CUserSettings::Read().IsTopMost()); }

// ---- The pages' window.external ---------------------------------------------------

void COrvynMainDlg::CloseExternalWindow()
{
    // The popup's own cancel handling; a popup that is not open ignores it.
    m_popupDlg.OnCancel();
}

CString COrvynMainDlg::GetPublishInfo() const { return m_usage.GetPublishInfo(); }
