// COrvynMainDlg: the program's one main window, a borderless skinned dialog
// (template 102) that hosts the service's pages, a row of skin buttons, the
// opacity slider and the quick-link bar with its folding panel.
//
// One class, several files, one concern each:
//   OrvynMainDlg.cpp     message map, event sink map, data exchange, the
//                        pages' window.external hooks
//   MainDlgFace.cpp      construction, start sequence, skins, layout,
//                        region, painting
//   MainDlgBrowser.cpp   navigation, login and logout, browser events,
//                        closing the service's browser windows
//   MainDlgTray.cpp      tray icon and menus
//   MainDlgCommands.cpp  buttons, keys, timers, opacity, always-on-top,
//                        quick-link panel commands, network poll, exit
//   UsageReporter.cpp    the usage reports
#pragma once

#include <oaidl.h>

#include "browser/ExternalHost.h"
#include "browser/WebBrowser2.h"
#include "controls/BitmapSlider.h"
#include "controls/xSkinButton.h"
#include "core/Settings.h"
#include "framework/BorderlessDialog.h"
#include "framework/OleHost.h"
#include "mainwnd/StartupProfile.h"
#include "mainwnd/UsageReporter.h"
#include "popup/PopupDlg.h"
#include "settings/SettingDlg.h"

// Posted to itself when the background picture is missing: the exit runs
// after the paint that found it has returned.
constexpr UINT WM_MAIN_EXIT_REQUEST = WM_APP + 0x31;

// The login marker: the portal's login-id cookie name.
extern const wchar_t kLoginCookieName[];            // "kelvonetid"
// The named browser window every single sign-on request opens in.
extern const wchar_t kServiceWindowTarget[];        // "OrvynOpen1"
// The form header of the single sign-on request (49 characters).
extern const wchar_t kFormContentTypeHeader[];
// Shown with the path when the background picture is missing.
extern const wchar_t kBrokenPictureMessage[];

// The single sign-on request body: "redir=" + address + ";" + cookie, every
// ";" turned into "&". Exposed for tests.
CString BuildServicePageBody(const CString& address, const CString& cookie);
// True when the window title names a page of the client's own service site.
bool IsServiceWindowTitle(const CString& title);

class COrvynMainDlg : public CBorderlessDialog, public IExternalHost {
public:
    explicit COrvynMainDlg(CWnd* parent = nullptr);
    ~COrvynMainDlg() override;

    // The pages' window.external acts on the main window through these.
    void CloseExternalWindow() override;
    CString GetPublishInfo() const override;

    // --- Face: skins, layout and region (MainDlgFace.cpp) ---
    // Every skin picture of the window's own controls; loggedOutLook takes
    // the "TypeA" pictures, else the stored skin's.
    void ApplySkin(bool loggedOutLook);
    // Skins buttons 1009.. from the shown quick links (always the stored skin).
    void LoadQuickLinkButtons();
    // Shows one bar button per shown link and hides the rest.
    void UpdateQuickLinkBar();
    void ShowLoggedInControls(bool loggedIn);
    // Checks the icon when its display name's key is in the shown list.
    void UpdatePanelIconCheck(CxSkinButton& icon, const CStringArray& shownKeys);
    void ExpandQuickLinkPanel(bool expand);
    // A rounded region over the client area.
    void UpdateWindowRegion();

    // --- Browser: navigation and login (MainDlgBrowser.cpp) ---
    void NavigateMain(const CString& address);
    // Posts the address and the user's cookie pairs to the single sign-on
    // gateway, in the browser window "OrvynOpen1".
    void OpenServicePage(const CString& address);
    CString GetDocumentCookie();
    bool IsLoggedIn();
    // Posts WM_CLOSE to every visible, captioned top-level window whose
    // title holds the service site's address.
    void CloseServiceWindows();
    void OpenPhoneInfo();
    void Login();
    void Logout();

    // --- Tray and menus (MainDlgTray.cpp) ---
    void RefreshTrayIcon();
    // The program's icon as the window's big and small icon.
    void SetWindowIcons();
    void ShowTrayMenu();
    void ShowMainMenu();

    // --- Commands, keys, timers (MainDlgCommands.cpp) ---
    void ApplyOpacity(int alpha);
    void ApplyTopMost();
    void ToggleTopMost();
    void ShowAndActivate();
    void OpenSettingsDialog();
    void ToggleQuickLinkPanel();
    void EnforceQuickLinkLimit(CxSkinButton& icon);
    void ApplyQuickLinkChoice();
    void CheckNetwork();
    void OnNetworkUp();
    void OnNetworkDown();
    void ExitProgram();

    // --- Usage reports (UsageReporter.cpp) ---
    // 1 when the report went to the worker, 0 when it was dropped (no network).
    int ReportUsage(const CString& action);
    // Reads "PGroup" and "PFlag" again while either cached value is empty.
    void LoadPublisherValues();

