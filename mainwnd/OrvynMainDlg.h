// COrvynMainDlg: the program's one main window, a borderless skinned dialog
// (template 102) that hosts the service's pages, a row of skin buttons, the
// opacity slider and the quick-link bar with its folding panel.
//
// The window is a composition. It keeps its message map, its start sequence
// and its commands, and owns parts that each hold their own state:
//   CMainFace        MainFace.cpp       title buttons, slider, offline notice,
//                                       background, outline, painting
//   CQuickLinkBar    QuickLinkBar.cpp   the bar's buttons and the panel
//   CServiceBrowser  ServiceBrowser.cpp the browser control, navigation, login
//                                       state, single sign-on, service windows
//   CTrayIcon        TrayIcon.cpp       the tray icon, its clicks, the menus
//   CUsageReporter   UsageReporter.cpp  the usage reports and their worker
// OrvynMainDlg.cpp holds the maps, the start sequence and what ties the parts
// together; MainDlgCommands.cpp the commands, keys, timers and the exit.
//
// The stored settings are read once per operation (CUserSettings) and passed
// down; nothing of them is kept between operations.
#pragma once

#include <oaidl.h>

#include <memory>
#include <vector>

#include "browser/ExternalHost.h"
#include "core/Settings.h"
#include "framework/BorderlessDialog.h"
#include "framework/DialogLayout.h"
#include "framework/OleHost.h"
#include "framework/PictureBatch.h"
#include "mainwnd/MainFace.h"
#include "mainwnd/QuickLinkBar.h"
#include "mainwnd/ServiceBrowser.h"
#include "mainwnd/StartupProfile.h"
#include "mainwnd/TrayIcon.h"
#include "mainwnd/UsageReporter.h"
#include "popup/PopupDlg.h"
#include "settings/SettingDlg.h"

// Posted to itself when the background picture is missing: the exit runs
// after the paint that found it has returned.
constexpr UINT WM_MAIN_EXIT_REQUEST = WM_APP + 0x31;

// Shown with the path when the background picture is missing.
extern const wchar_t kBrokenPictureMessage[];

class COrvynMainDlg : public CBorderlessDialog, public IExternalHost {
public:
    explicit COrvynMainDlg(CWnd* parent = nullptr);
    ~COrvynMainDlg() override;

    // The pages' window.external acts on the main window through these.
    void CloseExternalWindow() override;
    CString GetPublishInfo() const override;

    // --- The look ---
    // Every skin picture of the window's own controls; loggedOutLook takes
    // the default skin's pictures, else the stored skin's.
    void ApplySkin(bool loggedOutLook, const CUserSettings& settings);
    // Adds the files that ApplySkin would read now, in its order; a folded
    // panel reads none.
    void ListSkinPictures(bool loggedOutLook, const CUserSettings& settings, std::vector<CString>& paths) const;
    void ShowLoggedInControls(bool loggedIn, const CUserSettings& settings);
    void ExpandQuickLinkPanel(bool expand);
    void UpdateWindowRegion() { CMainFace::UpdateWindowRegion(m_hWnd, m_nDpi); }

    // --- Navigation and login ---
    void NavigateMain(const CString& address) { m_service.Navigate(address); }
    void OpenServicePage(const CString& address) { m_service.OpenServicePage(address); }
    void CloseServiceWindows() { CServiceBrowser::CloseServiceWindows(); }
    void OpenPhoneInfo();
    void Login();
    void Logout();

    // --- Tray ---
    // The icon afresh: online while the document says logged in and the
    // network is up; inBackground adds it on a thread of its own (CTrayIcon).
    void RefreshTrayIcon(bool inBackground = false);
    // The program's icon as the window's big and small icon.
    void SetWindowIcons();

    // --- Window state and commands ---
    void ApplyOpacity(int alpha);
    void ApplyTopMost(bool topMost);
    void ToggleTopMost();
    void ShowAndActivate();
    void OpenSettingsDialog();
    void ToggleQuickLinkPanel();
    void ApplyQuickLinkChoice();
    // Polls the network once and acts on a change: the offline look or the
    // window's return.
    void CheckNetwork();
    void ExitProgram();

