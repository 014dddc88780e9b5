// OVKillPs.dll: lets an installer or updater find the running client by its
// window title and ask it to close. It never ends a process itself.
#include <windows.h>

#include "framework/WinApp.h"

namespace {

// An installer must never hang on a client that stopped answering.
constexpr UINT kCloseTimeoutMs = 5000;

}  // namespace

class COVKillPsApp : public CWinApp {
public:
    BOOL InitInstance() override { return CWinApp::InitInstance(); }
};

COVKillPsApp theApp;

extern "C" int __cdecl Dll_FindWindow(const char* title)
{
    if (!title)
        return 0;
    return ::FindWindowA(nullptr, title) ? 1 : 0;
}

extern "C" int __cdecl Dll_KillPs(const char* title)
{
    if (!title)
        return 0;
    HWND window = ::FindWindowA(nullptr, title);
    if (!window)
        return 0;
    // wParam carries SC_CLOSE, as the client's close handling expects.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(window, WM_CLOSE, SC_CLOSE, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, kCloseTimeoutMs, &ignored);
    return 1;
}
