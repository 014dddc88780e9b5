// The tray icon and its menu: single, double and right clicks, the menu's
// gray and check marks, the icon coming back after Explorer restarts, and the
// icon and position at the window's end.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/PlatformUtil.h"
#include "core/ProgramMessages.h"
#include "res/resource.h"
#include "tests/mainwnd/TrayTestSupport.h"

using namespace testing_support;

namespace {

// The system's double-click time for one test.
class ScopedDoubleClickTime {
public:
    explicit ScopedDoubleClickTime(UINT ms) : m_previous(::GetDoubleClickTime()) { ::SetDoubleClickTime(ms); }
    ~ScopedDoubleClickTime() { ::SetDoubleClickTime(m_previous); }

private:
    UINT m_previous;
};

// What the window asks of the tray, kept while it lives; each call still
// reaches the shell.
class CTrayRecorder {
public:
    struct Call {
        DWORD message;
        NOTIFYICONDATAW data;
    };
    CTrayRecorder() : m_previous(SetTrayNotifier(&CTrayRecorder::Notify)) { s_calls.clear(); }
    ~CTrayRecorder() { SetTrayNotifier(m_previous); }
    CTrayRecorder(const CTrayRecorder&) = delete;
    CTrayRecorder& operator=(const CTrayRecorder&) = delete;

    static std::vector<Call> Adds()
    {
        std::vector<Call> adds;
        for (const Call& call : s_calls)
            if (call.message == NIM_ADD)
                adds.push_back(call);
        return adds;
    }

private:
    static BOOL WINAPI Notify(DWORD message, PNOTIFYICONDATAW data)
    {
        Call call{message, {}};
        ::memcpy(&call.data, data, std::min<size_t>(data->cbSize, sizeof(call.data)));
        s_calls.push_back(call);
        return ::Shell_NotifyIconW(message, data);
    }

    TrayNotifier m_previous;
    static std::vector<Call> s_calls;
};
std::vector<CTrayRecorder::Call> CTrayRecorder::s_calls;

// An icon as the tray draws it: at the small icon size, over a fixed colour.
std::vector<DWORD> SmallIconPixels(HICON icon)
{
    const int cx = ::GetSystemMetrics(SM_CXSMICON);
    const int cy = ::GetSystemMetrics(SM_CYSMICON);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    std::fill_n(static_cast<DWORD*>(bits), cx * cy, 0x00FF00FFu);
    ::DrawIconEx(dc, 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    std::vector<DWORD> pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + cx * cy);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return pixels;
}

// The program's icon resource with this id, drawn as above.
std::vector<DWORD> ResourceIconPixels(UINT id)
{
    HICON icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    std::vector<DWORD> pixels = icon ? SmallIconPixels(icon) : std::vector<DWORD>();
    if (icon)
        ::DestroyIcon(icon);
    return pixels;
}

}  // namespace

class TrayTest : public TrayWindowTest {
protected:
    void Notify(UINT mouseMessage) { dlg.PostMessage(WM_TRAYNOTIFY, COrvynMainDlg::kTrayIconId, mouseMessage); }
};

TEST_F(TrayTest, TheIconIsAddedAtStartAndTheWindowTakesItsTitle)
{
    OpenWindow();
    EXPECT_TRUE(dlg.IsTrayIconAdded());
    EXPECT_TRUE(TrayIconExists(dlg.m_hWnd));
    EXPECT_EQ(dlg.GetWindowText(), CString(kMainCaption));
}

