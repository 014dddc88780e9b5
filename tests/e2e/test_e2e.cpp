// The whole program against the demo site: the real OrvynMain.exe, from a
// folder laid out as an installation, talking to the real demo/serve through
// its HTTP proxy (tests/e2e/with-demo.sh starts the demo on free ports and
// names its log folder in E2E_DEMO_DIR). Every wait is bounded; every check
// on the site is made while the program still runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Deployment.h"
#include "core/Settings.h"
#include "mainwnd/UsageReporter.h"
#include "res/resource.h"
#include "statlib/UsageRecord.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// The program's exit command: once it has a tray, closing only hides it.
const WPARAM kExitCommand = 32777;
const DWORD kWindowBoundMs = 30000;
const DWORD kSiteBoundMs = 30000;
const wchar_t kProgramKey[] = L"SOFTWARE\\Tindervale";

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text < 0x80 ? *text : '?');
    return out;
}

// A file of the demo's log folder (Unix path in E2E_DEMO_DIR, seen through Z:).
CString DemoFile(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    if (!::GetEnvironmentVariableW(L"E2E_DEMO_DIR", value, MAX_PATH))
        return CString();
    CString path = CString(L"Z:") + value + L"/" + name;
    path.Replace(L'/', L'\\');
    return path;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The demo's record lines ("... stat 127.0.0.1 MacAddr=... [checksum ok]") as
// field maps, with the checksum verdict under "checksum".
std::vector<std::map<std::string, std::string>> StatRecords()
{
    std::vector<std::map<std::string, std::string>> records;
    for (const std::string& line : Lines(ReadTextFile(DemoFile(L"stat.log")))) {
        std::map<std::string, std::string> fields;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            size_t equals = word.find('=');
            if (equals != std::string::npos && word.compare(0, 1, "[") != 0)
                fields[word.substr(0, equals)] = word.substr(equals + 1);
        }
        size_t verdict = line.rfind('[');
        if (verdict != std::string::npos)
            fields["checksum"] = line.substr(verdict + 1, line.size() - verdict - 2);
        records.push_back(fields);
    }
    return records;
}

// The local date as the records carry it ("2009-5-7"), made here rather than
// by the program's own helper.
std::string LocalDate()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return std::to_string(now.wYear) + "-" + std::to_string(now.wMonth) + "-" + std::to_string(now.wDay);
}

// What another program reads from the management service: the MAC address of
// the first adapter listed as Ethernet (type id 0), "" when that adapter has
// none. `ran` is false when the listing could not be had at all.
struct CWmicAnswer {
    bool ran = false;
    std::string firstEthernet;
    bool found = false;
    std::string listing;
};

CWmicAnswer AskWmicForTheFirstEthernetAdapter()
{
    CWmicAnswer answer;
    TempDir folder;
    const CString output = folder.File(L"nic.txt");
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE file = ::CreateFileW(output, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE none = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE || none == INVALID_HANDLE_VALUE) {
        answer.listing = "no output file";
        return answer;
    }
    STARTUPINFOW si{sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = none;
    si.hStdOutput = file;
    si.hStdError = file;
    PROCESS_INFORMATION pi{};
    // The same class and order that the library's query walks.
    wchar_t line[] = L"wmic.exe nic get AdapterTypeID,MACAddress";
    const bool started =
        ::CreateProcessW(nullptr, line, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    const DWORD startError = started ? 0 : ::GetLastError();
    ::CloseHandle(file);
    ::CloseHandle(none);
    if (!started) {
        answer.listing = "wmic did not start, error " + std::to_string(startError);
        return answer;
    }
    DWORD code = 1;
    if (::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &code);
    else
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);

    // Read while any helper that inherited the handle may still hold it.
    std::string raw;
    HANDLE result = ::CreateFileW(output, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  0, nullptr);
    if (result != INVALID_HANDLE_VALUE) {
        char chunk[4096];
        DWORD read = 0;
        while (::ReadFile(result, chunk, sizeof(chunk), &read, nullptr) && read > 0)
            raw.append(chunk, read);
        ::CloseHandle(result);
    }
    // UTF-16 with a byte-order mark when written to a file, else ANSI.
    std::string text;
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE) {
        for (size_t i = 2; i + 1 < raw.size(); i += 2)
            text += raw[i + 1] ? '?' : raw[i];
    } else {
        text = raw;
    }
    answer.listing = "wmic exit code " + std::to_string(code) + ":\n" + text;
    std::vector<std::string> rows = Lines(text);
    if (code != 0 || rows.empty() || rows[0].find("AdapterTypeID") == std::string::npos)
        return answer;
    answer.ran = true;
    for (size_t i = 1; i < rows.size() && !answer.found; ++i) {
        std::istringstream words(rows[i]);
        std::string type, address;
        words >> type >> address;
        if (type == "0") {
            answer.found = true;
            answer.firstEthernet = address;
        }
    }
    return answer;
}

