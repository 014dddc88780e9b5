// A soak of the running program: many settings re-applies with skin and
// opacity changes, the settings dialog opened and closed every so often, and
// what the process holds before, during and after.
//
//   bench_soak.exe PROGRAM [REAPPLIES [DIALOG_EVERY [REQUEST_LOG]]]      (1000, 50)
//
// PROGRAM is OrvynMain.exe in a folder laid out as an installation. Each
// re-apply is what the settings dialog's Apply does: the stored settings are
// written to the program's settings file through the settings store (skin,
// opacity, and the quick links, which Apply always writes), then the main
// window is sent WM_SETTINGS_CHANGED and the sender waits for it, as the
// dialog does. Every DIALOG_EVERY re-applies the settings dialog is opened by
// the tray menu's command and closed as a user would, by its cancel button
// and by the system's close in turn.
//
// Proof that each re-apply took the stored values: the window's alpha is
// the opacity just stored; and with REQUEST_LOG, the web site's log of
// requests (the demo site's --verbose output), the page each re-apply
// navigates to carries the skin just stored.
//
// Prints the process's figures (ProcessFigures.h) before the soak, at a few
// marks, right after it and once it has settled (its thread count still for
// a few seconds), then per figure whether it grew or stayed steady: the
// settled value against the first mark, after the warm-up (every skin once
// and the dialog once), less what the threads that Wine started on its own
// meanwhile account for. The median time of one re-apply too.
// Exits 1 when the program could not be driven or did not take the stored
// values; a figure that grew is printed, not an error of the bench. On
// Windows it runs elevated, as the program does: otherwise the program
// cannot be started, its memory cannot be read, and the system drops the
// messages sent to it.
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/windows/BenchSupport.h"
#include "bench/windows/ProcessFigures.h"
#include "core/ProgramMessages.h"
#include "core/ServiceLinks.h"
#include "core/Settings.h"
#include "res/resource.h"

namespace {

const DWORD kWindowBoundMs = 60000;
const DWORD kMessageBoundMs = 30000;
const DWORD kDialogBoundMs = 15000;
// The "Start" report's thread and the first page are done by then.
const DWORD kSettleAfterStartMs = 8000;
// After the soak, until the thread count has held still this long: the
// workers Wine's thread pool added for a burst of downloads retire once idle.
const DWORD kThreadsStillMs = 6000;
const DWORD kSettleBoundMs = 45000;

// What a figure may move by before it counts as grown: a fixed margin, and a
// share for each thread that Wine started on its own meanwhile (the worker
// threads of its thread pool, which the browser's downloads use).
//   memory: the heap's and the caches' jitter, 512 KB (a leak of half a
//     kilobyte per re-apply would pass it), and what the stacks of Wine's
//     threads changed by, as counted (ProcessFigures.h): less when workers
//     that were there at the first mark have retired since. Where they cannot be
//     counted, 1 MB a new thread: a worker maps 3 MB for its stacks, of which
//     972 KB were resident from its start here.
//   handles: a few for Wine's own objects that come and go, and a thread's
//     own handles.
//   message-only windows: Wine's URL moniker makes one notification window
//     on the thread that binds a download, the first time it needs one.
//   top-level windows: none, but the default IME window of a thread that
//     makes windows.
//   GDI objects: a few for the fonts' and the brushes' caches.
struct Allowance {
    long long fixed;
    long long perThread;
};
const Allowance kMemoryAllowanceKb{512, 1024};
const Allowance kHandleAllowance{4, 4};
const Allowance kWindowAllowance{0, 1};
const Allowance kMessageWindowAllowance{1, 1};
const Allowance kGdiAllowance{4, 0};

const wchar_t* const kSkins[] = {L"TypeA", L"TypeB", L"TypeC", L"TypeD", L"TypeE", L"TypeF", L"TypeG", L"TypeH"};

void Say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i] < 0x80 ? text[i] : '?');
    return out;
}

// The whole of a log that another process appends to.
std::string ReadLog(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    ::CloseHandle(file);
    return text;
}

bool IsRunning(HANDLE process) { return ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

struct FoundWindow {
    DWORD processId;
    HWND main;     // to leave out, or null
    HWND found;
};

// The settings dialog: a window of the process with the dialog's cancel
// button and opacity slider.
BOOL CALLBACK FindSettingsDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<FoundWindow*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && window != search->main && ::IsWindowVisible(window)
        && ::GetDlgItem(window, IDC_SET_CANCEL) && ::GetDlgItem(window, IDC_SET_SLIDER_OPACITY)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND SettingsDialogOf(DWORD processId, HWND main)
{
    FoundWindow search{processId, main, nullptr};
    ::EnumWindows(&FindSettingsDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The main window: the program's title, its process, and the browser in it.
HWND MainWindowOf(DWORD processId)
{
    for (HWND window = nullptr; (window = ::FindWindowExW(nullptr, window, nullptr, kProgramCaption)) != nullptr;) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == processId && ::IsWindowVisible(window) && ::GetDlgItem(window, IDC_WEB_BROWSER))
            return window;
    }
    return nullptr;
}

int AlphaOf(HWND window)
{
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED)
        || !::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA))
        return 255;
    return alpha;
}

