// CWinApp: the one application object of a module.
//
// A module defines exactly one global object of a class derived from
// CWinApp. In the program, wWinMain (AppMain.cpp) runs its InitInstance, in
// which the main window lives and dies, and then ExitInstance. In a library,
// DllMain (DllMain.cpp) runs InitInstance at process attach and ExitInstance
// at detach.
#pragma once

#include <windows.h>

#include "framework/CString.h"

class CWnd;

class CWinApp {
public:
    explicit CWinApp(const wchar_t* appName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Commands that no window handled (menu items, accelerators).
    virtual bool OnCmdMsg(UINT id);

    // The standard help command; this program ships no help file.
    void OnHelp();

    HINSTANCE m_hInstance;
    CString m_strAppName;    // module file name without extension unless given
    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp() noexcept;
CWnd* AfxGetMainWnd() noexcept;
// This module's instance (the program's or the library's own).
HINSTANCE AfxGetInstanceHandle() noexcept;
HINSTANCE AfxGetResourceHandle() noexcept;

// Entry used by wWinMain.
int AfxWinMain();
