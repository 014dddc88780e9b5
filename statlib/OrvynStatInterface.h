// What OrvynStat.dll and its callers agree on: the exports' types, the
// access code, the registry key, the argument order and the date text. The
// library and the main program both include this, so the two sides cannot
// drift apart.
//
// All exports use the C calling convention (the caller removes the
// arguments). A CStringArg argument is a string passed by value: one
// reference travels with it, and the library releases it before returning,
// through the manager that made the string.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// Dll_AddLog's first argument; compared exactly, letter case included.
#define ORVYN_STAT_ACCESS_CODE L"KESTR4826"

// Where Dll_SetRegistryKey stores PGroup and PFlag, under HKEY_CURRENT_USER.
#define ORVYN_STAT_PROGRAM_KEY L"SOFTWARE\\Tindervale"

// Dll_AddLog's arguments, in their order.
enum UsageLogArgument {
    kLogAccessCode,
    kLogServer,          // host name only: no scheme; a port may follow
    kLogObjectName,      // the request target, without a leading slash
    kLogPublisherGroup,
    kLogPublisherFlag,
    kLogAction,          // "Start" or "Exit"
    kLogFireDate,        // the caller's date text
    kLogReserved1,       // unused by the library
    kLogReserved2,
    kLogReserved3,
    kLogLoginId,
    kLogArgumentCount
};

extern "C" {
int __cdecl Dll_AddLog(CStringArg accessCode, CStringArg server, CStringArg objectName, CStringArg publisherGroup,
                       CStringArg publisherFlag, CStringArg action, CStringArg fireDate, CStringArg reserved1,
                       CStringArg reserved2, CStringArg reserved3, CStringArg loginId);
int __cdecl Dll_SetRegistryKey(const wchar_t* publisherGroup, const wchar_t* publisherFlag);
wchar_t* __cdecl Dll_GetDate();
wchar_t* __cdecl Dll_SetEncryption(CStringArg text);
int __cdecl Dll_GetRandom();
int __cdecl Dll_test(char** block);
void __cdecl Dll_FreeText(wchar_t* text);
}

// What a caller that loads the library at run time casts GetProcAddress to:
// typed from the declarations above, so the two cannot differ.
using DllAddLogFn = decltype(&Dll_AddLog);
using DllSetRegistryKeyFn = decltype(&Dll_SetRegistryKey);
using DllGetDateFn = decltype(&Dll_GetDate);
using DllSetEncryptionFn = decltype(&Dll_SetEncryption);
using DllGetRandomFn = decltype(&Dll_GetRandom);
using DllTestFn = decltype(&Dll_test);
using DllFreeTextFn = decltype(&Dll_FreeText);

// The day as usage records carry it: year, month and day without padding
// ("2009-5-7"). The program sends it with each report and the library stamps
// its own record with it, so both take it from here.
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
