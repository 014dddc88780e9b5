#include "core/SkinPaths.h"

#include "core/Settings.h"

namespace {

CString StripPrefix(const CString& name, const wchar_t* prefix)
{
    CString text(prefix);
    return name.Left(text.GetLength()) == text ? name.Mid(text.GetLength()) : name;
}

CString SkinRoot() { return GetProgramFolder() + L"\\SKIN" + L"\\"; }

const wchar_t* const kSkinPictureNames[] = {
    L"UserEnum_SkinButton::Body",         L"UserEnum_SkinButton::Ico_Close",
    L"UserEnum_SkinButton::Ico_Down",     L"UserEnum_SkinButton::Ico_Set",
    L"UserEnum_SkinButton::Btn_Quick",    L"UserEnum_SkinButton::Img_Clearb",
    L"UserEnum_SkinButton::Img_Bar",      L"UserEnum_SkinButton::Btn_Quick_X",
    L"UserEnum_SkinButton::Btn_Quick_D",  L"UserEnum_SkinButton::Ico_Nollo2",
    L"UserEnum_SkinButton::Ico_Shopping2", L"UserEnum_SkinButton::Ico_Movie2",
    L"UserEnum_SkinButton::Ico_Cartoon2", L"UserEnum_SkinButton::Ico_Pds2",
    L"UserEnum_SkinButton::Ico_Zimba2",   L"UserEnum_SkinButton::Ico_Mail2",
    L"UserEnum_SkinButton::Ico_Game2",    L"UserEnum_SkinButton::Ico_Music2",
    L"UserEnum_SkinButton::Ico_Money2",
};
static_assert(sizeof(kSkinPictureNames) / sizeof(kSkinPictureNames[0]) == static_cast<size_t>(SkinPicture::PanelMoney) + 1,
              "one name per picture");

}  // namespace

const wchar_t* SkinPictureName(SkinPicture picture) { return kSkinPictureNames[static_cast<int>(picture)]; }

CString GetSkinPicturePath(const CString& skin, SkinPicture picture, bool over)
{
    return GetSkinBitmapPathIn(skin, SkinPictureName(picture), over);
}

CString GetSkinName(bool defaultSkin)
{
    return defaultSkin ? CString(kDefaultSkin) : ReadUserSetting(UserEnum_UserSetting::CurrentSkin);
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
