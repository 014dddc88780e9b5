// The real main window on its template, in this process, hosting the fake
// browser: start sequence, placement, opacity, skins, login and logout,
// single sign-on requests, closing service windows, the panel and region.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/OrvynMainApp.h"
#include "core/ServiceLinks.h"
#include "core/PlatformUtil.h"
#include "core/Settings.h"
#include "core/SkinPaths.h"
#include "framework/PictureBatch.h"
#include "mainwnd/OrvynMainDlg.h"
#include "res/resource.h"
#include "tests/browser/FakeWebBrowser.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

// Runs the real main dialog from its template in this process, hosting the registered fake
// browser, and checks its start sequence, placement, opacity, skins, login state, single sign-on
// posts, closing of service windows, the folding panel, the popup and the start-up profile. The
// fixture registers the fake browser, copies the SKIN folder beside the test program and deletes
// the settings file, so each test starts from defaults and sets only what it stores through Store
// before calling Open. Open creates the dialog as a CMainDlgProbe, which exposes protected members
// and records position changes, paints and the first paint and activation from WindowProc. Helpers
// compare a button's bitmap pixels with a skin file, map window rectangles into a parent and
// convert template rectangles to pixels. TearDown destroys the window before the fake registration
// goes, and clears theApp's main window pointer.
COrvynMainApp theApp;

namespace {

// Makes protected members public through using declarations and reference members, and records
// what the window went through in WindowProc. The references bind to the base's m_face and
// m_quickLinks, which are already built when these derived members are initialised, so they stay
// valid for the object's life.
class CMainDlgProbe : public COrvynMainDlg {
public:
    using COrvynMainDlg::m_popupDlg;
    using COrvynMainDlg::m_startupProfile;
    CxSkinButton& m_btnClose = m_face.m_btnClose;
    CBitmapSlider& m_sliderOpacity = m_face.m_sliderOpacity;
    // Array references keep the element counts kQuickLinkButtons and kPanelIcons in their types;
    // the tests use index 0 of the bar and index 7 of the panel.
    CxSkinButton (&m_btnQuickLink)[kQuickLinkButtons] = m_quickLinks.m_btnQuickLink;
    CxSkinButton (&m_btnPanelIcon)[kPanelIcons] = m_quickLinks.m_btnPanelIcon;

    // Moves and resizes the window went through.
    int m_nPositionChanges = 0;

    // The window's first paint and first activation, as they happened.
    struct Moment {
        bool seen = false;
        // Stays 0 when GetLayeredWindowAttributes fails, for example while the window is not yet
        // layered.
        BYTE alpha = 0;
        bool visible = false;
        // The value of m_nPaints when the moment was taken; it counts only WM_PAINT handlings that
        // have returned, so a paint in progress is not included.
        int paintsBefore = 0;
        int controlsLeftToPaint = 0;  // visible child windows with a pending update
    };
    // Each is filled once, by the first matching message, and never overwritten afterwards.
    Moment m_firstPaint, m_firstActivation;
    int m_nPaints = 0;

protected:
    // Every message still reaches the base dialog; the probe only looks at WM_WINDOWPOSCHANGING,
    // WM_PAINT and WM_ACTIVATE around that call.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counted for every WM_WINDOWPOSCHANGING, which arrives before any position, size or
        // z-order change, so a step that changes nothing leaves the counter as it was.
        if (message == WM_WINDOWPOSCHANGING)
            ++m_nPositionChanges;
        // Taken before the base paints, so it shows the alpha and visibility the first frame is
        // drawn with, and paintsBefore is 0 here.
        if (message == WM_PAINT && !m_firstPaint.seen)
            m_firstPaint = Now();
        // WA_ACTIVE and WA_CLICKACTIVE both count as activation; a deactivation never fills the
        // moment.
        if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !m_firstActivation.seen)
            m_firstActivation = Now();
        // The counter goes up only after the base returns, so a moment taken during this paint
        // does not count the paint itself.
        if (message == WM_PAINT) {
            const LRESULT result = COrvynMainDlg::WindowProc(message, wParam, lParam);
            ++m_nPaints;
            return result;
        }
        return COrvynMainDlg::WindowProc(message, wParam, lParam);
    }

private:
    // Snapshot of the window at the moment of a message: layered alpha, visibility, completed
    // paints and visible descendants still waiting to paint.
    Moment Now() const
    {
        Moment moment;
        moment.seen = true;
        DWORD flags = 0;
        ::GetLayeredWindowAttributes(m_hWnd, nullptr, &moment.alpha, &flags);
        moment.visible = ::IsWindowVisible(m_hWnd) != FALSE;
        moment.paintsBefore = m_nPaints;
        ::EnumChildWindows(m_hWnd, CountLeftToPaint, reinterpret_cast<LPARAM>(&moment.controlsLeftToPaint));
        return moment;
    }
    static BOOL CALLBACK CountLeftToPaint(HWND child, LPARAM count)
    {
        // With a null rectangle GetUpdateRect only reports whether the update region is non-empty;
        // FALSE asks for no erase. Returning TRUE keeps the enumeration going over all children.
        if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE))
            ++*reinterpret_cast<int*>(count);
        return TRUE;
    }
};

// Example: SkinFile(L"TypeC", L"Ico_Close") gives the program folder followed by
// \SKIN\TypeC\Ico_Close.bmp.
CString SkinFile(const wchar_t* skin, const wchar_t* name)
{
    return GetProgramFolder() + L"\\SKIN\\" + skin + L"\\" + name + L".bmp";
}