// The online icon (142) only while logged in with the network up at the last
// poll, else the offline one (146); the window's title as the tip, every time.
TEST_F(TrayTest, TheIconIsTheOnlineOneOnlyWhenLoggedInAndOnline)
{
    const std::vector<DWORD> online = ResourceIconPixels(142);
    const std::vector<DWORD> offline = ResourceIconPixels(146);
    ASSERT_FALSE(online.empty());
    ASSERT_NE(online, offline) << "the two icons must look different to tell them apart";
    CTrayRecorder recorder;
    OpenWindow();
    CFakeWebBrowser* fake = m_fakes->Last();
    struct Step {
        const char* name;
        bool networkUp;
        const wchar_t* cookie;  // null: the start itself
        UINT icon;
    } steps[] = {
        {"start, logged out", true, nullptr, 146},
        {"logged in, online", true, L"a=1; kelvonetid=orvyn", 142},
        {"logged out, online", true, L"a=1", 146},
        {"logged in, offline", false, L"kelvonetid=orvyn", 146},
        {"logged out, offline", false, L"a=1", 146},
        {"logged in, online again", true, L"kelvonetid=orvyn", 142},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        TestNetwork::up = step.networkUp;
        // The next poll of the 2-second timer.
        ASSERT_TRUE(PumpUntil([&] { return dlg.m_bNetworkUp == step.networkUp; }, 6000));
        const size_t before = CTrayRecorder::Adds().size();
        if (step.cookie) {
            ASSERT_TRUE(fake->CompleteDocument(step.cookie));
        }
        const std::vector<CTrayRecorder::Call> adds = CTrayRecorder::Adds();
        ASSERT_EQ(adds.size(), step.cookie ? before + 1 : 1u);
        const NOTIFYICONDATAW& data = adds.back().data;
        EXPECT_EQ(data.cbSize, 956u);
        EXPECT_EQ(data.hWnd, dlg.m_hWnd);
        EXPECT_EQ(data.uID, 142u);
        EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
        EXPECT_EQ(data.uCallbackMessage, static_cast<UINT>(WM_TRAYNOTIFY));
        EXPECT_STREQ(data.szTip, kMainCaption);
        const std::vector<DWORD> shown = SmallIconPixels(data.hIcon);
        EXPECT_TRUE(shown == (step.icon == 142 ? online : offline))
            << "shows " << (shown == online ? "142" : shown == offline ? "146" : "another icon");
        EXPECT_TRUE(TrayIconExists(dlg.m_hWnd));
    }
}

TEST_F(TrayTest, OneLeftClickOpensTheMenuOnlyAfterTheDoubleClickTime)
{
    ScopedDoubleClickTime doubleClick(1500);
    OpenWindow();
    CModalWatcher watcher(dlg.m_hWnd);
    Notify(WM_LBUTTONDOWN);
    Notify(WM_LBUTTONUP);
    PumpMessages();
    EXPECT_EQ(watcher.MenusSeen(), 0) << "the menu waits until no double click can follow";
    EXPECT_TRUE(PumpUntil([&] { return watcher.MenusSeen() == 1; }, 6000));
}

// Set after another timer of the thread with the same time, it fires after that one.
static bool g_markFired = false;
static void CALLBACK MarkFired(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    g_markFired = true;
}

TEST_F(TrayTest, ADoubleClickOpensTheWindowAndShowsNoMenu)
{
    ScopedDoubleClickTime doubleClick(400);
    OpenWindow();
    dlg.ShowWindow(SW_HIDE);
    // Another window in front first, or the check below would hold anyway.
    CServiceWindow front(L"front");
    ::SetForegroundWindow(front.Handle());
    CModalWatcher watcher(dlg.m_hWnd);
    PumpMessages();
    ASSERT_FALSE(dlg.IsWindowVisible());
    ASSERT_NE(::GetForegroundWindow(), dlg.m_hWnd);
    // Sent, and checked as the double click's handling returns: with no
    // window manager, Wine replays the display's focus changes later, each
    // as an activation, and one still on its way can take the foreground
    // back for a moment. Nothing is dispatched in between, so the first
    // click's timer cannot come before the double click either.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        dlg.SendMessage(WM_TRAYNOTIFY, COrvynMainDlg::kTrayIconId, message);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(::GetForegroundWindow(), dlg.m_hWnd);
    // The first click's timer was set by now; once the mark fires, it has fired too.
    g_markFired = false;
    ::SetTimer(nullptr, 0, ::GetDoubleClickTime(), &MarkFired);
    ASSERT_TRUE(PumpUntil([] { return g_markFired; }, 10000));
    EXPECT_EQ(watcher.MenusSeen(), 0);
}

