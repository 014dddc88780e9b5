// The main window's commands: always-on-top, the opacity slider, the settings
// re-apply, the quick-link panel, the network poll, closing and the exit, and
// the program's own run of the window from its start-up path.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "Deployment.h"
#include "core/ProgramMessages.h"
#include "core/ServiceLinks.h"
#include "core/Settings.h"
#include "crash/CrashFilter.h"
#include "res/resource.h"
#include "tests/mainwnd/TrayTestSupport.h"
#include "tests/mainwnd/UsageRecordFields.h"

using namespace testing_support;

namespace {

// Shown by its own style, whether or not its parent is.
bool HasVisibleStyle(HWND window) { return (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

bool IsTopMost(HWND window) { return (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// The address of the last navigation of the main browser.
CString LastNavigation(const CFakeWebBrowser* fake)
{
    CString url;
    for (const RecordedInvoke& call : fake->invokes)
        if (call.dispid == 500 && !call.args.empty())
            url = call.args[0].text;
    return url;
}

std::vector<DWORD> FilePixels(const CString& path)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    std::vector<DWORD> pixels = testing_support::BitmapPixels(bitmap);
    if (bitmap)
        ::DeleteObject(bitmap);
    return pixels;
}

// The z-order position of a child among its siblings, 0 at the top.
int ZIndex(HWND parent, HWND child)
{
    int index = 0;
    for (HWND each = ::GetWindow(parent, GW_CHILD); each; each = ::GetWindow(each, GW_HWNDNEXT), ++index)
        if (each == child)
            return index;
    return -1;
}

// Releases the left button over a button, as a user's click does.
void Click(HWND button)
{
    RECT rect{};
    ::GetWindowRect(button, &rect);
    ::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

const CString kServiceTitle = CString(L"http://") + ORVYN_HOST_CLIENT + L"/sms/main.aspx - 웹 페이지";

}  // namespace

class CommandsTest : public TrayWindowTest {};

TEST_F(CommandsTest, AlwaysOnTopChosenTwiceFlipsTheStoredValueAndTheWindow)
{
    struct Case {
        const wchar_t* stored;  // null: nothing stored
        const wchar_t* first;
        const wchar_t* second;
    } cases[] = {
        {L"1", L"0", L"1"},
        {nullptr, L"1", L"0"},
        {L"0", L"1", L"0"},
    };
    OpenWindow();
    for (const Case& c : cases) {
        WriteSetting(L"TopMost", c.stored);
        for (const wchar_t* expected : {c.first, c.second}) {
            PostCommand(ID_TRAY_TOPMOST);
            PumpMessages();
            EXPECT_EQ(ReadSetting(L"TopMost"), CString(expected));
            EXPECT_EQ(IsTopMost(dlg.m_hWnd), CString(expected) == L"1");
        }
    }
}

TEST_F(CommandsTest, DraggingTheSliderChangesTheAlphaLiveAndReleasingWritesOnce)
{
    OpenWindow();
    CBitmapSlider& slider = dlg.m_sliderOpacity;
    ASSERT_GT(slider.GetChannelWidth(), slider.GetThumbWidth()) << "the slider has its pictures";
    const int y = 2;
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(slider.PositionToPixel(slider.GetPosition()), y));
    int previous = slider.GetPosition();
    for (int target : {40, 150, 250}) {
        slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(slider.PositionToPixel(target), y));
        PumpMessages();
        EXPECT_NE(slider.GetPosition(), previous) << "the thumb moved";
        previous = slider.GetPosition();
        EXPECT_EQ(WindowAlpha(dlg.m_hWnd), slider.GetPosition());
        EXPECT_TRUE(ReadSetting(L"Opacity").IsEmpty()) << "nothing is stored while the thumb moves";
    }
    // Another slider's messages are not the opacity's.
    WriteSetting(L"Opacity", nullptr);
    dlg.SendMessage(WM_SLIDER_MOVED, IDC_SLIDER_OPACITY + 1, 77);
    EXPECT_TRUE(ReadSetting(L"Opacity").IsEmpty());

    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(slider.PositionToPixel(200), y));
    PumpMessages();
    CString expected;
    expected.Format(L"%d", slider.GetPosition());
    EXPECT_EQ(ReadSetting(L"Opacity"), expected);
}

TEST_F(CommandsTest, SettingsChangedReappliesTopMostOpacityWithItsFloorAndNavigates)
{
    struct Case {
        const wchar_t* opacity;  // null: nothing stored
        const wchar_t* topMost;
        int alpha;
    } cases[] = {
        {L"120", L"1", 120}, {L"5", L"0", 255}, {nullptr, L"1", 255},
        {L"9", L"1", 255},   {L"10", L"0", 10}, {L"abc", L"0", 255},
    };
    OpenWindow();
    WriteSetting(L"CurrentSkin", L"TypeC");
    // Logged out, the window wears the first skin; the re-apply puts on the stored one.
    const std::vector<DWORD> storedSkin =
        FilePixels(GetProgramFolder() + L"\\SKIN\\TypeC\\Ico_Close.bmp");
    ASSERT_FALSE(storedSkin.empty());
    EXPECT_NE(testing_support::BitmapPixels(dlg.m_btnClose.GetNormalBitmap()), storedSkin);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << (c.opacity ? "set" : "missing") << ", alpha " << c.alpha);
        WriteSetting(L"Opacity", c.opacity);
        WriteSetting(L"TopMost", c.topMost);
        dlg.SendMessage(WM_SETTINGS_CHANGED);
        EXPECT_EQ(WindowAlpha(dlg.m_hWnd), c.alpha);
        EXPECT_EQ(IsTopMost(dlg.m_hWnd), CString(c.topMost) == L"1");
        EXPECT_EQ(LastNavigation(m_fakes->Last()), DoGetAppInfo(UserEnum_AppInfo::Signup) + L"TypeC");
        EXPECT_EQ(testing_support::BitmapPixels(dlg.m_btnClose.GetNormalBitmap()), storedSkin);
    }
}

