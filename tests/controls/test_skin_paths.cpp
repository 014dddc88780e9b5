// Skin paths and bitmap loading.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "core/SkinPaths.h"
#include "tests/controls/ControlsFixtures.h"
#include "tests/support/TestSupport.h"

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

TEST(SkinPaths, LogicalNamesBecomeFilesOfTheRightFolder)
{
    enum Function { Skin, Setting };
    struct Case {
        Function function;
        const wchar_t* name;
        bool over;
        bool defaultSkin;
        const wchar_t* storedSkin;  // null: nothing stored
        const wchar_t* expected;    // after the program folder
    } cases[] = {
        {Skin, L"UserEnum_SkinButton::Ico_Close", true, false, L"TypeB", L"\\SKIN\\TypeB\\Ico_Close_o.bmp"},
        {Skin, L"Ico_Music", false, true, L"TypeB", L"\\SKIN\\TypeA\\Ico_Music.bmp"},
        {Skin, L"Ico_Music", false, true, nullptr, L"\\SKIN\\TypeA\\Ico_Music.bmp"},
        {Skin, L"UserEnum_SkinButton::Body", false, false, nullptr, L"\\SKIN\\TypeA\\Body.bmp"},
        {Skin, L"UserEnum_SettingButton::Img_Error", false, false, L"TypeC",
         L"\\SKIN\\TypeC\\UserEnum_SettingButton::Img_Error.bmp"},
        {Skin, L"userenum_skinbutton::Body", false, true, nullptr, L"\\SKIN\\TypeA\\userenum_skinbutton::Body.bmp"},
        {Skin, L"UserEnum", true, true, nullptr, L"\\SKIN\\TypeA\\UserEnum_o.bmp"},
        {Setting, L"UserEnum_SettingButton::Skin_TypeC", true, false, L"TypeB", L"\\SKIN\\Setting\\Skin_TypeC_o.bmp"},
        {Setting, L"UserEnum_SettingButton::Img_Error", false, false, nullptr, L"\\SKIN\\Setting\\Img_Error.bmp"},
        {Setting, L"UserEnum_SkinButton::Ico_Close", false, false, nullptr,
         L"\\SKIN\\Setting\\UserEnum_SkinButton::Ico_Close.bmp"},
    };
    const CString programFolder = GetProgramFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<const wchar_t*>(c.name) << " " << c.over << c.defaultSkin);
        TempDir folder;
        ScopedCurrentDirectory inFolder(folder.Path());
        if (c.storedSkin)
            WriteUserSetting(UserEnum_UserSetting::CurrentSkin, c.storedSkin);
        CString path = c.function == Skin ? GetSkinBitmapPath(c.name, c.over, c.defaultSkin)
                                          : GetSettingBitmapPath(c.name, c.over);
        EXPECT_EQ(path, programFolder + c.expected) << static_cast<const wchar_t*>(path);
    }
    EXPECT_EQ(GetLoginBodyPath(), programFolder + L"\\SKIN\\Login\\body.bmp");
}

TEST(SkinPaths, LoadBitmapFileKeepsTheOldPictureOnFailure)
{
    TempDir folder;
    ASSERT_TRUE(controls_fixtures::WriteSolidBmp(folder.File(L"a.bmp"), 7, 5, RGB(1, 2, 3)));
    ASSERT_TRUE(controls_fixtures::WriteSolidBmp(folder.File(L"b.bmp"), 9, 4, RGB(4, 5, 6)));
    ASSERT_TRUE(testing_support::WriteTextFile(folder.File(L"broken.bmp"), "BM\x10\x00 truncated"));
    ASSERT_TRUE(testing_support::WriteTextFile(folder.File(L"empty.bmp"), ""));

    CBitmap bitmap;
    ASSERT_TRUE(LoadBitmapFile(bitmap, folder.File(L"a.bmp")));
    HBITMAP first = bitmap;
    EXPECT_EQ(bitmap.GetSize().cx, 7);

    for (const wchar_t* bad : {L"missing.bmp", L"broken.bmp", L"empty.bmp", L""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(LoadBitmapFile(bitmap, *bad ? folder.File(bad) : CString()));
        EXPECT_EQ(static_cast<HBITMAP>(bitmap), first);
        EXPECT_EQ(::GetObjectType(first), static_cast<DWORD>(OBJ_BITMAP));
    }

    // A good file replaces the picture; the old one is released.
    ASSERT_TRUE(LoadBitmapFile(bitmap, folder.File(L"b.bmp")));
    EXPECT_EQ(bitmap.GetSize().cx, 9);
    EXPECT_EQ(bitmap.GetSize().cy, 4);
    EXPECT_EQ(::GetObjectType(first), 0u);
}