void CopyTree(const CString& from, const CString& to)
{
    ::CreateDirectoryW(to, nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(from + L"\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        CString name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + L"\\" + name, to + L"\\" + name);
        else
            ::CopyFileW(from + L"\\" + name, to + L"\\" + name, FALSE);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// The program as an installer lays it down, in a folder of its own.
class CInstallation {
public:
    CInstallation()
    {
        const CString dist = DistFolder();
        EXPECT_TRUE(CopyFileTo(dist + L"\\OrvynMain.exe", m_dir.File(L"OrvynMain.exe")));
        EXPECT_TRUE(CopyFileTo(dist + L"\\OrvynStat.dll", m_dir.File(L"OrvynStat.dll")));
        CopyTree(dist + L"\\SKIN", m_dir.File(L"SKIN"));
        EXPECT_TRUE(FileExists(m_dir.File(L"SKIN\\Login\\body.bmp")));
    }
    CString File(const wchar_t* name) const { return m_dir.File(name); }

private:
    TempDir m_dir;
};

// One run of the installed program; ended (exit command, bounded) at the end.
class CRunningProgram {
public:
    explicit CRunningProgram(const CInstallation& installation)
        : m_process(StartProcess(L"\"" + installation.File(L"OrvynMain.exe") + L"\""))
    {
    }
    ~CRunningProgram()
    {
        if (!m_process)
            return;
        if (IsRunning() && m_window) {
            ::PostMessageW(m_window, WM_CLOSE, 0, 0);
            if (::WaitForSingleObject(m_process, 3000) != WAIT_OBJECT_0)
                ::PostMessageW(m_window, WM_COMMAND, kExitCommand, 0);
        }
        if (::WaitForSingleObject(m_process, m_window ? 20000 : 0) != WAIT_OBJECT_0) {
            ::TerminateProcess(m_process, 1);
            ::WaitForSingleObject(m_process, 5000);
        }
        ::CloseHandle(m_process);
    }
    CRunningProgram(const CRunningProgram&) = delete;
    CRunningProgram& operator=(const CRunningProgram&) = delete;

    bool IsRunning() const { return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

    // Still running, visible and answering messages a moment after its window
    // came up: nothing on the way to the site and the records took it down.
    void ExpectStaysUp()
    {
        ASSERT_NE(m_window, nullptr);
        ::Sleep(2000);
        ASSERT_TRUE(IsRunning());
        EXPECT_TRUE(::IsWindowVisible(m_window));
        DWORD_PTR result = 0;
        EXPECT_NE(::SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result), 0);
    }

    // The exit command, as the tray menu gives it; true once the process has
    // ended by itself within the bound.
    bool ExitByCommand(DWORD boundMs)
    {
        if (!m_window || !::PostMessageW(m_window, WM_COMMAND, kExitCommand, 0))
            return false;
        return ::WaitForSingleObject(m_process, boundMs) == WAIT_OBJECT_0;
    }

    // The program's own main window, once visible.
    HWND WaitForWindow()
    {
        PumpUntil([&] {
            HWND window = ::FindWindowW(nullptr, kProgramCaption);
            DWORD owner = 0;
            if (window)
                ::GetWindowThreadProcessId(window, &owner);
            // The main window hosts the browser; a message box of the same
            // caption (a missing picture, say) does not.
            if (window && owner == ::GetProcessId(m_process) && ::IsWindowVisible(window)
                && ::GetDlgItem(window, IDC_WEB_BROWSER))
                m_window = window;
            return m_window != nullptr || !IsRunning();
        }, kWindowBoundMs);
        return m_window;
    }

private:
    HANDLE m_process;
    HWND m_window = nullptr;
};

// The number of records with this action so far.
size_t CountRecords(const char* action)
{
    size_t count = 0;
    for (auto& record : StatRecords())
        count += record["ActionFlag"] == action;
    return count;
}

// Leaves no publisher values behind, before and after.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(DemoFile(L"stat.log").IsEmpty()) << "run through tests/e2e/with-demo.sh";
        ClearPublisherValues();
    }
    void TearDown() override { ClearPublisherValues(); }
    static void ClearPublisherValues()
    {
        DeleteRegValue(HKEY_CURRENT_USER, kProgramKey, L"PGroup");
        DeleteRegValue(HKEY_CURRENT_USER, kProgramKey, L"PFlag");
    }
};

}  // namespace

