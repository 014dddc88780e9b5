#include "core/ServiceLinks.h"

#include "Deployment.h"
#include "core/UserEnum.h"

const wchar_t kQuickLinkLimitText[] = L"최대 6개까지 선택 가능합니다.";

namespace {

// Ties the key kept in the settings file, the name the editors list and the service the link
// opens.
struct QuickLink {
    const wchar_t* key;
    const wchar_t* displayName;
    UserEnum_AppInfo entry;
};

// Looked up in this order; keys and names are unique, so at most one matches.
const QuickLink kQuickLinks[] = {
    {L"Ico_Nollo", L"놀로", UserEnum_AppInfo::Nollo},
    {L"Ico_Shopping", L"쇼핑", UserEnum_AppInfo::Shopping},
    {L"Ico_Movie", L"영화", UserEnum_AppInfo::Movie},
    {L"Ico_Cartoon", L"만화", UserEnum_AppInfo::Cartoon},
    {L"Ico_Game", L"게임", UserEnum_AppInfo::Game},
    {L"Ico_Zimba", L"짐바", UserEnum_AppInfo::Zimba},
    {L"Ico_Mail", L"메일", UserEnum_AppInfo::Mail},
    {L"Ico_Pds", L"공개자료실", UserEnum_AppInfo::Pds},
    {L"Ico_Music", L"음악", UserEnum_AppInfo::Music},
    {L"Ico_Money", L"재테크", UserEnum_AppInfo::Money},
};

// Every pathAndQuery starts with "/", so host and path join with no separator.
struct Address {
    const wchar_t* host;
    const wchar_t* pathAndQuery;
};

// Indexed by UserEnum_AppInfo. The redirect targets inside Signup and Logout
// are written unencoded, as the login pages expect.
const Address kAddresses[] = {
    {ORVYN_HOST_NOLLO, L"/"},
    {ORVYN_HOST_CARTOON, L"/free/"},
    {ORVYN_HOST_GAME, L"/"},
    {ORVYN_HOST_MONEY, L"/Default.html"},
    {ORVYN_HOST_MAIL, L"/"},
    {ORVYN_HOST_MOVIE, L"/freevod/"},
    {ORVYN_HOST_MUSIC, L"/TOP/index.asp"},
    {ORVYN_HOST_PDS, L"/"},
    {ORVYN_HOST_ZIMBA, L"/main/NNMain.asp"},
    {ORVYN_HOST_SHOPPING, L"/"},
    {ORVYN_HOST_LOGIN, L"/autosignup/autosignup0.asp"},
    {ORVYN_HOST_LOGIN, L"/sso_gateway/sso_appAuth.asp"},
    {ORVYN_HOST_SMS, L"/tindervale/FaqTindervale.asp"},
    {ORVYN_HOST_SMS, L"/tindervale"},
    {ORVYN_HOST_SMS, L"/mypage/phone_mod_200804.asp?job=color"},
    {ORVYN_HOST_LOGIN, L"/signup/kelvora/tindervale/signup0.asp?redir=http://" ORVYN_HOST_CLIENT L"/?Skin="},
    {ORVYN_HOST_LOGIN, L"/logout/logout_tindervale.asp?redir=http://" ORVYN_HOST_CLIENT L"/?Skin="},
    {ORVYN_HOST_CLIENT, L"/phoneinfo.asp"},
    {ORVYN_HOST_SMS, L"/change/QandA.asp"},
    {ORVYN_HOST_CLIENT, L"/?Skin="},
};

// Checks the count only: a new enumerator needs its row here, at the position of its value.
static_assert(sizeof(kAddresses) / sizeof(kAddresses[0]) == 20, "one address per UserEnum_AppInfo entry");

}  // namespace

CString DoGetAppInfo(UserEnum_AppInfo entry)
{
    // A negative value wraps to a large unsigned one, so this one test rejects both ends;
    // static_cast<UserEnum_AppInfo>(-1) gives 4294967295, which is not below 20, and throws.
    unsigned index = static_cast<unsigned>(entry);
    if (index >= sizeof(kAddresses) / sizeof(kAddresses[0]))
        throw CUserEnumException{L"알 수 없는 타입 호출 - DoGetAppInfo(UserEnum_AppInfo::System info)"};
    return CString(L"http://") + kAddresses[index].host + kAddresses[index].pathAndQuery;
}

CString GetLinkKeyByName(const CString& displayName)
{
    // Exact, case-sensitive match: "음악" gives "Ico_Music", and any other text gives an empty key.
    for (const QuickLink& link : kQuickLinks)
        if (displayName == link.displayName)
            return link.key;
    return CString();
}

void GetLinkByKey(const CString& key, CString& displayName, CString& address)
{
    for (const QuickLink& link : kQuickLinks) {
        if (key == link.key) {
            displayName = link.displayName;
            // Every table entry lies within kAddresses, so this call does not throw here.
            address = DoGetAppInfo(link.entry);
            return;
        }
    }
}
