// OrvynStat.dll: posts usage records to the statistics server.
#include <windows.h>

#include "framework/WinApp.h"

class COrvynStatApp : public CWinApp {
public:
    BOOL InitInstance() override { return CWinApp::InitInstance(); }
};

COrvynStatApp theApp;
