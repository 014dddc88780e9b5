// Starts a program and times it from process creation to its first visible
// top-level window, then keeps it running until told to end it, and ends it
// as a user would.
//
//   bench_launch.exe STOPFILE END PROGRAM [ARGUMENTS...]
//
// Prints, one line each as it happens (stdout, flushed):
//   pid <id>              the process was created
//   startup_ms <ms>       its first window is visible (or "startup_ms timeout")
//   opaque_ms <ms>        that window is also at its full opacity: a layered
//                         window shown nearly transparent counts only once its
//                         alpha is up ("opaque_ms timeout" if never)
//   ended <how>           it was ended: "closed" (WM_CLOSE), "exit-command"
//                         (the main window's 종료 command), "terminated" (by
//                         its process, after the bound), or "exited" when it
//                         ended by itself first
// END is "close" (WM_CLOSE to the window) or "exit-command" (WM_COMMAND with
// the 종료 command of the tray and main menus: closing the program's window
// only hides it). STOPFILE "-" ends the program as soon as its window is up;
// any other path ends it once that file exists (bounded). The program runs in
// its own folder.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "bench/windows/BenchSupport.h"
#include "res/resource.h"

namespace {

const DWORD kWindowTimeoutMs = 60000;
const DWORD kOpaqueTimeoutMs = 10000;
const DWORD kHoldLimitMs = 900000;
// How long a program may take to end after its command before it is ended
// by force: the program's exit waits for its "Exit" report, whose own
// time-outs are shorter.
const DWORD kEndBoundMs = 30000;
// The main window shows at alpha 1 and is raised to its stored opacity (at
// least 10) once it is painted, near the end of its OnInitDialog.
const BYTE kNearlyTransparent = 9;

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && ::IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND VisibleWindowOf(DWORD processId)
{
    WindowSearch search{processId, nullptr};
    ::EnumWindows(&FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsOpaque(HWND window)
{
    if (!(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED))
        return true;
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA))
        return true;
    return alpha > kNearlyTransparent;
}

void Say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

std::wstring Quoted(const wchar_t* text) { return L"\"" + std::wstring(text) + L"\""; }

void WaitForStopFile(const wchar_t* stopFile, HANDLE process)
{
    if (std::wcscmp(stopFile, L"-") == 0)
        return;
    DWORD start = ::GetTickCount();
    while (::GetFileAttributesW(stopFile) == INVALID_FILE_ATTRIBUTES && ::GetTickCount() - start < kHoldLimitMs) {
        if (::WaitForSingleObject(process, 200) == WAIT_OBJECT_0)
            return;
    }
}

const char* EndProgram(HANDLE process, HWND window, bool exitCommand)
{
    if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
        return "exited";
    if (window && ::IsWindow(window)) {
        if (exitCommand)
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(ID_TRAY_EXIT, 0), 0);
        else
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(process, kEndBoundMs) == WAIT_OBJECT_0)
            return exitCommand ? "exit-command" : "closed";
    }
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, 5000);
    return "terminated";
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4 || (std::wcscmp(argv[2], L"close") != 0 && std::wcscmp(argv[2], L"exit-command") != 0)) {
        std::fprintf(stderr, "usage: bench_launch STOPFILE close|exit-command PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const wchar_t* stopFile = argv[1];
    const bool exitCommand = std::wcscmp(argv[2], L"exit-command") == 0;
    std::wstring program = argv[3];
    std::wstring commandLine = Quoted(argv[3]);
    for (int i = 4; i < argc; ++i)
        commandLine += L" " + Quoted(argv[i]);
    std::wstring folder = program.substr(0, program.find_last_of(L"\\/"));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const double start = NowMs();
    if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &info)) {
        std::fprintf(stderr, "bench_launch: cannot start the program (error %lu)\n", ::GetLastError());
        return 1;
    }
    Say("pid %lu\n", info.dwProcessId);

    // Polled with a short sleep: a busy loop would take a core from the program.
    HWND window = nullptr;
    while (!(window = VisibleWindowOf(info.dwProcessId)) && NowMs() - start < kWindowTimeoutMs) {
        if (::WaitForSingleObject(info.hProcess, 2) == WAIT_OBJECT_0)
            break;
    }
    if (window) {
        Say("startup_ms %.2f\n", NowMs() - start);
        const double shown = NowMs();
        bool opaque = false;
        while (!(opaque = IsOpaque(window)) && ::IsWindow(window) && NowMs() - shown < kOpaqueTimeoutMs) {
            if (::WaitForSingleObject(info.hProcess, 2) == WAIT_OBJECT_0)
                break;
        }
        if (opaque)
            Say("opaque_ms %.2f\n", NowMs() - start);
        else
            Say("opaque_ms timeout\n");
    } else {
        Say("startup_ms timeout\n");
    }

    WaitForStopFile(stopFile, info.hProcess);
    Say("ended %s\n", EndProgram(info.hProcess, window, exitCommand));
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return window ? 0 : 1;
}
