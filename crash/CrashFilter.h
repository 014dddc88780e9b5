// The process's crash filter.
//
// Start-up installs it before anything else runs and puts the previous
// filter back when the main window has closed. On an exception that nothing
// handles, it writes a text report and a minidump beside the program, tells
// the user, and lets the process end.
#pragma once

#include <windows.h>

// The code raised for a C++ exception that nothing caught: customer bit, "CPP".
const DWORD kUncaughtLanguageException = 0xE0435050;

// Installs the crash filter, and a terminate handler that hands uncaught C++
// exceptions to it; returns the filter it replaced.
LPTOP_LEVEL_EXCEPTION_FILTER InstallCrashFilter();
void RestoreCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER previous);

// The top-level filter: report, message, then EXCEPTION_EXECUTE_HANDLER.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);
// A further exception on the filter's thread while the filter runs: one more
// report, no message; the exception then goes on its way.
void CrashTranslator(unsigned int code, EXCEPTION_POINTERS* pointers);
