#include "crash/CrashFilter.h"

LPTOP_LEVEL_EXCEPTION_FILTER InstallCrashFilter()
{
    // No writer yet: keep whatever filter is in force and report it as the previous one.
    LPTOP_LEVEL_EXCEPTION_FILTER previous = ::SetUnhandledExceptionFilter(nullptr);
    ::SetUnhandledExceptionFilter(previous);
    return previous;
}

void RestoreCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER previous) { ::SetUnhandledExceptionFilter(previous); }
