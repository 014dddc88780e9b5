// The setup program and its uninstaller, run from the outside as a user runs
// them: TindervaleSetup.exe from dist, silent (/S, /D=) or driven through its
// pages, against the real OrvynMain.exe installed by it. ctest runs this with
// LANG=ko_KR.UTF-8, so that Wine's ANSI code page is 949, as on Korean Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <taskschd.h>
#include <tlhelp32.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "res/resource.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tindervale";
const wchar_t kProgramKey[] = L"SOFTWARE\\Tindervale";
const wchar_t kTaskName[] = L"Tindervale";
const wchar_t kDeliverables[][16] = {L"OrvynMain.exe", L"OrvynStat.dll", L"OVKillPs.dll"};
// A setup waits up to 20 s for a client to end, and packs 4 MB.
const DWORD kSetupBoundMs = 120000;
const DWORD kWindowBoundMs = 30000;
const int kNothingDone = 2;

CString SetupProgram() { return DistFolder() + L"\\TindervaleSetup.exe"; }

std::string Utf8(const wchar_t* text)
{
    char bytes[1024] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof(bytes) - 1, nullptr, nullptr);
    return bytes;
}

// Every file and folder below a folder, by relative path (folders end in
// "\"), with the bytes of each file.
void ListTree(const CString& root, const CString& relative, std::map<std::wstring, std::string>& out)
{
    WIN32_FIND_DATAW found;
    const CString folder = relative.IsEmpty() ? root : root + L"\\" + relative;
    HANDLE search = ::FindFirstFileW(folder + L"\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const CString path = relative.IsEmpty() ? name : relative + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[std::wstring(path) + L"\\"] = "";
            ListTree(root, path, out);
        } else {
            out[std::wstring(path)] = ReadTextFile(root + L"\\" + path);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

std::map<std::wstring, std::string> Tree(const CString& root)
{
    std::map<std::wstring, std::string> tree;
    ListTree(root, CString(), tree);
    return tree;
}

// What a setup lays down: the three deliverables and the SKIN folder of dist.
std::map<std::wstring, std::string> Payload()
{
    const CString dist = DistFolder();
    std::map<std::wstring, std::string> payload;
    for (const wchar_t* name : kDeliverables)
        payload[name] = ReadTextFile(dist + L"\\" + name);
    payload[L"SKIN\\"] = "";
    ListTree(dist, L"SKIN", payload);
    return payload;
}

// The differences between two trees, for a failure message; empty when equal.
std::string Differences(const std::map<std::wstring, std::string>& expected,
                        const std::map<std::wstring, std::string>& actual)
{
    std::string out;
    int shown = 0;
    for (auto& [path, bytes] : expected) {
        auto found = actual.find(path);
        if (found == actual.end())
            out += (shown++ < 20 ? "missing " + Utf8(path.c_str()) + "\n" : "");
        else if (found->second != bytes)
            out += (shown++ < 20 ? "differs " + Utf8(path.c_str()) + "\n" : "");
    }
    for (auto& entry : actual) {
        if (!expected.count(entry.first))
            out += (shown++ < 20 ? "extra " + Utf8(entry.first.c_str()) + "\n" : "");
    }
    return out;
}

std::string Names(const std::map<std::wstring, std::string>& tree)
{
    std::string out;
    for (auto& entry : tree)
        out += Utf8(entry.first.c_str()) + " ";
    return out;
}

bool RegString(HKEY root, const wchar_t* key, const wchar_t* name, std::wstring* value)
{
    wchar_t data[1024] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    const bool read = ::RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_SZ;
    ::RegCloseKey(handle);
    if (read && value)
        *value = data;
    return read;
}

bool RegDword(HKEY root, const wchar_t* key, const wchar_t* name, DWORD* value)
{
    DWORD size = sizeof(*value);
    DWORD type = 0;
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    const bool read = ::RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_DWORD;
    ::RegCloseKey(handle);
    return read;
}

bool KeyExists(HKEY root, const wchar_t* key)
{
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(handle);
    return true;
}

void SetRegString(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* value)
{
    HKEY handle = nullptr;
    if (::RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(handle);
}

CString Shortcut()
{
    wchar_t programs[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs);
    return CString(programs) + L"\\틴더베일.lnk";
}

// The program a shortcut starts; empty when it cannot be read.
CString ShortcutTarget(const CString& link)
{
    CString target;
    IShellLinkW* shell = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&shell))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link, STGM_READ)) && SUCCEEDED(shell->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    shell->Release();
    return target;
}

