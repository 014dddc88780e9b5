// Starts a program and times it from process creation to its first visible
// top-level window, then keeps it running until told to end it.
//
//   bench_launch.exe STOPFILE PROGRAM [ARGUMENTS...]
//
// Prints, one line each as it happens (stdout, flushed):
//   pid <id>              the process was created
//   startup_ms <ms>       its first window is visible (or "startup_ms timeout")
//   ended <how>           it was ended: "closed", "exit-command", "terminated",
//                         or "exited" when it ended by itself
// STOPFILE "-" ends the program as soon as its window is up; any other path
// ends it once that file exists (bounded). The program runs in its own folder.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "bench/windows/BenchSupport.h"

namespace {

// The main window's exit command, once the program has a tray: closing the
// window then only hides it.
const WPARAM kExitCommand = 32777;
const DWORD kWindowTimeoutMs = 60000;
const DWORD kHoldLimitMs = 900000;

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

const char* EndProgram(HANDLE process, HWND window)
{
    if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
        return "exited";
    if (window) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(process, 3000) == WAIT_OBJECT_0)
            return "closed";
        // A window that only hides on close: its exit command.
        ::PostMessageW(window, WM_COMMAND, kExitCommand, 0);
        if (::WaitForSingleObject(process, 20000) == WAIT_OBJECT_0)
            return "exit-command";
    }
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, 5000);
    return "terminated";
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_launch STOPFILE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const wchar_t* stopFile = argv[1];
    std::wstring program = argv[2];
    std::wstring commandLine = Quoted(argv[2]);
    for (int i = 3; i < argc; ++i)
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
    if (window)
        Say("startup_ms %.2f\n", NowMs() - start);
    else
        Say("startup_ms timeout\n");

    WaitForStopFile(stopFile, info.hProcess);
    Say("ended %s\n", EndProgram(info.hProcess, window));
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return window ? 0 : 1;
}
