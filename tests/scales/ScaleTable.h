// The one table of display-scale cases. Each row names the child test that
// checks it; test_scales.cpp runs every row in a child started at the row's
// DPI, in an installation with the row's picture sets. A window's checks add
// rows here and a child test of their own (SettingDialogScales.cpp is the
// settings dialog's).
#pragma once

#include <windows.h>

#include <cstddef>

#include "tests/scales/ScaleFixture.h"

namespace scale_test {

struct ScaleCase {
    const char* what;
    const char* childTest;  // the disabled test that checks this row, "Suite.DISABLED_Name"
    UINT dpi;               // the child starts at this DPI
    Sets sets;              // the picture sets its installation holds
    int set;                // the set its pictures must come from
    double factor;          // how much they are resampled: 1 means drawn as rendered
    UINT movedTo;           // then moved to a monitor of this DPI (WM_DPICHANGED), or 0
};

extern const ScaleCase kScaleCases[];
extern const size_t kScaleCaseCount;

// The row a child runs; null in the parent.
const ScaleCase* CurrentCase();

}  // namespace scale_test