// A file's fixed version ("1.0.0.1") and its Korean string block's ProductVersion.
std::pair<std::wstring, std::wstring> Version(const CString& file)
{
    DWORD ignored = 0;
    std::vector<BYTE> data(::GetFileVersionInfoSizeW(file, &ignored));
    if (data.empty() || !::GetFileVersionInfoW(file, 0, static_cast<DWORD>(data.size()), data.data()))
        return {};
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    std::wstring number;
    if (::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &size) && fixed) {
        number = std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." +
                 std::to_wstring(LOWORD(fixed->dwProductVersionMS)) + L"." +
                 std::to_wstring(HIWORD(fixed->dwProductVersionLS)) + L"." +
                 std::to_wstring(LOWORD(fixed->dwProductVersionLS));
    }
    // The string block of the first translation the file lists.
    WORD* translation = nullptr;
    std::wstring product;
    if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size) &&
        translation && size >= 4) {
        wchar_t block[64];
        swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translation[0], translation[1]);
        wchar_t* text = nullptr;
        if (::VerQueryValueW(data.data(), block, reinterpret_cast<void**>(&text), &size) && text)
            product = text;
    }
    return {number, product};
}

// The scheduled task "Tindervale" through the Task Scheduler's own objects.
class CTaskFolder {
public:
    CTaskFolder()
    {
        if (FAILED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                      reinterpret_cast<void**>(&m_service))))
            return;
        VARIANT empty{};
        if (FAILED(m_service->Connect(empty, empty, empty, empty)))
            return;
        BSTR root = ::SysAllocString(L"\\");
        m_service->GetFolder(root, &m_folder);
        ::SysFreeString(root);
    }
    ~CTaskFolder()
    {
        if (m_folder)
            m_folder->Release();
        if (m_service)
            m_service->Release();
    }
    bool IsOpen() const { return m_folder != nullptr; }
    bool Has(const wchar_t* name)
    {
        IRegisteredTask* task = nullptr;
        BSTR path = ::SysAllocString(name);
        const bool found = m_folder && SUCCEEDED(m_folder->GetTask(path, &task)) && task;
        ::SysFreeString(path);
        if (task)
            task->Release();
        return found;
    }
    // A task of that name starting the program; what Wine keeps of it does not matter here.
    bool Register(const wchar_t* name, const CString& program)
    {
        const CString xml =
            L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
            L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
            L"<Settings><Enabled>true</Enabled></Settings>"
            L"<Actions><Exec><Command>" + program + L"</Command></Exec></Actions></Task>";
        IRegisteredTask* task = nullptr;
        BSTR path = ::SysAllocString(name);
        BSTR text = ::SysAllocString(xml);
        VARIANT empty{};
        const bool made = m_folder && SUCCEEDED(m_folder->RegisterTask(path, text, TASK_CREATE_OR_UPDATE, empty, empty,
                                                                        TASK_LOGON_NONE, empty, &task));
        ::SysFreeString(path);
        ::SysFreeString(text);
        if (task)
            task->Release();
        return made;
    }
    void Remove(const wchar_t* name)
    {
        BSTR path = ::SysAllocString(name);
        if (m_folder)
            m_folder->DeleteTask(path, 0);
        ::SysFreeString(path);
    }

private:
    ITaskService* m_service = nullptr;
    ITaskFolder* m_folder = nullptr;
};

