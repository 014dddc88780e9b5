// The settings store against Wine's real profile files and registry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/PlatformUtil.h"
#include "core/Settings.h"
#include "tests/support/FakeTaskScheduler.h"
#include "tests/support/TestSupport.h"

using namespace testing_support;

namespace {

// Each test runs with a fresh folder as the current directory, so the
// store's ".\OrvynMain.ini" is the test's own file.
class SettingsStore : public ::testing::Test {
protected:
    // Declared before cwd so that the folder exists when cwd switches into it; members are
    // destroyed in reverse order, so the old directory is restored before the folder goes.
    TempDir dir;
    ScopedCurrentDirectory cwd{dir.Path()};

    // Writes the bytes exactly as given, so a test controls line endings and malformed content;
    // this is the file the store opens as ".\OrvynMain.ini".
    bool WriteIni(const std::string& body) { return WriteTextFile(dir.File(L"OrvynMain.ini"), body); }
    std::string Ini() { return ReadTextFile(dir.File(L"OrvynMain.ini")); }
};

// Builds the keys QuickLink0 to count-1, each holding a flag followed by "Ico_<i>"; the first four
// get firstFlag and the rest "F". For example, count 2 gives
// "QuickLink0=TIco_0\r\nQuickLink1=TIco_1\r\n".
std::string QuickLinkLines(int count, const char* firstFlag = "T")
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "QuickLink" + std::to_string(i) + "=" + (i < 4 ? firstFlag : "F") + "Ico_" + std::to_string(i) + "\r\n";
    return lines;
}

// Appends "|" after every item, so an empty item still shows as "||" and an empty array gives an
// empty string.
std::wstring Joined(const CStringArray& items)
{
    std::wstring text;
    for (const CString& item : items)
        text += std::wstring(item.GetString()) + L"|";
    return text;
}

// Going by the cases below, this is what ReadQuickLinks returns whenever the file does not hold a
// usable set of ten keys.
const wchar_t kDefaultShown[] = L"Ico_Movie|Ico_Cartoon|Ico_Game|Ico_Money|";
const wchar_t kDefaultHidden[] = L"Ico_Nollo|Ico_Shopping|Ico_Zimba|Ico_Mail|Ico_Pds|Ico_Music|";

}  // namespace

TEST_F(SettingsStore, QuickLinkLists)
{
    struct Case {
        const char* name;
        std::string ini;
        const wchar_t* shown;
        const wchar_t* hidden;
    };
    // Each replacement below swaps one 17-character line of the form "QuickLinkN=XIco_N", without
    // its CRLF, for a variant.
    std::string tAlone = QuickLinkLines(10);
    // QuickLink3 keeps its "T" flag with nothing after it, which reads back as an empty shown
    // item.
    tAlone.replace(tAlone.find("QuickLink3=TIco_3"), 17, "QuickLink3=T");
    std::string lowerT = QuickLinkLines(10);
    // A lower-case flag does not count as shown: Ico_1 moves to the hidden list, leaving three
    // shown items and seven hidden ones.
    lowerT.replace(lowerT.find("QuickLink1=TIco_1"), 17, "QuickLink1=tIco_1");
    std::string gap = QuickLinkLines(10);
    gap.replace(gap.find("QuickLink5=FIco_5"), 17, "QuickLink5=");
    // The defaults come back with no file, with only nine keys, with an empty value, or with the
    // keys under another section; only ten non-empty keys under [UserSetting] are used.
    const Case cases[] = {
        {"no file", "", kDefaultShown, kDefaultHidden},
        {"all ten", "[UserSetting]\r\n" + QuickLinkLines(10), L"Ico_0|Ico_1|Ico_2|Ico_3|",
         L"Ico_4|Ico_5|Ico_6|Ico_7|Ico_8|Ico_9|"},
        {"nine keys", "[UserSetting]\r\n" + QuickLinkLines(9), kDefaultShown, kDefaultHidden},
        {"an empty entry", "[UserSetting]\r\n" + gap, kDefaultShown, kDefaultHidden},
        {"T alone", "[UserSetting]\r\n" + tAlone, L"Ico_0|Ico_1|Ico_2||", L"Ico_4|Ico_5|Ico_6|Ico_7|Ico_8|Ico_9|"},
        {"lower-case t", "[UserSetting]\r\n" + lowerT, L"Ico_0|Ico_2|Ico_3|",
         L"Ico_1|Ico_4|Ico_5|Ico_6|Ico_7|Ico_8|Ico_9|"},
        {"other section", "[Other]\r\n" + QuickLinkLines(10), kDefaultShown, kDefaultHidden},
    };
    for (const Case& item : cases) {
        ::DeleteFileW(dir.File(L"OrvynMain.ini"));
        if (!item.ini.empty()) {
            ASSERT_TRUE(WriteIni(item.ini));
        }
        // The outputs start non-empty and no expected string contains "stale", so the read must
        // clear them before filling them.
        CStringArray shown{L"stale"}, hidden{L"stale"};
        ReadQuickLinks(shown, hidden);
        EXPECT_EQ(Joined(shown), item.shown) << item.name;
        EXPECT_EQ(Joined(hidden), item.hidden) << item.name;
    }
}

