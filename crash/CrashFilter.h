// The process's crash filter.
//
// Start-up installs it before anything else runs and puts the previous
// filter back when the main window has closed. The dump and report writer
// comes with crash reporting; until then the filter slot is left as it is.
#pragma once

#include <windows.h>

// Installs the crash filter; returns the filter it replaced.
LPTOP_LEVEL_EXCEPTION_FILTER InstallCrashFilter();
void RestoreCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER previous);
