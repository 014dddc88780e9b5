/*
 * Builds the bitmap paths of the main window's and the settings dialog's pictures, and picks the
 * file a window loads at a given DPI. An enumerator indexes a table of logical names. StripPrefix
 * takes the window's prefix off the name, "_o" and ".bmp" are added, and SkinRoot puts the scale
 * folder in front. ScaledPictureFile calls a per-scale path builder: it uses the set for the DPI's
 * scale when that file exists, and otherwise the 100 % file with the ratio from the default DPI.
 * The stored skin is read only when a caller names no skin.
 */
#include "core/SkinPaths.h"

#include "core/Settings.h"

namespace {

// Compares only the first prefix-length characters: "UserEnum_SkinButton::Body" gives "Body",
// while "Body" stays as it is.
CString StripPrefix(const CString& name, const wchar_t* prefix)
{
    CString text(prefix);
    return name.Left(text.GetLength()) == text ? name.Mid(text.GetLength()) : name;
}

// The 100 % set lies directly under SKIN, as it always has.
CString SkinRoot(int scale)
{
    // Built from the program's own folder, not the working directory that the settings file's
    // relative path uses.
    CString root = GetProgramFolder() + L"\\SKIN" + L"\\";
    // Scale 150 gives "<program folder>\SKIN\150\".
    if (scale != 100) {
        CString folder;
        folder.Format(L"%d\\", scale);
        root += folder;
    }
    return root;
}

// In the enumeration's order.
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
// Checks the count against the last enumerator; the order still has to be kept by hand.
static_assert(sizeof(kSkinPictureNames) / sizeof(kSkinPictureNames[0]) ==
                  static_cast<size_t>(SkinPicture::PanelMoney) + 1,
              "one name per picture");

// In the enumeration's order.
const wchar_t* const kSettingPictureNames[] = {
    L"UserEnum_SettingButton::Body_Setup",   L"UserEnum_SettingButton::Img_Error",
    L"UserEnum_SettingButton::Ico_X",        L"UserEnum_SettingButton::Btn_Define",
    L"UserEnum_SettingButton::Btn_Cancel",   L"UserEnum_SettingButton::Btn_Apply",
    L"UserEnum_SettingButton::Img_Line_Bot", L"UserEnum_SettingButton::Setup_Tab_Bg",
    L"UserEnum_SettingButton::Setup_Tab01",  L"UserEnum_SettingButton::Setup_Tab02",
    L"UserEnum_SettingButton::Bg_Clear",     L"UserEnum_SettingButton::Bg_Skin",
    L"UserEnum_SettingButton::Img_Set_Clearb", L"UserEnum_SettingButton::Img_Set_Bar",
    L"UserEnum_SettingButton::Txt_Clear",    L"UserEnum_SettingButton::Txt_NotClear",
    L"UserEnum_SettingButton::Skin_TypeA",   L"UserEnum_SettingButton::Skin_TypeB",
    L"UserEnum_SettingButton::Skin_TypeC",   L"UserEnum_SettingButton::Skin_TypeD",
    L"UserEnum_SettingButton::Skin_TypeE",   L"UserEnum_SettingButton::Skin_TypeF",
    L"UserEnum_SettingButton::Skin_TypeG",   L"UserEnum_SettingButton::Skin_TypeH",
    L"UserEnum_SettingButton::Btn_Add",      L"UserEnum_SettingButton::Btn_Delete",
    L"UserEnum_SettingButton::Btn_Up",       L"UserEnum_SettingButton::Btn_Down",
};
static_assert(sizeof(kSettingPictureNames) / sizeof(kSettingPictureNames[0]) ==
                  static_cast<size_t>(SettingPicture::Down) + 1,
              "one name per picture");

// The skin GetSkinBitmapPath takes.
CString GetSkinName(bool defaultSkin)
{
    // When defaultSkin is set, the stored skin is ignored; with nothing stored, ReadUserSetting
    // gives kDefaultSkin as well.
    return defaultSkin ? CString(kDefaultSkin) : ReadUserSetting(UserEnum_UserSetting::CurrentSkin);
}

}  // namespace

// The enumerator's value is the table index, so the table must follow the enumeration's order.
const wchar_t* SkinPictureName(SkinPicture picture) { return kSkinPictureNames[static_cast<int>(picture)]; }

CString GetSkinPicturePath(const CString& skin, SkinPicture picture, bool over, int scale)
{
    return GetSkinBitmapPathIn(skin, SkinPictureName(picture), over, scale);
}

const wchar_t* SettingPictureName(SettingPicture picture)
{
    return kSettingPictureNames[static_cast<int>(picture)];
}

CString GetSettingPicturePath(SettingPicture picture, bool over, int scale)
{
    return GetSettingBitmapPath(SettingPictureName(picture), over, scale);
}

CString GetSkinBitmapPathIn(const CString& skin, const CString& name, bool over, int scale)
{
    // Skin "TypeB", "UserEnum_SkinButton::Ico_Close", over, scale 150 gives
    // "<folder>\SKIN\150\TypeB\Ico_Close_o.bmp".
    CString file = StripPrefix(name, L"UserEnum_SkinButton::");
    if (over)
        file += L"_o";
    return SkinRoot(scale) + skin + L"\\" + file + L".bmp";
}

CString GetSkinBitmapPath(const CString& name, bool over, bool defaultSkin, int scale)
{
    return GetSkinBitmapPathIn(GetSkinName(defaultSkin), name, over, scale);
}

CString GetLoginBodyPath(int scale) { return SkinRoot(scale) + L"Login\\body.bmp"; }

CString GetSettingBitmapPath(const CString& name, bool over, int scale)
{
    CString file = StripPrefix(name, L"UserEnum_SettingButton::");
    if (over)
        file += L"_o";
    // Settings pictures sit in one "Setting" folder per scale, with no skin level in the path.
    return SkinRoot(scale) + L"Setting\\" + file + L".bmp";
}

CPictureFile ScaledPictureFile(const std::function<CString(int scale)>& pathAt, UINT dpi)
{
    const int scale = SkinScaleForDpi(dpi);
    // At scale 100 no file is checked, and the 100 % path is returned even when it is missing.
    if (scale != 100) {
        // One attribute read per picture; no set is looked at but this DPI's.
        const CString path = pathAt(scale);
        if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
            return CPictureFile(path, static_cast<double>(dpi) / DpiOfSkinScale(scale));
    }
    // The ratio scales the 100 % picture from the default DPI, resampling it when the DPI's own
    // set lacks the file.
    return CPictureFile(pathAt(100), static_cast<double>(dpi) / kDefaultDpi);
}

CPictureFile GetSettingPictureFile(SettingPicture picture, bool over, UINT dpi)
{
    // The lambda captures by reference; this is sound because ScaledPictureFile calls it before
    // returning.
    return ScaledPictureFile([&](int scale) { return GetSettingPicturePath(picture, over, scale); }, dpi);
}

CPictureFile GetSkinPictureFile(const CString& skin, SkinPicture picture, bool over, UINT dpi)
{
    return ScaledPictureFile([&](int scale) { return GetSkinPicturePath(skin, picture, over, scale); }, dpi);
}

CPictureFile GetLoginBodyFile(UINT dpi)
{
    // The login background has no skin and no mouse-over variant, so only the scale varies.
    return ScaledPictureFile([](int scale) { return GetLoginBodyPath(scale); }, dpi);
}