TEST_F(SettingsStore, WritingFourShownAndSixHiddenRewritesAllTenKeys)
{
    // QuickLink9 holds a stale value that must be overwritten, while QuickLink10 lies beyond the
    // ten keys that are written.
    ASSERT_TRUE(WriteIni("[UserSetting]\r\nQuickLink9=Tstale\r\nQuickLink10=Tkept\r\n"));
    // The lists are given as display names; each is stored as its link key behind a "T" or "F"
    // flag, shown names first, in the order given.
    WriteQuickLinks({L"음악", L"영화", L"쇼핑", L"재테크"},
                    {L"놀로", L"만화", L"게임", L"짐바", L"메일", L"공개자료실"});
    // Reads the file back through the INI class, not through ReadQuickLinks, so the raw stored
    // values with their flags are what gets checked.
    CIniFile ini;
    ini.SetFileName(L".\\OrvynMain.ini");
    const wchar_t* expected[] = {L"TIco_Music", L"TIco_Movie",   L"TIco_Shopping", L"TIco_Money",
                                 L"FIco_Nollo", L"FIco_Cartoon", L"FIco_Game",     L"FIco_Zimba",
                                 L"FIco_Mail",  L"FIco_Pds"};
    for (int i = 0; i < 10; ++i) {
        CString key;
        key.Format(L"QuickLink%d", i);
        EXPECT_STREQ(ini.ReadString(key, L"UserSetting"), expected[i]) << i;
    }
    // Keys beyond the lists are left as they were.
    EXPECT_STREQ(ini.ReadString(L"QuickLink10", L"UserSetting"), L"Tkept");

    CStringArray shown, hidden;
    ReadQuickLinks(shown, hidden);
    // The read returns the keys in their stored order, not in the default order.
    EXPECT_EQ(Joined(shown), L"Ico_Music|Ico_Movie|Ico_Shopping|Ico_Money|");

    // A display name without a key writes the bare flag.
    WriteQuickLinks({L"없는 이름"}, {});
    // Only one shown name is given and it has no key, so QuickLink0 becomes "T" alone; the other
    // keys are not checked after this write.
    EXPECT_STREQ(ini.ReadString(L"QuickLink0", L"UserSetting"), L"T");
}

