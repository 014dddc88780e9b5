/*
 * Starts the program: installs the crash filter, lets only one copy run, hands control to the
 * updater or lets it replace itself, prepares control hosting, then runs the main dialog until it
 * closes. The named mutex decides the single instance. The command line decides the updater step.
 * InitInstance returns FALSE on every path, so nothing runs after the dialog.
 */
#include "app/OrvynMainApp.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cstdlib>

#include "browser/CustomOccManager.h"
#include "browser/ImpIDispatch.h"
#include "framework/OleHost.h"
#include "core/Settings.h"
#include "crash/CrashFilter.h"
#include "mainwnd/OrvynMainDlg.h"
#include "res/resource.h"

const wchar_t kSingleInstanceMutex[] = L"{184D1B5C-35AE-4c80-A4A4-E5E6504CFFCE}";

namespace {

const wchar_t kUpdater[] = L"OrvynUpdate.exe";
const wchar_t kFreshUpdater[] = L"OrvynUpdate2.exe";
const wchar_t kNoUpdateArgument[] = L"/NoUpdate";
const wchar_t kUpdaterParameters[] = L"/Target=OrvynMain.exe";

CString InProgramFolder(const wchar_t* file) { return GetProgramFolder() + L"\\" + file; }

// A copy is already running: bring its window forward and leave.
void ActivateRunningCopy()
{
    // The search is by caption only. When no window has that caption yet, for example while the
    // first copy is still starting, this copy just leaves.
    HWND running = ::FindWindowW(nullptr, kProgramCaption);
    if (!running)
        return;
    ::SendMessageW(running, WM_SYSCOMMAND, SC_RESTORE, 0);
    ::SetForegroundWindow(running);
    ::SetFocus(running);
}

// Started by the updater: a freshly delivered updater takes the old one's place.
void SwapInFreshUpdater()
{
    CString fresh = InProgramFolder(kFreshUpdater);
    CString current = InProgramFolder(kUpdater);
    // The old updater is removed before the move. If the fresh file is absent or the old one
    // cannot be deleted, the old updater stays and the fresh file is left where it is.
    if (::PathFileExistsW(fresh) && ::DeleteFileW(current))
        ::MoveFileW(fresh, current);
}

}  // namespace


COrvynMainApp::COrvynMainApp() = default;

UpdaterAction ChooseUpdaterAction(int argc, wchar_t** argv)
{
    // For example, "OrvynMain.exe /noupdate" has argc 2 and matches regardless of case, so the
    // result is SwapInFreshUpdater. With no argument, or with any second argument, the result is
    // StartUpdaterIfPresent.
    if (argc == 2 && argv && argv[1] && CString(argv[1]).CompareNoCase(kNoUpdateArgument) == 0)
        return UpdaterAction::SwapInFreshUpdater;
    return UpdaterAction::StartUpdaterIfPresent;
}

BOOL COrvynMainApp::InitInstance()
{
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = InstallCrashFilter();

    // Held until the process ends; the handle is never closed.
    ::CreateMutexW(nullptr, TRUE, kSingleInstanceMutex);
    // Must be read right after CreateMutexW. A second copy still gets a handle, and only this
    // error code tells it that the mutex already existed.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ActivateRunningCopy();
        return FALSE;
    }

    if (ChooseUpdaterAction(__argc, __wargv) == UpdaterAction::SwapInFreshUpdater) {
        SwapInFreshUpdater();
    } else {
        // When the updater exists, this copy starts it with the target parameter and ends. When it
        // is absent, start-up goes on without it.
        CString updater = InProgramFolder(kUpdater);
        if (::PathFileExistsW(updater)) {
            ::ShellExecuteW(nullptr, L"open", updater, kUpdaterParameters, L"", SW_SHOWNORMAL);
            return FALSE;
        }
    }

    PrepareControlHosting();

    {
        COrvynMainDlg dialog;
        // While the dialog runs modally, AfxGetMainWnd, and so MainWindowAsExternalHost, returns
        // it. The pointer is cleared before the dialog leaves scope, so it never outlives the
        // stack object.
        m_pMainWnd = &dialog;
        dialog.DoModal();
        RestoreCrashFilter(previousFilter);
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

// Null when there is no main window or when the window does not implement IExternalHost.
IExternalHost* MainWindowAsExternalHost() { return dynamic_cast<IExternalHost*>(AfxGetMainWnd()); }

void COrvynMainApp::PrepareControlHosting()
{
    // Both live until the process ends: hosted controls and their pages may
    // hold on to them until then.
    if (!m_pDispatch)
        m_pDispatch = new CImpIDispatch(&MainWindowAsExternalHost);
    static CCustomOccManager* s_pManager = new CCustomOccManager(m_pDispatch);
    AfxEnableControlContainer(s_pManager);
}

bool COrvynMainApp::OnCmdMsg(UINT id)
{
    // Only ID_HELP is handled here; every other id goes to the base class.
    if (id == ID_HELP) {
        OnHelp();
        return true;
    }
    return CWinApp::OnCmdMsg(id);
}
