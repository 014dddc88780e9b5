/*
 * Helpers for tray-window tests that drive modal UI from timers on the test thread. Lookup
 * functions enumerate the current thread's windows to find the open popup menu and message boxes.
 * CModalWatcher polls every 30 ms, records menu item states and box texts, then dismisses them.
 * CModalScript runs a dialog's DoModal while a timer feeds it scripted steps, and once past its
 * time bound it closes any menu and dialogs. CDestroyProbe hooks window procedure returns to note
 * whether the tray icon survives WM_DESTROY, and TrayWindowTest saves and restores the working
 * directory, network probe and registry values around each test.
 */
#include "tests/mainwnd/TrayTestSupport.h"

#include <shellapi.h>

#include "Deployment.h"
#include "res/resource.h"

using namespace testing_support;

COrvynMainApp theApp;

const wchar_t kMainCaption[] = L"틴더베일(베타)";
bool TestNetwork::up = true;
// Each static pointer names the one active instance; constructors set it and destructors clear it,
// so a second live instance would replace the first.
CModalScript* CModalScript::s_running = nullptr;
CModalWatcher* CModalWatcher::s_active = nullptr;
CDestroyProbe* CDestroyProbe::s_active = nullptr;

namespace {

const wchar_t kProgramKey[] = L"SOFTWARE\\Tindervale";
const wchar_t kServiceWindowClass[] = L"TrayTestServiceWindow";

CString ClassName(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM param)
{
    // The parameter is the address of the vector passed by ThreadWindows; returning TRUE keeps the
    // enumeration going.
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HMENU OpenPopupMenu()
{
    // "#32768" is the system popup menu class; only the first such window is checked, and a hidden
    // one counts as no menu.
    HWND menuWindow = ::FindWindowW(L"#32768", nullptr);
    if (!menuWindow || !::IsWindowVisible(menuWindow))
        return nullptr;
    return reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
}

bool IsMenuItemGrayed(HMENU menu, UINT id) { return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
bool IsMenuItemChecked(HMENU menu, UINT id) { return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

HWND FindInfoBox(HWND mainWindow)
{
    for (HWND window : ThreadWindows()) {
        // "#32770" is the dialog class that message boxes use; only visible ones captioned with
        // the main caption match.
        if (window == mainWindow || !::IsWindowVisible(window) || ClassName(window) != L"#32770")
            continue;
        wchar_t caption[64] = {};
        ::GetWindowTextW(window, caption, 64);
        if (CString(caption) == kMainCaption)
            return window;
    }
    return nullptr;
}

CString InfoBoxText(HWND box)
{
    CString text;
    // Texts of all Static children are joined in z-order with no separator.
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child).CompareNoCase(L"Static") != 0)
            continue;
        wchar_t buffer[512] = {};
        ::GetWindowTextW(child, buffer, 512);
        text += buffer;
    }
    return text;
}

bool TrayIconExists(HWND window)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = COrvynMainDlg::kTrayIconId;
    // NIM_MODIFY with no flags set changes nothing but fails when no icon with this window and id
    // is registered, so success means the icon exists.
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

CDestroyProbe::CDestroyProbe(HWND window)
    : m_window(window), m_hook(::SetWindowsHookExW(WH_CALLWNDPROCRET, &CDestroyProbe::Hook, nullptr,
                                                   ::GetCurrentThreadId()))
{
    s_active = this;
}

CDestroyProbe::~CDestroyProbe()
{
    if (m_hook)
        ::UnhookWindowsHookEx(m_hook);
    s_active = nullptr;
}

LRESULT CALLBACK CDestroyProbe::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // WH_CALLWNDPROCRET runs after the window procedure returns, so m_iconLeft shows whether the
    // WM_DESTROY handler left the icon in place.
    if (code == HC_ACTION && s_active && call->hwnd == s_active->m_window && call->message == WM_DESTROY) {
        s_active->m_seen = true;
        s_active->m_iconLeft = TrayIconExists(call->hwnd);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

int WindowAlpha(HWND window)
{
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // Returns -1 when the window is not layered, the query fails or alpha is not in use; otherwise
    // 0 to 255.
    if (!(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED)
        || !::GetLayeredWindowAttributes(window, &key, &alpha, &flags) || !(flags & LWA_ALPHA))
        return -1;
    return alpha;
}

CModalWatcher::CModalWatcher(HWND mainWindow, std::vector<UINT> menuIds) : m_main(mainWindow), m_ids(std::move(menuIds))
{
    s_active = this;
    // A thread timer with no window is delivered by any message loop on this thread, including
    // modal menu and dialog loops, which is what lets it poll while they block.
    m_timer = ::SetTimer(nullptr, 0, 30, &CModalWatcher::Tick);
}

CModalWatcher::~CModalWatcher()
{
    ::KillTimer(nullptr, m_timer);
    s_active = nullptr;
}

void CALLBACK CModalWatcher::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    CModalWatcher* self = s_active;
    if (!self)
        return;
    if (HMENU menu = OpenPopupMenu()) {
        ++self->m_menus;
        // Only the states from the latest menu seen are kept; m_menus counts how many were seen.
        self->m_states.clear();
        for (UINT id : self->m_ids)
            self->m_states.push_back(::GetMenuState(menu, id, MF_BYCOMMAND));
        ::EndMenu();
    }
    if (HWND box = FindInfoBox(self->m_main)) {
        self->m_boxes.push_back(InfoBoxText(box));
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

CServiceWindow::CServiceWindow(const wchar_t* title)
{
    // The static local registers the class once per process; later instances reuse it.
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kServiceWindowClass;
        return ::RegisterClassW(&wc);
    }();
    (void)registered;
    m_hWnd = ::CreateWindowExW(0, kServiceWindowClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                               nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

CServiceWindow::~CServiceWindow()
{
    if (::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

CModalScript::CModalScript(std::vector<Step> steps, DWORD boundMs) : m_steps(std::move(steps)), m_bound(boundMs) {}

INT_PTR CModalScript::Run(CDialog& dialog)
{
    m_dialog = &dialog;
    m_start = ::GetTickCount();
    s_running = this;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &CModalScript::Tick);
    const INT_PTR result = dialog.DoModal();
    ::KillTimer(nullptr, timer);
    s_running = nullptr;
    return result;
}

void CALLBACK CModalScript::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (s_running)
        s_running->RunDue();
}

void CModalScript::RunDue()
{
    // A step may pump messages, such as opening its own modal; ticks arriving during it do
    // nothing, so steps never nest.
    if (m_inStep)
        return;
    // Unsigned subtraction stays right across GetTickCount wraparound; with a bound of 5000, the
    // first tick after 5000 ms runs this path and m_timedOut stops it repeating.
    if (::GetTickCount() - m_start > m_bound) {
        if (m_timedOut)
            return;
        m_timedOut = true;
        ::EndMenu();
        for (HWND window : ThreadWindows()) {
            // MFC dialogs end with IDABORT; other dialog-class windows, such as message boxes, get
            // IDOK posted.
            if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(window)))
                dialog->EndDialog(IDABORT);
            else if (ClassName(window) == L"#32770")
                ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
        return;
    }
    if (m_next < m_steps.size()) {
        m_inStep = true;
        // A step returns false to be retried on the next tick, 30 ms later.
        const bool done = m_steps[m_next]();
        m_inStep = false;
        if (done)
            ++m_next;
        return;
    }
    // After the last step the dialog closes with IDOK if its modal loop is still running.
    if (m_dialog->IsModalLoopRunning() && m_dialog->m_hWnd)
        m_dialog->EndDialog(IDOK);
}

void SetPublisherValue(const wchar_t* name, const wchar_t* value)
{
    HKEY key = nullptr;
    // On failure ASSERT_EQ returns from this function, so nothing is written.
    ASSERT_EQ(::RegCreateKeyW(HKEY_CURRENT_USER, kProgramKey, &key), ERROR_SUCCESS);
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
}

void RemovePublisherValues()
{
    DeleteRegValue(HKEY_CURRENT_USER, kProgramKey, L"PGroup");
    DeleteRegValue(HKEY_CURRENT_USER, kProgramKey, L"PFlag");
}

void TrayWindowTest::SetUp()
{
    theApp.PrepareControlHosting();
    m_fakes = std::make_unique<CFakeBrowserRegistration>();
    ASSERT_TRUE(m_fakes->Registered());
    // Saved before UseTestFolder changes it, for TearDown to restore.
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    m_previousDirectory = previous;
    UseTestFolder();
    TestNetwork::up = true;
    // The previous probe is kept so TearDown can put it back.
    m_previousProbe = SetNetworkProbe(&TestNetwork::Probe);
    RemovePublisherValues();
    // Reports go nowhere unless a test points them at a receiver.
    dlg.SetUsageDestination(folder.File(L"NoSuchLibrary.dll"), L"127.0.0.1:9");
}

void TrayWindowTest::TearDown()
{
    ::EndMenu();
    if (dlg.m_hWnd)
        dlg.DestroyWindow();
    // Clears the pointer OpenWindow set to dlg.
    theApp.m_pMainWnd = nullptr;
    SetNetworkProbe(m_previousProbe);
    ::SetCurrentDirectoryW(m_previousDirectory);
    RemovePublisherValues();
    m_fakes.reset();
}

void TrayWindowTest::OpenWindow()
{
    theApp.m_pMainWnd = &dlg;
    ASSERT_TRUE(dlg.Create(IDD_ORVYNMAIN_DIALOG));
    // Reapplied after Create, so the test folder is current even if creating the dialog changed
    // the working directory.
    UseTestFolder();
}

void TrayWindowTest::UseTestFolder() { ::SetCurrentDirectoryW(folder.Path()); }

void TrayWindowTest::WriteSetting(const wchar_t* key, const wchar_t* value)
{
    ::WritePrivateProfileStringW(L"UserSetting", key, value, folder.File(L"OrvynMain.ini"));
}

CString TrayWindowTest::ReadSetting(const wchar_t* key)
{
    // A missing key yields the empty default; longer values are cut to 255 characters.
    wchar_t value[256] = {};
    ::GetPrivateProfileStringW(L"UserSetting", key, L"", value, 256, folder.File(L"OrvynMain.ini"));
    return value;
}
