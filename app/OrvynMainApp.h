// The program's application object: start-up, single instance, updater hand-over.
#pragma once

#include "framework/WinApp.h"

class CImpIDispatch;

class COrvynMainApp : public CWinApp {
public:
    COrvynMainApp();

    // Always FALSE: the main window's modal loop is the program's only loop.
    BOOL InitInstance() override;
    bool OnCmdMsg(UINT id) override;

    // Installs the program's control-container manager and makes the one
    // external object; done before any window exists.
    void PrepareControlHosting();

    // The external object every hosted page gets; lives as long as the process.
    CImpIDispatch* m_pDispatch = nullptr;
};

extern const wchar_t kSingleInstanceMutex[];

// The pages' host: the main window while it exists, else null.
class IExternalHost;
IExternalHost* MainWindowAsExternalHost();

// The updater decision for a parsed command line (argc counts the program).
enum class UpdaterAction { SwapInFreshUpdater, StartUpdaterIfPresent };
UpdaterAction ChooseUpdaterAction(int argc, wchar_t** argv);
