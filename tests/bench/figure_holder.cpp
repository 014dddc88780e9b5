// Takes and gives back known numbers of kernel handles, hidden top-level
// windows, GDI objects and memory, and keeps callbacks of the system's
// thread pool busy (so that the pool starts workers of its own), each step
// on its parent's command:
//   figure_holder.exe COUNT MEGABYTES EVENTS [BUSY_CALLBACKS]
// EVENTS names the events the parent made: EVENTS-ready (set once the holder
// waits for its first command), -take, -taken, -give and -given. Stays after
// giving back, to be counted once more, until ended or the parent is silent.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

const DWORD kCommandBoundMs = 60000;

HANDLE OpenNamed(const std::wstring& name) { return ::OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()); }

struct Busy {
    HANDLE release;           // manual reset: lets every callback go
    volatile LONG running;
};

// Holds a worker of the pool until released.
void CALLBACK HoldWorker(PTP_CALLBACK_INSTANCE, void* context)
{
    auto* busy = static_cast<Busy*>(context);
    ::InterlockedIncrement(&busy->running);
    ::WaitForSingleObject(busy->release, INFINITE);
}

HWND HiddenWindow()
{
    return ::CreateWindowExW(0, L"Static", L"held", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
        return 2;
    const int count = _wtoi(argv[1]);
    const SIZE_T bytes = static_cast<SIZE_T>(_wtoi(argv[2])) << 20;
    const std::wstring events = argv[3];
    const int busyCallbacks = argc > 4 ? _wtoi(argv[4]) : 0;
    HANDLE ready = OpenNamed(events + L"-ready");
    HANDLE take = OpenNamed(events + L"-take");
    HANDLE taken = OpenNamed(events + L"-taken");
    HANDLE give = OpenNamed(events + L"-give");
    HANDLE given = OpenNamed(events + L"-given");
    if (!ready || !take || !taken || !give || !given)
        return 3;

    // The first window and GDI object of a thread bring their own set-up
    // along (the thread's queue, the desktop, the default IME window, which
    // lives as long as the thread has a window): done before the parent counts.
    HiddenWindow();
    ::DeleteObject(::CreateSolidBrush(RGB(0, 0, 0)));
    Busy busy{::CreateEventW(nullptr, TRUE, FALSE, nullptr), 0};
    ::SetEvent(ready);

    if (::WaitForSingleObject(take, kCommandBoundMs) != WAIT_OBJECT_0)
        return 4;
    std::vector<HANDLE> handles;
    std::vector<HWND> windows;
    std::vector<HGDIOBJ> objects;
    for (int i = 0; i < count; ++i) {
        handles.push_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        windows.push_back(HiddenWindow());
        objects.push_back(::CreateSolidBrush(RGB(i, 0, 0)));
    }
    BYTE* memory = static_cast<BYTE*>(::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    for (SIZE_T at = 0; memory && at < bytes; at += 4096)
        memory[at] = 1;  // resident only once touched
    for (int i = 0; i < busyCallbacks; ++i)
        ::TrySubmitThreadpoolCallback(&HoldWorker, &busy, nullptr);
    for (int waited = 0; busy.running < busyCallbacks && waited < 2000; ++waited)
        ::Sleep(5);
    ::SetEvent(taken);

    if (::WaitForSingleObject(give, kCommandBoundMs) != WAIT_OBJECT_0)
        return 5;
    for (HANDLE handle : handles)
        ::CloseHandle(handle);
    for (HWND window : windows)
        ::DestroyWindow(window);
    for (HGDIOBJ object : objects)
        ::DeleteObject(object);
    if (memory)
        ::VirtualFree(memory, 0, MEM_RELEASE);
    // The workers stay in the pool a while after their callbacks return.
    ::SetEvent(busy.release);
    ::SetEvent(given);
    ::Sleep(kCommandBoundMs);
    return 0;
}