TEST_F(EndToEnd, TheInstalledProgramComesUpAndStaysUp)
{
    CInstallation installation;
    CRunningProgram program(installation);
    ASSERT_NE(program.WaitForWindow(), nullptr);
    program.ExpectStaysUp();
}

TEST_F(EndToEnd, TheSiteReceivesTheBrowsersRequestForTheHomePage)
{
    const std::string request = "\"GET http://" + Narrow(ORVYN_HOST_CLIENT) + "/?Skin=TypeA HTTP/1.";
    CInstallation installation;
    CRunningProgram program(installation);
    ASSERT_NE(program.WaitForWindow(), nullptr);
    bool received = PumpUntil(
        [&] { return ReadTextFile(DemoFile(L"requests.log")).find(request) != std::string::npos; }, kSiteBoundMs);
    EXPECT_TRUE(received) << "no " << request;
    EXPECT_TRUE(program.IsRunning());
}

// Needs the usage reports ("Start").
TEST_F(EndToEnd, TheStartRecordArrivesCompleteAndCarriesStoredPublisherValues)
{
    struct Case {
        const wchar_t* group;  // stored by the library's own export first; null: none
        const wchar_t* flag;
        const char* expectedGroup;
        const char* expectedFlag;
    };
    const Case cases[] = {
        {nullptr, nullptr, "SYS_EMTPY", "SYS_EMTPY"},
        {L"G1", L"F1", "G1", "F1"},
    };
    const CWmicAnswer adapter = AskWmicForTheFirstEthernetAdapter();
    ASSERT_TRUE(adapter.ran) << adapter.listing;
    // The demo shows an empty value quoted.
    const std::string expectedAddress = adapter.firstEthernet.empty() ? "\"\"" : adapter.firstEthernet;
    for (const Case& item : cases) {
        CInstallation installation;
        if (item.group) {
            HMODULE library = ::LoadLibraryW(installation.File(L"OrvynStat.dll"));
            ASSERT_NE(library, nullptr);
            using SetRegistryKeyFn = int(__cdecl*)(const wchar_t*, const wchar_t*);
            auto setKey = reinterpret_cast<SetRegistryKeyFn>(::GetProcAddress(library, "Dll_SetRegistryKey"));
            ASSERT_NE(setKey, nullptr);
            EXPECT_EQ(setKey(item.group, item.flag), 1);
            ::FreeLibrary(library);
        }
        const size_t before = StatRecords().size();
        const std::string dayBefore = LocalDate();
        CRunningProgram program(installation);
        ASSERT_NE(program.WaitForWindow(), nullptr) << item.expectedGroup;
        ASSERT_TRUE(PumpUntil([&] { return StatRecords().size() > before; }, kSiteBoundMs)) << item.expectedGroup;
        EXPECT_TRUE(program.IsRunning());
        const std::string dayAfter = LocalDate();

        std::map<std::string, std::string> record = StatRecords()[before];
        EXPECT_EQ(record["ActionFlag"], "Start");
        EXPECT_EQ(record["checksum"], "checksum ok") << "the demo checks it with openssl";
        EXPECT_EQ(record["MacAddr"], expectedAddress) << adapter.listing;
        // Midnight may fall between the two readings.
        EXPECT_TRUE(record["FireDateTime"] == dayBefore || record["FireDateTime"] == dayAfter)
            << record["FireDateTime"] << " against " << dayBefore << " / " << dayAfter;
        EXPECT_EQ(record["PublisherGroup"], item.expectedGroup);
        EXPECT_EQ(record["PublisherFlag"], item.expectedFlag);
        EXPECT_EQ(record["LoginID"], "\"\"");  // empty, shown quoted
    }
}

