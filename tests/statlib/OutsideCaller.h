// A caller of OrvynStat.dll that we did not build: plain C, its own string
// manager, strings laid out by the shared convention (outside_caller.c).
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kOutsideArguments = 11 };

// What the caller's string manager saw during one call.
typedef struct OutsideLedger {
    int made;            // strings the caller allocated for the call
    int freedOnce;       // of those, freed exactly once through the caller's manager
    int freedTwice;      // freed more than once
    int strayFrees;      // Free calls with a header the manager never made
    long keptRefs;       // the count of the string the caller kept a second reference to
    int keptFreed;       // how often that one went to Free (must stay 0)
    long nilRefsBefore;  // the shared empty text's count before and after
    long nilRefsAfter;
} OutsideLedger;

// Calls Dll_AddLog with the eleven texts; empty ones go as the manager's
// shared empty text. The caller keeps a second reference to argument `kept`
// (0-based) across the call. Returns the export's result, or -1 when the
// export is missing.
int OutsideCallAddLog(HMODULE library, const wchar_t* const texts[kOutsideArguments], int kept,
                      OutsideLedger* ledger);

// Calls Dll_SetEncryption with `text` as the caller's sole reference; copies
// the checksum out and frees it through Dll_FreeText. Returns 0 when the
// export is missing or gave nothing.
int OutsideCallSetEncryption(HMODULE library, const wchar_t* text, wchar_t* checksum, int checksumChars,
                             OutsideLedger* ledger);

#ifdef __cplusplus
}
#endif
