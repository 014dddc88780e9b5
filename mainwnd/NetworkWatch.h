// The network poll off the window's thread. A thread of its own asks
// IsNetworkUp once a period and posts to the window only when the answer
// differs from the last one it posted (wParam: 1 up, 0 down), so the window
// acts on every change in the same period as before, while an idle program's
// window thread sleeps. Each wake of a window's message loop for a timer costs
// several round trips to the window system (under Wine, four to the Wine
// server); the watch's sleep costs one wake-up a period and no round trip.
#pragma once

#include <windows.h>

#include "framework/Handles.h"

class CNetworkWatch {
public:
    CNetworkWatch() = default;
    CNetworkWatch(const CNetworkWatch&) = delete;
    CNetworkWatch& operator=(const CNetworkWatch&) = delete;
    ~CNetworkWatch() { Stop(); }

    // lastUp is the state the window has acted on. False when no thread
    // could be made, or a watch already runs: the caller keeps polling itself.
    bool Start(HWND window, UINT message, bool lastUp, DWORD periodMs);
    // Ends the thread and waits for it; nothing is posted afterwards.
    void Stop();
    bool IsRunning() const noexcept { return !m_thread.IsNull(); }

private:
    static DWORD WINAPI ThreadMain(void* param);
    void Run();

    // Guards m_stopping; the thread sleeps on m_wake between polls.
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_wake = CONDITION_VARIABLE_INIT;
    bool m_stopping = false;
    HWND m_window = nullptr;
    UINT m_message = 0;
    bool m_lastUp = false;  // the thread's own after Start
    DWORD m_periodMs = 0;
    CHandle m_thread;
};