// Needs the usage reports ("Exit").
TEST_F(EndToEnd, TheExitCommandEndsTheProgramWithAnExitRecordAndStoresItsPosition)
{
    CInstallation installation;
    const size_t startsBefore = CountRecords("Start");
    const size_t exitsBefore = CountRecords("Exit");
    CRunningProgram program(installation);
    HWND window = program.WaitForWindow();
    ASSERT_NE(window, nullptr);
    // After the start has been reported, so the records come in their order.
    ASSERT_TRUE(PumpUntil([&] { return CountRecords("Start") > startsBefore; }, kSiteBoundMs));
    ::SetWindowPos(window, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    ASSERT_TRUE(program.ExitByCommand(kSiteBoundMs));
    EXPECT_EQ(CountRecords("Exit"), exitsBefore + 1);
    for (auto& record : StatRecords()) {
        if (record["ActionFlag"] == "Exit") {
            EXPECT_EQ(record["checksum"], "checksum ok");
        }
    }
    const CString ini = installation.File(L"OrvynMain.ini");
    EXPECT_EQ(::GetPrivateProfileIntW(L"UserSetting", L"StartUpPositionX", -1, ini), 123);
    EXPECT_EQ(::GetPrivateProfileIntW(L"UserSetting", L"StartUpPositionY", -1, ini), 77);
}

TEST_F(EndToEnd, AStoredPositionOffEveryScreenGivesACentredWindow)
{
    struct Case {
        const char* stored;  // the settings file's position lines
        bool centred;        // else placed at 200, 150
    };
    const Case cases[] = {
        {"StartUpPositionX=200\r\nStartUpPositionY=150\r\n", false},
        {"StartUpPositionX=30000\r\nStartUpPositionY=30000\r\n", true},
        {"StartUpPositionX=-3000\r\nStartUpPositionY=150\r\n", true},
        {"StartUpPositionX=200\r\nStartUpPositionY=-3000\r\n", true},
    };
    for (const Case& item : cases) {
        CInstallation installation;
        ASSERT_TRUE(WriteTextFile(installation.File(L"OrvynMain.ini"), std::string("[UserSetting]\r\n") + item.stored));
        CRunningProgram program(installation);
        HWND window = program.WaitForWindow();
        ASSERT_NE(window, nullptr) << item.stored;
        RECT rect{};
        ::GetWindowRect(window, &rect);
        if (item.centred) {
            // Centred across the screen, give or take the rounding of a half,
            // and wholly on it. (Down the screen it was centred at its full
            // height, before the quick-link panel folded away.)
            EXPECT_LE(std::abs((rect.left + rect.right) - ::GetSystemMetrics(SM_CXSCREEN)), 2) << item.stored;
            EXPECT_GE(rect.top, 0) << item.stored;
            EXPECT_LE(rect.bottom, ::GetSystemMetrics(SM_CYSCREEN)) << item.stored;
        } else {
            EXPECT_EQ(rect.left, 200) << item.stored;
            EXPECT_EQ(rect.top, 150) << item.stored;
        }
    }
}

// Run against a statistics server that takes records and never answers
// (ctest e2e_silent_statistics). Needs the usage reports on their worker thread.
TEST_F(EndToEnd, WithAServerThatNeverAnswersTheWindowStaysResponsiveAndExitEnds)
{
    CInstallation installation;
    const size_t startsBefore = CountRecords("Start");
    CRunningProgram program(installation);
    HWND window = program.WaitForWindow();
    ASSERT_NE(window, nullptr);
    // The server holds the Start record unanswered; the window still answers.
    ASSERT_TRUE(PumpUntil([&] { return CountRecords("Start") > startsBefore; }, kSiteBoundMs));
    DWORD_PTR result = 0;
    EXPECT_NE(::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result), 0);
    EXPECT_TRUE(::IsWindowVisible(window));
    // Exit waits for the unanswered reports at most the bound it allows them
    // in all, and then ends; the margin is for ending the process.
    EXPECT_TRUE(program.ExitByCommand(kUsageReportWaitMs + 10000));
}

// Run with every connection refused at once, pages and records alike (ctest
// e2e_statistics_stopped). Nothing can arrive, so nothing may be waited for.
TEST_F(EndToEnd, WithTheStatisticsServerUnreachableTheProgramStartsAndExitEnds)
{
    wchar_t refused[4] = {};
    ASSERT_NE(::GetEnvironmentVariableW(L"E2E_PROXY_REFUSED", refused, 4), 0u)
        << "run through tests/e2e/with-demo.sh --proxy-refused";
    CInstallation installation;
    CRunningProgram program(installation);
    HWND window = program.WaitForWindow();
    ASSERT_NE(window, nullptr);
    // The failed page and report took nothing down.
    program.ExpectStaysUp();
    ASSERT_FALSE(HasFatalFailure());
    ::SetWindowPos(window, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // A refused report costs no wait: the exit ends well inside one request's bound.
    ASSERT_TRUE(program.ExitByCommand(kUsageRequestTimeoutMs));
    const CString ini = installation.File(L"OrvynMain.ini");
    EXPECT_EQ(::GetPrivateProfileIntW(L"UserSetting", L"StartUpPositionX", -1, ini), 123);
    EXPECT_EQ(::GetPrivateProfileIntW(L"UserSetting", L"StartUpPositionY", -1, ini), 77);
}
