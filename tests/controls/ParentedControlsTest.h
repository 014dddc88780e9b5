// The suite parent of the skinned-control tests; kept apart from the
// fixtures so that the benchmark, which has no test framework, can use those.
#pragma once

#include <gtest/gtest.h>

#include "tests/controls/ControlsFixtures.h"
#include "tests/support/TestSupport.h"

namespace controls_fixtures {

// A test suite whose controls live in one logging parent window. One parent
// for the suite: destroying a shown top-level window costs Wine a two-second
// wait on a display without a window manager.
class ParentedControlsTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        parent = new CLoggingParent;
        if (!parent->Create(RECT{100, 100, 400, 300})) {
            delete parent;
            parent = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        if (parent)
            parent->DestroyWindow();
        delete parent;
        parent = nullptr;
    }

protected:
    // The pointer over a point of the window, with no other window on top,
    // and every move the platform made before handled. The controls ask the
    // platform where the pointer is, and a move still queued when a control
    // takes the capture reaches the control. The pointer and the top of the
    // screen are shared with every program on the display; ctest runs none
    // beside this one.
    static ::testing::AssertionResult MovePointerTo(HWND window, int x, int y)
    {
        POINT point{x, y};
        ::ClientToScreen(window, &point);
        if (::WindowFromPoint(point) != window)
            return ::testing::AssertionFailure() << "another window covers the point";
        POINT now{};
        if (::GetCursorPos(&now) && now.x == point.x && now.y == point.y)
            return ::testing::AssertionSuccess();
        // The jump makes the platform send a move, after any it sent before.
        s_moveTarget = window;
        s_moveSeen = false;
        HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, &SeeMove, nullptr, ::GetCurrentThreadId());
        ::SetCursorPos(point.x, point.y);
        const bool arrived = testing_support::PumpUntil([] { return s_moveSeen; }, 10000);
        ::UnhookWindowsHookEx(hook);
        s_moveTarget = nullptr;
        if (!arrived)
            return ::testing::AssertionFailure() << "the pointer's move never reached the window";
        if (!::GetCursorPos(&now) || now.x != point.x || now.y != point.y || ::WindowFromPoint(now) != window)
            return ::testing::AssertionFailure() << "the pointer left the point (" << now.x << ", " << now.y << ")";
        return ::testing::AssertionSuccess();
    }
    // The pointer on the parent, below the band where the tests put their
    // controls: none is shown under it or gets its moves.
    static ::testing::AssertionResult ParkPointer() { return MovePointerTo(parent->m_hWnd, 280, 180); }

    static inline CLoggingParent* parent = nullptr;

private:
    static LRESULT CALLBACK SeeMove(int code, WPARAM wParam, LPARAM lParam)
    {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_MOUSEMOVE && msg->hwnd == s_moveTarget)
            s_moveSeen = true;
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND s_moveTarget = nullptr;
    static inline bool s_moveSeen = false;
};

}  // namespace controls_fixtures
