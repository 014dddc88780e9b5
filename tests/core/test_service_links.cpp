// Quick links and the service address table, built against a deployment in
// which every kind of host has a host of its own ("<kind>.sentinel"), so
// that an address on the wrong host, or a key on the wrong entry, shows.
#include <gtest/gtest.h>

#include "Deployment.h"
#include "core/ServiceLinks.h"
#include "core/UserEnum.h"
#include "tests/support/TestSupport.h"

TEST(ServiceLinks, TheDeploymentGivesEachKindOfHostItsOwnName)
{
    const wchar_t* const hosts[] = {ORVYN_HOST_NOLLO, ORVYN_HOST_CARTOON, ORVYN_HOST_GAME,  ORVYN_HOST_MONEY,
                                    ORVYN_HOST_MAIL,  ORVYN_HOST_MOVIE,   ORVYN_HOST_MUSIC, ORVYN_HOST_PDS,
                                    ORVYN_HOST_ZIMBA, ORVYN_HOST_SHOPPING, ORVYN_HOST_LOGIN, ORVYN_HOST_SMS,
                                    ORVYN_HOST_CLIENT, ORVYN_HOST_STAT};
    for (const wchar_t* host : hosts) {
        // Right(9) takes the last nine characters, exactly the length of ".sentinel", so
        // "nollo.sentinel" passes and a host with any other ending fails.
        EXPECT_EQ(CString(host).Right(9), CString(L".sentinel")) << host;
        // Counts the matches of this host across the whole list, itself included, so a unique host
        // gives exactly 1 and a repeated one gives 2 or more.
        int same = 0;
        for (const wchar_t* other : hosts)
            same += CString(host) == other;
        EXPECT_EQ(same, 1) << host;
    }
}

TEST(ServiceLinks, EveryAddressHasItsFixedHostAndPath)
{
    // Row i is the address expected for entry i cast from an int, so the rows must follow the
    // enum's order; the login, sms and client hosts each serve several paths.
    const wchar_t* const expected[] = {
        L"http://nollo.sentinel/",
        L"http://cartoon.sentinel/free/",
        L"http://game.sentinel/",
        L"http://money.sentinel/Default.html",
        L"http://mail.sentinel/",
        L"http://movie.sentinel/freevod/",
        L"http://music.sentinel/TOP/index.asp",
        L"http://pds.sentinel/",
        L"http://zimba.sentinel/main/NNMain.asp",
        L"http://shopping.sentinel/",
        L"http://login.sentinel/autosignup/autosignup0.asp",
        L"http://login.sentinel/sso_gateway/sso_appAuth.asp",
        L"http://sms.sentinel/tindervale/FaqTindervale.asp",
        L"http://sms.sentinel/tindervale",
        L"http://sms.sentinel/mypage/phone_mod_200804.asp?job=color",
        L"http://login.sentinel/signup/kelvora/tindervale/signup0.asp?redir=http://client.sentinel/?Skin=",
        L"http://login.sentinel/logout/logout_tindervale.asp?redir=http://client.sentinel/?Skin=",
        L"http://client.sentinel/phoneinfo.asp",
        L"http://sms.sentinel/change/QandA.asp",
        L"http://client.sentinel/?Skin=",
    };
    static_assert(sizeof(expected) / sizeof(expected[0]) == 20, "one row per entry");
    // Entries 0 through 19 are passed by number rather than by name, so every value in that range
    // must be a valid entry, with no gap.
    for (int entry = 0; entry < 20; ++entry)
        EXPECT_EQ(DoGetAppInfo(static_cast<UserEnum_AppInfo>(entry)), CString(expected[entry])) << entry;
    // Pins Home as the last entry, at 19, so an entry inserted before it shifts the numbers and
    // fails this test instead of quietly misaligning the rows.
    EXPECT_EQ(static_cast<int>(UserEnum_AppInfo::Home), 19);
}

TEST(ServiceLinks, LinkKeysAndDisplayNames)
{
    // The last five rows show that the lookup needs the exact display name: a stray space, the key
    // itself or an English word all find nothing, and their entry field is never read.
    struct Case {
        const wchar_t* name;
        const wchar_t* key;  // empty: no such name
        UserEnum_AppInfo entry;
    } cases[] = {
        {L"놀로", L"Ico_Nollo", UserEnum_AppInfo::Nollo},
        {L"쇼핑", L"Ico_Shopping", UserEnum_AppInfo::Shopping},
        {L"영화", L"Ico_Movie", UserEnum_AppInfo::Movie},
        {L"만화", L"Ico_Cartoon", UserEnum_AppInfo::Cartoon},
        {L"게임", L"Ico_Game", UserEnum_AppInfo::Game},
        {L"짐바", L"Ico_Zimba", UserEnum_AppInfo::Zimba},
        {L"메일", L"Ico_Mail", UserEnum_AppInfo::Mail},
        {L"공개자료실", L"Ico_Pds", UserEnum_AppInfo::Pds},
        {L"음악", L"Ico_Music", UserEnum_AppInfo::Music},
        {L"재테크", L"Ico_Money", UserEnum_AppInfo::Money},
        {L"음악 ", L"", UserEnum_AppInfo::Home},
        {L" 음악", L"", UserEnum_AppInfo::Home},
        {L"", L"", UserEnum_AppInfo::Home},
        {L"Ico_Music", L"", UserEnum_AppInfo::Home},
        {L"music", L"", UserEnum_AppInfo::Home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<const wchar_t*>(c.name));
        EXPECT_EQ(GetLinkKeyByName(c.name), CString(c.key));
        // An empty key means the name was not found, so there is no link to follow back.
        if (!*c.key)
            continue;
        // The way back gives the same name and the address of the link's own entry.
        CString name, address;
        GetLinkByKey(c.key, name, address);
        EXPECT_EQ(name, CString(c.name));
        EXPECT_EQ(address, DoGetAppInfo(c.entry));
    }
}

TEST(ServiceLinks, UnknownKeyLeavesTheOutputsAlone)
{
    // The key match is exact and case-sensitive: "ico_music" differs only in case, "Ico_Music2"
    // only by a suffix, and a display name is not accepted as a key.
    for (const wchar_t* key : {L"Ico_Unknown", L"ico_music", L"Ico_Music2", L"음악", L""}) {
        // The outputs start with marker text, so a call that cleared or overwrote them instead of
        // leaving them shows up.
        CString name(L"before"), address(L"unchanged");
        GetLinkByKey(key, name, address);
        EXPECT_EQ(name, CString(L"before")) << key;
        EXPECT_EQ(address, CString(L"unchanged")) << key;
    }
}

TEST(ServiceLinks, EntryOutsideTheTableThrowsWithTheKoreanText)
{
    // 20 is one past Home, the last valid entry; -1 and 1000 cover negative and distant values,
    // and all of them must raise the same exception.
    for (int entry : {20, 21, -1, 1000}) {
        try {
            DoGetAppInfo(static_cast<UserEnum_AppInfo>(entry));
            // Reached only if the call returned normally; an exception of another type would
            // escape the catch and fail the test as well.
            ADD_FAILURE() << "no exception for " << entry;
        } catch (const CUserEnumException& e) {
            // The message is fixed text naming the enum and the function, not the bad value, so it
            // is identical for every entry tried.
            EXPECT_EQ(e.m_strMessage, CString(L"알 수 없는 타입 호출 - DoGetAppInfo(UserEnum_AppInfo::System info)"));
        }
    }
}
