// Skin paths, bitmap loading, quick links and the service address table.
#include <gtest/gtest.h>

#include "Deployment.h"
#include "core/ServiceLinks.h"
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

TEST(ServiceLinks, LinkKeysAndDisplayNames)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* key;
    } cases[] = {
        {L"놀로", L"Ico_Nollo"},   {L"쇼핑", L"Ico_Shopping"}, {L"영화", L"Ico_Movie"},
        {L"만화", L"Ico_Cartoon"}, {L"게임", L"Ico_Game"},     {L"짐바", L"Ico_Zimba"},
        {L"메일", L"Ico_Mail"},    {L"공개자료실", L"Ico_Pds"}, {L"음악", L"Ico_Music"},
        {L"재테크", L"Ico_Money"}, {L"음악 ", L""},            {L" 음악", L""},
        {L"", L""},                {L"Ico_Music", L""},         {L"music", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetLinkKeyByName(c.name), CString(c.key)) << static_cast<const wchar_t*>(c.name);
        if (!*c.key)
            continue;
        // The way back gives the same name and the entry's address.
        CString name, address;
        GetLinkByKey(c.key, name, address);
        EXPECT_EQ(name, CString(c.name));
        EXPECT_EQ(address.Left(7), CString(L"http://"));
    }
    CString name, address;
    GetLinkByKey(L"Ico_Music", name, address);
    EXPECT_EQ(address, DoGetAppInfo(UserEnum_AppInfo::Music));
}

TEST(ServiceLinks, UnknownKeyLeavesTheOutputsAlone)
{
    for (const wchar_t* key : {L"Ico_Unknown", L"ico_music", L"Ico_Music2", L"음악", L""}) {
        CString name(L"before"), address(L"unchanged");
        GetLinkByKey(key, name, address);
        EXPECT_EQ(name, CString(L"before")) << key;
        EXPECT_EQ(address, CString(L"unchanged")) << key;
    }
}

TEST(ServiceLinks, EveryAddressHasItsFixedHostAndPath)
{
    const CString client = CString(L"http://") + ORVYN_HOST_CLIENT + L"/?Skin=";
    struct Case {
        UserEnum_AppInfo entry;
        const wchar_t* host;
        CString pathAndQuery;
    } cases[] = {
        {UserEnum_AppInfo::Nollo, ORVYN_HOST_NOLLO, L"/"},
        {UserEnum_AppInfo::Cartoon, ORVYN_HOST_CARTOON, L"/free/"},
        {UserEnum_AppInfo::Game, ORVYN_HOST_GAME, L"/"},
        {UserEnum_AppInfo::Money, ORVYN_HOST_MONEY, L"/Default.html"},
        {UserEnum_AppInfo::Mail, ORVYN_HOST_MAIL, L"/"},
        {UserEnum_AppInfo::Movie, ORVYN_HOST_MOVIE, L"/freevod/"},
        {UserEnum_AppInfo::Music, ORVYN_HOST_MUSIC, L"/TOP/index.asp"},
        {UserEnum_AppInfo::Pds, ORVYN_HOST_PDS, L"/"},
        {UserEnum_AppInfo::Zimba, ORVYN_HOST_ZIMBA, L"/main/NNMain.asp"},
        {UserEnum_AppInfo::Shopping, ORVYN_HOST_SHOPPING, L"/"},
        {UserEnum_AppInfo::AutoSignup, ORVYN_HOST_LOGIN, L"/autosignup/autosignup0.asp"},
        {UserEnum_AppInfo::SsoAppAuth, ORVYN_HOST_LOGIN, L"/sso_gateway/sso_appAuth.asp"},
        {UserEnum_AppInfo::Faq, ORVYN_HOST_SMS, L"/tindervale/FaqTindervale.asp"},
        {UserEnum_AppInfo::ServiceZone, ORVYN_HOST_SMS, L"/tindervale"},
        {UserEnum_AppInfo::PhoneColor, ORVYN_HOST_SMS, L"/mypage/phone_mod_200804.asp?job=color"},
        {UserEnum_AppInfo::Signup, ORVYN_HOST_LOGIN, L"/signup/kelvora/tindervale/signup0.asp?redir=" + client},
        {UserEnum_AppInfo::Logout, ORVYN_HOST_LOGIN, L"/logout/logout_tindervale.asp?redir=" + client},
        {UserEnum_AppInfo::PhoneInfo, ORVYN_HOST_CLIENT, L"/phoneinfo.asp"},
        {UserEnum_AppInfo::QandA, ORVYN_HOST_SMS, L"/change/QandA.asp"},
        {UserEnum_AppInfo::Home, ORVYN_HOST_CLIENT, L"/?Skin="},
    };
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), 20u);
    for (int i = 0; i < 20; ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(static_cast<int>(c.entry), i);
        CString expected = CString(L"http://") + c.host + c.pathAndQuery;
        EXPECT_EQ(DoGetAppInfo(c.entry), expected) << i;
    }
    CString home = DoGetAppInfo(UserEnum_AppInfo::Home);
    EXPECT_EQ(home.Right(7), CString(L"/?Skin="));
}

TEST(ServiceLinks, EntryOutsideTheTableThrowsWithTheKoreanText)
{
    for (int entry : {20, 21, -1, 1000}) {
        try {
            DoGetAppInfo(static_cast<UserEnum_AppInfo>(entry));
            ADD_FAILURE() << "no exception for " << entry;
        } catch (const CUserEnumException& e) {
            EXPECT_EQ(e.m_strMessage, CString(L"알 수 없는 타입 호출 - DoGetAppInfo(UserEnum_AppInfo::System info)"));
        }
    }
}
