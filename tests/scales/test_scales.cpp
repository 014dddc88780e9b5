// Every window at every display scale: one table of cases, each run in a
// child process started at its DPI in the scale tests' own prefix.
#include <gtest/gtest.h>

#include "tests/scales/ScaleTable.h"
#include "tests/support/ScaleCases.h"

namespace scale_test {

namespace {

// Full gtest names of the child tests; each row passes one to the child as the test it runs.
const char kSettingDialog[] = "SettingDialogTest.DISABLED_AtTheRowsScale";
const char kMainWindow[] = "MainWindowScales.DISABLED_AtTheRowsScale";

}  // namespace

// A row's index is what the child receives, so its position selects it. For moved rows, dpi is the
// start DPI and set is the set after the move.
const ScaleCase kScaleCases[] = {
    // what, child, DPI, sets, set, factor, moved to
    {"settings dialog at 100 %", kSettingDialog, 96, Sets::All, 100, 1.0, 0},
    {"settings dialog at 125 %", kSettingDialog, 120, Sets::All, 125, 1.0, 0},
    {"settings dialog at 150 %", kSettingDialog, 144, Sets::All, 150, 1.0, 0},
    {"settings dialog at 175 %", kSettingDialog, 168, Sets::All, 175, 1.0, 0},
    {"settings dialog at 200 %", kSettingDialog, 192, Sets::All, 200, 1.0, 0},
    {"settings dialog at 250 %: the 200 % set enlarged", kSettingDialog, 240, Sets::All, 200, 1.25, 0},
    {"settings dialog at 150 %, only the 100 % set installed", kSettingDialog, 144, Sets::Only100, 100, 1.5, 0},
    {"settings dialog at 175 %, only the 100 % set installed", kSettingDialog, 168, Sets::Only100, 100, 1.75, 0},
    {"settings dialog moved from 100 % to 150 %", kSettingDialog, 96, Sets::All, 150, 1.0, 144},
    {"settings dialog moved from 200 % to 125 %", kSettingDialog, 192, Sets::All, 125, 1.0, 120},
    {"main window at 100 %", kMainWindow, 96, Sets::All, 100, 1.0, 0},
    {"main window at 125 %", kMainWindow, 120, Sets::All, 125, 1.0, 0},
    {"main window at 150 %", kMainWindow, 144, Sets::All, 150, 1.0, 0},
    {"main window at 175 %", kMainWindow, 168, Sets::All, 175, 1.0, 0},
    {"main window at 200 %", kMainWindow, 192, Sets::All, 200, 1.0, 0},
    {"main window at 150 %, only the 100 % set installed", kMainWindow, 144, Sets::Only100, 100, 1.5, 0},
    {"main window moved from 100 % to 150 %", kMainWindow, 96, Sets::All, 150, 1.0, 144},
};
const size_t kScaleCaseCount = sizeof(kScaleCases) / sizeof(kScaleCases[0]);

const ScaleCase* CurrentCase()
{
    const int row = ChildCase();
    // Negative or past-the-end indices, as in the parent, give null.
    return row >= 0 && static_cast<size_t>(row) < kScaleCaseCount ? &kScaleCases[row] : nullptr;
}

TEST(Scales, EveryRowInAChildStartedAtItsDpi)
{
    ASSERT_TRUE(InScalePrefix()) << "run through scripts/in-scale-prefix: the suite's own prefix must keep 96 DPI";
    ScopedPrefixDpi backTo96;
    // Both installations are made once and shared by all rows; Only100 rows run the only100 copy.
    CFixtureInstallation all(Sets::All), only100(Sets::Only100);
    ASSERT_TRUE(all.IsReady());
    ASSERT_TRUE(only100.IsReady());
    for (size_t row = 0; row < kScaleCaseCount; ++row) {
        const ScaleCase& c = kScaleCases[row];
        SCOPED_TRACE(c.what);
        const CString& program = c.sets == Sets::All ? all.Program() : only100.Program();
        // The row index is passed so the child's CurrentCase returns this same row.
        const testing_support::ChildTestRun run = RunAtDpi(program, c.childTest, c.dpi, static_cast<int>(row));
        EXPECT_EQ(run.exitCode, 0);
        // Beyond a zero exit code, the child's output must match PassedLine for this test name, so
        // a child that ran nothing does not pass.
        EXPECT_EQ(run.ran, testing_support::PassedLine(c.childTest));
    }
}

}  // namespace scale_test
