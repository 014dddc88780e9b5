// The service addresses the program opens and the ten quick links.
#pragma once

#include "framework/CString.h"

enum class UserEnum_AppInfo {
    Nollo = 0,
    Cartoon = 1,
    Game = 2,
    Money = 3,
    Mail = 4,
    Movie = 5,
    Music = 6,
    Pds = 7,
    Zimba = 8,
    Shopping = 9,
    AutoSignup = 10,
    SsoAppAuth = 11,
    Faq = 12,
    ServiceZone = 13,
    PhoneColor = 14,
    Signup = 15,     // completed by the caller with the current skin name
    Logout = 16,     // likewise
    PhoneInfo = 17,
    QandA = 18,
    Home = 19,       // likewise
};

// The full address of an entry; an entry outside the enumeration raises
// CUserEnumException.
CString DoGetAppInfo(UserEnum_AppInfo entry);

// Shown when a user picks more links than the bar holds.
extern const wchar_t kQuickLinkLimitText[];

// The link key of a Korean display name ("음악" gives "Ico_Music"), or empty.
CString GetLinkKeyByName(const CString& displayName);

// For a known key sets both outputs; for an unknown key leaves them alone.
void GetLinkByKey(const CString& key, CString& displayName, CString& address);
