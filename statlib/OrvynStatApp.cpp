// OrvynStat.dll: posts usage records to the statistics server.
#include <windows.h>

#include <ctime>

#include "framework/WinApp.h"
#include "statlib/UsageRandom.h"

namespace __gnu_cxx {
void __freeres();  // libstdc++: frees its emergency exception pool
}

class COrvynStatApp : public CWinApp {
public:
    // The loading thread is the one that reports next: seed its generator.
    BOOL InitInstance() override
    {
        if (!CWinApp::InitInstance())
            return FALSE;
        SeedUsageRandom(static_cast<unsigned int>(std::time(nullptr)));
        return TRUE;
    }

    // The main program loads and frees the library for every report. The
    // static C++ runtime allocates its exception pool (some 19 KB) at load
    // and never gives it back by itself; give it back at unload.
    int ExitInstance() override
    {
        const int result = CWinApp::ExitInstance();
        __gnu_cxx::__freeres();
        return result;
    }
};

COrvynStatApp theApp;
