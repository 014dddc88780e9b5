// The network poll between the window's changes. The usage reporter's worker
// runs Poll once a period while it has no report to make (the program keeps
// one background thread: under Wine each live thread holds about 1 MB); Poll
// asks IsNetworkUp and posts to the window only when the answer differs from
// the last one it posted (wParam: 1 up, 0 down). The window then acts on
// every change within a period, as with its own timer, while an idle
// program's window thread sleeps: each wake of a window's message loop costs
// several round trips to the window system (under Wine, four to the server),
// the worker's timed sleep none.
#pragma once

#include <windows.h>

class CNetworkWatch {
public:
    // Before the poll starts, on the window's thread: lastUp is the state the
    // window has acted on.
    void Reset(HWND window, UINT message, bool lastUp) noexcept
    {
        m_window = window;
        m_message = message;
        m_lastUp = lastUp;
    }
    // One poll, on the worker.
    void Poll();

private:
    HWND m_window = nullptr;
    UINT m_message = 0;
    bool m_lastUp = false;
};