TEST_F(SettingsStore, UserSettingsAndTheirDefaults)
{
    struct Case {
        const char* ini;
        UserEnum_UserSetting kind;
        const wchar_t* expected;
    };
    std::string longValue(300, 'x');
    std::string longIni = "[UserSetting]\r\nTopMost=" + longValue + "\r\n";
    // An empty or missing value falls back to a default ("TypeA", "255", or empty for TopMost),
    // while any non-empty text, even a relative path or a non-number, comes back exactly as
    // stored.
    const Case cases[] = {
        {"", UserEnum_UserSetting::CurrentSkin, L"TypeA"},
        {"[UserSetting]\r\nCurrentSkin=\r\n", UserEnum_UserSetting::CurrentSkin, L"TypeA"},
        {"[UserSetting]\r\nCurrentSkin=TypeC\r\n", UserEnum_UserSetting::CurrentSkin, L"TypeC"},
        {"[UserSetting]\r\nCurrentSkin=..\\..\\x\r\n", UserEnum_UserSetting::CurrentSkin, L"..\\..\\x"},
        {"", UserEnum_UserSetting::Opacity, L"255"},
        {"[UserSetting]\r\nOpacity=\r\n", UserEnum_UserSetting::Opacity, L"255"},
        {"[UserSetting]\r\nOpacity=abc\r\n", UserEnum_UserSetting::Opacity, L"abc"},
        {"", UserEnum_UserSetting::TopMost, L""},
        {"[UserSetting]\r\nTopMost=1\r\n", UserEnum_UserSetting::TopMost, L"1"},
    };
    for (const Case& item : cases) {
        // WriteIni replaces the whole file, so each case starts from its own content alone.
        ASSERT_TRUE(WriteIni(item.ini));
        EXPECT_STREQ(ReadUserSetting(item.kind), item.expected) << item.ini;
    }

    // A 300-character value reads back as its first 254 characters.
    ASSERT_TRUE(WriteIni(longIni));
    // Compared as std::wstring so that the length is checked along with the characters.
    EXPECT_EQ(std::wstring(ReadUserSetting(UserEnum_UserSetting::TopMost).GetString()), std::wstring(254, L'x'));
}

TEST_F(SettingsStore, WritesAreSeenByTheNextRead)
{
    WriteUserSetting(UserEnum_UserSetting::CurrentSkin, L"TypeH");
    WriteUserSetting(UserEnum_UserSetting::Opacity, L"128");
    WriteUserSetting(UserEnum_UserSetting::TopMost, L"0");
    EXPECT_STREQ(ReadUserSetting(UserEnum_UserSetting::CurrentSkin), L"TypeH");
    EXPECT_STREQ(ReadUserSetting(UserEnum_UserSetting::Opacity), L"128");
    EXPECT_STREQ(ReadUserSetting(UserEnum_UserSetting::TopMost), L"0");
    // The section header in the file shows that the writes reached the file itself.
    EXPECT_NE(Ini().find("[UserSetting]"), std::string::npos);
}

TEST_F(SettingsStore, UnknownKindRaisesTheKoreanText)
{
    // A value the store does not know; the cast passes it through the enum type.
    auto unknown = static_cast<UserEnum_UserSetting>(7);
    try {
        ReadUserSetting(unknown);
        FAIL() << "no exception";
    } catch (const CUserEnumException& error) {
        EXPECT_STREQ(error.m_strMessage, L"알 수 없는 enum Type입니다.");
    }
    // The write must throw as well, and the next check shows that it does so before any file is
    // created.
    EXPECT_THROW(WriteUserSetting(unknown, L"x"), CUserEnumException);
    EXPECT_FALSE(FileExists(dir.File(L"OrvynMain.ini")));
}

TEST_F(SettingsStore, StartUpPosition)
{
    struct Case {
        const char* ini;
        LONG x, y;
    };
    // A missing key reads as 0, and a value is parsed from its leading digits, so "12abc" gives 12
    // and "abc" gives 0.
    const Case cases[] = {
        {"", 0, 0},
        {"[UserSetting]\r\nStartUpPositionX=120\r\nStartUpPositionY=-35\r\n", 120, -35},
        {"[UserSetting]\r\nStartUpPositionX=12abc\r\nStartUpPositionY=abc\r\n", 12, 0},
    };
    for (const Case& item : cases) {
        ASSERT_TRUE(WriteIni(item.ini));
        POINT point = ReadStartUpPosition();
        EXPECT_EQ(point.x, item.x) << item.ini;
        EXPECT_EQ(point.y, item.y) << item.ini;
    }
    // Negative coordinates must survive the write and read back unchanged.
    WriteStartUpPosition(-1200, 340);
    POINT point = ReadStartUpPosition();
    EXPECT_EQ(point.x, -1200);
    EXPECT_EQ(point.y, 340);
}

