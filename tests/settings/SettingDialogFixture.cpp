/*
 * Implements the settings-dialog fixture's setup and the helpers that act on a running dialog
 * through the same messages user clicks produce. Run hands the steps to CModalSteps, which runs
 * them from a timer inside DoModal's loop, so the helpers are meant to be called from within those
 * steps. The ini helpers read and write OrvynMain.ini, under the UserSetting section, in the
 * test's own folder.
 */
#include "tests/settings/SettingDialogFixture.h"

namespace settings_test {


// hr is kept so that only a successful CoInitializeEx, including S_FALSE, is balanced by
// CoUninitialize.
SettingDialogTest::Apartment::Apartment() : hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

SettingDialogTest::Apartment::~Apartment()
{
    if (SUCCEEDED(hr))
        ::CoUninitialize();
}

void SettingDialogTest::SetUp()
{
    ASSERT_NE(m_owner.m_hWnd, nullptr);
    ASSERT_TRUE(m_scheduler.IsRegistered());
    // Run before and after each test, so a value left by another test cannot leak in or out.
    testing_support::DeleteOldRunValue();
}

void SettingDialogTest::TearDown() { testing_support::DeleteOldRunValue(); }

bool SettingDialogTest::WriteIni(const std::string& body)
{
    // Prepends the section header; body supplies only the key lines.
    return testing_support::WriteTextFile(m_dir.File(L"OrvynMain.ini"), "[UserSetting]\r\n" + body);
}

std::wstring SettingDialogTest::IniValue(const wchar_t* key) const
{
    wchar_t buffer[256] = {};
    ::GetPrivateProfileStringW(L"UserSetting", key, kAbsent, buffer, 256, m_dir.File(L"OrvynMain.ini"));
    return buffer;
}

std::string SettingDialogTest::IniBytes() const { return testing_support::ReadTextFile(m_dir.File(L"OrvynMain.ini")); }

INT_PTR SettingDialogTest::Run(CSettingDlg& dialog, std::vector<std::function<void()>> steps)
{
    // The script lives until DoModal returns; its destructor stops the step timer.
    CModalSteps script(dialog, std::move(steps));
    return dialog.DoModal();
}

HWND Item(const CDialog& dialog, int id) { return ::GetDlgItem(dialog.m_hWnd, id); }

void Command(const CDialog& dialog, int id)
{
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(dialog, id)));
}

void SetCheck(const CDialog& dialog, int id, bool checked)
{
    ::SendMessageW(Item(dialog, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsChecked(const CDialog& dialog, int id)
{
    return ::SendMessageW(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::vector<std::wstring> ListTexts(const CDialog& dialog, int id)
{
    std::vector<std::wstring> texts;
    HWND list = Item(dialog, id);
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t buffer[128] = {};
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        texts.push_back(buffer);
    }
    return texts;
}

int Selection(const CDialog& dialog, int id)
{
    return static_cast<int>(::SendMessageW(Item(dialog, id), LB_GETCURSEL, 0, 0));
}

bool SelectText(const CDialog& dialog, int id, const wchar_t* text)
{
    HWND list = Item(dialog, id);
    // A start index of -1 searches the whole list; LB_FINDSTRINGEXACT ignores case.
    const LRESULT index = ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    return index != LB_ERR && ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0) != LB_ERR;
}

}  // namespace settings_test