// True when a button's picture is the one in the file.
bool ShowsPicture(const CBitmap& bitmap, const CString& path)
{
    CBitmap file;
    // A missing or unreadable file makes the comparison fail rather than match an empty picture.
    if (!LoadBitmapFile(file, path))
        return false;
    SIZE a{}, b{};
    std::vector<DWORD> shown = testing_support::BitmapPixels(bitmap, &a);
    std::vector<DWORD> expected = testing_support::BitmapPixels(file, &b);
    // A null button bitmap gives no pixels and fails here; otherwise sizes and every pixel must be
    // equal.
    return !shown.empty() && a.cx == b.cx && a.cy == b.cy && shown == expected;
}

// GetWindowRect gives screen coordinates; mapping both corners through MapWindowPoints with a null
// source puts them in the parent's client coordinates.
RECT PlacedIn(HWND window, HWND parent)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The primary monitor's work area, which excludes the taskbar; the centring checks measure against
// it.
RECT WorkArea()
{
    MONITORINFO monitor{sizeof(monitor)};
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

// The address of the client's own service site, as the pages carry it.
CString ServiceAddress()
{
    CString home = DoGetAppInfo(UserEnum_AppInfo::Home);  // http://host/?Skin=
    return home.Left(home.Find(L'/', 7));
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run before any window is created so the dialog's browser control can be hosted.
        theApp.PrepareControlHosting();
        // While this registration lives, the dialog's browser control is the fake, and every
        // created fake is recorded in m_fakes.
        m_fakes = std::make_unique<CFakeBrowserRegistration>();
        ASSERT_TRUE(m_fakes->Registered());
        m_fakes->SetMovesThroughSite(true);
        // The window reads SKIN beside the program: here, the test program.
        CString skin = GetProgramFolder() + L"\\SKIN";
        // The whole folder is copied only when TypeH's body is missing, so a copy from an earlier
        // run is reused.
        if (!FileExists(skin + L"\\TypeH\\Body.bmp")) {
            ASSERT_TRUE(CopyFolder(DistFolder() + L"\\SKIN", skin));
        }
        // The login background is copied on every run, independent of the check above.
        ASSERT_TRUE(CopyFileTo(DistFolder() + L"\\SKIN\\Login\\body.bmp", skin + L"\\Login\\body.bmp"));
        ::DeleteFileW(SettingsFile());
    }
    // The dialog is destroyed while the fake registration still exists, and theApp no longer
    // points at the freed dialog afterwards.
    void TearDown() override
    {
        if (m_dlg && m_dlg->m_hWnd)
            m_dlg->DestroyWindow();
        m_dlg.reset();
        theApp.m_pMainWnd = nullptr;
        m_fakes.reset();
        ::DeleteFileW(SettingsFile());
    }

    // The settings file sits beside the test program, the folder the fixture also makes current.
    static CString SettingsFile() { return GetProgramFolder() + L"\\OrvynMain.ini"; }
    // Writes into the UserSetting section; a null value removes the key, which is how the cases
    // marked "null: no value" take the dialog's default.
    static void Store(const wchar_t* key, const wchar_t* value)
    {
        ::WritePrivateProfileStringW(L"UserSetting", key, value, SettingsFile());
    }
    // The hidden list is every one of the ten names not in shownNames, in the order of the array;
    // the shown list keeps the caller's order.
    static void StoreShownLinks(const CStringArray& shownNames)
    {
        // The order here matters to PanelIconsAreCheckedForTheShownLinks: each name's panel icon
        // id there is 1015 plus its index in this array.
        const wchar_t* all[] = {L"놀로", L"쇼핑", L"영화", L"만화", L"공개자료실",
                                L"짐바", L"메일", L"게임", L"음악", L"재테크"};
        CStringArray hidden;
        for (const wchar_t* name : all)
            if (std::find(shownNames.begin(), shownNames.end(), CString(name)) == shownNames.end())
                hidden.push_back(name);
        // WriteQuickLinks runs with the program folder as current directory, so its file lands
        // beside the program.
        ScopedCurrentDirectory here(GetProgramFolder());
        WriteQuickLinks(shownNames, hidden);
    }

    // Replaces any earlier dialog object, so loops destroy the previous window first. EXPECT_TRUE
    // is used because ASSERT macros can only return from void functions.
    CMainDlgProbe& Open()
    {
        m_dlg = std::make_unique<CMainDlgProbe>();
        theApp.m_pMainWnd = m_dlg.get();
        EXPECT_TRUE(m_dlg->Create(IDD_ORVYNMAIN_DIALOG));
        // Lets the queued messages of the start sequence run before the test reads any state.
        PumpMessages();
        return *m_dlg;
    }
    // The most recently created fake; after Open that is the main window's browser, and after the
    // popup opens it is the popup's.
    CFakeWebBrowser* Fake() const { return m_fakes->Last(); }
    bool Visible(UINT id) const { return ::IsWindowVisible(m_dlg->GetDlgItem(static_cast<int>(id))) != FALSE; }
    // The template's rectangle in pixels of this window: origin and size are
    // converted each on its own, as the dialog manager does.
    RECT TemplateRect(int x, int y, int width, int height) const
    {
        // Width and height sit in right and bottom so MapDialogRect converts them alone, not as
        // far edges; adding them to the converted origin afterwards gives the same rounding as the
        // dialog manager.
        RECT units{x, y, width, height};
        ::MapDialogRect(m_dlg->m_hWnd, &units);
        return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
    }

    std::unique_ptr<CFakeBrowserRegistration> m_fakes;
    std::unique_ptr<CMainDlgProbe> m_dlg;
    // Declared last, so it is built after the other members and puts the program folder as current
    // directory for the whole test.
    ScopedCurrentDirectory m_cwd{GetProgramFolder()};
};

}  // namespace

