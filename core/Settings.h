// The settings store: the profile file beside the program, the product's
// per-user registry key (read only) and the start at logon: a scheduled task,
// and an older version's machine-wide Run value, which still counts.
//
// Nothing is cached: every call opens, reads or writes, and closes, so a value
// written by one window is seen by the next read of any other.
#pragma once

#include <windows.h>

#include <vector>

#include "core/UserEnum.h"
#include "framework/CString.h"

using CStringArray = std::vector<CString>;

// A private-profile file accessor that lives for one operation.
class CIniFile {
public:
    CIniFile() = default;
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    void SetFileName(const CString& path) { m_strFileName = path; }
    // At most 254 characters; empty when the file, section or key is missing.
    CString ReadString(const CString& key, const CString& section);
    BOOL WriteString(const CString& value, const CString& key, const CString& section);

    int GetLastResult() const { return m_nLastResult; }

private:
    CString m_strFileName;
    int m_nLastResult = 0;
};

// Defaults and limits of the stored values, here and nowhere else.
constexpr wchar_t kDefaultSkin[] = L"TypeA";   // no "CurrentSkin" stored, and the logged-out look
constexpr int kOpaque = 255;                    // no "Opacity" stored
constexpr int kLeastOpacity = 30;               // the opacity sliders' lower limit
constexpr int kLeastStartOpacity = 10;          // a stored value below it is taken as opaque
constexpr int kMostShownQuickLinks = 6;         // the quick-link bar's buttons

extern const wchar_t kSettingsFile[];      // ".\OrvynMain.ini"
extern const wchar_t kSettingsSection[];   // "UserSetting"
extern const wchar_t kProgramCaption[];    // the window title, tray tip and box caption

CString ReadUserSetting(UserEnum_UserSetting kind);
void WriteUserSetting(UserEnum_UserSetting kind, const CString& value);

// What one operation of a window takes from the settings file, read once
// and passed down. Nothing is kept between operations: a value another
// window writes is seen by the next operation's read.
struct CUserSettings {
    CString skin;                  // "CurrentSkin"
    int topMost = 0;               // "TopMost", as stored: 1 is on
    int opacity = kOpaque;         // "Opacity", as stored (the slider's position)
    CStringArray shownLinks;       // link keys in display order
    CStringArray hiddenLinks;

    // The opacity a window takes: a value too low to see the window by is
    // taken as opaque.
    int WindowOpacity() const noexcept { return opacity < kLeastStartOpacity ? kOpaque : opacity; }
    bool IsTopMost() const noexcept { return topMost == 1; }

    static CUserSettings Read();
};

POINT ReadStartUpPosition();
void WriteStartUpPosition(int x, int y);

// Link keys in display order; the defaults when any of the ten entries is missing.
void ReadQuickLinks(CStringArray& shown, CStringArray& hidden);
// Takes Korean display names, as the editors list them.
void WriteQuickLinks(const CStringArray& shownNames, const CStringArray& hiddenNames);

// True when the logon task exists or an older version's Run value is there.
bool IsRunAtStartup();
// Registers or removes the logon task, and removes the old Run value (turning
// on removes it only once the task is in place). False when the change could
// not be made; a failed "on" leaves everything as it was.
bool SetRunAtStartup(bool on);

bool ReadProgramValue(const CString& name, CString& out);
CString GetProgramFolder();

// A decimal parse that stops at the first non-digit; 0 for empty or non-numeric text.
int ParseDecimal(const CString& text);
