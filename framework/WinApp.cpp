/*
 * Keeps the module's one application object in a file-level pointer that the constructor sets and
 * the destructor clears, and answers the global lookups from it. The instance handle is this
 * module's own image base. AfxWinMain runs the registered object's InitInstance and returns
 * ExitInstance's result, or 1 when no object exists.
 */
#include "framework/WinApp.h"

#include "framework/Wnd.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
CWinApp* g_pApp = nullptr;
}

HINSTANCE AfxGetInstanceHandle() noexcept { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
HINSTANCE AfxGetResourceHandle() noexcept { return AfxGetInstanceHandle(); }
CWinApp* AfxGetApp() noexcept { return g_pApp; }
CWnd* AfxGetMainWnd() noexcept { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

CWinApp::CWinApp(const wchar_t* appName) : m_hInstance(AfxGetInstanceHandle())
{
    g_pApp = this;
    if (appName) {
        m_strAppName = appName;
        return;
    }
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(m_hInstance, path, MAX_PATH);
    CString name(path);
    // Takes the part after the last backslash, then drops the last extension: C:\Apps\Tool.exe
    // gives Tool.exe, then Tool; with no backslash ReverseFind gives -1, so Mid starts at 0.
    name = name.Mid(name.ReverseFind(L'\\') + 1);
    int dot = name.ReverseFind(L'.');
    m_strAppName = dot >= 0 ? name.Left(dot) : name;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

bool CWinApp::OnCmdMsg(UINT) { return false; }

void CWinApp::OnHelp() {}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    // The program is dialog-based: its window runs, modal loop and all,
    // inside InitInstance, so there is no loop of the application's own.
    app->InitInstance();
    return app->ExitInstance();
}
