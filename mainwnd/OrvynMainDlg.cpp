// The main window's dispatch tables and data exchange. The handlers live in
// the file of their concern (see OrvynMainDlg.h).
#include "mainwnd/OrvynMainDlg.h"

#include <exdispid.h>

#include "core/ProgramMessages.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(COrvynMainDlg, CBorderlessDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_MESSAGE(WM_MAIN_EXIT_REQUEST, OnMainExitRequest)
    ON_COMMAND(ID_TRAY_LOGIN, OnLogin)
    ON_COMMAND(ID_TRAY_LOGOUT, OnLogout)
    ON_COMMAND(ID_MENU_LOGOUT, OnLogout)
    ON_COMMAND(ID_MENU_PHONEINFO, OnPhoneInfo)
    // ---- Tray, menus, commands, keys and timers (MainDlgTray.cpp, MainDlgCommands.cpp) ----
    ON_WM_DESTROY()
    ON_WM_SYSCOMMAND()
    ON_WM_TIMER()
    ON_MESSAGE(WM_TRAYNOTIFY, OnTrayNotify)
    ON_MESSAGE(WM_SETTINGS_CHANGED, OnSettingsChanged)
    ON_MESSAGE(WM_SLIDER_MOVING, OnSliderMoving)
    ON_MESSAGE(WM_SLIDER_MOVED, OnSliderMoved)
    ON_REGISTERED_MESSAGE(COrvynMainDlg::s_nTaskbarCreatedMessage, OnTaskbarCreated)
    ON_COMMAND(IDC_BTN_CLOSE, OnBtnClose)
    ON_COMMAND(IDC_BTN_MINIMIZE, OnBtnMinimize)
    ON_COMMAND(IDC_BTN_MENU, OnBtnMenu)
    ON_COMMAND(IDC_BTN_QUICK, OnBtnQuick)
    ON_COMMAND_RANGE(IDC_QUICKLINK_FIRST, IDC_QUICKLINK_LAST, OnQuickLink)
    ON_COMMAND_RANGE(IDC_PANEL_ICON_FIRST, IDC_PANEL_ICON_LAST, OnPanelIcon)
    ON_COMMAND(IDC_BTN_QUICK_DONE, OnQuickDone)
    ON_COMMAND(IDC_BTN_QUICK_CLOSE, OnQuickClose)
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
    // ---- end of tray, menus, commands, keys and timers ----
END_MESSAGE_MAP()

// Dispatch ids of DWebBrowserEvents2.
BEGIN_EVENTSINK_MAP(COrvynMainDlg, CDialog)
    ON_EVENT(COrvynMainDlg, IDC_WEB_BROWSER, DISPID_DOCUMENTCOMPLETE, OnDocumentComplete)
    ON_EVENT(COrvynMainDlg, IDC_WEB_BROWSER, DISPID_BEFORENAVIGATE2, OnBeforeNavigate2)
    ON_EVENT(COrvynMainDlg, IDC_WEB_BROWSER, DISPID_NEWWINDOW2, OnNewWindow2)
    ON_EVENT(COrvynMainDlg, IDC_WEB_BROWSER, DISPID_COMMANDSTATECHANGE, OnCommandStateChange)
END_EVENTSINK_MAP()

void COrvynMainDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_WEB_BROWSER, m_browser);
    DDX_Control(dx, IDC_BTN_CLOSE, m_btnClose);
    DDX_Control(dx, IDC_BTN_MINIMIZE, m_btnMinimize);
    DDX_Control(dx, IDC_BTN_MENU, m_btnMenu);
    DDX_Control(dx, IDC_BTN_QUICK, m_btnQuick);
    DDX_Control(dx, IDC_SLIDER_OPACITY, m_sliderOpacity);
    for (int i = 0; i < kQuickLinkButtons; ++i)
        DDX_Control(dx, IDC_QUICKLINK_FIRST + i, m_btnQuickLink[i]);
    for (int i = 0; i < kPanelIcons; ++i)
        DDX_Control(dx, IDC_PANEL_ICON_FIRST + i, m_btnPanelIcon[i]);
    DDX_Control(dx, IDC_BTN_QUICK_DONE, m_btnQuickDone);
    DDX_Control(dx, IDC_BTN_QUICK_CLOSE, m_btnQuickClose);
    DDX_Control(dx, IDC_IMG_OFFLINE, m_imgOffline);
}

CxSkinButton* COrvynMainDlg::PanelIcon(UINT id)
{
    if (id < IDC_PANEL_ICON_FIRST || id > IDC_PANEL_ICON_LAST)
        return nullptr;
    return &m_btnPanelIcon[id - IDC_PANEL_ICON_FIRST];
}

CxSkinButton* COrvynMainDlg::QuickLinkButton(UINT id)
{
    if (id < IDC_QUICKLINK_FIRST || id > IDC_QUICKLINK_LAST)
        return nullptr;
    return &m_btnQuickLink[id - IDC_QUICKLINK_FIRST];
}

void COrvynMainDlg::CloseExternalWindow()
{
    // The popup's own cancel handling; a popup that is not open ignores it.
    m_popupDlg.OnCancel();
}

CString COrvynMainDlg::GetPublishInfo() const { return m_strPublisherGroup + L";" + m_strPublisherFlag; }