TEST_F(CommandsTest, ASeventhPanelIconIsUncheckedWithTheMessageAndUncheckingNeverShowsIt)
{
    OpenWindow();
    PostCommand(IDC_BTN_QUICK);
    PumpMessages();
    ASSERT_TRUE(dlg.IsPanelExpanded());
    for (int i = 0; i < COrvynMainDlg::kPanelIcons; ++i)
        dlg.m_btnPanelIcon[i].SendMessage(BM_SETCHECK, i < 6 ? BST_CHECKED : BST_UNCHECKED);

    CModalWatcher watcher(dlg.m_hWnd);
    CxSkinButton& seventh = dlg.m_btnPanelIcon[8];
    Click(seventh.m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return watcher.BoxTexts().size() == 1; }, 3000));
    EXPECT_EQ(watcher.BoxTexts()[0], CString(L"최대 6개까지 선택 가능합니다."));
    EXPECT_FALSE(seventh.IsChecked());

    // Unchecking, also at six, and checking a sixth again: no message.
    Click(dlg.m_btnPanelIcon[0].m_hWnd);
    Click(dlg.m_btnPanelIcon[0].m_hWnd);
    Click(dlg.m_btnPanelIcon[1].m_hWnd);
    PumpMessages();
    const DWORD start = ::GetTickCount();
    PumpUntil([&] { return ::GetTickCount() - start > 300; }, 1000);
    EXPECT_EQ(watcher.BoxTexts().size(), 1u);
    EXPECT_TRUE(dlg.m_btnPanelIcon[0].IsChecked());
    EXPECT_FALSE(dlg.m_btnPanelIcon[1].IsChecked());
    // Nothing was stored by the clicks.
    EXPECT_TRUE(ReadSetting(L"QuickLink0").IsEmpty());
}