TEST_F(TrayTest, ARightClickOpensTheMenuAtOnce)
{
    // Far longer than the bound below: a menu seen in time did not wait for it.
    ScopedDoubleClickTime doubleClick(5000);
    OpenWindow();
    CModalWatcher watcher(dlg.m_hWnd);
    Notify(WM_RBUTTONDOWN);
    EXPECT_TRUE(PumpUntil([&] { return watcher.MenusSeen() == 1; }, 2500));
}

TEST_F(TrayTest, MenuGraysByLoginStateAndChecksAStoredTopMostOfOne)
{
    struct Case {
        bool loggedIn;
        const wchar_t* topMost;  // null: nothing stored
        bool loginGrayed, logoutGrayed, settingsGrayed, topMostChecked;
    } cases[] = {
        {false, nullptr, false, true, true, false},
        {true, L"0", true, false, false, false},
        {true, L"1", true, false, false, true},
        {false, L"1", false, true, true, true},
        {true, L"01", true, false, false, true},
        {true, L"2", true, false, false, false},
    };
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "logged in " << c.loggedIn << ", TopMost "
                                        << (c.topMost ? "set" : "missing"));
        dlg.SetLoggedInState(c.loggedIn);
        WriteSetting(L"TopMost", c.topMost);
        CModalWatcher watcher(dlg.m_hWnd, {ID_TRAY_LOGIN, ID_TRAY_LOGOUT, ID_TRAY_SETTINGS, ID_TRAY_TOPMOST,
                                           ID_TRAY_HIDE, ID_TRAY_OPEN, ID_TRAY_EXIT});
        dlg.PostMessage(WM_TRAYNOTIFY, COrvynMainDlg::kTrayIconId, WM_RBUTTONDOWN);
        ASSERT_TRUE(PumpUntil([&] { return watcher.MenusSeen() == 1; }, 10000));
        const std::vector<UINT>& states = watcher.LastMenuStates();
        ASSERT_EQ(states.size(), 7u);
        EXPECT_EQ((states[0] & MF_GRAYED) != 0, c.loginGrayed);
        EXPECT_EQ((states[1] & MF_GRAYED) != 0, c.logoutGrayed);
        EXPECT_EQ((states[2] & MF_GRAYED) != 0, c.settingsGrayed);
        EXPECT_EQ((states[3] & MF_CHECKED) != 0, c.topMostChecked);
        for (size_t i = 3; i < states.size(); ++i)
            EXPECT_EQ(states[i] & MF_GRAYED, 0u) << "item " << i;
    }
}

