// The day as usage records carry it: year, month and day without padding
// ("2009-5-7"). The program sends it with each report and the statistics
// library stamps its own record with it, so both take it from here.
#pragma once

#include <windows.h>

#include "framework/CString.h"

inline CString FormatDateText(const SYSTEMTIME& localTime)
{
    CString text;
    text.Format(L"%d-%d-%d", localTime.wYear, localTime.wMonth, localTime.wDay);
    return text;
}

inline CString CurrentDateText()
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return FormatDateText(now);
}