TEST_F(CommandsTest, TakingThePanelsChoiceOrdersTheBarByThePanelNotByTheClicks)
{
    OpenWindow();
    dlg.m_bLoggedIn = true;
    PostCommand(IDC_BTN_QUICK);
    PumpMessages();
    ASSERT_TRUE(dlg.IsPanelExpanded());
    for (CxSkinButton& icon : dlg.m_btnPanelIcon)
        icon.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    Click(dlg.PanelIcon(1023)->m_hWnd);  // 음악 first
    Click(dlg.PanelIcon(1017)->m_hWnd);  // then 영화
    PumpMessages();
    PostCommand(IDC_BTN_QUICK_DONE);
    PumpMessages();

    CStringArray shown, hidden;
    ReadQuickLinks(shown, hidden);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], CString(L"Ico_Movie"));
    EXPECT_EQ(shown[1], CString(L"Ico_Music"));
    EXPECT_EQ(hidden.size(), 8u);
    CString name, movieAddress, musicAddress;
    GetLinkByKey(L"Ico_Movie", name, movieAddress);
    GetLinkByKey(L"Ico_Music", name, musicAddress);
    EXPECT_EQ(dlg.QuickLinkButton(1009)->Tag, movieAddress);
    EXPECT_EQ(dlg.QuickLinkButton(1010)->Tag, musicAddress);
    EXPECT_TRUE(dlg.QuickLinkButton(1010)->IsWindowVisible());
    EXPECT_FALSE(dlg.QuickLinkButton(1011)->IsWindowVisible());
    EXPECT_FALSE(dlg.IsPanelExpanded());
}

TEST_F(CommandsTest, APulledNetworkShowsTheOfflinePictureAndItsReturnTheWindow)
{
    OpenWindow();
    CServiceWindow service(kServiceTitle);
    CServiceWindow other(L"http://example.invalid/ - 다른 사이트");
    ASSERT_TRUE(IsServiceWindowTitle(kServiceTitle));
    HWND offline = dlg.GetDlgItem(IDC_IMG_OFFLINE);
    HWND browser = dlg.GetDlgItem(IDC_WEB_BROWSER);
    HWND menuButton = dlg.GetDlgItem(IDC_BTN_MENU);
    ASSERT_FALSE(HasVisibleStyle(offline));

    TestNetwork::up = false;
    // The next poll of the 2-second timer.
    ASSERT_TRUE(PumpUntil([&] { return HasVisibleStyle(offline); }, 6000));
    EXPECT_LT(ZIndex(dlg.m_hWnd, offline), ZIndex(dlg.m_hWnd, browser)) << "the picture covers the browser";
    EXPECT_FALSE(HasVisibleStyle(menuButton));
    EXPECT_TRUE(PumpUntil([&] { return !service.Alive(); }, 2000));
    EXPECT_TRUE(other.Alive());

    dlg.ShowWindow(SW_HIDE);
    TestNetwork::up = true;
    ASSERT_TRUE(PumpUntil([&] { return !HasVisibleStyle(offline); }, 6000));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(HasVisibleStyle(browser));
    EXPECT_TRUE(HasVisibleStyle(menuButton));
    EXPECT_EQ(::GetForegroundWindow(), dlg.m_hWnd);
}

