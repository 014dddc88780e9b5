// The main window's face: construction, the start sequence, skin pictures,
// the quick-link bar and panel geometry, the window region and painting.
#include "mainwnd/OrvynMainDlg.h"

#include <shlwapi.h>

#include <algorithm>

#include "core/PlatformUtil.h"
#include "core/ServiceLinks.h"
#include "core/SkinPaths.h"
#include "framework/WinApp.h"
#include "res/resource.h"

const wchar_t kBrokenPictureMessage[] =
    L"\r\n이미지 파일이 손상되었습니다.\r\n설치 프로그램을 다시 설치하시기 바랍니다.";

namespace {

struct PanelIconSpec {
    const wchar_t* picture;
    const wchar_t* displayName;
};

// Ids 1015..1024 in order.
const PanelIconSpec kPanelIconSpecs[COrvynMainDlg::kPanelIcons] = {
    {L"UserEnum_SkinButton::Ico_Nollo2", L"놀로"},    {L"UserEnum_SkinButton::Ico_Shopping2", L"쇼핑"},
    {L"UserEnum_SkinButton::Ico_Movie2", L"영화"},    {L"UserEnum_SkinButton::Ico_Cartoon2", L"만화"},
    {L"UserEnum_SkinButton::Ico_Pds2", L"공개자료실"}, {L"UserEnum_SkinButton::Ico_Zimba2", L"짐바"},
    {L"UserEnum_SkinButton::Ico_Mail2", L"메일"},     {L"UserEnum_SkinButton::Ico_Game2", L"게임"},
    {L"UserEnum_SkinButton::Ico_Music2", L"음악"},    {L"UserEnum_SkinButton::Ico_Money2", L"재테크"},
};

void SkinAllStates(CxSkinButton& button, const CString& picture)
{
    button.SetSkin(picture, picture, picture, picture, picture, L"", 0, 0, 0);
}

// Moves a child by (dx, dy) in its parent's client coordinates, keeping its
// size, without repainting.
void NudgeChild(HWND child, int dx, int dy)
{
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    ::MoveWindow(child, rect.left + dx, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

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

BOOL COrvynMainDlg::OnInitDialog()
{
    m_startupProfile.AddSinceStart(CStartupProfile::Browser);
    CDialog::OnInitDialog();
    SetWindowIcons();
    // Every later relative path (the settings file) depends on it.
    ::SetCurrentDirectoryW(GetProgramFolder());

    PlaceAtStartUpPosition();

    m_bTrayIconAdded = false;
    m_bPanelExpanded = true;
    m_startupProfile.Run(CStartupProfile::TrayIcon, [&] { RefreshTrayIcon(); });
    UpdateWindowRegion();

    SetWindowText(kProgramCaption);
    // The borderless window gets a system menu and can be minimised.
    ModifyStyle(0, WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX);

    m_startupProfile.Run(CStartupProfile::Skins, [&] {
        SkinAllStates(m_imgOffline, GetSettingBitmapPath(L"UserEnum_SettingButton::Img_Error", false));
    });

    SetTimer(kNetworkTimer, kNetworkPollMs);

    ApplyTopMost();
    // Nearly invisible, so that the moves below are not seen.
    ApplyOpacity(1);

    // One pixel up and one wider, the height kept. A control may keep its
    // bottom edge when its top moves, so the height is taken first.
    m_startupProfile.Run(CStartupProfile::Browser, [&] {
        long browserHeight = m_browser.GetHeight();
        m_browser.SetTop(m_browser.GetTop() - 1);
        m_browser.SetWidth(m_browser.GetWidth() + 1);
        m_browser.SetHeight(browserHeight);
    });

    RECT window = GetWindowRect();
    int height = window.bottom - window.top;
    m_nExpandedHeight = height - 1;
    m_nCollapsedHeight = height - 100;
    ExpandQuickLinkPanel(!m_bPanelExpanded);

    // The template's rectangles are one pixel off the skin art.
    NudgeChild(m_sliderOpacity, 1, 0);
    NudgeChild(m_btnMenu, 1, 0);
    NudgeChild(m_btnQuickLink[0], -1, -1);
    for (int i = 1; i < kQuickLinkButtons; ++i)
        NudgeChild(m_btnQuickLink[i], 0, -1);

    m_startupProfile.Run(CStartupProfile::Skins, [&] { ApplySkin(true); });

    m_startupProfile.Run(CStartupProfile::Browser, [&] {
        NavigateMain(DoGetAppInfo(UserEnum_AppInfo::Home) + ReadUserSetting(UserEnum_UserSetting::CurrentSkin));
    });

    // Remember the opposite of the real state, so that the first poll acts.
    m_bLastNetworkUp = !IsNetworkUp();
    CheckNetwork();

    ShowLoggedInControls(m_bLoggedIn);

    m_startupProfile.Run(CStartupProfile::ReportStart, [&] { ReportUsage(L"Start"); });

    CString opacity = ReadUserSetting(UserEnum_UserSetting::Opacity);
    if (opacity.IsEmpty())
        opacity = L"255";
    int alpha = ParseDecimal(opacity);
    if (alpha < 10)
        alpha = 255;
    ApplyOpacity(alpha);
    m_startupProfile.Tell();
    return TRUE;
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

void COrvynMainDlg::SkinTitleButton(CxSkinButton& button, const wchar_t* picture, const CString& skin,
                                    const wchar_t* toolTip)
{
    CString normal = GetSkinBitmapPathIn(skin, picture, false);
    CString over = GetSkinBitmapPathIn(skin, picture, true);
    button.SetSkin(normal, normal, over, normal, normal, L"", 0, 0, 0);
    if (toolTip)
        button.SetToolTipText(toolTip);
}

void COrvynMainDlg::ApplySkin(bool loggedOutLook)
{
    const wchar_t channel[] = L"UserEnum_SkinButton::Img_Clearb";
    const wchar_t thumb[] = L"UserEnum_SkinButton::Img_Bar";
    const CString skin = GetSkinName(loggedOutLook);
    // Each picture below is loaded in the display's format, and every load
    // asks for the screen's device context. Holding one meanwhile spares
    // making it afresh each time: about a third of a millisecond per picture
    // under Wine, some forty pictures per skin.
    CClientDC screen(nullptr);
    m_sliderOpacity.LoadChannelImages(GetSkinBitmapPathIn(skin, channel, true),
                                      GetSkinBitmapPathIn(skin, channel, false), false, 0xFF000000, 0, 0);
    CString thumbPicture = GetSkinBitmapPathIn(skin, thumb, false);
    m_sliderOpacity.LoadThumbImages(thumbPicture, thumbPicture, false, 0xFF000000, 0, 0);
    m_sliderOpacity.ShowFocusRectangle(false, false);
    m_sliderOpacity.SetLimits(30, 255, false);
    m_sliderOpacity.SetPosition(ParseDecimal(ReadUserSetting(UserEnum_UserSetting::Opacity)));

    SkinTitleButton(m_btnClose, L"UserEnum_SkinButton::Ico_Close", skin, L"닫기");
    SkinTitleButton(m_btnMinimize, L"UserEnum_SkinButton::Ico_Down", skin, L"최소화");
    SkinTitleButton(m_btnMenu, L"UserEnum_SkinButton::Ico_Set", skin, L"메뉴");
    SkinTitleButton(m_btnQuick, L"UserEnum_SkinButton::Btn_Quick", skin, L"퀵링크 설정");

    CStringArray shown, hidden;
    ReadQuickLinks(shown, hidden);
    LoadQuickLinkButtons(shown);

    for (int i = 0; i < kPanelIcons; ++i) {
        SkinTitleButton(m_btnPanelIcon[i], kPanelIconSpecs[i].picture, skin, nullptr);
        m_btnPanelIcon[i].Tag = kPanelIconSpecs[i].displayName;
        UpdatePanelIconCheck(m_btnPanelIcon[i], shown);
    }

    SkinAllStates(m_btnQuickClose, GetSkinBitmapPathIn(skin, L"UserEnum_SkinButton::Btn_Quick_X", false));
    SkinAllStates(m_btnQuickDone, GetSkinBitmapPathIn(skin, L"UserEnum_SkinButton::Btn_Quick_D", false));
}

void COrvynMainDlg::LoadQuickLinkButtons()
{
    CStringArray shown, hidden;
    ReadQuickLinks(shown, hidden);
    LoadQuickLinkButtons(shown);
}

void COrvynMainDlg::LoadQuickLinkButtons(const CStringArray& shown)
{
    // The bar always wears the stored skin's hover pictures.
    const CString skin = GetSkinName(false);
    // A hand-edited list may hold more links than the bar has buttons.
    size_t count = std::min<size_t>(shown.size(), kQuickLinkButtons);
    for (size_t i = 0; i < count; ++i) {
        CxSkinButton& button = m_btnQuickLink[i];
        SkinAllStates(button, GetSkinBitmapPathIn(skin, shown[i], true));
        CString name, address;
        GetLinkByKey(shown[i], name, address);
        button.SetToolTipText(name);
        button.Tag = address;
    }
}

void COrvynMainDlg::UpdateQuickLinkBar()
{
    CStringArray shown, hidden;
    ReadQuickLinks(shown, hidden);
    size_t count = shown.size();
    for (size_t i = 0; i < kQuickLinkButtons; ++i)
        m_btnQuickLink[i].ShowWindow(i < count ? SW_SHOW : SW_HIDE);
}

void COrvynMainDlg::ShowLoggedInControls(bool loggedIn)
{
    if (loggedIn) {
        m_btnMenu.ShowWindow(SW_SHOW);
        m_btnQuick.ShowWindow(SW_SHOW);
        UpdateQuickLinkBar();
        return;
    }
    m_btnMenu.ShowWindow(SW_HIDE);
    m_btnQuick.ShowWindow(SW_HIDE);
    for (CxSkinButton& button : m_btnQuickLink)
        button.ShowWindow(SW_HIDE);
}

void COrvynMainDlg::UpdatePanelIconCheck(CxSkinButton& icon, const CStringArray& shownKeys)
{
    icon.SetCheck(BST_UNCHECKED);
    CString key = GetLinkKeyByName(icon.Tag);
    for (const CString& shownKey : shownKeys) {
        if (shownKey == key) {
            icon.SetCheck(BST_CHECKED);
            return;
        }
    }
}

void COrvynMainDlg::ExpandQuickLinkPanel(bool expand)
{
    if (expand == m_bPanelExpanded)
        return;
    // The panel's controls lie in the bottom 100 pixels: collapsing cuts them off.
    RECT rect = GetWindowRect();
    MoveWindow(rect.left, rect.top, rect.right - rect.left, expand ? m_nExpandedHeight : m_nCollapsedHeight, TRUE);
    m_bPanelExpanded = expand;
    UpdateWindowRegion();
}

void COrvynMainDlg::UpdateWindowRegion()
{
    RECT client = GetClientRect();
    HRGN region = ::CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, 4, 4);
    // The window owns the region from here on.
    if (region && !::SetWindowRgn(m_hWnd, region, TRUE))
        ::DeleteObject(region);
}

CString COrvynMainDlg::GetBackgroundPath() const
{
    return m_bLoggedIn ? GetSkinBitmapPath(L"UserEnum_SkinButton::Body", false, false) : GetLoginBodyPath();
}

void COrvynMainDlg::OnPaint()
{
    CPaintDC paint(m_hWnd);
    RECT window = GetWindowRect();
    int width = window.right - window.left;
    int height = window.bottom - window.top;

    CMemoryDC canvas(paint);
    CMemoryDC picture(paint);
    CBitmap canvasBitmap;
    canvasBitmap.CreateCompatibleBitmap(paint, width, height);
    CSelectObject canvasSelection(canvas, canvasBitmap);

    CString path = GetBackgroundPath();
    if (!::PathFileExistsW(path) && !m_bExitRequested) {
        // No modal box inside WM_PAINT: it would stack a box per repaint.
        m_bExitRequested = true;
        PostMessage(WM_MAIN_EXIT_REQUEST);
    }

    CBitmap background;
    LoadBitmapFile(background, path);
    {
        CSelectObject pictureSelection(picture, background);
        ::BitBlt(canvas, 0, 0, width, height, picture, 0, 0, SRCCOPY);
    }
    ::BitBlt(paint, 0, 0, width, height, canvas, 0, 0, SRCCOPY);
}

LRESULT COrvynMainDlg::OnMainExitRequest(WPARAM, LPARAM)
{
    ShowInfoMessage(GetBackgroundPath() + kBrokenPictureMessage);
    ExitProgram();
    return 0;
}

HCURSOR COrvynMainDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }
