#include "mainwnd/NetworkWatch.h"

#include "core/PlatformUtil.h"

void CNetworkWatch::Poll()
{
    const bool up = IsNetworkUp();
    // A change the window was not told of is told again at the next poll.
    if (up != m_lastUp && ::PostMessageW(m_window, m_message, up ? 1 : 0, 0))
        m_lastUp = up;
}