template <class Predicate>
bool WaitUntil(Predicate done, DWORD boundMs, HANDLE process)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > boundMs || !IsRunning(process))
            return done();
        ::Sleep(5);
    }
    return true;
}

// The quick links as the dialog writes them: by their display names.
void DisplayNames(const CStringArray& keys, CStringArray& names)
{
    names.clear();
    for (const CString& key : keys) {
        CString name, address;
        GetLinkByKey(key, name, address);
        names.push_back(name);
    }
}

struct Mark {
    std::string title;
    ProcessFigures figures;
};

struct Row {
    const char* title;
    ProcessFigure ProcessFigures::*figure;
    Allowance allowance;  // {-1, -1}: printed, not judged
};

std::string Cell(const ProcessFigure& figure) { return figure.known ? std::to_string(figure.value) : "-"; }

void PrintTable(const std::vector<Mark>& marks, size_t reference, const CProcessProbe& probe)
{
    const Row rows[] = {
        {probe.UnderWine() ? "anonymous memory, KB" : "private bytes, KB", &ProcessFigures::memoryKb,
         kMemoryAllowanceKb},
        {"  of it Wine threads' stacks", &ProcessFigures::wineStacksKb, {-1, -1}},
        {"kernel handles", &ProcessFigures::handles, kHandleAllowance},
        {"top-level windows", &ProcessFigures::windows, kWindowAllowance},
        {"message-only windows", &ProcessFigures::messageWindows, kMessageWindowAllowance},
        {"GDI objects", &ProcessFigures::gdiObjects, kGdiAllowance},
        {"threads", &ProcessFigures::threads, {-1, -1}},
    };
    Say("  %-28s", "");
    for (const Mark& mark : marks)
        Say(" %9s", mark.title.c_str());
    Say("   %-9s %-9s %s\n", "change", "allowed", "verdict");

    const Mark& first = marks[reference];
    const Mark& last = marks.back();
    // Only the threads that Wine starts on its own earn a share.
    long long newThreads = 0;
    std::string started;
    for (size_t i : ThreadsStartedBetween(first.figures, last.figures)) {
        const std::string& name = last.figures.threadNames[i];
        newThreads += name.compare(0, 5, "wine_") == 0;
        started += (started.empty() ? "" : ", ") + std::to_string(last.figures.threadIds[i]) + " "
                   + (name.empty() ? "(no name)" : name);
    }
    for (const Row& row : rows) {
        Say("  %-28s", row.title);
        for (const Mark& mark : marks)
            Say(" %9s", Cell(mark.figures.*row.figure).c_str());
        const ProcessFigure& from = first.figures.*row.figure;
        const ProcessFigure& to = last.figures.*row.figure;
        if (!from.known || !to.known) {
            Say("   %-9s %-9s %s\n", "-", "-", "cannot be counted here");
            continue;
        }
        const long long change = to.value - from.value;
        if (row.allowance.fixed < 0) {
            Say("   %+-9lld %-9s %s\n", change, "-", "(in the allowances)");
            continue;
        }
        long long allowed = row.allowance.fixed + row.allowance.perThread * newThreads;
        const ProcessFigure& stacksFrom = first.figures.wineStacksKb;
        const ProcessFigure& stacksTo = last.figures.wineStacksKb;
        if (row.figure == &ProcessFigures::memoryKb && stacksFrom.known && stacksTo.known)
            allowed = row.allowance.fixed + stacksTo.value - stacksFrom.value;  // less when a worker retired
        Say("   %+-9lld %-9lld %s\n", change, allowed, change > allowed ? "grew" : "steady");
    }
    Say("  Change: the last column against \"%s\" (after the warm-up: every skin and the dialog once). Allowed: a "
        "fixed margin, plus for memory what the stacks of Wine's own threads changed by, and for the others a share "
        "per thread that Wine started on its own meanwhile (%lld). Threads started meanwhile: %s.\n",
        first.title.c_str(), newThreads, started.empty() ? "none" : started.c_str());
}

class CSoak {
public:
    CSoak(const std::wstring& program, int reapplies, int dialogEvery, const std::wstring& requestLog)
        : m_program(program), m_reapplies(reapplies), m_dialogEvery(dialogEvery), m_requestLog(requestLog)
    {
    }

    int Run();

private:
    bool Start();
    void End();
    bool Reapply(int index);
    bool OpenAndCloseDialog(bool byCancelButton);
    // False when a page carried a skin the settings file did not hold.
    bool ReportRequests() const;

