// Running tests at several display scales under Wine. A program added with
// SCALE_PREFIX (tests/CMakeLists.txt) runs in a Wine prefix of its own, whose
// DPI it may set: every process started there afterwards takes LogPixels as
// the screen's DPI, while the rest of the suite keeps 96 in its own prefix.
//
// The pattern: a parent test walks a table of cases, sets the prefix's DPI
// for each, and runs a (disabled) child test of a copy of its program in a
// folder laid out as an installation; the child checks that it really runs at
// that DPI (ChildDpi() against the screen's) before anything else.
#pragma once

#include <windows.h>

#include "framework/CString.h"
#include "tests/support/TestSupport.h"

namespace scale_test {

// The DPIs of the rendered picture sets (100 to 200 %).
constexpr UINT kSetDpis[] = {96, 120, 144, 168, 192};

// True in the scale tests' own prefix (scripts/in-scale-prefix). Nowhere
// else may a test change the DPI: the suite's prefix is shared.
bool InScalePrefix();

// Sets the DPI that processes started in this prefix from now on get; false
// outside the scale prefix or when the registry refuses.
bool SetPrefixDpi(UINT dpi);

// Puts the prefix back to 96 DPI when it goes.
class ScopedPrefixDpi {
public:
    ScopedPrefixDpi() = default;
    ~ScopedPrefixDpi() { SetPrefixDpi(96); }
    ScopedPrefixDpi(const ScopedPrefixDpi&) = delete;
    ScopedPrefixDpi& operator=(const ScopedPrefixDpi&) = delete;
};

// Runs one test of `program` in a child started at `dpi`, telling it which
// row of the caller's table it runs (ChildCase()).
testing_support::ChildTestRun RunAtDpi(const CString& program, const char* fullTestName, UINT dpi, int row,
                                       DWORD boundMs = 60000);

// In a child: the DPI it was started for and its row; 0 and -1 elsewhere.
UINT ChildDpi();
int ChildCase();

}  // namespace scale_test