    // State, read by the other windows and by tests.
    bool IsPanelExpanded() const noexcept { return m_bPanelExpanded; }
    bool IsLoggedInState() const noexcept { return m_bLoggedIn; }
    int GetExpandedHeight() const noexcept { return m_nExpandedHeight; }
    int GetCollapsedHeight() const noexcept { return m_nCollapsedHeight; }
    // The panel icon or quick-link button with this control id, or null.
    CxSkinButton* PanelIcon(UINT id);
    CxSkinButton* QuickLinkButton(UINT id);

    static constexpr int kQuickLinkButtons = 6;
    static constexpr int kPanelIcons = 10;
    static constexpr UINT kNetworkTimer = 0;
    static constexpr UINT kNetworkPollMs = 2000;
    static constexpr UINT kTrayClickTimer = 1035;
    static constexpr UINT kTrayIconId = 142;
    // The top band of the client area that drags the window, in pixels.
    static constexpr int kCaptionBand = 18;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Face
    void PlaceAtStartUpPosition();
    // The face picture for the current login state.
    CString GetBackgroundPath() const;
    void SkinTitleButton(CxSkinButton& button, const wchar_t* picture, const CString& skin, const wchar_t* toolTip);
    void LoadQuickLinkButtons(const CStringArray& shown);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    LRESULT OnMainExitRequest(WPARAM, LPARAM);

    // Browser events (control 1000 only)
    void OnDocumentComplete(DISPPARAMS* params);
    void OnBeforeNavigate2(DISPPARAMS* params);
    void OnNewWindow2(DISPPARAMS* params);
    void OnCommandStateChange(DISPPARAMS* params);

    // Tray and commands
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSettingsChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderMoving(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnBtnClose();
    void OnBtnMinimize();
    void OnBtnMenu();
    void OnBtnQuick();
    void OnQuickLink(UINT id);
    void OnPanelIcon(UINT id);
    void OnQuickDone();
    void OnQuickClose();
    void OnHideWindow();
    void OnToggleTopMost();
    void OnLogin();
    void OnLogout();
    void OnOpenWindow();
    void OnExit();
    void OnPhoneInfo();
    void OnSettings();
    void OnServiceZone();
    void OnFaq();
    void OnQandA();
    void OnAutoSignup();
    void OnPhoneColor();
    void OnShowCurrentDirectory();

    // Controls of template 102.
    CWebBrowser2 m_browser;                              // 1000
    CxSkinButton m_btnClose;                             // 1001
    CxSkinButton m_btnMinimize;                          // 1002
    CxSkinButton m_btnMenu;                              // 1003
    CxSkinButton m_btnQuick;                             // 1007
    CBitmapSlider m_sliderOpacity;                       // 1008
    CxSkinButton m_btnQuickLink[kQuickLinkButtons];      // 1009..1014
    CxSkinButton m_btnPanelIcon[kPanelIcons];            // 1015..1024
    CxSkinButton m_btnQuickDone;                         // 1025
    CxSkinButton m_btnQuickClose;                        // 1026
    CxSkinButton m_imgOffline;                           // 1027

    // Kept for the window's life; opened modally from the main window.
    CSettingDlg m_settingDlg;
    CPopupDlg m_popupDlg;

    HICON m_hIcon;                      // icon 141, shared: never destroyed
    bool m_bTrayIconAdded = false;
    bool m_bPanelExpanded = false;
    int m_nExpandedHeight = 0;          // pixels
    int m_nCollapsedHeight = 0;
    bool m_bLoggedIn = false;           // as seen at the last completed document
    bool m_bNetworkUp = false;
    bool m_bLastNetworkUp = false;
    bool m_bSettingsOpen = false;
    bool m_bTrayClickPending = false;
    bool m_bExitRequested = false;      // the missing-picture exit is on its way
    // Publisher values of the usage reports; empty until first read.
    CString m_strPublisherGroup;
    CString m_strPublisherFlag;

    // ---- Tray, commands and usage reports (MainDlgTray.cpp, MainDlgCommands.cpp,
    //      UsageReporter.cpp) ----
public:
    // Where the usage reports go: the library beside the program and the
    // deployment's statistics host unless a test points them elsewhere.
    void SetUsageDestination(const CString& libraryPath, const CString& server);
    // Waits for the reports made so far, at most boundMs; true when none is left.
    bool WaitForUsageReports(DWORD boundMs) { return m_usageReporter.WaitForReports(boundMs); }

    // Explorer's "TaskbarCreated": it started again with an empty tray.
    static const UINT s_nTaskbarCreatedMessage;

protected:
    LRESULT OnTaskbarCreated(WPARAM wParam, LPARAM lParam);
    void OnTrayClickTimer();
    void RemoveTrayIcon();

    CUsageReporter m_usageReporter;
    CStartupProfile m_startupProfile;
    CString m_strUsageLibrary;   // empty: the program folder's OrvynStat.dll
    CString m_strUsageServer;    // empty: the deployment's statistics host
    // ---- end of tray, commands and usage reports ----

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