// Closing by the system's means only hides; the dialog's loop keeps running.
TEST_F(CommandsTest, AltF4SystemCloseEnterAndEscNeverEndTheWindow)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool hides;
    } cases[] = {
        {WM_SYSKEYDOWN, VK_F4, 0x20000001 /* Alt held */, true},
        {WM_SYSCOMMAND, SC_CLOSE, 0, true},
        {WM_KEYDOWN, VK_ESCAPE, 1, false},
        {WM_KEYDOWN, VK_RETURN, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << ", " << c.wParam);
        CTrayTestDlg window;
        window.SetUsageDestination(folder.File(L"NoSuchLibrary.dll"), L"127.0.0.1:9");
        theApp.m_pMainWnd = &window;
        bool stillRunning = false;
        int rounds = 0;
        CModalScript script({
            [&] {
                UseTestFolder();
                window.PostMessage(c.message, c.wParam, c.lParam);
                return true;
            },
            [&] { return !c.hides || !window.IsWindowVisible(); },
            [&] {
                // Some rounds more: a dialog ended by the key would be gone by now.
                if (++rounds < 5)
                    return false;
                stillRunning = window.IsModalLoopRunning() && ::IsWindow(window.m_hWnd);
                EXPECT_EQ(window.IsWindowVisible() != FALSE, !c.hides);
                return true;
            },
        });
        EXPECT_EQ(script.Run(window), IDOK) << "ended by the script, not by the key";
        EXPECT_TRUE(script.Completed());
        EXPECT_TRUE(stillRunning);
        theApp.m_pMainWnd = nullptr;
    }
}

TEST_F(CommandsTest, F1ShowsAnEmptyInformationBox)
{
    OpenWindow();
    CModalWatcher watcher(dlg.m_hWnd);
    // The keyboard filter, as the dialog's loop offers it the key.
    MSG msg{dlg.m_hWnd, WM_KEYDOWN, VK_F1, 1, 0, {}};
    dlg.PreTranslateMessage(&msg);
    ASSERT_EQ(watcher.BoxTexts().size(), 1u);
    EXPECT_TRUE(watcher.BoxTexts()[0].IsEmpty());
}

