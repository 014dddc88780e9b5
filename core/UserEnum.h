// Named settings kinds and the error raised for a kind that does not exist.
#pragma once

#include "framework/CString.h"

// Single-valued settings; the enumerator names are the profile key names.
enum class UserEnum_UserSetting { CurrentSkin = 0, TopMost = 1, Opacity = 2 };

// Raised for a settings kind or service entry outside its enumeration: a
// programming error, never caught by the program.
struct CUserEnumException {
    CString m_strMessage;
};