// The program's own main window (it hosts the browser), of any process or of one.
HWND FindClientWindow(DWORD processId = 0)
{
    struct Search {
        DWORD processId;
        HWND found;
        static BOOL CALLBACK Visit(HWND window, LPARAM param)
        {
            auto* self = reinterpret_cast<Search*>(param);
            wchar_t title[64] = {};
            ::GetWindowTextW(window, title, 64);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (wcscmp(title, kProgramCaption) == 0 && ::IsWindowVisible(window) &&
                ::GetDlgItem(window, IDC_WEB_BROWSER) && (!self->processId || owner == self->processId)) {
                self->found = window;
                return FALSE;
            }
            return TRUE;
        }
    } search{processId, nullptr};
    ::EnumWindows(&Search::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A top-level dialog whose title begins with the text.
HWND FindDialogTitled(const CString& prefix)
{
    struct Search {
        const CString& prefix;
        HWND found;
        static BOOL CALLBACK Visit(HWND window, LPARAM param)
        {
            auto* self = reinterpret_cast<Search*>(param);
            wchar_t title[128] = {}, type[16] = {};
            ::GetWindowTextW(window, title, 128);
            ::GetClassNameW(window, type, 16);
            if (wcscmp(type, L"#32770") == 0 && wcsncmp(title, self->prefix, self->prefix.GetLength()) == 0 &&
                ::IsWindowVisible(window)) {
                self->found = window;
                return FALSE;
            }
            return TRUE;
        }
    } search{prefix, nullptr};
    ::EnumWindows(&Search::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsRunning(HANDLE process) { return process && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

CString ImagePath(HANDLE process)
{
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return ::QueryFullProcessImageNameW(process, 0, path, &size) ? CString(path) : CString();
}

// A client started here (or found by its window); ended by the exit command
// at the end, and killed only when that does not end it.
class CClient {
public:
    static CClient Start(const CString& folder)
    {
        CClient client;
        client.m_process = StartProcess(L"\"" + folder + L"\\OrvynMain.exe\"");
        if (client.m_process) {
            const DWORD id = ::GetProcessId(client.m_process);
            PumpUntil([&] { return (client.m_window = FindClientWindow(id)) || !client.IsRunning(); },
                      kWindowBoundMs);
        }
        return client;
    }
    // The client that some other process started, other than `except`.
    static CClient Find(DWORD except)
    {
        CClient client;
        PumpUntil([&] {
            HWND window = FindClientWindow();
            DWORD owner = 0;
            if (window)
                ::GetWindowThreadProcessId(window, &owner);
            if (window && owner != except) {
                client.m_window = window;
                client.m_process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                                                 FALSE, owner);
            }
            return client.m_window != nullptr;
        }, kWindowBoundMs);
        return client;
    }
    CClient() = default;
    CClient(CClient&& other) noexcept : m_process(other.m_process), m_window(other.m_window)
    {
        other.m_process = nullptr;
        other.m_window = nullptr;
    }
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;
    ~CClient() { End(); }

    HWND Window() const { return m_window; }
    HANDLE Process() const { return m_process; }
    bool IsRunning() const { return ::IsRunning(m_process); }
    // The tray menu's exit; true when the process ended within the bound.
    bool End()
    {
        if (!m_process)
            return true;
        if (IsRunning() && m_window)
            ::PostMessageW(m_window, WM_COMMAND, ID_TRAY_EXIT, 0);
        bool ended = ::WaitForSingleObject(m_process, m_window ? 30000 : 0) == WAIT_OBJECT_0;
        if (!ended) {
            ::TerminateProcess(m_process, 1);
            ::WaitForSingleObject(m_process, 5000);
        }
        ::CloseHandle(m_process);
        m_process = nullptr;
        return ended;
    }

private:
    HANDLE m_process = nullptr;
    HWND m_window = nullptr;
};

// A window with the program's caption that takes the close request and stays:
// a client that refuses to end. It lives on this thread, so whoever waits for
// the setup must pump messages.
class CRefusingWindow {
public:
    CRefusingWindow()
    {
        WNDCLASSW type{};
        type.lpfnWndProc = &Procedure;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = L"TindervaleRefusingStandIn";
        ::RegisterClassW(&type);
        m_window = ::CreateWindowW(type.lpszClassName, kProgramCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                   100, nullptr, nullptr, type.hInstance, nullptr);
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CRefusingWindow() { ::DestroyWindow(m_window); }
    CRefusingWindow(const CRefusingWindow&) = delete;
    CRefusingWindow& operator=(const CRefusingWindow&) = delete;
    HWND Window() const { return m_window; }
    // The wParam of every WM_CLOSE received.
    std::vector<WPARAM> closeRequests;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<CRefusingWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_CLOSE) {
            if (self)
                self->closeRequests.push_back(wParam);
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    HWND m_window = nullptr;
};

// Every process of the session with its parent, for a run that did not end:
// which step of a setup is still waiting shows in its children.
std::string RunningProcesses()
{
    std::string list;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{sizeof(entry)};
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
        list += Utf8(entry.szExeFile) + " (" + std::to_string(entry.th32ProcessID) + " of " +
                std::to_string(entry.th32ParentProcessID) + ")\n";
    ::CloseHandle(snapshot);
    return list;
}

// Runs a program, pumping this thread's messages while it runs; its exit
// code, or -1 when it did not end within the bound.
int RunPumping(const CString& commandLine, DWORD boundMs = kSetupBoundMs)
{
    HANDLE process = StartProcess(commandLine);
    if (!process)
        return -1;
    PumpUntil([&] { return !IsRunning(process); }, boundMs);
    DWORD code = static_cast<DWORD>(-1);
    if (IsRunning(process)) {
        ADD_FAILURE() << "still running after " << boundMs << " ms:\n" << RunningProcesses();
        ::TerminateProcess(process, 1);
    }
    else
        ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    return static_cast<int>(code);
}

int RunSilentSetup(const CString& folder) { return RunPumping(L"\"" + SetupProgram() + L"\" /S /D=" + folder); }

// The uninstaller copies itself away and runs the copy, so that it can remove
// its own file; this waits for that copy too. Its exit code, -1 on time-out.
int RunSilentUninstaller(const CString& folder)
{
    HANDLE launcher = StartProcess(L"\"" + folder + L"\\Uninstall.exe\" /S");
    if (!launcher)
        return -1;
    const DWORD launcherId = ::GetProcessId(launcher);
    std::vector<HANDLE> children;
    // The copy is looked for while the launcher runs and right after it.
    auto collect = [&] {
        HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{sizeof(entry)};
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
            if (entry.th32ParentProcessID == launcherId && children.empty()) {
                const DWORD rights = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE;
                if (HANDLE child = ::OpenProcess(rights, FALSE, entry.th32ProcessID))
                    children.push_back(child);
            }
        }
        ::CloseHandle(snapshot);
    };
    PumpUntil([&] {
        collect();
        return !IsRunning(launcher);
    }, kSetupBoundMs);
    collect();
    DWORD code = static_cast<DWORD>(-1);
    if (!IsRunning(launcher)) {
        ::GetExitCodeProcess(launcher, &code);
    } else {
        ADD_FAILURE() << "the uninstaller's launcher still runs:\n" << RunningProcesses();
        ::TerminateProcess(launcher, 1);
    }
    ::CloseHandle(launcher);
    if (code != 0 || children.empty())
        return static_cast<int>(code);
    PumpUntil([&] { return !IsRunning(children[0]); }, kSetupBoundMs);
    code = static_cast<DWORD>(-1);
    if (!IsRunning(children[0])) {
        ::GetExitCodeProcess(children[0], &code);
    } else {
        // Ended here, so that it cannot hold the next test's files.
        ADD_FAILURE() << "the uninstaller's copy still runs:\n" << RunningProcesses();
        ::TerminateProcess(children[0], 1);
    }
    ::CloseHandle(children[0]);
    return static_cast<int>(code);
}

// Every test starts and ends with no installation registered, no shortcut,
// no start-with-Windows registration and no program values.
class Installer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::CoInitialize(nullptr);
        Clean();
        ASSERT_TRUE(FileExists(SetupProgram())) << Utf8(SetupProgram());
        ASSERT_EQ(FindClientWindow(), nullptr) << "a client is running already";
    }
    void TearDown() override
    {
        Clean();
        ::CoUninitialize();
    }
    static void Clean()
    {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
        ::DeleteFileW(Shortcut());
        DeleteOldRunValue();
        DeleteRegValue(HKEY_CURRENT_USER, kProgramKey, L"PGroup");
        CTaskFolder().Remove(kTaskName);
    }
    // A folder of its own for the installation, not made yet.
    CString Target() const { return m_temp.File(L"Tindervale"); }
    // The installation's files without the uninstaller.
    std::map<std::wstring, std::string> Installed() const
    {
        auto tree = Tree(Target());
        tree.erase(L"Uninstall.exe");
        return tree;
    }

    TempDir m_temp;
};

}  // namespace

TEST_F(Installer, ASilentInstallLaysDownTheProgramTheShortcutAndTheUninstallEntry)
{
    ASSERT_EQ(RunSilentSetup(Target()), 0);

    EXPECT_EQ(Differences(Payload(), Installed()), "");
    EXPECT_TRUE(FileExists(Target() + L"\\Uninstall.exe"));

    EXPECT_EQ(ShortcutTarget(Shortcut()).CompareNoCase(Target() + L"\\OrvynMain.exe"), 0)
        << Utf8(ShortcutTarget(Shortcut()));

    // The setup carries the program's version.
    const auto program = Version(DistFolder() + L"\\OrvynMain.exe");
    ASSERT_FALSE(program.first.empty());
    EXPECT_EQ(Version(SetupProgram()), program);

    struct Value {
        const wchar_t* name;
        CString expected;
    };
    const CString uninstaller = L"\"" + Target() + L"\\Uninstall.exe\"";
    const Value values[] = {
        {L"DisplayName", kProgramCaption},
        {L"DisplayVersion", program.first.c_str()},
        {L"Publisher", L"Tindervale"},
        {L"DisplayIcon", Target() + L"\\OrvynMain.exe,0"},
        {L"InstallLocation", Target()},
        {L"UninstallString", uninstaller},
        {L"QuietUninstallString", uninstaller + L" /S"},
    };
    for (const Value& value : values) {
        std::wstring read;
        EXPECT_TRUE(RegString(HKEY_LOCAL_MACHINE, kUninstallKey, value.name, &read)) << Utf8(value.name);
        EXPECT_EQ(CString(read.c_str()), value.expected) << Utf8(value.name);
    }
    // In KB, as the uninstall list shows it: within a few KB of the files.
    size_t bytes = 0;
    for (auto& entry : Tree(Target()))
        bytes += entry.second.size();
    DWORD size = 0;
    ASSERT_TRUE(RegDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize", &size));
    EXPECT_NEAR(static_cast<double>(size), bytes / 1024.0, 600.0);
}

// The client runs from an earlier installation with its settings; the setup,
// driven through its pages, closes it through OVKillPs.dll, replaces the
// files and starts the new version from its last page.
TEST_F(Installer, AnUpgradeClosesTheRunningClientReplacesItsFilesKeepsItsSettingsAndStartsTheNewVersion)
{
    ASSERT_EQ(RunSilentSetup(Target()), 0);
    // Make it an earlier version: the program's bytes differ (it still runs),
    // a picture is missing.
    auto payload = Payload();
    std::wstring dropped;
    for (auto& entry : payload) {
        if (entry.first.back() != L'\\')
            dropped = entry.first;
    }
    ASSERT_EQ(dropped.find(L"SKIN\\Type"), 0u) << Utf8(dropped.c_str());
    ASSERT_TRUE(::DeleteFileW(Target() + L"\\" + dropped.c_str()));
    ASSERT_TRUE(WriteTextFile(Target() + L"\\OrvynMain.exe", payload[L"OrvynMain.exe"] + "earlier build"));
    ASSERT_NE(Differences(payload, Installed()), "");
    ASSERT_TRUE(WriteTextFile(Target() + L"\\OrvynMain.ini", "[UserSetting]\r\nCurrentSkin=TypeC\r\n"));
    SetRegString(HKEY_CURRENT_USER, kProgramKey, L"PGroup", L"kept");

    CClient old = CClient::Start(Target());
    ASSERT_NE(old.Window(), nullptr);
    ::SetWindowPos(old.Window(), nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const DWORD oldId = ::GetProcessId(old.Process());

    // Through the pages: the first button moves on (다음, 설치, 마침) whenever
    // it is enabled; the last page's "run" box is ticked by default.
    HANDLE setup = StartProcess(L"\"" + SetupProgram() + L"\" /D=" + Target());
    ASSERT_NE(setup, nullptr);
    const DWORD setupId = ::GetProcessId(setup);
    std::vector<CString> otherWindows;
    bool oldEndedFirst = false;
    PumpUntil([&] {
        if (!IsRunning(old.Process()) && IsRunning(setup))
            oldEndedFirst = true;
        for (const CTopLevelWindow& window : TopLevelWindowsOf(setupId)) {
            if (!window.visible)
                continue;
            HWND next = ::GetDlgItem(window.window, IDOK);
            if (!next) {
                // A message box (retry or cancel): it must not come.
                otherWindows.push_back(window.title);
                ::PostMessageW(window.window, WM_COMMAND, IDCANCEL, 0);
            } else if (::IsWindowEnabled(next)) {
                ::PostMessageW(window.window, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(next));
            }
        }
        return !IsRunning(setup);
    }, kSetupBoundMs);
    DWORD code = static_cast<DWORD>(-1);
    if (IsRunning(setup))
        ::TerminateProcess(setup, 1);
    else
        ::GetExitCodeProcess(setup, &code);
    ::CloseHandle(setup);
    ASSERT_EQ(code, 0u);
    EXPECT_TRUE(otherWindows.empty()) << Utf8(otherWindows.front());

    // Closed by its window (it stored its position as it ended), not killed,
    // and before the setup was through.
    EXPECT_TRUE(oldEndedFirst);
    const CString ini = Target() + L"\\OrvynMain.ini";
    EXPECT_EQ(::GetPrivateProfileIntW(L"UserSetting", L"StartUpPositionX", -1, ini), 123);
    EXPECT_EQ(::GetPrivateProfileIntW(L"UserSetting", L"StartUpPositionY", -1, ini), 77);
    wchar_t skin[16] = {};
    ::GetPrivateProfileStringW(L"UserSetting", L"CurrentSkin", L"", skin, 16, ini);
    EXPECT_STREQ(skin, L"TypeC");
    std::wstring group;
    EXPECT_TRUE(RegString(HKEY_CURRENT_USER, kProgramKey, L"PGroup", &group));
    EXPECT_EQ(group, L"kept");

    // The new files, nothing else but the settings file.
    auto installed = Installed();
    installed.erase(L"OrvynMain.ini");
    EXPECT_EQ(Differences(payload, installed), "");

    // The new version, started from the last page.
    CClient fresh = CClient::Find(oldId);
    ASSERT_NE(fresh.Window(), nullptr);
    EXPECT_EQ(ImagePath(fresh.Process()).CompareNoCase(Target() + L"\\OrvynMain.exe"), 0)
        << Utf8(ImagePath(fresh.Process()));
    EXPECT_TRUE(fresh.End());
}

// A window of the program's title that takes the close request and stays.
TEST_F(Installer, AClientThatRefusesToCloseEndsASilentSetupWithCode2AndNothingCopied)
{
    struct Case {
        const char* name;
        bool earlierInstallation;
    };
    const Case cases[] = {{"fresh folder", false}, {"over an earlier installation", true}};
    for (const Case& item : cases) {
        TempDir temp;
        const CString target = temp.File(L"Tindervale");
        std::map<std::wstring, std::string> before;
        if (item.earlierInstallation) {
            ASSERT_EQ(RunSilentSetup(target), 0) << item.name;
            ASSERT_TRUE(WriteTextFile(target + L"\\OrvynMain.exe", "earlier build"));
            before = Tree(target);
        }
        std::wstring registered;
        RegString(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation", &registered);

        CRefusingWindow refusing;
        ASSERT_NE(refusing.Window(), nullptr);
        EXPECT_EQ(RunSilentSetup(target), kNothingDone) << item.name;

        // It was asked, through the library, with the system command's value.
        ASSERT_FALSE(refusing.closeRequests.empty()) << item.name;
        EXPECT_EQ(refusing.closeRequests[0], static_cast<WPARAM>(SC_CLOSE)) << item.name;
        EXPECT_TRUE(::IsWindow(refusing.Window()));
        EXPECT_EQ(Differences(before, Tree(target)), "") << item.name;
        EXPECT_EQ(FileExists(target), item.earlierInstallation) << item.name;
        std::wstring after;
        RegString(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation", &after);
        EXPECT_EQ(after, registered) << item.name;
        EXPECT_EQ(FileExists(Shortcut()), item.earlierInstallation) << item.name;
    }
}

// The target cannot take the installation: nothing is made, code 2.
TEST_F(Installer, ATargetThatCannotBeWrittenEndsASilentSetupWithCode2)
{
    ASSERT_TRUE(WriteTextFile(m_temp.File(L"a file"), "not a folder"));
    const CString targets[] = {
        m_temp.File(L"a file\\Tindervale"),  // below a file
        m_temp.File(L"a file"),              // a file itself
    };
    for (const CString& target : targets) {
        EXPECT_EQ(RunSilentSetup(target), kNothingDone) << Utf8(target);
        EXPECT_EQ(ReadTextFile(m_temp.File(L"a file")), "not a folder");
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << Utf8(target);
        EXPECT_FALSE(FileExists(Shortcut())) << Utf8(target);
    }
    EXPECT_EQ(Names(Tree(m_temp.Path())), "a file ");
}

// An installed file held open by another program cannot be replaced: every
// entry already swapped is put back, and nothing of the new one stays.
TEST_F(Installer, AFileThatCannotBeReplacedRollsTheUpgradeBack)
{
    ASSERT_EQ(RunSilentSetup(Target()), 0);
    ASSERT_TRUE(WriteTextFile(Target() + L"\\OrvynMain.exe", "earlier build"));
    const auto before = Tree(Target());
    {
        // Neither deleted nor renamed while open: the library comes after
        // the program in the swap.
        HANDLE held = ::CreateFileW(Target() + L"\\OrvynStat.dll", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(RunSilentSetup(Target()), kNothingDone);
        ::CloseHandle(held);
    }
    EXPECT_EQ(Differences(before, Tree(Target())), "");
}

TEST_F(Installer, UninstallAfterTheProgramRanLeavesNothingOfOurs)
{
    ASSERT_EQ(RunSilentSetup(Target()), 0);
    {
        CClient first = CClient::Start(Target());
        ASSERT_NE(first.Window(), nullptr);
        ASSERT_TRUE(first.End());
    }
    ASSERT_TRUE(FileExists(Target() + L"\\OrvynMain.ini"));
    // What a crash and an updater leave beside the program.
    const wchar_t* left[] = {L"OrvynMain(2026-12-13 8;5;3;12).dmp", L"OrvynMain(2026-12-13 8;5;3;12).txt",
                             L"OrvynUpdate2.exe"};
    for (const wchar_t* name : left)
        ASSERT_TRUE(WriteTextFile(Target() + L"\\" + name, "left by the program"));
    // Start with Windows, as this version and an older one register it.
    ASSERT_TRUE(WriteOldRunValue(std::wstring(Target() + L"\\OrvynMain.exe")));
    CTaskFolder tasks;
    ASSERT_TRUE(tasks.IsOpen());
    ASSERT_TRUE(tasks.Register(kTaskName, Target() + L"\\OrvynMain.exe"));
    ASSERT_TRUE(tasks.Has(kTaskName));
    // The user's own values.
    SetRegString(HKEY_CURRENT_USER, kProgramKey, L"PGroup", L"kept");

    // Running again as it is removed: the uninstaller closes it first.
    CClient second = CClient::Start(Target());
    ASSERT_NE(second.Window(), nullptr);
    ASSERT_TRUE(WriteTextFile(Target() + L"\\OrvynUpdate.exe", "left by the updater"));

    EXPECT_EQ(RunSilentUninstaller(Target()), 0);
    EXPECT_FALSE(second.IsRunning());
    EXPECT_FALSE(FileExists(Target())) << Names(Tree(Target()));
    EXPECT_FALSE(FileExists(Shortcut()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(OldRunValueExists());
    EXPECT_FALSE(CTaskFolder().Has(kTaskName));
    std::wstring group;
    EXPECT_TRUE(RegString(HKEY_CURRENT_USER, kProgramKey, L"PGroup", &group));
    EXPECT_EQ(group, L"kept");
}

// Through the uninstaller's pages, with the box for the user's values ticked
// on its second page (a space typed on the selected item, as a user would).
TEST_F(Installer, TheTickedBoxOfTheUninstallerRemovesTheUsersValues)
{
    ASSERT_EQ(RunSilentSetup(Target()), 0);
    SetRegString(HKEY_CURRENT_USER, kProgramKey, L"PGroup", L"the user's");
    ASSERT_TRUE(RegString(HKEY_CURRENT_USER, kProgramKey, L"PGroup", nullptr));

    // The pages belong to the uninstaller's copy of itself, found by its title
    // (each page may add to it).
    HANDLE launcher = StartProcess(L"\"" + Target() + L"\\Uninstall.exe\"");
    ASSERT_NE(launcher, nullptr);
    ::CloseHandle(launcher);
    const CString title = CString(kProgramCaption) + L" 제거";
    HWND lastPage = nullptr;
    bool ticked = false;
    bool sawUninstaller = false;
    PumpUntil([&] {
        HWND window = FindDialogTitled(title);
        if (!window)
            return sawUninstaller;
        sawUninstaller = true;
        HWND page = ::FindWindowExW(window, nullptr, L"#32770", nullptr);
        HWND next = ::GetDlgItem(window, IDOK);
        // A page is made hidden and shown once its controls are there.
        if (!page || page == lastPage || !::IsWindowVisible(page) || !next || !::IsWindowEnabled(next))
            return false;
        if (HWND tree = ::FindWindowExW(page, nullptr, WC_TREEVIEWW, nullptr)) {
            HTREEITEM root = TreeView_GetRoot(tree);
            HTREEITEM settings = root ? TreeView_GetNextSibling(tree, root) : nullptr;
            if (!settings)
                return false;
            if (!ticked) {
                const UINT before = TreeView_GetItemState(tree, settings, TVIS_STATEIMAGEMASK);
                TreeView_SelectItem(tree, settings);
                // Sent, not posted: the tree takes it before the dialog manager.
                DWORD_PTR ignored = 0;
                ::SendMessageTimeoutW(tree, WM_CHAR, L' ', 0, SMTO_ABORTIFHUNG, 5000, &ignored);
                ticked = PumpUntil([&] {
                    return TreeView_GetItemState(tree, settings, TVIS_STATEIMAGEMASK) != before;
                }, 5000);
                return false;
            }
        }
        lastPage = page;
        ::PostMessageW(window, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(next));
        return false;
    }, kSetupBoundMs);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(PumpUntil([&] { return !FileExists(Target()); }, kSetupBoundMs)) << Names(Tree(Target()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(RegString(HKEY_CURRENT_USER, kProgramKey, L"PGroup", nullptr));
}

// OVKillPs.dll compares narrow titles: the caption reaches it only in the
// system's ANSI code page, which Wine takes from LANG.
TEST(InstallerCodePage, TheCaptionFindsTheClientOnlyInTheKoreanCodePage)
{
    ASSERT_EQ(::GetACP(), 949u) << "run with LANG=ko_KR.UTF-8";
    auto narrow = [](UINT codePage) {
        char bytes[64] = {};
        ::WideCharToMultiByte(codePage, 0, kProgramCaption, -1, bytes, sizeof(bytes), nullptr, nullptr);
        return std::string(bytes);
    };
    struct Case {
        const char* name;
        std::string caption;
        int found;
    };
    const Case cases[] = {
        {"ANSI code page", narrow(CP_ACP), 1},
        {"UTF-8 bytes", narrow(CP_UTF8), 0},
        {"Western code page", narrow(1252), 0},
    };
    ASSERT_NE(cases[0].caption, cases[1].caption);

    HMODULE library = ::LoadLibraryW(DistFolder() + L"\\OVKillPs.dll");
    ASSERT_NE(library, nullptr);
    using Export = int(__cdecl*)(const char*);
    auto find = reinterpret_cast<Export>(::GetProcAddress(library, "Dll_FindWindow"));
    auto kill = reinterpret_cast<Export>(::GetProcAddress(library, "Dll_KillPs"));
    ASSERT_TRUE(find && kill);
    {
        CRefusingWindow window;
        for (const Case& item : cases) {
            const size_t before = window.closeRequests.size();
            EXPECT_EQ(find(item.caption.c_str()), item.found) << item.name;
            EXPECT_EQ(kill(item.caption.c_str()), item.found) << item.name;
            EXPECT_EQ(window.closeRequests.size() - before, static_cast<size_t>(item.found)) << item.name;
        }
    }
    ::FreeLibrary(library);
}