// The resources themselves: texts, ids and separators in order.
TEST(TrayMenus, ItemsTextsIdsAndSeparators)
{
    struct Item {
        UINT id;  // 0: separator; -1: a sub-menu
        const wchar_t* text;
    };
    auto check = [](HMENU menu, const std::vector<Item>& items) {
        ASSERT_EQ(::GetMenuItemCount(menu), static_cast<int>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            wchar_t text[64] = {};
            MENUITEMINFOW info{sizeof(info)};
            info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
            info.dwTypeData = text;
            info.cch = 64;
            ASSERT_TRUE(::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
            if (items[i].id == 0) {
                EXPECT_TRUE(info.fType & MFT_SEPARATOR) << "item " << i;
                continue;
            }
            EXPECT_STREQ(text, items[i].text) << "item " << i;
            if (items[i].id == static_cast<UINT>(-1)) {
                EXPECT_NE(info.hSubMenu, nullptr) << "item " << i;
            } else {
                EXPECT_EQ(info.wID, items[i].id) << "item " << i;
            }
        }
    };
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    HMENU tray = ::LoadMenuW(module, MAKEINTRESOURCEW(IDR_TRAY_MENU));
    ASSERT_NE(tray, nullptr);
    check(tray, {{static_cast<UINT>(-1), L"Tray"}});
    check(::GetSubMenu(tray, 0), {{32771, L"환경설정"}, {0, nullptr}, {32772, L"숨기기"}, {32773, L"항상 위에"},
                                  {32774, L"로그인"}, {32775, L"로그아웃"}, {0, nullptr}, {32776, L"열기"},
                                  {32777, L"종료"}});
    ::DestroyMenu(tray);

    HMENU main = ::LoadMenuW(module, MAKEINTRESOURCEW(IDR_MAIN_MENU));
    ASSERT_NE(main, nullptr);
    check(main, {{static_cast<UINT>(-1), L"환경설정"}});
    HMENU top = ::GetSubMenu(main, 0);
    check(top, {{static_cast<UINT>(-1), L"파일"}, {static_cast<UINT>(-1), L"설정"}, {static_cast<UINT>(-1), L"도움말"}});
    check(::GetSubMenu(top, 0), {{32791, L"로그아웃"}, {32792, L"숨기기"}, {32793, L"종료"}});
    check(::GetSubMenu(top, 1), {{32794, L"휴대폰 정보"}, {32785, L"환경설정"}});
    check(::GetSubMenu(top, 2), {{32796, L"틴더베일 홈"}, {0, nullptr}, {32798, L"FAQ"}, {32799, L"1:1문의"}});
    ::DestroyMenu(main);
}

TEST_F(TrayTest, TheMenuButtonOpensTheMainMenu)
{
    OpenWindow();
    CModalWatcher watcher(dlg.m_hWnd, {ID_MENU_LOGOUT, ID_MENU_SETTINGS});
    PostCommand(IDC_BTN_MENU);
    ASSERT_TRUE(PumpUntil([&] { return watcher.MenusSeen() == 1; }, 10000));
    // The popup first shown holds the three sub-menus; no item is grayed.
    for (UINT state : watcher.LastMenuStates())
        EXPECT_EQ(state & (MF_GRAYED | MF_CHECKED), 0u);
}

TEST_F(TrayTest, TaskbarCreatedPutsTheIconBack)
{
    OpenWindow();
    ASSERT_TRUE(TrayIconExists(dlg.m_hWnd));
    // What a restarted Explorer's tray looks like: no icon.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = dlg.m_hWnd;
    data.uID = COrvynMainDlg::kTrayIconId;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_FALSE(TrayIconExists(dlg.m_hWnd));

    dlg.SendMessage(::RegisterWindowMessageW(L"TaskbarCreated"));
    EXPECT_TRUE(TrayIconExists(dlg.m_hWnd));
}

TEST_F(TrayTest, DestroyingTheWindowSavesItsCornerAndRemovesTheIcon)
{
    OpenWindow();
    dlg.SetWindowPos(nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const HWND window = dlg.m_hWnd;
    ASSERT_TRUE(TrayIconExists(window));
    CDestroyProbe probe(window);
    dlg.DestroyWindow();
    EXPECT_EQ(ReadSetting(L"StartUpPositionX"), CString(L"123"));
    EXPECT_EQ(ReadSetting(L"StartUpPositionY"), CString(L"77"));
    ASSERT_TRUE(probe.Seen());
    EXPECT_FALSE(probe.IconLeft());
}

TEST_F(TrayTest, AMinimisedWindowSavesTheCornerItComesBackTo)
{
    // Minimised, the window sits off the screen: storing that would centre the next start.
    OpenWindow();
    dlg.SetWindowPos(nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(dlg.m_hWnd));
    dlg.DestroyWindow();
    EXPECT_EQ(ReadSetting(L"StartUpPositionX"), CString(L"123"));
    EXPECT_EQ(ReadSetting(L"StartUpPositionY"), CString(L"77"));
}
