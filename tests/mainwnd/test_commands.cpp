// The main window's commands: always-on-top, the opacity slider, the settings
// re-apply, the quick-link panel, the network poll, closing and the exit, and
// the program's own run of the window from its start-up path.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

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

// Stores these links as shown, in this order, and every other one as hidden.
void StoreShownLinks(const CStringArray& shownNames)
{
    const wchar_t* all[] = {L"놀로", L"쇼핑", L"영화", L"만화", L"공개자료실",
                            L"짐바", L"메일", L"게임", L"음악", L"재테크"};
    CStringArray hidden;
    for (const wchar_t* name : all)
        if (std::find(shownNames.begin(), shownNames.end(), CString(name)) == shownNames.end())
            hidden.push_back(name);
    WriteQuickLinks(shownNames, hidden);
}

// The panel icons checked now, by id.
std::vector<UINT> CheckedPanelIcons(CTrayTestDlg& dlg)
{
    std::vector<UINT> ids;
    for (UINT id = IDC_PANEL_ICON_FIRST; id <= IDC_PANEL_ICON_LAST; ++id)
        if (dlg.PanelIcon(id)->IsChecked())
            ids.push_back(id);
    return ids;
}

// Navigations of the main browser (Navigate2) from this call on.
std::vector<RecordedInvoke> NavigationsSince(const CFakeWebBrowser* fake, size_t from)
{
    std::vector<RecordedInvoke> calls;
    for (size_t i = from; i < fake->invokes.size(); ++i)
        if (fake->invokes[i].dispid == 500)
            calls.push_back(fake->invokes[i]);
    return calls;
}

std::string Bytes(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i] & 0xFF);
    return out;
}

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
    ASSERT_TRUE(PumpUntil([&] { return watcher.BoxTexts().size() == 1; }, 10000));
    EXPECT_EQ(watcher.BoxTexts()[0], CString(L"최대 6개까지 선택 가능합니다."));
    EXPECT_FALSE(seventh.IsChecked());

    // Unchecking, also at six, and checking a sixth again: no message.
    Click(dlg.m_btnPanelIcon[0].m_hWnd);
    Click(dlg.m_btnPanelIcon[0].m_hWnd);
    Click(dlg.m_btnPanelIcon[1].m_hWnd);
    // A box runs its own loop inside the click's handling, and the watcher
    // ends it there: once the clicks are handled, any box has been counted.
    PumpMessages();
    EXPECT_EQ(watcher.BoxTexts().size(), 1u);
    EXPECT_TRUE(dlg.m_btnPanelIcon[0].IsChecked());
    EXPECT_FALSE(dlg.m_btnPanelIcon[1].IsChecked());
    // Nothing was stored by the clicks.
    EXPECT_TRUE(ReadSetting(L"QuickLink0").IsEmpty());
}

