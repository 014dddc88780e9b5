#include "core/SkinPaths.h"

#include "core/Settings.h"

namespace {

CString StripPrefix(const CString& name, const wchar_t* prefix)
{
    CString text(prefix);
    return name.Left(text.GetLength()) == text ? name.Mid(text.GetLength()) : name;
}

CString SkinRoot() { return GetProgramFolder() + L"\\SKIN" + L"\\"; }

}  // namespace

CString GetSkinName(bool defaultSkin)
{
    return defaultSkin ? CString(L"TypeA") : ReadUserSetting(UserEnum_UserSetting::CurrentSkin);
}

CString GetSkinBitmapPathIn(const CString& skin, const CString& name, bool over)
{
    CString file = StripPrefix(name, L"UserEnum_SkinButton::");
    if (over)
        file += L"_o";
    return SkinRoot() + skin + L"\\" + file + L".bmp";
}

CString GetSkinBitmapPath(const CString& name, bool over, bool defaultSkin)
{
    return GetSkinBitmapPathIn(GetSkinName(defaultSkin), name, over);
}

CString GetLoginBodyPath() { return SkinRoot() + L"Login\\body.bmp"; }

CString GetSettingBitmapPath(const CString& name, bool over)
{
    CString file = StripPrefix(name, L"UserEnum_SettingButton::");
    if (over)
        file += L"_o";
    return SkinRoot() + L"Setting\\" + file + L".bmp";
}