    std::wstring m_program;
    int m_reapplies;
    int m_dialogEvery;
    std::wstring m_requestLog;
    size_t m_requestLogStart = 0;   // what the log held before the soak
    int m_storedSkins[8] = {};      // re-applies per skin
    PROCESS_INFORMATION m_info{};
    HWND m_main = nullptr;
    CStringArray m_shownNames, m_hiddenNames;
    std::vector<double> m_messageMs, m_withPaintMs;
    int m_alphaMisses = 0;
    int m_dialogs = 0;
};

bool CSoak::Start()
{
    const std::wstring folder = m_program.substr(0, m_program.find_last_of(L"\\/"));
    // The settings store writes ".\OrvynMain.ini": the program's own folder.
    ::SetCurrentDirectoryW(folder.c_str());
    std::wstring commandLine = L"\"" + m_program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(m_program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &m_info)) {
        std::fprintf(stderr, "bench_soak: cannot start the program (error %lu)\n", ::GetLastError());
        return false;
    }
    const DWORD started = ::GetTickCount();
    if (!WaitUntil([&] { return (m_main = MainWindowOf(m_info.dwProcessId)) != nullptr; }, kWindowBoundMs,
                   m_info.hProcess)) {
        std::fprintf(stderr, "bench_soak: the program showed no main window\n");
        return false;
    }
    const DWORD elapsed = ::GetTickCount() - started;
    if (elapsed < kSettleAfterStartMs)
        ::Sleep(kSettleAfterStartMs - elapsed);

    if (!m_requestLog.empty())
        m_requestLogStart = ReadLog(m_requestLog).size();
    CStringArray shown, hidden;
    ReadQuickLinks(shown, hidden);
    DisplayNames(shown, m_shownNames);
    DisplayNames(hidden, m_hiddenNames);
    return IsRunning(m_info.hProcess);
}

bool CSoak::Reapply(int index)
{
    // Every skin in turn; opacities spread over the slider's range.
    const wchar_t* skin = kSkins[(index + 1) % 8];
    ++m_storedSkins[(index + 1) % 8];
    const int opacity = kLeastOpacity + (index * 37) % (kOpaque - kLeastOpacity + 1);
    CString value;
    value.Format(L"%d", opacity);
    WriteUserSetting(UserEnum_UserSetting::Opacity, value);
    WriteUserSetting(UserEnum_UserSetting::CurrentSkin, skin);
    WriteQuickLinks(m_shownNames, m_hiddenNames);

    const double start = NowMs();
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(m_main, WM_SETTINGS_CHANGED, 0, 0, SMTO_NORMAL, kMessageBoundMs, &result)) {
        std::fprintf(stderr, "bench_soak: re-apply %d got no answer\n", index + 1);
        return false;
    }
    const double answered = NowMs();
    // The repaint the re-apply asked for, done now.
    ::UpdateWindow(m_main);
    const double painted = NowMs();
    m_messageMs.push_back(answered - start);
    m_withPaintMs.push_back(painted - start);
    // Proof that the program took the stored values.
    m_alphaMisses += AlphaOf(m_main) != opacity;
    return true;
}

bool CSoak::OpenAndCloseDialog(bool byCancelButton)
{
    // The tray menu's command; the program runs the dialog in its own loop.
    ::PostMessageW(m_main, WM_COMMAND, MAKEWPARAM(ID_TRAY_SETTINGS, 0), 0);
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = SettingsDialogOf(m_info.dwProcessId, m_main)) != nullptr; }, kDialogBoundMs,
                   m_info.hProcess)) {
        std::fprintf(stderr, "bench_soak: the settings dialog did not open\n");
        return false;
    }
    // Answered by the dialog's loop once its initialisation is done.
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, kMessageBoundMs, &result);
    ::UpdateWindow(dialog);
    if (byCancelButton)
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SET_CANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_SET_CANCEL)));
    else
        ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    if (!WaitUntil([&] { return !::IsWindow(dialog) && ::IsWindowEnabled(m_main); }, kDialogBoundMs,
                   m_info.hProcess)) {
        std::fprintf(stderr, "bench_soak: the settings dialog did not close\n");
        return false;
    }
    ++m_dialogs;
    return true;
}

