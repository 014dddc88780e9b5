// A library's entry: its application object starts at process attach.
#include "framework/WinApp.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return TRUE;
    if (reason == DLL_PROCESS_ATTACH)
        return app->InitInstance();
    if (reason == DLL_PROCESS_DETACH)
        app->ExitInstance();
    return TRUE;
}