TEST_F(SettingsStore, AHostileFileReadsAsDefaults)
{
    std::string junk;
    // Produces 70,000 bytes; because of the added 1, every byte falls between 1 and 251, so none
    // of them is NUL.
    for (int i = 0; i < 70000; ++i)
        junk += static_cast<char>((i * 7919) % 251 + 1);
    // The header lacks its closing bracket and "QuickLink0" has its "=" on the following line, so
    // neither a section nor a key can be read from this tail.
    ASSERT_TRUE(WriteIni(junk + "\r\n[UserSetting\r\nQuickLink0\r\n=TIco_Movie"));
    CStringArray shown, hidden;
    ReadQuickLinks(shown, hidden);
    EXPECT_EQ(Joined(shown), kDefaultShown);
    EXPECT_STREQ(ReadUserSetting(UserEnum_UserSetting::CurrentSkin), L"TypeA");
}

namespace {


// The Task Scheduler stand-in on this thread, as the UI thread's apartment
// would reach it.
struct StandInScheduler {
    // Joins this thread to a single-threaded apartment, and uninitialises only if that join
    // succeeded, so the calls stay balanced.
    struct Apartment {
        Apartment() : hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
        ~Apartment()
        {
            if (SUCCEEDED(hr))
                ::CoUninitialize();
        }
        HRESULT hr;
    };
    // Runs before the members are destroyed and removes any old Run value the test left behind.
    ~StandInScheduler() { DeleteOldRunValue(); }
    Apartment apartment;  // outlives the registration
    CFakeTaskScheduler scheduler;
};

}  // namespace

TEST(RegistrySettings, RunAtStartup)
{
    StandInScheduler standIn;
    ASSERT_TRUE(standIn.scheduler.IsRegistered());
    ASSERT_TRUE(SetRunAtStartup(true));
    EXPECT_TRUE(IsRunAtStartup());

    // The task runs this program by its full path; the Run value is not used.
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    ASSERT_TRUE(standIn.scheduler.HasTask(L"Tindervale"));
    const FakeTaskDefinition& task = standIn.scheduler.Task(L"Tindervale");
    ASSERT_EQ(task.actions.size(), 1u);
    // The path is wrapped in double quotes, so a path containing spaces stays a single command.
    EXPECT_EQ(task.actions[0].path, L"\"" + std::wstring(module) + L"\"");
    EXPECT_FALSE(OldRunValueExists());

    ASSERT_TRUE(SetRunAtStartup(false));
    EXPECT_FALSE(IsRunAtStartup());
    EXPECT_FALSE(standIn.scheduler.HasTask(L"Tindervale"));
}

TEST(RegistrySettings, RunValueLongerThanTheReadBufferCountsAsAbsent)
{
    StandInScheduler standIn;
    std::wstring longPath = L"C:\\" + std::wstring(130, L'a') + L"\\OrvynMain.exe";
    // The path is 3 + 130 + 14 = 147 characters, more than the 126 that an old Run value may have
    // and still be read.
    ASSERT_TRUE(WriteOldRunValue(longPath));
    EXPECT_FALSE(IsRunAtStartup());
    EXPECT_EQ(standIn.scheduler.State().calls.size(), 3u);  // the task was asked for
}

// Run in a copy of this program by the test below; the environment says
// whether an older version's Run value with the copy's own path should count.
TEST(RegistrySettings, DISABLED_RunAtStartupFromThisCopy)
{
    wchar_t expected[2] = {};
    // A two-character buffer holds one character and its terminator, so a return of 1 means the
    // variable holds exactly one character, "1" or "0".
    ASSERT_EQ(::GetEnvironmentVariableW(L"ORVYN_RUN_EXPECTED", expected, 2), 1u);
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    StandInScheduler standIn;
    ASSERT_TRUE(standIn.scheduler.IsRegistered());
    ASSERT_TRUE(WriteOldRunValue(self));
    // Whether the old value counts depends on whether this copy's path fits the read buffer, which
    // the parent passes in through the environment.
    EXPECT_EQ(IsRunAtStartup(), expected[0] == L'1');

    // The task has no such limit: any path the program can have goes into it whole.
    ASSERT_TRUE(SetRunAtStartup(true));
    EXPECT_TRUE(IsRunAtStartup());
    // Turning the setting on removes the old Run value.
    EXPECT_FALSE(OldRunValueExists());
    ASSERT_TRUE(standIn.scheduler.HasTask(L"Tindervale"));
    ASSERT_EQ(standIn.scheduler.Task(L"Tindervale").actions.size(), 1u);
    EXPECT_EQ(standIn.scheduler.Task(L"Tindervale").actions[0].path, L"\"" + std::wstring(self) + L"\"");
}