// "종료" with a modal child open: the child closes, the service windows
// close, "Exit" is reported, the loop ends, the position is saved and the
// tray icon removed.
TEST_F(CommandsTest, ExitClosesAnOpenModalChildAndEndsTheWindow)
{
    struct Case {
        UINT openCommand;
        const char* child;
    } cases[] = {
        {ID_TRAY_SETTINGS, "settings dialog"},
        {ID_MENU_PHONEINFO, "phone popup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        CLoopbackReceiver receiver;
        ASSERT_TRUE(receiver.IsListening());
        CServiceWindow service(kServiceTitle);
        CTrayTestDlg window;
        window.SetUsageDestination(DistFolder() + L"\\OrvynStat.dll", receiver.ServerArgument());
        theApp.m_pMainWnd = &window;
        HWND child = nullptr;
        std::unique_ptr<CDestroyProbe> probe;
        CModalScript script({
            [&] {
                UseTestFolder();
                window.PostMessage(WM_COMMAND, c.openCommand, 0);
                return true;
            },
            [&] {
                CDialog& dialog = c.openCommand == ID_TRAY_SETTINGS ? static_cast<CDialog&>(window.m_settingDlg)
                                                                    : static_cast<CDialog&>(window.m_popupDlg);
                if (!dialog.m_hWnd || !::IsWindowVisible(dialog.m_hWnd))
                    return false;
                child = dialog.m_hWnd;
                probe = std::make_unique<CDestroyProbe>(window.m_hWnd);
                window.SetWindowPos(nullptr, 150, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                EXPECT_TRUE(TrayIconExists(window.m_hWnd));
                // The tray's menu works while the child runs its own loop.
                window.PostMessage(WM_COMMAND, ID_TRAY_EXIT, 0);
                return true;
            },
        });
        EXPECT_EQ(script.Run(window), IDCANCEL);
        EXPECT_TRUE(script.Completed());
        EXPECT_FALSE(::IsWindow(child));
        EXPECT_FALSE(service.Alive());
        EXPECT_EQ(ReadSetting(L"StartUpPositionX"), CString(L"150"));
        EXPECT_EQ(ReadSetting(L"StartUpPositionY"), CString(L"90"));
        ASSERT_TRUE(probe && probe->Seen());
        EXPECT_FALSE(probe->IconLeft());
        EXPECT_EQ(usage_fields::Actions(receiver), (std::vector<std::string>{"Start", "Exit"}));
        theApp.m_pMainWnd = nullptr;
    }
}

// Apply in the settings dialog reaches the main window; a second open is refused.
TEST_F(CommandsTest, ApplyInTheSettingsDialogReappliesAndTheDialogOpensOnlyOnce)
{
    theApp.m_pMainWnd = &dlg;
    HWND settings = nullptr;
    int settingsWindows = 0;
    int rounds = 0;
    CModalScript script({
        [&] {
            UseTestFolder();
            WriteSetting(L"TopMost", L"0");
            WriteSetting(L"Opacity", L"120");
            WriteSetting(L"CurrentSkin", L"TypeC");
            dlg.PostMessage(WM_COMMAND, ID_TRAY_SETTINGS, 0);
            return true;
        },
        [&] {
            settings = dlg.m_settingDlg.m_hWnd;
            if (!settings || !::IsWindowVisible(settings))
                return false;
            EXPECT_FALSE(IsTopMost(dlg.m_hWnd));
            ::SendDlgItemMessageW(settings, IDC_SET_TOPMOST, BM_SETCHECK, BST_CHECKED, 0);
            ::PostMessageW(settings, WM_COMMAND, IDC_SET_APPLY, 0);
            return true;
        },
        [&] {
            if (!IsTopMost(dlg.m_hWnd))
                return false;
            EXPECT_EQ(WindowAlpha(dlg.m_hWnd), 120);
            EXPECT_EQ(LastNavigation(m_fakes->Last()), DoGetAppInfo(UserEnum_AppInfo::Signup) + L"TypeC");
            // Both ways in, while the first dialog runs.
            dlg.PostMessage(WM_COMMAND, ID_TRAY_SETTINGS, 0);
            dlg.PostMessage(WM_COMMAND, ID_MENU_SETTINGS, 0);
            return true;
        },
        [&] {
            if (++rounds < 5)
                return false;
            settingsWindows = 0;
            for (HWND window : ThreadWindows())
                settingsWindows += ::GetWindow(window, GW_OWNER) == dlg.m_hWnd && ::IsWindowVisible(window);
            EXPECT_TRUE(dlg.m_bSettingsOpen);
            ::PostMessageW(settings, WM_CLOSE, 0, 0);
            return true;
        },
        [&] { return !dlg.m_bSettingsOpen; },
    });
    EXPECT_EQ(script.Run(dlg), IDOK);
    EXPECT_TRUE(script.Completed()) << "steps done: " << script.StepsDone();
    EXPECT_EQ(settingsWindows, 1);
    EXPECT_FALSE(::IsWindow(settings));
}

namespace {

// Counts the move loops a window enters (WM_ENTERSIZEMOVE reaches it).
struct MoveLoopCounter {
    static HWND window;
    static int entered;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && call->hwnd == window && call->message == WM_ENTERSIZEMOVE)
            ++entered;
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
};
HWND MoveLoopCounter::window = nullptr;
int MoveLoopCounter::entered = 0;

}  // namespace

// The top band of the borderless window is its caption: the four-way cursor
// there, the arrow below, and a press there starts the system's move loop.
TEST_F(CommandsTest, TheTopBandShowsTheMoveCursorAndDragsTheWindow)
{
    OpenWindow();
    const ULONG_PTR classCursor = ::GetClassLongPtrW(dlg.m_hWnd, GCLP_HCURSOR);
    MoveLoopCounter::window = dlg.m_hWnd;
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &MoveLoopCounter::Hook, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    struct Case {
        int y;
        bool band;
    } cases[] = {{60, false}, {COrvynMainDlg::kCaptionBand, false}, {COrvynMainDlg::kCaptionBand - 1, true}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        POINT point{30, c.y};
        ::ClientToScreen(dlg.m_hWnd, &point);
        ::SetCursorPos(point.x, point.y);
        dlg.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(dlg.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.band ? IDC_SIZEALL : IDC_ARROW));

        // The move loop ends at the button's release, queued here beforehand.
        MoveLoopCounter::entered = 0;
        dlg.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, c.y));
        dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, c.y));
        PumpMessages();
        EXPECT_EQ(MoveLoopCounter::entered, c.band ? 1 : 0);
    }
    ::UnhookWindowsHookEx(hook);
    // Set for this window only: the dialog class is every dialog's.
    EXPECT_EQ(::GetClassLongPtrW(dlg.m_hWnd, GCLP_HCURSOR), classCursor);
}

