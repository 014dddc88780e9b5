// A library's entry: its application object starts at process attach.
#include "framework/WinApp.h"

namespace __gnu_cxx {
void __freeres();  // libstdc++: frees its emergency exception pool
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    CWinApp* app = AfxGetApp();
    if (reason == DLL_PROCESS_ATTACH)
        return app ? app->InitInstance() : TRUE;
    if (reason == DLL_PROCESS_DETACH) {
        if (app)
            app->ExitInstance();
        // Callers load and free our libraries once per use. The static C++
        // runtime takes its exception pool (some 19 KB) at load and never
        // gives it back by itself; give it back when we are unloaded.
        if (!reserved)
            __gnu_cxx::__freeres();
    }
    return TRUE;
}
