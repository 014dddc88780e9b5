// The real main window under test: hosted with the fake browser, its settings
// in a temporary folder, the network answered by the test, and usage reports
// sent nowhere unless a test points them at a receiver. Modal runs are driven
// by a script of steps that a thread timer runs inside whatever loop is
// running then: the window's, a nested dialog's, a message box's or a menu's.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/OrvynMainApp.h"
#include "core/PlatformUtil.h"
#include "mainwnd/OrvynMainDlg.h"
#include "tests/browser/FakeWebBrowser.h"
#include "tests/support/TestSupport.h"

extern COrvynMainApp theApp;

extern const wchar_t kMainCaption[];  // "틴더베일(베타)"

// Opens the members the tests look at.
class CTrayTestDlg : public COrvynMainDlg {
public:
    using COrvynMainDlg::m_bNetworkUp;
    using COrvynMainDlg::m_bSettingsOpen;
    using COrvynMainDlg::m_popupDlg;
    using COrvynMainDlg::m_settingDlg;
    using COrvynMainDlg::PreTranslateMessage;
    CxSkinButton& m_btnClose = m_face.m_btnClose;
    CBitmapSlider& m_sliderOpacity = m_face.m_sliderOpacity;
    CxSkinButton (&m_btnQuickLink)[kQuickLinkButtons] = m_quickLinks.m_btnQuickLink;
    CxSkinButton (&m_btnPanelIcon)[kPanelIcons] = m_quickLinks.m_btnPanelIcon;
    // The state a completed document would have left.
    void SetLoggedInState(bool loggedIn) { m_service.SetLoggedInState(loggedIn); }
};

// The network as the tests want it; the window polls this.
struct TestNetwork {
    static bool up;
    static bool Probe() { return up; }
};

// The popup menu open now (class "#32768"), or null.
HMENU OpenPopupMenu();
// The state of the item with this command id in an open menu.
bool IsMenuItemGrayed(HMENU menu, UINT id);
bool IsMenuItemChecked(HMENU menu, UINT id);

// The top-level windows of this thread.
std::vector<HWND> ThreadWindows();

// A message box with the program caption that is not the main window, or null.
HWND FindInfoBox(HWND mainWindow);
CString InfoBoxText(HWND box);

// True while the tray holds the main window's icon.
bool TrayIconExists(HWND window);

// Looks at the tray right after a window's WM_DESTROY handling returns: the
// window still exists then, so an icon left behind would still answer.
class CDestroyProbe {
public:
    explicit CDestroyProbe(HWND window);
    ~CDestroyProbe();
    CDestroyProbe(const CDestroyProbe&) = delete;
    CDestroyProbe& operator=(const CDestroyProbe&) = delete;

    bool Seen() const { return m_seen; }
    bool IconLeft() const { return m_iconLeft; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    HWND m_window;
    HHOOK m_hook;
    bool m_seen = false;
    bool m_iconLeft = false;
    static CDestroyProbe* s_active;
};

// The alpha of a layered window, or -1 when it has none.
int WindowAlpha(HWND window);

// While it lives, a thread timer closes every popup menu and information box
// that opens, and records what they showed. Its ticks run inside the menu's
// or the box's own loop.
class CModalWatcher {
public:
    explicit CModalWatcher(HWND mainWindow, std::vector<UINT> menuIds = {});
    ~CModalWatcher();
    CModalWatcher(const CModalWatcher&) = delete;
    CModalWatcher& operator=(const CModalWatcher&) = delete;

    int MenusSeen() const { return m_menus; }
    // GetMenuState of each id asked for, in the last menu seen.
    const std::vector<UINT>& LastMenuStates() const { return m_states; }
    const std::vector<CString>& BoxTexts() const { return m_boxes; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    HWND m_main;
    std::vector<UINT> m_ids;
    int m_menus = 0;
    std::vector<UINT> m_states;
    std::vector<CString> m_boxes;
    UINT_PTR m_timer = 0;
    static CModalWatcher* s_active;
};

// A visible, captioned top-level window whose title names a service page.
class CServiceWindow {
public:
    explicit CServiceWindow(const wchar_t* title);
    ~CServiceWindow();
    HWND Handle() const { return m_hWnd; }
    bool Alive() const { return ::IsWindow(m_hWnd) != FALSE; }

private:
    HWND m_hWnd;
};

// Runs steps one after the other from a thread timer while a dialog runs
// modally; a step is repeated until it returns true. When the steps are done
// and the dialog still runs, it is ended with IDOK; past the bound every
// dialog of the thread is ended and the script counts as timed out.
class CModalScript {
public:
    using Step = std::function<bool()>;
    explicit CModalScript(std::vector<Step> steps, DWORD boundMs = 30000);
    INT_PTR Run(CDialog& dialog);
    bool Completed() const { return m_next == m_steps.size() && !m_timedOut; }
    size_t StepsDone() const { return m_next; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void RunDue();

    std::vector<Step> m_steps;
    size_t m_next = 0;
    DWORD m_bound;
    DWORD m_start = 0;
    bool m_inStep = false;
    bool m_timedOut = false;
    CDialog* m_dialog = nullptr;
    static CModalScript* s_running;
};

// Each test: the fake browser, a settings folder of its own, the network up,
// no publisher values, and a window that the test creates (modeless) or runs.
class TrayWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window modeless; the settings folder becomes current again.
    void OpenWindow();
    // Makes the settings file hold key=value before the window reads it.
    void WriteSetting(const wchar_t* key, const wchar_t* value);
    CString ReadSetting(const wchar_t* key);
    // Settings read at start come from the program folder's file; point the
    // current directory back at the test's folder.
    void UseTestFolder();
    void PostCommand(UINT id) { dlg.PostMessage(WM_COMMAND, id, 0); }

    std::unique_ptr<CFakeBrowserRegistration> m_fakes;
    testing_support::TempDir folder;
    CTrayTestDlg dlg;
    CString m_previousDirectory;
    NetworkProbe m_previousProbe = nullptr;
};

// Publisher values in the registry for one test, removed afterwards.
void SetPublisherValue(const wchar_t* name, const wchar_t* value);
void RemovePublisherValues();