TEST_F(MainWindow, FirstStartIsCentredFoldedRoundedInTheLoggedOutLook)
{
    CMainDlgProbe& dlg = Open();
    // The template's full size in dialog units, 104 by 277; only its bottom is used, as the
    // window's full height in pixels.
    RECT full = TemplateRect(0, 0, 104, 277);
    int outer = full.bottom;  // no frame: the template's height is the window's
    RECT window = dlg.GetWindowRect();
    RECT area = WorkArea();

    // Centred at its full height, then folded: the panel's 100 pixels go.
    EXPECT_EQ(window.left, area.left + (area.right - area.left - (window.right - window.left)) / 2);
    // Vertical centring uses the full template height, and folding then keeps the top where it
    // was, so the folded window is not centred on its own height.
    EXPECT_EQ(window.top, area.top + (area.bottom - area.top - outer) / 2);
    EXPECT_EQ(window.bottom - window.top, outer - 100);
    EXPECT_EQ(dlg.GetCollapsedHeight(), outer - 100);
    // The expanded height is one pixel less than the template's full height, and the folded one is
    // 100 pixels less.
    EXPECT_EQ(dlg.GetExpandedHeight(), outer - 1);
    EXPECT_FALSE(dlg.IsPanelExpanded());

    // A rounded region over the folded window (a rounded rectangle's region
    // leaves out its right and bottom edges).
    CRgn region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, region), ERROR);
    RECT box{};
    ::GetRgnBox(region, &box);
    // One pixel short of the folded height and width, because of the rounded rectangle's open
    // right and bottom edges.
    EXPECT_EQ(box.bottom, outer - 100 - 1);
    EXPECT_EQ(box.right, window.right - window.left - 1);
    // The corners fall outside the rounding while a point two pixels in and the middle of the
    // bottom row stay inside.
    EXPECT_FALSE(::PtInRegion(region, 0, 0));
    EXPECT_FALSE(::PtInRegion(region, box.right - 1, box.bottom - 1));
    EXPECT_TRUE(::PtInRegion(region, 2, 2));
    EXPECT_TRUE(::PtInRegion(region, box.right / 2, box.bottom - 1));

    // TypeA's pictures and the login background. The folded panel's
    // pictures are read when it unfolds.
    EXPECT_TRUE(ShowsPicture(dlg.m_btnClose.GetNormalBitmap(), SkinFile(L"TypeA", L"Ico_Close")));
    // Index 7 of the panel stays without a picture while the panel is folded.
    EXPECT_TRUE(dlg.m_btnPanelIcon[7].GetNormalBitmap().IsNull());
    EXPECT_EQ(dlg.GetBackgroundPath(), GetLoginBodyPath());

    // The first navigation: the home page with the skin.
    const RecordedInvoke* first = nullptr;
    // 500 is the dispatch id these tests look for as a navigation; the first such call is the
    // start's home page.
    for (const RecordedInvoke& call : Fake()->invokes)
        if (!first && call.dispid == 500)
            first = &call;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->args.size(), 5u);
    EXPECT_EQ(first->args[0].text, DoGetAppInfo(UserEnum_AppInfo::Home) + L"TypeA");
    // The four remaining arguments are passed as missing, the usual DISP_E_PARAMNOTFOUND form for
    // optional automation arguments.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(first->args[i].error, DISP_E_PARAMNOTFOUND) << "argument " << i;

    // Only what a logged-out user may use.
    for (UINT id : {1003u, 1007u, 1009u, 1010u, 1011u, 1012u, 1013u, 1014u})
        EXPECT_FALSE(Visible(id)) << id;
    EXPECT_TRUE(Visible(IDC_BTN_CLOSE));
    EXPECT_TRUE(Visible(IDC_SLIDER_OPACITY));
    EXPECT_EQ(dlg.GetWindowText(), CString(L"틴더베일(베타)"));
}

