// What OrvynStat.dll and its callers agree on: the exports' types, the
// access code and the registry key. The library and the main program both
// include this, so the two sides cannot drift apart.
//
// All exports use the C calling convention (the caller removes the
// arguments). A CStringArg argument is a string passed by value: one
// reference travels with it, and the library releases it before returning,
// through the manager that made the string.
#pragma once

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
typedef int(__cdecl* DllAddLogFn)(CStringArg, CStringArg, CStringArg, CStringArg, CStringArg, CStringArg,
                                  CStringArg, CStringArg, CStringArg, CStringArg, CStringArg);
typedef int(__cdecl* DllSetRegistryKeyFn)(const wchar_t* publisherGroup, const wchar_t* publisherFlag);
typedef wchar_t*(__cdecl* DllGetDateFn)();
typedef wchar_t*(__cdecl* DllSetEncryptionFn)(CStringArg text);
typedef int(__cdecl* DllGetRandomFn)();
typedef int(__cdecl* DllTestFn)(char** block);
typedef void(__cdecl* DllFreeTextFn)(wchar_t* text);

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
