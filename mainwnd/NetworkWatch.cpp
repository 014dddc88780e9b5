#include "mainwnd/NetworkWatch.h"

#include "core/PlatformUtil.h"

bool CNetworkWatch::Start(HWND window, UINT message, bool lastUp, DWORD periodMs)
{
    if (IsRunning())
        return false;
    m_window = window;
    m_message = message;
    m_lastUp = lastUp;
    m_periodMs = periodMs;
    m_stopping = false;
    m_thread.Attach(::CreateThread(nullptr, 0, &CNetworkWatch::ThreadMain, this, 0, nullptr));
    return IsRunning();
}

void CNetworkWatch::Stop()
{
    if (!IsRunning())
        return;
    ::AcquireSRWLockExclusive(&m_lock);
    m_stopping = true;
    ::ReleaseSRWLockExclusive(&m_lock);
    ::WakeConditionVariable(&m_wake);
    // A poll is a quick question to the system; the thread ends at once after it.
    ::WaitForSingleObject(m_thread, INFINITE);
    m_thread.Close();
}

DWORD WINAPI CNetworkWatch::ThreadMain(void* param)
{
    static_cast<CNetworkWatch*>(param)->Run();
    return 0;
}

void CNetworkWatch::Run()
{
    ::AcquireSRWLockExclusive(&m_lock);
    while (!m_stopping) {
        // A condition variable rather than a kernel wait: its time-out needs
        // no round trip to the system (under Wine, none to the server). An
        // early wake only polls early.
        ::SleepConditionVariableSRW(&m_wake, &m_lock, m_periodMs, 0);
        if (m_stopping)
            break;
        ::ReleaseSRWLockExclusive(&m_lock);
        const bool up = IsNetworkUp();
        // A change the window was not told of is told again at the next poll.
        if (up != m_lastUp && ::PostMessageW(m_window, m_message, up ? 1 : 0, 0))
            m_lastUp = up;
        ::AcquireSRWLockExclusive(&m_lock);
    }
    ::ReleaseSRWLockExclusive(&m_lock);
}
