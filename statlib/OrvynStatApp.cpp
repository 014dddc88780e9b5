// OrvynStat.dll: posts usage records to the statistics server.
#include <windows.h>

#include <ctime>

#include "framework/WinApp.h"
#include "statlib/UsageRandom.h"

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
};

COrvynStatApp theApp;