TEST_F(CommandsTest, TakingThePanelsChoiceOrdersTheBarByThePanelNotByTheClicks)
{
    OpenWindow();
    dlg.SetLoggedInState(true);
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
    EXPECT_TRUE(PumpUntil([&] { return !service.Alive(); }, 10000));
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

// "종료" from the tray or the main menu, with or without a modal child open:
// the child closes, the service windows close, "Exit" is reported, the loop
// ends, the position is saved and the tray icon removed.
TEST_F(CommandsTest, ExitClosesAnOpenModalChildAndEndsTheWindow)
{
    struct Case {
        UINT openCommand;  // 0: no child
        UINT exitCommand;
        const char* child;
    } cases[] = {
        {ID_TRAY_SETTINGS, ID_TRAY_EXIT, "settings dialog"},
        {ID_MENU_PHONEINFO, ID_TRAY_EXIT, "phone popup"},
        {0, ID_MENU_EXIT, "no child, the main menu's 종료"},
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
                if (c.openCommand)
                    window.PostMessage(WM_COMMAND, c.openCommand, 0);
                return true;
            },
            [&] {
                if (c.openCommand) {
                    CDialog& dialog = c.openCommand == ID_TRAY_SETTINGS ? static_cast<CDialog&>(window.m_settingDlg)
                                                                        : static_cast<CDialog&>(window.m_popupDlg);
                    if (!dialog.m_hWnd || !::IsWindowVisible(dialog.m_hWnd))
                        return false;
                    child = dialog.m_hWnd;
                }
                probe = std::make_unique<CDestroyProbe>(window.m_hWnd);
                window.SetWindowPos(nullptr, 150, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                EXPECT_TRUE(TrayIconExists(window.m_hWnd));
                // The tray's menu works while a child runs its own loop.
                window.PostMessage(WM_COMMAND, c.exitCommand, 0);
                return true;
            },
        });
        EXPECT_EQ(script.Run(window), IDCANCEL);
        EXPECT_TRUE(script.Completed());
        if (c.openCommand) {
            EXPECT_FALSE(::IsWindow(child));
        }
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

// What a user opens through the portal's gateway: a quick-link button of the
// bar, or a page of the help menu and the commands without a menu. Each posts
// the form with its own address and the user's cookie pairs.
TEST_F(CommandsTest, QuickLinkButtonsAndServiceCommandsPostTheirAddressToTheGateway)
{
    OpenWindow();
    // Six links, not in the default order, so that a button that took another
    // button's link shows.
    const wchar_t* keys[] = {L"Ico_Music", L"Ico_Nollo", L"Ico_Mail", L"Ico_Game", L"Ico_Pds", L"Ico_Shopping"};
    CStringArray shownNames;
    std::vector<CString> linkAddresses;
    for (const wchar_t* key : keys) {
        CString name, address;
        GetLinkByKey(key, name, address);
        ASSERT_FALSE(address.IsEmpty()) << "link " << CString(key);
        shownNames.push_back(name);
        linkAddresses.push_back(address);
    }
    StoreShownLinks(shownNames);
    CFakeWebBrowser* fake = m_fakes->Last();
    const CString cookie = L"a=1; kelvonetid=orvyn";
    ASSERT_TRUE(fake->CompleteDocument(cookie));  // logged in: the bar shows
    ASSERT_TRUE(dlg.IsLoggedInState());

    struct Case {
        std::string name;
        UINT id;
        bool click;  // else the command as a menu sends it
        CString address;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 6; ++i)
        cases.push_back({"bar button " + std::to_string(1009 + i), static_cast<UINT>(1009 + i), true, linkAddresses[i]});
    cases.push_back({"32795 auto sign-up", ID_AUTOSIGNUP, false, DoGetAppInfo(UserEnum_AppInfo::AutoSignup)});
    cases.push_back({"32796 틴더베일 홈", ID_MENU_SERVICEZONE, false, DoGetAppInfo(UserEnum_AppInfo::ServiceZone)});
    cases.push_back({"32797 phone colour", ID_PHONECOLOR, false, DoGetAppInfo(UserEnum_AppInfo::PhoneColor)});
    cases.push_back({"32798 FAQ", ID_MENU_FAQ, false, DoGetAppInfo(UserEnum_AppInfo::Faq)});
    cases.push_back({"32799 1:1문의", ID_MENU_QANDA, false, DoGetAppInfo(UserEnum_AppInfo::QandA)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = fake->invokes.size();
        if (c.click) {
            HWND button = dlg.GetDlgItem(static_cast<int>(c.id));
            ASSERT_TRUE(::IsWindowVisible(button));
            Click(button);
        } else {
            PostCommand(c.id);
        }
        PumpMessages();
        const std::vector<RecordedInvoke> calls = NavigationsSince(fake, before);
        ASSERT_EQ(calls.size(), 1u);
        const RecordedInvoke& call = calls[0];
        ASSERT_EQ(call.args.size(), 5u);
        EXPECT_EQ(call.args[0].text, DoGetAppInfo(UserEnum_AppInfo::SsoAppAuth));
        EXPECT_EQ(call.args[2].text, CString(L"OrvynOpen1"));
        EXPECT_EQ(call.args[3].valueType, VT_ARRAY | VT_UI1);
        std::string body = Bytes(L"redir=" + c.address + L";" + cookie);
        std::replace(body.begin(), body.end(), ';', '&');
        EXPECT_EQ(std::string(call.args[3].bytes.begin(), call.args[3].bytes.end()), body);
        EXPECT_EQ(call.args[4].text, CString(L"Content-Type: application/x-www-form-urlencoded\r\n"));
    }
}

// The buttons and commands that put the window away or bring it back.
TEST_F(CommandsTest, ButtonsAndCommandsHideMinimiseAndBringBackTheWindow)
{
    enum class Look { Shown, Hidden, Minimised };
    struct Case {
        const char* name;
        UINT id;
        bool click;  // the window's own button, else the command as a menu sends it
        Look from, to;
    } cases[] = {
        {"1001 close button", IDC_BTN_CLOSE, true, Look::Shown, Look::Hidden},
        {"1002 minimise button", IDC_BTN_MINIMIZE, true, Look::Shown, Look::Minimised},
        {"32772 tray 숨기기", ID_TRAY_HIDE, false, Look::Shown, Look::Hidden},
        {"32792 main menu 숨기기", ID_MENU_HIDE, false, Look::Shown, Look::Hidden},
        {"32776 tray 열기, hidden", ID_TRAY_OPEN, false, Look::Hidden, Look::Shown},
        {"32776 tray 열기, minimised", ID_TRAY_OPEN, false, Look::Minimised, Look::Shown},
    };
    OpenWindow();
    auto look = [&] {
        if (!dlg.IsWindowVisible())
            return Look::Hidden;
        return ::IsIconic(dlg.m_hWnd) ? Look::Minimised : Look::Shown;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.ShowWindow(SW_SHOWNORMAL);
        if (c.from == Look::Hidden)
            dlg.ShowWindow(SW_HIDE);
        else if (c.from == Look::Minimised)
            dlg.ShowWindow(SW_MINIMIZE);
        PumpMessages();
        ASSERT_TRUE(look() == c.from);
        if (c.click)
            Click(dlg.GetDlgItem(static_cast<int>(c.id)));
        else
            PostCommand(c.id);
        PumpMessages();
        EXPECT_TRUE(look() == c.to) << "now " << static_cast<int>(look());
        EXPECT_TRUE(::IsWindow(dlg.m_hWnd)) << "put away, never ended";
    }
}

namespace {

// Closes the first message box of this thread that is not the main window,
// noting its text; a thread timer, so it runs inside the box's own loop.
struct BoxCatcher {
    static HWND main;
    static std::vector<CString> texts;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        for (HWND window : ThreadWindows()) {
            HWND text = ::GetDlgItem(window, 0xFFFF);
            if (window == main || !::IsWindowVisible(window) || !text)
                continue;
            wchar_t buffer[MAX_PATH + 1] = {};
            ::GetWindowTextW(text, buffer, MAX_PATH + 1);
            texts.push_back(buffer);
            ::PostMessageW(window, WM_COMMAND, IDOK, 0);
            return;
        }
    }
};
HWND BoxCatcher::main = nullptr;
std::vector<CString> BoxCatcher::texts;

}  // namespace

TEST_F(CommandsTest, TheFolderCommandShowsTheCurrentFolderInABox)
{
    OpenWindow();
    // Neither the program's folder nor the settings folder.
    TempDir elsewhere;
    ASSERT_TRUE(::SetCurrentDirectoryW(elsewhere.Path()));
    wchar_t current[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    BoxCatcher::main = dlg.m_hWnd;
    BoxCatcher::texts.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &BoxCatcher::Tick);
    PostCommand(ID_SHOW_CURRENT_DIRECTORY);
    const bool shown = PumpUntil([] { return !BoxCatcher::texts.empty(); }, 10000);
    ::KillTimer(nullptr, timer);
    UseTestFolder();
    ASSERT_TRUE(shown);
    EXPECT_EQ(BoxCatcher::texts.size(), 1u);
    EXPECT_EQ(BoxCatcher::texts[0], CString(current));
}

// Opening the panel marks what is stored now; its close button folds it and
// keeps the user's unconfirmed marks out of the store and the bar.
TEST_F(CommandsTest, ThePanelOpensOnTheStoredListAndItsCloseButtonStoresNothing)
{
    OpenWindow();
    StoreShownLinks({L"게임", L"영화"});
    ASSERT_TRUE(m_fakes->Last()->CompleteDocument(L"kelvonetid=orvyn"));  // logged in: 1007 shows
    HWND panelButton = dlg.GetDlgItem(IDC_BTN_QUICK);
    ASSERT_TRUE(::IsWindowVisible(panelButton));

    Click(panelButton);
    PumpMessages();
    ASSERT_TRUE(dlg.IsPanelExpanded());
    EXPECT_EQ(CheckedPanelIcons(dlg), (std::vector<UINT>{1017, 1022}));

    // Marks changed, then the close button.
    Click(dlg.PanelIcon(1015)->m_hWnd);
    Click(dlg.PanelIcon(1017)->m_hWnd);
    PumpMessages();
    ASSERT_EQ(CheckedPanelIcons(dlg), (std::vector<UINT>{1015, 1022}));
    const std::string stored = ReadTextFile(folder.File(L"OrvynMain.ini"));
    std::vector<CString> bar;
    for (UINT id = IDC_QUICKLINK_FIRST; id <= IDC_QUICKLINK_LAST; ++id)
        bar.push_back(dlg.QuickLinkButton(id)->IsWindowVisible() ? dlg.QuickLinkButton(id)->Tag : CString());
    Click(dlg.GetDlgItem(IDC_BTN_QUICK_CLOSE));
    PumpMessages();
    EXPECT_FALSE(dlg.IsPanelExpanded());
    EXPECT_EQ(ReadTextFile(folder.File(L"OrvynMain.ini")), stored);
    for (UINT id = IDC_QUICKLINK_FIRST; id <= IDC_QUICKLINK_LAST; ++id) {
        CxSkinButton* button = dlg.QuickLinkButton(id);
        EXPECT_EQ(button->IsWindowVisible() ? button->Tag : CString(), bar[id - IDC_QUICKLINK_FIRST]) << id;
    }

    // Stored meanwhile by someone else (the settings dialog): the next
    // opening marks that, not what the panel showed last.
    StoreShownLinks({L"놀로", L"재테크"});
    Click(panelButton);
    PumpMessages();
    ASSERT_TRUE(dlg.IsPanelExpanded());
    EXPECT_EQ(CheckedPanelIcons(dlg), (std::vector<UINT>{1015, 1024}));
}

// OK reloads the main window when the dialog changed something since the
// last Apply: once, never twice for the same change.
TEST_F(CommandsTest, SettingsEndedWithOkReapplyOnceForAChange)
{
    struct Case {
        const char* name;
        bool change;  // "항상 위로 보이기" checked
        bool apply;   // Apply pressed before the dialog ends
        UINT end;
        int reapplies;
    } cases[] = {
        {"a change, OK", true, false, IDC_SET_OK, 1},
        {"a change, Apply, OK", true, true, IDC_SET_OK, 1},
        {"no change, OK", false, false, IDC_SET_OK, 0},
        {"a change, Cancel", true, false, IDC_SET_CANCEL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrayTestDlg window;
        window.SetUsageDestination(folder.File(L"NoSuchLibrary.dll"), L"127.0.0.1:9");
        theApp.m_pMainWnd = &window;
        CFakeWebBrowser* fake = nullptr;
        size_t navigationsBefore = 0;
        int alphaBefore = -1;
        HWND settings = nullptr;
        int reapplies = -1;
        bool topMost = false;
        int alpha = -1;
        const CString reload = DoGetAppInfo(UserEnum_AppInfo::Signup) + L"TypeC";
        CModalScript script({
            [&] {
                UseTestFolder();
                WriteSetting(L"TopMost", L"0");
                WriteSetting(L"Opacity", L"77");
                WriteSetting(L"CurrentSkin", L"TypeC");
                fake = m_fakes->Last();
                navigationsBefore = fake->invokes.size();
                alphaBefore = WindowAlpha(window.m_hWnd);
                window.PostMessage(WM_COMMAND, ID_MENU_SETTINGS, 0);
                return true;
            },
            [&] {
                settings = window.m_settingDlg.m_hWnd;
                if (!settings || !::IsWindowVisible(settings))
                    return false;
                if (c.change)
                    ::SendDlgItemMessageW(settings, IDC_SET_TOPMOST, BM_SETCHECK, BST_CHECKED, 0);
                if (c.apply)
                    ::SendMessageW(settings, WM_COMMAND, IDC_SET_APPLY, 0);
                ::PostMessageW(settings, WM_COMMAND, c.end, 0);
                return true;
            },
            [&] {
                if (window.m_bSettingsOpen)
                    return false;
                reapplies = 0;
                for (const RecordedInvoke& call : NavigationsSince(fake, navigationsBefore))
                    reapplies += !call.args.empty() && call.args[0].text == reload;
                topMost = IsTopMost(window.m_hWnd);
                alpha = WindowAlpha(window.m_hWnd);
                return true;
            },
        });
        EXPECT_EQ(script.Run(window), IDOK);
        EXPECT_TRUE(script.Completed()) << "steps done: " << script.StepsDone();
        theApp.m_pMainWnd = nullptr;
        ASSERT_NE(alphaBefore, 77);
        EXPECT_EQ(reapplies, c.reapplies);
        // A reload shows what was stored; without one the window stays as it was.
        EXPECT_EQ(topMost, c.reapplies > 0);
        EXPECT_EQ(alpha, c.reapplies > 0 ? 77 : alphaBefore);
    }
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
