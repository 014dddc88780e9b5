// The fixture of the settings-dialog tests: a fresh folder as the current
// directory (so ".\OrvynMain.ini" is the test's own), the Task Scheduler
// stand-in in this thread's apartment (the UI thread's, as in the program),
// no Run value before or after, an owner window, and the message-box watcher.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/SettingDlg.h"
#include "tests/support/FakeTaskScheduler.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace settings_test {

constexpr wchar_t kAbsent[] = L"<absent>";

class SettingDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    bool WriteIni(const std::string& body);
    // The stored text of a key of "UserSetting", or kAbsent.
    std::wstring IniValue(const wchar_t* key) const;
    std::string IniBytes() const;

    // Runs the dialog with the steps; it ends by a step or, after them, by WM_CLOSE.
    INT_PTR Run(CSettingDlg& dialog, std::vector<std::function<void()>> steps);

    struct Apartment {
        Apartment();
        ~Apartment();
        HRESULT hr;
    };
    Apartment m_apartment;  // outlives the stand-in's registration
    CFakeTaskScheduler m_scheduler;
    testing_support::TempDir m_dir;
    testing_support::ScopedCurrentDirectory m_cwd{m_dir.Path()};
    COwnerWindow m_owner{RECT{600, 100, 756, 516}};
    CMessageBoxWatcher m_boxes;
};

// Acting on a running dialog, as the user's clicks would.
HWND Item(const CDialog& dialog, int id);
void Command(const CDialog& dialog, int id);
void SetCheck(const CDialog& dialog, int id, bool checked);
bool IsChecked(const CDialog& dialog, int id);
std::vector<std::wstring> ListTexts(const CDialog& dialog, int id);
int Selection(const CDialog& dialog, int id);
// Selects the entry with this text; false when there is none.
bool SelectText(const CDialog& dialog, int id, const wchar_t* text);

}  // namespace settings_test