// ---- The program's run of the window, in a process of its own ----------------

namespace {

LONG WINAPI TestsOwnFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

// The unhandled-exception filter in force, left in force.
LPTOP_LEVEL_EXCEPTION_FILTER FilterInForce()
{
    LPTOP_LEVEL_EXCEPTION_FILTER current = ::SetUnhandledExceptionFilter(nullptr);
    ::SetUnhandledExceptionFilter(current);
    return current;
}

struct RunningWindow {
    static LPTOP_LEVEL_EXCEPTION_FILTER filter;
    static bool exitPosted;
    // A thread timer: once the program's window runs its loop, notes the
    // filter and chooses "종료".
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        auto* window = dynamic_cast<CDialog*>(AfxGetMainWnd());
        if (exitPosted || !window || !window->m_hWnd || !window->IsModalLoopRunning())
            return;
        filter = FilterInForce();
        window->PostMessage(WM_COMMAND, ID_TRAY_EXIT, 0);
        exitPosted = true;
    }
};
LPTOP_LEVEL_EXCEPTION_FILTER RunningWindow::filter = nullptr;
bool RunningWindow::exitPosted = false;

}  // namespace

// Run by the test below in a copy of this program whose folder holds the
// pictures: the start-up path as the program takes it, up to the window's end.
TEST(ProgramRun, DISABLED_InitInstanceRunsTheWindowAndPutsTheFilterBack)
{
    // Nothing to report through: the window's reports are dropped.
    ASSERT_FALSE(FileExists(GetProgramFolder() + L"\\OrvynStat.dll"));
    // OLE up for the fake's registration; InitInstance prepares the hosting again.
    theApp.PrepareControlHosting();
    CFakeBrowserRegistration fakes;
    ASSERT_TRUE(fakes.Registered());
    TestNetwork::up = true;
    const NetworkProbe previousProbe = SetNetworkProbe(&TestNetwork::Probe);
    const LPTOP_LEVEL_EXCEPTION_FILTER before = ::SetUnhandledExceptionFilter(&TestsOwnFilter);

    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &RunningWindow::Tick);
    EXPECT_FALSE(theApp.InitInstance());
    ::KillTimer(nullptr, timer);

    EXPECT_TRUE(RunningWindow::exitPosted) << "the window's loop never ran";
    EXPECT_EQ(RunningWindow::filter, &CrashFilter) << "the program's filter, while its window runs";
    EXPECT_EQ(FilterInForce(), &TestsOwnFilter) << "the filter found at the start, once the window has ended";
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    ::SetUnhandledExceptionFilter(before);
    SetNetworkProbe(previousProbe);
}

TEST(ProgramRun, TheFilterInForceBeforeTheStartIsBackWhenTheWindowHasEnded)
{
    TempDir install;
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const CString program = install.File(L"test_mainwnd_tray.exe");
    ASSERT_TRUE(CopyFileTo(self, program));
    ASSERT_TRUE(CopyFolder(GetProgramFolder() + L"\\SKIN", install.File(L"SKIN")));
    const char* childTest = "ProgramRun.DISABLED_InitInstanceRunsTheWindowAndPutsTheFilterBack";
    const ChildTestRun run = RunTestInChild(program, childTest);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.ran, PassedLine(childTest));
}
