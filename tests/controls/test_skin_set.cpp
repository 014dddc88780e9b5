// The generated SKIN folder holds every picture the program asks for, and
// each one loads.
#include <gtest/gtest.h>

#include <vector>

#include "core/ServiceLinks.h"
#include "core/Settings.h"
#include "core/SkinPaths.h"
#include "tests/support/TestSupport.h"

using testing_support::DistFolder;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

// One logical picture name, as the program passes it to the path functions.
struct Name {
    const wchar_t* name;
    bool hasOver;  // a "_o" picture exists beside the plain one
};

// Main window, in each skin folder.
const Name kMainNames[] = {
    {L"UserEnum_SkinButton::Body", false},
    {L"UserEnum_SkinButton::Img_Clearb", true},
    {L"UserEnum_SkinButton::Img_Bar", false},
    {L"UserEnum_SkinButton::Ico_Close", true},
    {L"UserEnum_SkinButton::Ico_Down", true},
    {L"UserEnum_SkinButton::Ico_Set", true},
    {L"UserEnum_SkinButton::Btn_Quick", true},
    {L"UserEnum_SkinButton::Btn_Quick_X", false},
    {L"UserEnum_SkinButton::Btn_Quick_D", false},
    // The quick-link chooser.
    {L"UserEnum_SkinButton::Ico_Nollo2", true},
    {L"UserEnum_SkinButton::Ico_Shopping2", true},
    {L"UserEnum_SkinButton::Ico_Movie2", true},
    {L"UserEnum_SkinButton::Ico_Cartoon2", true},
    {L"UserEnum_SkinButton::Ico_Pds2", true},
    {L"UserEnum_SkinButton::Ico_Zimba2", true},
    {L"UserEnum_SkinButton::Ico_Mail2", true},
    {L"UserEnum_SkinButton::Ico_Game2", true},
    {L"UserEnum_SkinButton::Ico_Music2", true},
    {L"UserEnum_SkinButton::Ico_Money2", true},
    // The quick-link bar: the link keys themselves, without a prefix.
    {L"Ico_Movie", true},
    {L"Ico_Cartoon", true},
    {L"Ico_Game", true},
    {L"Ico_Money", true},
    {L"Ico_Nollo", true},
    {L"Ico_Shopping", true},
    {L"Ico_Zimba", true},
    {L"Ico_Mail", true},
    {L"Ico_Pds", true},
    {L"Ico_Music", true},
};

// 28 names, of which 10 (the two tabs and the eight skin choices) have an "_o" picture too.
const Name kSettingNames[] = {
    {L"UserEnum_SettingButton::Body_Setup", false},   {L"UserEnum_SettingButton::Img_Set_Clearb", false},
    {L"UserEnum_SettingButton::Img_Set_Bar", false},  {L"UserEnum_SettingButton::Ico_X", false},
    {L"UserEnum_SettingButton::Btn_Define", false},   {L"UserEnum_SettingButton::Btn_Cancel", false},
    {L"UserEnum_SettingButton::Btn_Apply", false},    {L"UserEnum_SettingButton::Img_Line_Bot", false},
    {L"UserEnum_SettingButton::Setup_Tab_Bg", false}, {L"UserEnum_SettingButton::Btn_Add", false},
    {L"UserEnum_SettingButton::Btn_Delete", false},   {L"UserEnum_SettingButton::Btn_Up", false},
    {L"UserEnum_SettingButton::Btn_Down", false},     {L"UserEnum_SettingButton::Bg_Clear", false},
    {L"UserEnum_SettingButton::Bg_Skin", false},      {L"UserEnum_SettingButton::Txt_Clear", false},
    {L"UserEnum_SettingButton::Txt_NotClear", false}, {L"UserEnum_SettingButton::Setup_Tab01", true},
    {L"UserEnum_SettingButton::Setup_Tab02", true},   {L"UserEnum_SettingButton::Skin_TypeA", true},
    {L"UserEnum_SettingButton::Skin_TypeB", true},    {L"UserEnum_SettingButton::Skin_TypeC", true},
    {L"UserEnum_SettingButton::Skin_TypeD", true},    {L"UserEnum_SettingButton::Skin_TypeE", true},
    {L"UserEnum_SettingButton::Skin_TypeF", true},    {L"UserEnum_SettingButton::Skin_TypeG", true},
    {L"UserEnum_SettingButton::Skin_TypeH", true},    {L"UserEnum_SettingButton::Img_Error", false},
};

// The stored skin is set to each of these in turn, and every main name is checked under each one.
const wchar_t* const kSkins[] = {L"TypeA", L"TypeB", L"TypeC", L"TypeD", L"TypeE", L"TypeF", L"TypeG", L"TypeH"};

// The program asks beside itself; the test looks in the deliverables' folder.
CString InDist(const CString& programPath)
{
    // Every requested path must begin with the program folder; that prefix is swapped for the
    // deliverables' folder. A path without it fails the check, and the cut by length then gives a
    // wrong path, which fails to load.
    const CString programFolder = GetProgramFolder();
    EXPECT_EQ(programPath.Left(programFolder.GetLength()), programFolder);
    return DistFolder() + programPath.Mid(programFolder.GetLength());
}

}  // namespace

TEST(SkinSet, EveryPictureTheProgramAsksForExistsAndLoads)
{
#ifndef ORVYN_SKINS_BUILT
    // A tree without the skins/ sources generates no SKIN folder.
    if (!testing_support::FileExists(DistFolder() + L"\\SKIN"))
        GTEST_SKIP() << "no skins/ sources and no SKIN folder";
#endif
    std::vector<CString> paths;
    {
        // The setting changes happen in a temporary current folder. The setting and login paths
        // come after the scope closes, since the stored skin plays no part in them.
        TempDir folder;
        ScopedCurrentDirectory inFolder(folder.Path());
        for (const wchar_t* skin : kSkins) {
            WriteUserSetting(UserEnum_UserSetting::CurrentSkin, skin);
            for (const Name& n : kMainNames) {
                // defaultSkin is false so each path follows the stored skin rather than falling
                // back to TypeA.
                paths.push_back(GetSkinBitmapPath(n.name, false, false));
                if (n.hasOver)
                    paths.push_back(GetSkinBitmapPath(n.name, true, false));
            }
        }
    }
    paths.push_back(GetLoginBodyPath());
    for (const Name& n : kSettingNames) {
        paths.push_back(GetSettingBitmapPath(n.name, false));
        if (n.hasOver)
            paths.push_back(GetSettingBitmapPath(n.name, true));
    }
    // Per skin: 9 main pictures with 5 over, plus 10 chooser and 10 bar icons, each with over,
    // gives 54. So 8 * 54 + 1 login + 28 setting + 10 over = 471. A shortened table fails here
    // instead of silently checking less.
    EXPECT_EQ(paths.size(), 8u * (9 + 5 + 20 + 20) + 1 + 28 + 10);

    // Every failure is reported with its path and the loop goes on, so one run lists all absent
    // files.
    int missing = 0;
    for (const CString& programPath : paths) {
        CString path = InDist(programPath);
        CBitmap bitmap;
        if (!LoadBitmapFile(bitmap, path)) {
            ++missing;
            ADD_FAILURE() << "missing or unreadable: " << static_cast<const wchar_t*>(path);
            continue;
        }
        // A loaded file must also have a size; a zero-pixel picture fails here.
        SIZE size = bitmap.GetSize();
        EXPECT_GT(size.cx, 0) << static_cast<const wchar_t*>(path);
        EXPECT_GT(size.cy, 0) << static_cast<const wchar_t*>(path);
    }
    EXPECT_EQ(missing, 0);
}
