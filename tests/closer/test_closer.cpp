// OVKillPs.dll against real top-level windows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

using TitleFn = int(__cdecl*)(const char*);

// Loads OVKillPs.dll from DistFolder() for the length of one test and frees it afterwards;
// Module() is null when the load failed.
class Library {
public:
    Library() : m_module(::LoadLibraryW(DistFolder() + L"\\OVKillPs.dll")) {}
    ~Library()
    {
        if (m_module)
            ::FreeLibrary(m_module);
    }
    // Takes an export name or an ordinal made with MAKEINTRESOURCEA, and casts the address to the
    // one title-taking signature both exports share here.
    TitleFn Export(const char* nameOrOrdinal) const
    {
        return reinterpret_cast<TitleFn>(::GetProcAddress(m_module, nameOrOrdinal));
    }
    HMODULE Module() const { return m_module; }

private:
    HMODULE m_module;
};

// A top-level window that records the WM_CLOSE it gets; it closes only when told to.
struct CloseTarget {
    // Atomic because the window procedure may run on a thread other than the one the test reads it
    // from.
    static std::atomic<WPARAM> lastCloseWParam;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Every WM_CLOSE is recorded, but the window is destroyed only when the "closes" property
        // is set. Returning 0 without calling DefWindowProc keeps a refusing window alive.
        if (message == WM_CLOSE) {
            lastCloseWParam = wParam;
            if (::GetPropW(window, L"closes"))
                ::DestroyWindow(window);
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    static HWND Create(const char* title, bool closes)
    {
        // The class is registered once, on the first Create; later calls reuse it.
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"CloseTarget";
            return ::RegisterClassW(&wc);
        }();
        (void)atom;
        // The ANSI call gives the window the same narrow title the library is handed.
        HWND window = ::CreateWindowExA(0, "CloseTarget", title, WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
        if (closes)
            ::SetPropW(window, L"closes", reinterpret_cast<HANDLE>(1));
        return window;
    }
};
std::atomic<WPARAM> CloseTarget::lastCloseWParam{0};

// Runs on another thread so that the library's synchronous send reaches this
// thread's windows through its message loop.
int CallPumping(TitleFn function, const char* title)
{
    std::atomic<bool> done{false};
    int result = -1;
    std::thread caller([&] {
        result = function(title);
        done = true;
    });
    // Dispatches this thread's messages until the call returns or 20000 ms pass; result is read
    // only after join.
    PumpUntil([&] { return done.load(); }, 20000);
    caller.join();
    return result;
}

}  // namespace

TEST(WindowCloser, ExportsResolveByNameAndByOrdinal)
{
    Library library;
    ASSERT_NE(library.Module(), nullptr);
    // Ordinals 1 and 2 resolve to the same addresses as the named exports.
    EXPECT_EQ(library.Export("Dll_FindWindow"), library.Export(MAKEINTRESOURCEA(1)));
    EXPECT_EQ(library.Export("Dll_KillPs"), library.Export(MAKEINTRESOURCEA(2)));
    EXPECT_NE(library.Export("Dll_FindWindow"), nullptr);
    EXPECT_NE(library.Export("Dll_KillPs"), nullptr);
}

TEST(WindowCloser, NoWindowOrNoTitle)
{
    Library library;
    TitleFn find = library.Export("Dll_FindWindow");
    TitleFn kill = library.Export("Dll_KillPs");
    ASSERT_TRUE(find && kill);
    // An unknown title and a null title both give 0 from either export.
    EXPECT_EQ(find("no window has this title 8d1f"), 0);
    EXPECT_EQ(kill("no window has this title 8d1f"), 0);
    EXPECT_EQ(find(nullptr), 0);
    EXPECT_EQ(kill(nullptr), 0);
}

// A window that ignores WM_CLOSE: kill still returns 1, and the message carried SC_CLOSE as
// wParam. The window is still found by its title afterwards; only once it is destroyed does find
// return 0.
TEST(WindowCloser, AWindowThatRefusesStaysAndStillCountsAsAsked)
{
    Library library;
    TitleFn find = library.Export("Dll_FindWindow");
    TitleFn kill = library.Export("Dll_KillPs");
    HWND window = CloseTarget::Create("closer refuses", false);
    ASSERT_NE(window, nullptr);
    CloseTarget::lastCloseWParam = 0;

    EXPECT_EQ(CallPumping(find, "closer refuses"), 1);
    EXPECT_EQ(CallPumping(kill, "closer refuses"), 1);
    EXPECT_EQ(CloseTarget::lastCloseWParam.load(), static_cast<WPARAM>(SC_CLOSE));
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_EQ(CallPumping(find, "closer refuses"), 1);
    ::DestroyWindow(window);
    EXPECT_EQ(CallPumping(find, "closer refuses"), 0);
}

TEST(WindowCloser, TwoWindowsWithOneTitleCloseOneAtATime)
{
    Library library;
    TitleFn kill = library.Export("Dll_KillPs");
    HWND first = CloseTarget::Create("closer twins", true);
    HWND second = CloseTarget::Create("closer twins", true);
    ASSERT_TRUE(first && second);

    // Each kill closes exactly one of the two windows and returns 1; with none left, it returns 0.
    EXPECT_EQ(CallPumping(kill, "closer twins"), 1);
    EXPECT_EQ(!!::IsWindow(first) + !!::IsWindow(second), 1);
    EXPECT_EQ(CallPumping(kill, "closer twins"), 1);
    EXPECT_FALSE(::IsWindow(first) || ::IsWindow(second));
    EXPECT_EQ(CallPumping(kill, "closer twins"), 0);
}

// The target window's thread blocks without reading its queue while a third thread calls kill. The
// test waits up to 30 s for kill to return, then releases the target so it can handle what is
// pending and end. Kill must have returned on its own, with 1.
TEST(WindowCloser, AHungTargetDoesNotHangTheCaller)
{
    Library library;
    TitleFn kill = library.Export("Dll_KillPs");
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE created = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The target's thread never looks at its queue until the test lets it go.
    std::thread target([&] {
        HWND window = CloseTarget::Create("closer hung", true);
        ::SetEvent(created);
        ::WaitForSingleObject(release, 60000);
        MSG msg;
        // Once released, the target handles any pending messages before destroying its window.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        ::DestroyWindow(window);
    });
    ::WaitForSingleObject(created, 10000);

    std::atomic<int> result{-1};
    HANDLE returned = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread caller([&] {
        result = kill("closer hung");
        ::SetEvent(returned);
    });
    // Bounded: the send must give up on its own, long before the target wakes.
    DWORD waited = ::WaitForSingleObject(returned, 30000);
    ::SetEvent(release);
    caller.join();
    target.join();
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(result.load(), 1);
    ::CloseHandle(release);
    ::CloseHandle(created);
    ::CloseHandle(returned);
}