TEST(RegistrySettings, AnOldRunValueCountsForProgramPathsUpTo126Characters)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // 126 characters and the terminator are 254 bytes and fit the 255-byte read; 127 do not.
    for (int pathLength : {126, 127}) {
        TempDir dir;
        // The padding makes the copy's full path exactly pathLength: the temp folder, the padding
        // folder and "\t.exe", with the 7-character literal covering both separators and "t.exe".
        const int padding = pathLength - dir.Path().GetLength() - static_cast<int>(wcslen(L"\\\\t.exe"));
        ASSERT_GT(padding, 0);
        CString folder = dir.File(CString(L'd', padding));
        ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
        CString copy = folder + L"\\t.exe";
        // Guards the arithmetic above: the copy's path must be exactly the length under test.
        ASSERT_EQ(copy.GetLength(), pathLength);
        ASSERT_TRUE(CopyFileTo(self, copy));

        ::SetEnvironmentVariableW(L"ORVYN_RUN_EXPECTED", pathLength <= 126 ? L"1" : L"0");
        const char* childTest = "RegistrySettings.DISABLED_RunAtStartupFromThisCopy";
        ChildTestRun run = RunTestInChild(copy, childTest);
        ::SetEnvironmentVariableW(L"ORVYN_RUN_EXPECTED", nullptr);
        EXPECT_EQ(run.exitCode, 0) << pathLength;
        // The child's output must contain gtest's passed line for that test, which shows that the
        // disabled test actually ran in the child and passed.
        EXPECT_EQ(run.ran, PassedLine(childTest)) << pathLength;
    }
}

