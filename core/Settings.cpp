#include "core/Settings.h"

#include <cwchar>

#include "core/ServiceLinks.h"
#include "core/StartupTask.h"
#include "framework/Handles.h"

const wchar_t kSettingsFile[] = L".\\OrvynMain.ini";
const wchar_t kSettingsSection[] = L"UserSetting";
const wchar_t kProgramCaption[] = L"틴더베일(베타)";

namespace {

const wchar_t kProgramKey[] = L"SOFTWARE\\Tindervale";
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"Tindervale";

const wchar_t* const kDefaultShownLinks[] = {L"Ico_Movie", L"Ico_Cartoon", L"Ico_Game", L"Ico_Money"};
const wchar_t* const kDefaultHiddenLinks[] = {L"Ico_Nollo", L"Ico_Shopping", L"Ico_Zimba",
                                              L"Ico_Mail", L"Ico_Pds", L"Ico_Music"};

const wchar_t* SettingKey(UserEnum_UserSetting kind)
{
    switch (kind) {
    case UserEnum_UserSetting::CurrentSkin: return L"CurrentSkin";
    case UserEnum_UserSetting::TopMost: return L"TopMost";
    case UserEnum_UserSetting::Opacity: return L"Opacity";
    }
    throw CUserEnumException{L"알 수 없는 enum Type입니다."};
}

CString ReadSetting(const wchar_t* key)
{
    CIniFile ini;
    ini.SetFileName(kSettingsFile);
    return ini.ReadString(key, kSettingsSection);
}

void WriteSetting(const wchar_t* key, const CString& value)
{
    CIniFile ini;
    ini.SetFileName(kSettingsFile);
    ini.WriteString(value, key, kSettingsSection);
}

CString QuickLinkKey(int index)
{
    CString key;
    key.Format(L"QuickLink%d", index);
    return key;
}

CString ModulePath()
{
    wchar_t path[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Data of up to 255 bytes; a longer value counts as absent.
bool HasOldRunValue()
{
    CRegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ))
        return false;
    BYTE data[255];
    DWORD size = sizeof(data);
    DWORD type = 0;
    return ::RegQueryValueExW(key, kRunValue, nullptr, &type, data, &size) == ERROR_SUCCESS;
}

// True when the value is gone afterwards, also when it was never there.
bool RemoveOldRunValue()
{
    HKEY opened = nullptr;
    const LONG open = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &opened);
    if (open != ERROR_SUCCESS)
        return open == ERROR_FILE_NOT_FOUND;
    CRegKey key(opened);
    const LONG result = ::RegDeleteValueW(key, kRunValue);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace

CString CIniFile::ReadString(const CString& key, const CString& section)
{
    wchar_t buffer[255] = {};
    m_nLastResult = static_cast<int>(
        ::GetPrivateProfileStringW(section, key, L"", buffer, 255, m_strFileName));
    return buffer;
}

BOOL CIniFile::WriteString(const CString& value, const CString& key, const CString& section)
{
    BOOL ok = ::WritePrivateProfileStringW(section, key, value, m_strFileName);
    m_nLastResult = ok;
    return ok;
}

CString ReadUserSetting(UserEnum_UserSetting kind)
{
    CString value = ReadSetting(SettingKey(kind));
    if (kind == UserEnum_UserSetting::CurrentSkin && value.IsEmpty())
        return kDefaultSkin;
    if (kind == UserEnum_UserSetting::Opacity && value.IsEmpty()) {
        CString opaque;
        opaque.Format(L"%d", kOpaque);
        return opaque;
    }
    return value;
}

CUserSettings CUserSettings::Read()
{
    CUserSettings settings;
    settings.skin = ReadUserSetting(UserEnum_UserSetting::CurrentSkin);
    settings.topMost = ParseDecimal(ReadUserSetting(UserEnum_UserSetting::TopMost));
    settings.opacity = ParseDecimal(ReadUserSetting(UserEnum_UserSetting::Opacity));
    ReadQuickLinks(settings.shownLinks, settings.hiddenLinks);
    return settings;
}

void WriteUserSetting(UserEnum_UserSetting kind, const CString& value)
{
    WriteSetting(SettingKey(kind), value);
}

int ParseDecimal(const CString& text)
{
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

POINT ReadStartUpPosition()
{
    POINT point;
    point.x = ParseDecimal(ReadSetting(L"StartUpPositionX"));
    point.y = ParseDecimal(ReadSetting(L"StartUpPositionY"));
    return point;
}

void WriteStartUpPosition(int x, int y)
{
    CString text;
    text.Format(L"%d", x);
    WriteSetting(L"StartUpPositionX", text);
    text.Format(L"%d", y);
    WriteSetting(L"StartUpPositionY", text);
}

void ReadQuickLinks(CStringArray& shown, CStringArray& hidden)
{
    shown.clear();
    hidden.clear();
    for (int i = 0; i < 10; ++i) {
        CString entry = ReadSetting(QuickLinkKey(i));
        if (entry.IsEmpty()) {
            // One missing entry means the list was never written whole.
            shown.assign(std::begin(kDefaultShownLinks), std::end(kDefaultShownLinks));
            hidden.assign(std::begin(kDefaultHiddenLinks), std::end(kDefaultHiddenLinks));
            return;
        }
        (entry[0] == L'T' ? shown : hidden).push_back(entry.Mid(1));
    }
}

void WriteQuickLinks(const CStringArray& shownNames, const CStringArray& hiddenNames)
{
    int index = 0;
    for (const CString& name : shownNames)
        WriteSetting(QuickLinkKey(index++), L"T" + GetLinkKeyByName(name));
    for (const CString& name : hiddenNames)
        WriteSetting(QuickLinkKey(index++), L"F" + GetLinkKeyByName(name));
}

// An older version started the program from a machine-wide Run value. With
// UAC on, Windows skips it for a program that asks for administrator rights,
// so the task has taken its place; the value still counts as "on" until the
// user changes the setting.
bool IsRunAtStartup()
{
    return StartupTaskExists() || HasOldRunValue();
}

// Either way the old value goes, so that Windows does not also try it and
// show its notice that it was blocked. Turning on removes it only once the
// task is in place: a failed registration changes nothing.
bool SetRunAtStartup(bool on)
{
    const bool taskDone = on ? RegisterStartupTask(ModulePath()) : RemoveStartupTask();
    if (on && !taskDone)
        return false;
    return RemoveOldRunValue() && taskDone;
}

bool ReadProgramValue(const CString& name, CString& out)
{
    out.Empty();
    CRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, kProgramKey, KEY_ALL_ACCESS))
        return true;
    // 256 bytes: 127 characters and the terminator.
    wchar_t data[129] = {};
    DWORD size = 256;
    DWORD type = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
        return false;
    out = data;
    return true;
}

CString GetProgramFolder()
{
    CString path = ModulePath();
    int slash = path.ReverseFind(L'\\');
    return slash >= 0 ? path.Left(slash) : CString();
}