bool CSoak::ReportRequests() const
{
    if (m_requestLog.empty())
        return true;
    const std::string log = ReadLog(m_requestLog);
    const std::string soak = log.size() > m_requestLogStart ? log.substr(m_requestLogStart) : std::string();
    int received = 0;
    std::string wrong;
    for (int i = 0; i < 8; ++i) {
        // As a proxy logs it: the whole address.
        const std::string request = "\"GET " + Narrow(DoGetAppInfo(UserEnum_AppInfo::Signup) + kSkins[i]) + " HTTP/";
        int count = 0;
        for (size_t at = soak.find(request); at != std::string::npos; at = soak.find(request, at + 1))
            ++count;
        received += count;
        // A navigation the next one overtook may never be sent; one more
        // than was stored is a skin the program did not take from the file.
        if (count > m_storedSkins[i])
            wrong += " " + Narrow(kSkins[i]) + " " + std::to_string(count) + " for " + std::to_string(m_storedSkins[i]);
    }
    Say("  page requests of the re-applies the web site received: %d of %zu%s%s\n", received, m_messageMs.size(),
        wrong.empty() ? ", none with a skin more often than it was stored" : "; more than stored:", wrong.c_str());
    return wrong.empty();
}

void CSoak::End()
{
    if (!m_info.hProcess)
        return;
    if (IsRunning(m_info.hProcess) && m_main && ::IsWindow(m_main)) {
        ::PostMessageW(m_main, WM_COMMAND, MAKEWPARAM(ID_TRAY_EXIT, 0), 0);
        ::WaitForSingleObject(m_info.hProcess, 30000);
    }
    if (IsRunning(m_info.hProcess)) {
        ::TerminateProcess(m_info.hProcess, 1);
        ::WaitForSingleObject(m_info.hProcess, 5000);
    }
    ::CloseHandle(m_info.hThread);
    ::CloseHandle(m_info.hProcess);
}

int CSoak::Run()
{
    if (!Start()) {
        End();
        return 1;
    }
    CProcessProbe probe(m_info.hProcess, m_info.dwProcessId, m_program);
    std::vector<Mark> marks;
    marks.push_back({"before", probe.Take()});

    // The first mark after the warm-up; then the quarters.
    std::vector<int> at = {m_dialogEvery, m_reapplies / 4, m_reapplies / 2, 3 * m_reapplies / 4, m_reapplies};
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    at.erase(std::remove_if(at.begin(), at.end(), [&](int n) { return n < 8 || n > m_reapplies; }), at.end());

    bool driven = true;
    for (int i = 0; i < m_reapplies && driven; ++i) {
        driven = Reapply(i);
        if (driven && (i + 1) % m_dialogEvery == 0)
            driven = OpenAndCloseDialog(m_dialogs % 2 == 0);
        if (driven && std::find(at.begin(), at.end(), i + 1) != at.end())
            marks.push_back({std::to_string(i + 1), probe.Take()});
    }
    if (driven) {
        const DWORD start = ::GetTickCount();
        DWORD still = start;
        long long threads = probe.Take().threads.value;
        while (::GetTickCount() - still < kThreadsStillMs && ::GetTickCount() - start < kSettleBoundMs) {
            ::Sleep(500);
            const long long now = probe.Take().threads.value;
            if (now != threads) {
                threads = now;
                still = ::GetTickCount();
            }
        }
        marks.push_back({"settled", probe.Take()});
    }

    Say("Soak: %d settings re-applies with skin and opacity changes, the settings dialog opened and closed every "
        "%d, on the running program\n",
        m_reapplies, m_dialogEvery);
    Say("  %s\n", probe.Sources().c_str());
    if (!driven || marks.size() < 3) {
        Say("  stopped after %zu re-applies: the program could not be driven\n", m_messageMs.size());
        End();
        return 1;
    }
    // The reference: the mark after the warm-up, the first dialog's.
    size_t reference = 1;
    while (reference + 1 < marks.size() && marks[reference].title != std::to_string(m_dialogEvery))
        ++reference;
    PrintTable(marks, reference, probe);
    Say("  one re-apply, median of %zu: %.2f ms for the message (as Apply waits for it), %.2f ms with the repaint it "
        "asks for\n",
        m_messageMs.size(), Median(m_messageMs), Median(m_withPaintMs));
    Say("  re-applies whose opacity the window did not take: %d; settings dialogs opened and closed: %d\n",
        m_alphaMisses, m_dialogs);
    const bool skinsTaken = ReportRequests();
    End();
    // Leave the installation with the default look for whatever runs next.
    WriteUserSetting(UserEnum_UserSetting::CurrentSkin, kDefaultSkin);
    WriteUserSetting(UserEnum_UserSetting::Opacity, L"255");
    return m_alphaMisses == 0 && skinsTaken ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_soak PROGRAM [REAPPLIES [DIALOG_EVERY [REQUEST_LOG]]]\n");
        return 2;
    }
    const int reapplies = std::max(argc > 2 ? _wtoi(argv[2]) : 1000, 1);
    const int dialogEvery = std::max(argc > 3 ? _wtoi(argv[3]) : 50, 1);
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(argv[1], MAX_PATH, full, nullptr);
    CSoak soak(full, reapplies, dialogEvery, argc > 4 ? argv[4] : L"");
    return soak.Run();
}