TEST(RegistrySettings, ProgramValues)
{
    const wchar_t programKey[] = L"SOFTWARE\\Tindervale";
    // Start without the key when nobody else keeps values there.
    ::RegDeleteKeyW(HKEY_CURRENT_USER, programKey);

    CString out = L"stale";
    // With the key absent, the test expects true and an emptied output, whereas a missing value
    // under an existing key gives false.
    bool keyAbsent = ReadProgramValue(L"PGroup", out);
    EXPECT_TRUE(keyAbsent);
    EXPECT_TRUE(out.IsEmpty());

    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyW(HKEY_CURRENT_USER, programKey, &key), ERROR_SUCCESS);
    const wchar_t group[] = L"그룹A";
    ::RegSetValueExW(key, L"PGroup", 0, REG_SZ, reinterpret_cast<const BYTE*>(group), sizeof(group));
    std::wstring tooLong(200, L'z');
    // 127 characters and the terminator fill the 256 bytes exactly; 128 do not fit.
    std::wstring longest(127, L'y'), oneTooMany(128, L'y');
    ::RegSetValueExW(key, L"PLongest", 0, REG_SZ, reinterpret_cast<const BYTE*>(longest.c_str()),
                     static_cast<DWORD>((longest.size() + 1) * sizeof(wchar_t)));
    ::RegSetValueExW(key, L"POneTooMany", 0, REG_SZ, reinterpret_cast<const BYTE*>(oneTooMany.c_str()),
                     static_cast<DWORD>((oneTooMany.size() + 1) * sizeof(wchar_t)));
    ::RegSetValueExW(key, L"PFlag", 0, REG_SZ, reinterpret_cast<const BYTE*>(tooLong.c_str()),
                     static_cast<DWORD>((tooLong.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);

    struct Case {
        const wchar_t* name;
        bool result;
        const wchar_t* text;
    };
    // A value fits only if its bytes, terminator included, come to at most 256: 127 characters
    // give 256, 128 give 258 and 200 give 402; a value that does not fit gives false and an empty
    // output.
    const Case cases[] = {
        {L"PGroup", true, L"그룹A"},
        {L"PFlag", false, L""},      // longer than 256 bytes
        {L"PLongest", true, longest.c_str()},
        {L"POneTooMany", false, L""},
        {L"Missing", false, L""},
    };
    for (const Case& item : cases) {
        out = L"stale";
        EXPECT_EQ(ReadProgramValue(item.name, out), item.result) << item.name;
        EXPECT_STREQ(out, item.text) << item.name;
    }
    // Removes only the values this test created and leaves the key in place for any other values.
    DeleteRegValue(HKEY_CURRENT_USER, programKey, L"PGroup");
    DeleteRegValue(HKEY_CURRENT_USER, programKey, L"PFlag");
    DeleteRegValue(HKEY_CURRENT_USER, programKey, L"PLongest");
    DeleteRegValue(HKEY_CURRENT_USER, programKey, L"POneTooMany");
}

TEST(PlatformUtil, ProgramFolderIsTheExecutablesFolder)
{
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString folder = GetProgramFolder();
    // The folder is the module path up to its last backslash: the next character is the backslash,
    // and no further backslash follows it.
    EXPECT_EQ(CString(module).Left(folder.GetLength()), folder);
    EXPECT_EQ(CString(module)[folder.GetLength()], L'\\');
    EXPECT_EQ(CString(module).Mid(folder.GetLength() + 1).Find(L'\\'), -1);
}

// Run in a copy of this program with a planted "sensapi.dll" beside it.
TEST(PlatformUtil, DISABLED_NetworkProbeInThisCopy)
{
    // Called only so that the probe loads whichever library it uses; its result is not checked.
    IsNetworkUp();
    // The system's own library answered.
    HMODULE sens = ::GetModuleHandleW(L"sensapi.dll");
    ASSERT_NE(sens, nullptr);
    wchar_t loaded[MAX_PATH] = {}, system[MAX_PATH] = {};
    ::GetModuleFileNameW(sens, loaded, MAX_PATH);
    ::GetSystemDirectoryW(system, MAX_PATH);
    // Compared without regard to case; a match means the system directory's copy was loaded, not
    // the one placed beside the executable.
    EXPECT_EQ(CString(loaded).CompareNoCase(CString(system) + L"\\sensapi.dll"), 0) << loaded;
}

TEST(PlatformUtil, DISABLED_BareNameLoadInThisCopy)
{
    // The parent expects this bare-name load to pick up the planted copy, which shows that the
    // plant is found where it sits.
    EXPECT_NE(::LoadLibraryW(L"sensapi.dll"), nullptr);
}

TEST(PlatformUtil, NetworkProbeIgnoresALibraryPlantedBesideTheProgram)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    struct Case {
        const char* childTest;
        bool plantLoaded;
    } cases[] = {
        {"PlatformUtil.DISABLED_BareNameLoadInThisCopy", true},  // the plant works where it is
        {"PlatformUtil.DISABLED_NetworkProbeInThisCopy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.childTest);
        TempDir dir;
        ASSERT_TRUE(CopyFileTo(self, dir.File(L"t.exe")));
        // The planted library writes a marker file beside itself when it is loaded, and the last
        // check looks for that file.
        ASSERT_TRUE(CopyFileTo(TestBinFolder() + L"\\planted\\sensapi.dll", dir.File(L"sensapi.dll")));
        ChildTestRun run = RunTestInChild(dir.File(L"t.exe"), c.childTest);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.ran, PassedLine(c.childTest));
        // The marker must appear only for the bare-name load; when the network probe runs, it must
        // not.
        EXPECT_EQ(FileExists(dir.File(L"planted-sensapi-loaded.txt")), c.plantLoaded);
    }
}

TEST(PlatformUtil, WindowAlphaMakesTheWindowLayered)
{
    // WS_EX_TOOLWINDOW is set from the start so that a later check can show the layered style was
    // added to it rather than replacing it.
    HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"alpha", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                    nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SetWindowAlpha(window, 77));
    // The layered style joins the window's own extended styles.
    DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    BYTE alpha = 0;
    DWORD flags = 0;
    // Reads back the attributes to confirm both the alpha of 77 and the LWA_ALPHA flag were set.
    ASSERT_TRUE(::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 77);
    EXPECT_EQ(flags & LWA_ALPHA, static_cast<DWORD>(LWA_ALPHA));
    ::DestroyWindow(window);

    // A window that is gone: the style change reports an error.
    EXPECT_FALSE(SetWindowAlpha(window, 77));
}