TEST_F(MainWindow, AStoredPositionIsUsedOnlyWhenItLiesOnAScreen)
{
    struct Case {
        const wchar_t* x;
        const wchar_t* y;
        bool centred;
    } cases[] = {{L"0", L"500", true}, {L"300", L"200", false}, {L"30000", L"200", true},
                 {L"300", L"-40", true}, {L"300", L"30000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.x) << "," << std::wstring(c.y));
        Store(L"StartUpPositionX", c.x);
        Store(L"StartUpPositionY", c.y);
        CMainDlgProbe& dlg = Open();
        RECT window = dlg.GetWindowRect();
        RECT area = WorkArea();
        // Adds back the pixel the expanded height lacks, giving the full template height that
        // centring uses.
        int outer = dlg.GetExpandedHeight() + 1;
        if (c.centred) {
            EXPECT_EQ(window.left, area.left + (area.right - area.left - (window.right - window.left)) / 2);
            EXPECT_EQ(window.top, area.top + (area.bottom - area.top - outer) / 2);
        } else {
            EXPECT_EQ(window.left, _wtoi(c.x));
            EXPECT_EQ(window.top, _wtoi(c.y));
        }
        // Destroyed before the next Open replaces the object, so each case starts a fresh window.
        dlg.DestroyWindow();
    }
}

TEST_F(MainWindow, AStoredTopMostOfOneKeepsTheWindowOnTopFromTheStart)
{
    struct Case {
        const wchar_t* stored;  // null: no value
        bool onTop;
    } cases[] = {{L"1", true}, {nullptr, false}, {L"0", false}, {L"2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.stored ? c.stored : L"(none)"));
        Store(L"TopMost", c.stored);
        CMainDlgProbe& dlg = Open();
        EXPECT_EQ((dlg.GetExStyle() & WS_EX_TOPMOST) != 0, c.onTop);
        dlg.DestroyWindow();
    }
}

TEST_F(MainWindow, StoredOpacityBelowTenStartsOpaqueWhileTheSliderKeepsItsLimits)
{
    struct Case {
        const wchar_t* stored;  // null: no value
        BYTE alpha;
        int slider;
    } cases[] = {{L"5", 255, 30}, {nullptr, 255, 255}, {L"120", 120, 120}, {L"abc", 255, 30}, {L"999", 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.stored ? c.stored : L"(none)"));
        Store(L"Opacity", c.stored);
        CMainDlgProbe& dlg = Open();
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(::GetLayeredWindowAttributes(dlg.m_hWnd, nullptr, &alpha, &flags));
        EXPECT_EQ(alpha, c.alpha);
        // Only alpha is set, with no colour key.
        EXPECT_EQ(flags, DWORD(LWA_ALPHA));
        EXPECT_EQ(dlg.m_sliderOpacity.GetPosition(), c.slider);
        dlg.DestroyWindow();
    }
}

namespace {
// The network as the start's check finds it, for the test's life.
bool g_networkUp = true;
// The probe the start sequence calls instead of checking the real network; it reports g_networkUp.
bool ProbeNetwork() { return g_networkUp; }
// The previous probe is saved by the member initializer when this object is built and put back by
// the destructor, so the override lasts only for the scope.
struct ScopedNetworkProbe {
    NetworkProbe previous = SetNetworkProbe(&ProbeNetwork);
    ~ScopedNetworkProbe() { SetNetworkProbe(previous); }
};
}  // namespace

// Nobody sees a half-dressed window, online or offline: it is painted, its
// controls too, while still nearly transparent, and it is raised to its
// opacity and activated only then.
TEST_F(MainWindow, TheFirstFrameShownIsTheWholeLook)
{
    // 200 differs from both the first frame's alpha of 1 and the default of 255, so the check
    // tells them apart.
    Store(L"Opacity", L"200");
    const ScopedNetworkProbe probe;
    for (bool networkUp : {true, false}) {
        SCOPED_TRACE(networkUp ? "network up" : "network down");
        g_networkUp = networkUp;
        CMainDlgProbe& dlg = Open();

        ASSERT_TRUE(dlg.m_firstPaint.seen);
        EXPECT_TRUE(dlg.m_firstPaint.visible);
        EXPECT_EQ(dlg.m_firstPaint.alpha, 1);

        ASSERT_TRUE(dlg.m_firstActivation.seen);
        EXPECT_EQ(dlg.m_firstActivation.alpha, 200);
        // At least one paint has finished and no visible child still has a pending update when the
        // window is first activated.
        EXPECT_GE(dlg.m_firstActivation.paintsBefore, 1);
        EXPECT_EQ(dlg.m_firstActivation.controlsLeftToPaint, 0);
        EXPECT_EQ(::GetForegroundWindow(), dlg.m_hWnd);
        // Offline, the notice is part of that look.
        EXPECT_EQ(Visible(IDC_IMG_OFFLINE), !networkUp);
        dlg.DestroyWindow();
    }
}

TEST_F(MainWindow, ACompletedDocumentWithTheLoginCookieSwitchesTheLookBothWays)
{
    Store(L"CurrentSkin", L"TypeC");
    CMainDlgProbe& dlg = Open();
    CFakeWebBrowser* fake = Fake();
    // Checks the logged-in controls together: menu, quick button and the four default links 1009
    // to 1012 follow the state, while 1013 and 1014 stay hidden either way.
    auto loggedInControls = [&](bool shown) {
        EXPECT_EQ(Visible(IDC_BTN_MENU), shown);
        EXPECT_EQ(Visible(IDC_BTN_QUICK), shown);
        // The default list shows four links.
        for (UINT id = 1009; id <= 1012; ++id)
            EXPECT_EQ(Visible(id), shown) << id;
        EXPECT_FALSE(Visible(1013));
        EXPECT_FALSE(Visible(1014));
    };

    // The marker's name in capitals is not a login.
    ASSERT_TRUE(fake->CompleteDocument(L"a=1; KELVONETID=x"));
    EXPECT_FALSE(dlg.IsLoggedInState());
    loggedInControls(false);
    EXPECT_TRUE(ShowsPicture(dlg.m_btnClose.GetNormalBitmap(), SkinFile(L"TypeA", L"Ico_Close")));

    // After another pair it is.
    ASSERT_TRUE(fake->CompleteDocument(L"a=1; kelvonetid=orvyn"));
    EXPECT_TRUE(dlg.IsLoggedInState());
    loggedInControls(true);
    EXPECT_TRUE(ShowsPicture(dlg.m_btnClose.GetNormalBitmap(), SkinFile(L"TypeC", L"Ico_Close")));
    EXPECT_TRUE(ShowsPicture(dlg.m_btnQuickLink[0].GetNormalBitmap(), SkinFile(L"TypeC", L"Ico_Movie_o")));
    // The third bar button carries the game service address as its tag.
    EXPECT_EQ(dlg.m_btnQuickLink[2].Tag, DoGetAppInfo(UserEnum_AppInfo::Game));
    EXPECT_EQ(dlg.GetBackgroundPath(), SkinFile(L"TypeC", L"Body"));

    // Still logged in: nothing is reloaded, not even for a changed skin.
    Store(L"CurrentSkin", L"TypeD");
    // The state is unchanged, so the TypeD stored in between is not applied and TypeC stays.
    ASSERT_TRUE(fake->CompleteDocument(L"kelvonetid=orvyn; b=2"));
    EXPECT_TRUE(ShowsPicture(dlg.m_btnClose.GetNormalBitmap(), SkinFile(L"TypeC", L"Ico_Close")));
    loggedInControls(true);

    // Logged out: back to TypeA's look, whatever the stored skin.
    ASSERT_TRUE(fake->CompleteDocument(L"a=1"));
    EXPECT_FALSE(dlg.IsLoggedInState());
    loggedInControls(false);
    EXPECT_TRUE(ShowsPicture(dlg.m_btnClose.GetNormalBitmap(), SkinFile(L"TypeA", L"Ico_Close")));
    EXPECT_EQ(dlg.GetBackgroundPath(), GetLoginBodyPath());
}

TEST_F(MainWindow, AServicePageIsPostedToTheGatewayWithTheCookiePairs)
{
    CMainDlgProbe& dlg = Open();
    CFakeWebBrowser* fake = Fake();
    using Kind = CFakeWebBrowser::DocumentKind;
    struct Case {
        Kind document;
        const wchar_t* cookie;
        const wchar_t* address;
        std::string body;
    } cases[] = {
        {Kind::Html, L"a=1; b=2", L"http://127.0.0.1/x?y=1", "redir=http://127.0.0.1/x?y=1&a=1& b=2"},
        {Kind::Html, L"", L"http://127.0.0.1/p;q", "redir=http://127.0.0.1/p&q&"},
        {Kind::Plain, L"a=1", L"http://127.0.0.1/", "redir=http://127.0.0.1/&"},
        {Kind::None, L"a=1", L"http://127.0.0.1/", "redir=http://127.0.0.1/&"},
        // One byte per code unit, its low eight bits.
        {Kind::Html, L"n=\u00E9\uAC41", L"http://127.0.0.1/", "redir=http://127.0.0.1/&n=\xE9\x41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        fake->documentKind = c.document;
        fake->cookie = c.cookie;
        size_t before = fake->invokes.size();
        dlg.OpenServicePage(c.address);
        // Each call reads the document once and then navigates once, so exactly two new invokes
        // appear.
        ASSERT_EQ(fake->invokes.size(), before + 2);  // the document, then the navigation
        const RecordedInvoke& call = fake->invokes.back();
        EXPECT_EQ(call.dispid, 500);
        ASSERT_EQ(call.args.size(), 5u);
        EXPECT_EQ(call.args[0].text, DoGetAppInfo(UserEnum_AppInfo::SsoAppAuth));
        // The arguments follow Navigate2's order: URL, flags passed by reference and left empty,
        // target frame, post data as a byte array based at 0, then headers.
        EXPECT_EQ(call.args[1].passedType, VT_VARIANT | VT_BYREF);
        EXPECT_EQ(call.args[1].valueType, VT_EMPTY);
        EXPECT_EQ(call.args[2].text, CString(L"OrvynOpen1"));
        EXPECT_EQ(call.args[3].valueType, VT_ARRAY | VT_UI1);
        EXPECT_EQ(call.args[3].lowerBound, 0);
        EXPECT_EQ(std::string(call.args[3].bytes.begin(), call.args[3].bytes.end()), c.body);
        EXPECT_EQ(call.args[4].text, CString(L"Content-Type: application/x-www-form-urlencoded\r\n"));
        // 47 characters of header text plus CR and LF make 49.
        EXPECT_EQ(call.args[4].text.GetLength(), 49);
    }
}

namespace {

// Windows that received WM_CLOSE through RecordClose; two tests share it and clear it before use.
std::vector<HWND> g_closed;

LRESULT CALLBACK RecordClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning 0 without DefWindowProc keeps the window alive, so the test can look it up and
    // destroy it itself.
    if (message == WM_CLOSE) {
        g_closed.push_back(window);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TEST_F(MainWindow, OnlyVisibleCaptionedTopLevelWindowsOfTheServiceSiteAreClosed)
{
    CMainDlgProbe& dlg = Open();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordClose;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ServiceWindowProbe";
    ::RegisterClassW(&wc);
    CString service = ServiceAddress();
    // A plain top-level window that serves only as parent for the child case.
    HWND parent = ::CreateWindowExW(0, wc.lpszClassName, L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                                    nullptr, wc.hInstance, nullptr);
    struct Case {
        const char* name;
        CString title;
        DWORD style;
        bool child;
        bool closed;
    } cases[] = {
        {"page of the site", L"Mail - " + service + L"/mail.asp - Browser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false,
         true},
        {"the bare address", service, WS_CAPTION | WS_VISIBLE, false, true},
        {"another site", L"http://127.0.0.9/other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, false},
        {"host without the scheme", service.Mid(7) + L"/x", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, false},
        {"hidden", service + L"/x", WS_OVERLAPPEDWINDOW, false, false},
        {"no caption", service + L"/x", WS_POPUP | WS_BORDER | WS_VISIBLE, false, false},
        {"a child", service + L"/x", WS_CHILD | WS_CAPTION | WS_VISIBLE, true, false},
    };
    std::vector<HWND> windows;
    for (const Case& c : cases)
        windows.push_back(::CreateWindowExW(0, wc.lpszClassName, c.title, c.style, 10, 10, 100, 80,
                                            c.child ? parent : nullptr, nullptr, wc.hInstance, nullptr));
    g_closed.clear();
    dlg.CloseServiceWindows();
    // Lets WM_CLOSE arrive whether the dialog sent it or posted it.
    PumpMessages();
    for (size_t i = 0; i < windows.size(); ++i) {
        ASSERT_NE(windows[i], nullptr) << cases[i].name;
        bool closed = std::find(g_closed.begin(), g_closed.end(), windows[i]) != g_closed.end();
        EXPECT_EQ(closed, cases[i].closed) << cases[i].name;
    }
    // The main window itself is never among the closed ones.
    EXPECT_EQ(std::find(g_closed.begin(), g_closed.end(), dlg.m_hWnd), g_closed.end());
    for (HWND window : windows)
        ::DestroyWindow(window);
    ::DestroyWindow(parent);
}

TEST_F(MainWindow, ThePanelFoldsOnceAndTheRegionFollowsTheHeight)
{
    CMainDlgProbe& dlg = Open();
    auto height = [&] {
        RECT window = dlg.GetWindowRect();
        return window.bottom - window.top;
    };
    auto regionBottom = [&] {
        CRgn region(::CreateRectRgn(0, 0, 0, 0));
        RECT box{};
        if (::GetWindowRgn(dlg.m_hWnd, region) != ERROR)
            ::GetRgnBox(region, &box);
        return box.bottom;
    };
    RECT start = dlg.GetWindowRect();
    struct Step {
        bool expand;
        int height;
    } steps[] = {{false, dlg.GetCollapsedHeight()}, {true, dlg.GetExpandedHeight()},
                 {true, dlg.GetExpandedHeight()},  {false, dlg.GetCollapsedHeight()},
                 {false, dlg.GetCollapsedHeight()}};
    for (const Step& step : steps) {
        // True only when the requested state differs from the current one.
        bool changes = step.expand != dlg.IsPanelExpanded();
        int moves = dlg.m_nPositionChanges;
        dlg.ExpandQuickLinkPanel(step.expand);
        // A second fold (or opening) in a row does not touch the window.
        EXPECT_EQ(dlg.m_nPositionChanges > moves, changes);
        EXPECT_EQ(dlg.IsPanelExpanded(), step.expand);
        EXPECT_EQ(height(), step.height);
        // The region's bottom stays one pixel above the height after each step, and the top-left
        // corner never moves.
        EXPECT_EQ(regionBottom(), step.height - 1);
        RECT now = dlg.GetWindowRect();
        EXPECT_EQ(now.left, start.left);
        EXPECT_EQ(now.top, start.top);
    }
}

TEST_F(MainWindow, PanelIconsAreCheckedForTheShownLinks)
{
    struct Case {
        CStringArray shown;
        std::vector<UINT> checked;
    } cases[] = {
        {{L"게임", L"영화"}, {1017, 1022}},
        {{L"영화"}, {1017}},
        {{L"놀로", L"재테크", L"공개자료실"}, {1015, 1019, 1024}},
    };
    CMainDlgProbe& dlg = Open();
    for (const Case& c : cases) {
        StoreShownLinks(c.shown);
        // Settings are read again after each store, so the skin is applied with the new list.
        dlg.ApplySkin(false, CUserSettings::Read());
        for (UINT id = IDC_PANEL_ICON_FIRST; id <= IDC_PANEL_ICON_LAST; ++id) {
            bool expected = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
            EXPECT_EQ(dlg.PanelIcon(id)->IsChecked(), expected) << id;
        }
    }
    // A panel icon's tag is the link's name.
    EXPECT_EQ(dlg.PanelIcon(1022)->Tag, CString(L"게임"));
}

// A skin change reads only the pictures that change, the folded panel's only
// when it unfolds and the hidden bar's only when it shows; what it reads is
// what it lists to read ahead.
TEST_F(MainWindow, ASkinChangeReadsOnlyWhatChangesAndWhatIsHiddenWhenItShows)
{
    Store(L"CurrentSkin", L"TypeB");
    StoreShownLinks({L"게임", L"영화"});
    CMainDlgProbe& dlg = Open();
    // Index 7 of the panel, the icon checked by 1022.
    CxSkinButton& icon = dlg.m_btnPanelIcon[7];  // 게임
    // The bar's first button shows the first shown link, so its picture is Ico_Game_o here.
    CxSkinButton& bar = dlg.m_btnQuickLink[0];
    struct Step {
        const char* what;
        const wchar_t* appliedSkin;  // stored and applied; null: nothing applied
        bool unfolded, barShown;
        bool closeRead, barRead, iconRead;  // read again by this step
        const wchar_t* faceSkin;
        const wchar_t* iconSkin;  // null: the folded panel holds no picture yet
        const wchar_t* barSkin;   // null: the hidden bar holds no picture yet
    } steps[] = {
        {"the logged-out look at the start", nullptr, false, false, false, false, false, L"TypeA", nullptr, nullptr},
        {"unfolding dresses the panel in the look's skin", nullptr, true, false, false, false, true, L"TypeA", L"TypeA",
         nullptr},
        {"the stored skin", L"TypeB", true, false, true, false, true, L"TypeB", L"TypeB", nullptr},
        {"the same skin again", L"TypeB", true, false, false, false, false, L"TypeB", L"TypeB", nullptr},
        {"another skin, folded", L"TypeC", false, false, true, false, false, L"TypeC", L"TypeB", nullptr},
        {"the same skin, unfolded", L"TypeC", true, false, false, false, true, L"TypeC", L"TypeC", nullptr},
        {"the bar shows in the stored skin", nullptr, false, true, false, true, false, L"TypeC", L"TypeC", L"TypeC"},
        {"a shown bar changes with the skin", L"TypeD", false, true, true, true, false, L"TypeD", L"TypeC", L"TypeD"},
        {"hidden again, it keeps its picture", L"TypeE", false, false, true, false, false, L"TypeE", L"TypeC",
         L"TypeD"},
        {"shown again, in the skin of the while", nullptr, false, true, false, true, false, L"TypeE", L"TypeC",
         L"TypeE"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Handles are captured before the step, so a picture counts as read again when its handle
        // differs afterwards.
        const HBITMAP close = dlg.m_btnClose.GetNormalBitmap(), barPicture = bar.GetNormalBitmap(),
                      iconPicture = icon.GetNormalBitmap();
        if (!step.unfolded)
            dlg.ExpandQuickLinkPanel(false);
        // Shows or hides the bar according to the step before any skin is applied.
        dlg.ShowLoggedInControls(step.barShown, CUserSettings::Read());
        if (step.appliedSkin) {
            Store(L"CurrentSkin", step.appliedSkin);
            const CUserSettings settings = CUserSettings::Read();
            // The list that the skin change reads ahead is what it reads.
            std::vector<CString> listed;
            // Lists the pictures ApplySkin will need; the batch built from that list is installed
            // for the duration of ApplySkin by the scope.
            dlg.ListSkinPictures(false, settings, listed);
            CPictureBatch batch(listed);
            {
                const CPictureBatch::CScope scope(&batch);
                dlg.ApplySkin(false, settings);
            }
            // Zero misses and zero untaken entries tie the list to the reads, in both directions.
            EXPECT_EQ(batch.Misses(), 0u);
            EXPECT_EQ(batch.Untaken(), 0u);
        }
        // Unfolding happens after the skin change, so the panel takes the skin stored at that
        // moment.
        if (step.unfolded)
            dlg.ExpandQuickLinkPanel(true);
        EXPECT_EQ(dlg.m_btnClose.GetNormalBitmap() != close, step.closeRead);
        EXPECT_EQ(bar.GetNormalBitmap() != barPicture, step.barRead);
        EXPECT_EQ(icon.GetNormalBitmap() != iconPicture, step.iconRead);
        EXPECT_TRUE(ShowsPicture(dlg.m_btnClose.GetNormalBitmap(), SkinFile(step.faceSkin, L"Ico_Close")));
        // The bar wears the stored skin.
        if (step.barSkin)
            EXPECT_TRUE(ShowsPicture(bar.GetNormalBitmap(), SkinFile(step.barSkin, L"Ico_Game_o")));
        else
            EXPECT_TRUE(bar.GetNormalBitmap().IsNull());
        if (step.iconSkin)
            EXPECT_TRUE(ShowsPicture(icon.GetNormalBitmap(), SkinFile(step.iconSkin, L"Ico_Game2")));
        else
            EXPECT_TRUE(icon.GetNormalBitmap().IsNull());
    }
}

TEST_F(MainWindow, TheBrowserHostMovesUpOnePixelAndGrowsOneWider)
{
    CMainDlgProbe& dlg = Open();
    // The browser host's template rectangle in dialog units: x 3, y 14, width 97, height 181.
    RECT templated = TemplateRect(3, 14, 97, 181);
    RECT host = PlacedIn(dlg.GetDlgItem(IDC_WEB_BROWSER), dlg.m_hWnd);
    EXPECT_EQ(host.left, templated.left);
    // The host sits one pixel higher and one pixel wider than its template, with the same left
    // edge and height.
    EXPECT_EQ(host.top, templated.top - 1);
    EXPECT_EQ(host.right - host.left, templated.right - templated.left + 1);
    EXPECT_EQ(host.bottom - host.top, templated.bottom - templated.top);
    // The control covers its host.
    RECT client{};
    ::GetClientRect(dlg.GetDlgItem(IDC_WEB_BROWSER), &client);
    // The fake's view fills the host's whole client area.
    RECT view = PlacedIn(Fake()->view, dlg.GetDlgItem(IDC_WEB_BROWSER));
    EXPECT_EQ(view.right - view.left, client.right);
    EXPECT_EQ(view.bottom - view.top, client.bottom);
}

TEST_F(MainWindow, BeforeNavigate2AsksForNoHistoryAndLeavesCancelAlone)
{
    Open();
    // Only url is initialised with VariantInit; it stands for every unused argument and stays
    // empty.
    VARIANT flags, cancel, flagsRef, cancelRef, url;
    ::VariantInit(&url);
    V_VT(&flags) = VT_I4;
    V_I4(&flags) = 0;
    V_VT(&cancel) = VT_BOOL;
    V_BOOL(&cancel) = VARIANT_FALSE;
    V_VT(&flagsRef) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&flagsRef) = &flags;
    V_VT(&cancelRef) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&cancelRef) = &cancel;
    VARIANT disp;
    V_VT(&disp) = VT_DISPATCH;
    V_DISPATCH(&disp) = nullptr;
    // The arguments are in BeforeNavigate2's order: dispatch, URL, flags, target frame, post data,
    // headers, cancel; flags and cancel go by reference so the handler can change them.
    ASSERT_TRUE(Fake()->Fire(250, {disp, url, flagsRef, url, url, url, cancelRef}));
    EXPECT_EQ(V_VT(&flags), VT_I4);
    // The flags become 2, while cancel stays false, so the navigation goes ahead.
    EXPECT_EQ(V_I4(&flags), 2);
    EXPECT_EQ(V_BOOL(&cancel), VARIANT_FALSE);
}

TEST_F(MainWindow, LoginAndLogoutNavigateWithTheSkinAndBringTheWindowBack)
{
    Store(L"CurrentSkin", L"TypeE");
    CMainDlgProbe& dlg = Open();
    CFakeWebBrowser* fake = Fake();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordClose;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ServiceWindowProbe";
    ::RegisterClassW(&wc);
    struct Case {
        const char* name;
        UINT command;
        UserEnum_AppInfo address;
        bool closesServiceWindows;
    } cases[] = {
        {"log in", ID_TRAY_LOGIN, UserEnum_AppInfo::Signup, false},
        {"log out from the tray", ID_TRAY_LOGOUT, UserEnum_AppInfo::Logout, true},
        {"log out from the menu", ID_MENU_LOGOUT, UserEnum_AppInfo::Logout, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND service = ::CreateWindowExW(0, wc.lpszClassName, ServiceAddress() + L"/sms.asp",
                                         WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr,
                                         wc.hInstance, nullptr);
        g_closed.clear();
        // Unfolded and hidden before the command, so the checks show that each command brings the
        // window back and that only the logouts fold the panel.
        dlg.ExpandQuickLinkPanel(true);
        dlg.ShowWindow(SW_HIDE);
        size_t before = fake->invokes.size();
        dlg.SendMessage(WM_COMMAND, c.command, 0);
        PumpMessages();
        ASSERT_GT(fake->invokes.size(), before);
        const RecordedInvoke& call = fake->invokes.back();
        EXPECT_EQ(call.dispid, 500);
        ASSERT_FALSE(call.args.empty());
        // Login goes to the Signup address and logout to the Logout address, each with the stored
        // skin appended.
        EXPECT_EQ(call.args[0].text, DoGetAppInfo(c.address) + L"TypeE");
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(dlg.IsPanelExpanded(), !c.closesServiceWindows);
        bool closed = std::find(g_closed.begin(), g_closed.end(), service) != g_closed.end();
        EXPECT_EQ(closed, c.closesServiceWindows);
        // The state follows the next completed document, not the command.
        EXPECT_FALSE(dlg.IsLoggedInState());
        ::DestroyWindow(service);
    }
}

namespace {

// Notes what the running popup shows, then closes it (a thread timer, so it
// fires inside the popup's modal loop).
struct PopupProbe {
    // Statics, because a timer callback carries no context pointer.
    static CMainDlgProbe* s_pDlg;
    static bool s_bSeenRunning;
    static HWND s_hWndOwner;
    // A thread timer, so it fires from whichever message loop runs on this thread, the popup's
    // modal loop included.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        CPopupDlg& popup = s_pDlg->m_popupDlg;
        // Before the popup's window exists the tick does nothing and the timer simply fires again
        // 40 ms later.
        if (!popup.m_hWnd)
            return;
        s_bSeenRunning = popup.IsModalLoopRunning() && popup.IsWindowVisible();
        s_hWndOwner = ::GetWindow(popup.m_hWnd, GW_OWNER);
        // Posting WM_CLOSE ends the modal loop, which lets the SendMessage below return.
        popup.PostMessage(WM_CLOSE);
    }
};
CMainDlgProbe* PopupProbe::s_pDlg = nullptr;
bool PopupProbe::s_bSeenRunning = false;
HWND PopupProbe::s_hWndOwner = nullptr;

}  // namespace

TEST_F(MainWindow, PhoneInformationOpensThePopupOnItsPageOverTheMainWindow)
{
    CMainDlgProbe& dlg = Open();
    PopupProbe::s_pDlg = &dlg;
    PopupProbe::s_bSeenRunning = false;
    size_t fakesBefore = m_fakes->Fakes().size();
    UINT_PTR timer = ::SetTimer(nullptr, 0, 40, &PopupProbe::Tick);
    // Returns only after the popup's modal loop has ended, so all checks below see the closed
    // popup.
    dlg.SendMessage(WM_COMMAND, ID_MENU_PHONEINFO, 0);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(PopupProbe::s_bSeenRunning);
    EXPECT_EQ(PopupProbe::s_hWndOwner, dlg.m_hWnd);
    // Opening the popup creates exactly one new fake, its own browser.
    ASSERT_EQ(m_fakes->Fakes().size(), fakesBefore + 1);  // the popup's own browser
    const std::vector<RecordedInvoke>& calls = m_fakes->Last()->invokes;
    // The popup's first navigation, found by either dispatch id 104 or 500.
    auto navigation = std::find_if(calls.begin(), calls.end(), [](const RecordedInvoke& call) {
        return call.dispid == 104 || call.dispid == 500;
    });
    ASSERT_NE(navigation, calls.end());
    ASSERT_FALSE(navigation->args.empty());
    EXPECT_EQ(navigation->args[0].text, DoGetAppInfo(UserEnum_AppInfo::PhoneInfo));
    EXPECT_FALSE(dlg.m_popupDlg.m_hWnd);
}

TEST_F(MainWindow, TheWindowCarriesTheProgramIconBigAndSmallThroughTrayRefreshes)
{
    CMainDlgProbe& dlg = Open();
    // LoadIcon returns the module's shared icon, the same handle each time, so the window's icons
    // can be compared by handle.
    const HICON programIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAINFRAME));
    ASSERT_NE(programIcon, nullptr);
    // Checked once before and once after a tray refresh, so the refresh must not replace the
    // window's icons.
    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        EXPECT_EQ(reinterpret_cast<HICON>(dlg.SendMessage(WM_GETICON, ICON_BIG)), programIcon);
        EXPECT_EQ(reinterpret_cast<HICON>(dlg.SendMessage(WM_GETICON, ICON_SMALL)), programIcon);
        dlg.RefreshTrayIcon();
    }
}

TEST_F(MainWindow, ItsStartUpIsMeasuredInItsParts)
{
    CMainDlgProbe& dlg = Open();
    const CStartupProfile& profile = dlg.m_startupProfile;
    for (auto part : {CStartupProfile::Browser, CStartupProfile::Skins, CStartupProfile::TrayIcon,
                      CStartupProfile::ReportStart}) {
        SCOPED_TRACE(part);
        // Every measured part took some time during a real start.
        EXPECT_GT(profile.PartMs(part), 0.0);
    }
    EXPECT_EQ(profile.Text().Find(L"OrvynMain start-up: process "), 0);
}

TEST(StartupProfile, TheLineGivesEachPartAndWhatNoPartTook)
{
    struct Case {
        double processMs, totalMs;
        double parts[CStartupProfile::PartCount];
        const wchar_t* text;
    } cases[] = {
        {82.46, 181.9, {60.6, 53.7, 10.0, 0.9},
         L"OrvynMain start-up: process 82.5 ms before the window object, then 181.9 ms to the end of OnInitDialog: "
         L"browser 60.6, skins 53.7, tray icon 10.0, report start 0.9, rest 56.7 (ms)"},
        // Rounding in the parts never gives a rest below zero.
        {0, 10.0, {4.0, 3.0, 2.0, 1.02}, L"OrvynMain start-up: process 0.0 ms before the window object, then 10.0 ms "
                                          L"to the end of OnInitDialog: browser 4.0, skins 3.0, tray icon 2.0, "
                                          L"report start 1.0, rest 0.0 (ms)"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CStartupProfile::FormatStartupProfile(c.processMs, c.totalMs, c.parts), c.text);
}