    // Hands a report to the usage reporter: 1 when it went to the worker, 0
    // when it was dropped (the last poll found no network).
    int ReportUsage(const CString& action) { return m_usage.ReportUsage(action, m_bNetworkUp); }
    // Where the usage reports go (tests point them elsewhere).
    void SetUsageDestination(const CString& libraryPath, const CString& server)
    {
        m_usage.SetDestination(libraryPath, server);
    }
    // Waits for the reports made so far, at most boundMs; true when none is left.
    bool WaitForUsageReports(DWORD boundMs) { return m_usage.WaitForReports(boundMs); }

    // State, read by the other windows and by tests.
    bool IsPanelExpanded() const noexcept { return m_quickLinks.IsExpanded(); }
    bool IsLoggedInState() const noexcept { return m_service.IsLoggedInState(); }
    int GetExpandedHeight() const noexcept { return m_quickLinks.GetExpandedHeight(); }
    int GetCollapsedHeight() const noexcept { return m_quickLinks.GetCollapsedHeight(); }
    bool IsTrayIconAdded() const noexcept { return m_tray.IsAdded(); }
    const CString& GetBackgroundPath() const noexcept { return m_face.GetBackgroundPath(); }
    // The panel icon or quick-link button with this control id, or null.
    CxSkinButton* PanelIcon(UINT id) { return m_quickLinks.PanelIcon(id); }
    CxSkinButton* QuickLinkButton(UINT id) { return m_quickLinks.QuickLinkButton(id); }

    static constexpr int kQuickLinkButtons = CQuickLinkBar::kButtons;
    static constexpr int kPanelIcons = CQuickLinkBar::kPanelIcons;
    static constexpr UINT kNetworkTimer = 0;
    static constexpr UINT kNetworkPollMs = 2000;
    static constexpr UINT kTrayIconId = CTrayIcon::kIconId;
    // The top band of the client area that drags the window, in pixels.
    static constexpr int kCaptionBand = 18;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void PreCreateDialog() override;
    // The scale the window's pictures and fixed pixels are at.
    void SetDpi(UINT dpi);
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    void PlaceAtStartUpPosition();
    // The face's background for the login state and the stored skin.
    CPictureFile BackgroundFile(bool loggedIn, const CUserSettings& settings) const;
    void UpdateBackground(bool loggedIn, const CUserSettings& settings);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    LRESULT OnMainExitRequest(WPARAM, LPARAM);

    // Browser events (control 1000 only)
    void OnDocumentComplete(DISPPARAMS* params);
    void OnBeforeNavigate2(DISPPARAMS* params);
    void OnNewWindow2(DISPPARAMS* params);
    void OnCommandStateChange(DISPPARAMS* params);

    // Tray, network and commands
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTaskbarCreated(WPARAM wParam, LPARAM lParam);
    void OnTrayRequest(CTrayIcon::Request request);
    void ShowTrayMenu();
    void OnNetworkUp();
    void ShowDressed(int alpha);
    void OnNetworkDown();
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

    // The parts.
    CMainFace m_face;
    CQuickLinkBar m_quickLinks;
    CServiceBrowser m_service;
    CTrayIcon m_tray;
    CUsageReporter m_usage;
    CStartupProfile m_startupProfile;
    std::unique_ptr<CPictureBatch> m_startPictures;  // read ahead for the first look
    CUserSettings m_startSettings;                   // read for it, once
    UINT m_nDpi = 96;
    CDialogLayout m_layout;  // the controls' places at the end of the start, to scale from

    // Kept for the window's life; opened modally from the main window.
    CSettingDlg m_settingDlg;
    CPopupDlg m_popupDlg;

    HICON m_hIcon;                      // icon 141, shared: never destroyed
    bool m_bNetworkUp = false;
    bool m_bLastNetworkUp = false;
    bool m_bSettingsOpen = false;
    bool m_bExitRequested = false;      // the missing-picture exit is on its way
    bool m_bStarting = true;            // OnInitDialog has not yet shown the dressed window

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
