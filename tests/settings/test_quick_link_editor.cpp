// The quick-link page of the real settings dialog: moving links between and
// within the two lists, the limit of six, and what is saved.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/settings/SettingDialogFixture.h"

using namespace settings_test;

namespace {

using Texts = std::vector<std::wstring>;

// One scripted action: select a text in the hidden or the shown list, or press the button with the
// given id.
struct Act {
    enum Kind { SelectHidden, SelectShown, Press } kind;
    const wchar_t* text;
    int id;
};
Act Hidden(const wchar_t* text) { return {Act::SelectHidden, text, 0}; }
Act Shown(const wchar_t* text) { return {Act::SelectShown, text, 0}; }
// Presses carry no text and selections no id.
const Act kAdd{Act::Press, nullptr, IDC_SET_ADD};
const Act kRemove{Act::Press, nullptr, IDC_SET_REMOVE};
const Act kUp{Act::Press, nullptr, IDC_SET_UP};
const Act kDown{Act::Press, nullptr, IDC_SET_DOWN};

// The UTF-8 text of the box shown when a seventh link is refused; Wide converts it before it is
// compared with the recorded texts.
const char kLimitMessage[] = "최대 6개까지 선택 가능합니다.";

// Numbers the values from 0 in the order given, one key per line: Store({"A", "B"}) gives
// "QuickLink0=A\r\nQuickLink1=B\r\n".
std::string Store(std::initializer_list<const char*> values)
{
    std::string lines;
    int i = 0;
    for (const char* value : values)
        lines += "QuickLink" + std::to_string(i++) + "=" + value + "\r\n";
    return lines;
}

// Converts through a 128-character buffer, which holds kLimitMessage.
std::wstring Wide(const char* utf8)
{
    wchar_t buffer[128] = {};
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer, 128);
    return buffer;
}

}  // namespace

TEST_F(SettingDialogTest, QuickLinkEditor)
{
    // In the stored values a leading T or F marks a link shown or hidden and the rest names it;
    // this store shows seven, one over the limit.
    const std::string sevenShown = Store({"TIco_Movie", "TIco_Cartoon", "TIco_Game", "TIco_Money", "TIco_Nollo",
                                          "TIco_Shopping", "TIco_Zimba", "FIco_Mail", "FIco_Pds", "FIco_Music"});
    // The third link names a key the dialog does not know, and links five to seven are hidden.
    const std::string unknownKey = Store({"TIco_Movie", "TIco_Cartoon", "TIco_Bogus", "TIco_Money", "FIco_Nollo",
                                          "FIco_Shopping", "FIco_Zimba", "FIco_Mail", "FIco_Pds", "FIco_Music"});
    // A single shown link, so one remove leaves the shown list empty.
    const std::string onlyMusic = Store({"TIco_Music", "FIco_Movie", "FIco_Cartoon", "FIco_Game", "FIco_Money",
                                         "FIco_Nollo", "FIco_Shopping", "FIco_Zimba", "FIco_Mail", "FIco_Pds"});
    // One scenario: what to store, what to do, and what the lists, their selections, the limit
    // boxes and the store hold afterwards; a selection of -1 means none. In the first case the
    // defaults show four links, two adds reach six, the third add is refused with one box, and the
    // hidden list keeps its first row selected.
    struct Case {
        const char* name;
        std::string store;  // empty: the defaults
        std::vector<Act> acts;
        Texts shown;
        int shownSelection;
        Texts hidden;
        int hiddenSelection;
        int limitMessages;
        bool ok;             // end with OK (else Cancel)
        bool changed;
        Texts saved;         // QuickLink0..9 after the run, when given
    } cases[] = {
        {"defaults, add 쇼핑 and 음악, a seventh is refused", "",
         {Hidden(L"쇼핑"), kAdd, Hidden(L"음악"), kAdd, Hidden(L"놀로"), kAdd},
         {L"영화", L"만화", L"게임", L"재테크", L"쇼핑", L"음악"}, 5,
         {L"놀로", L"짐바", L"메일", L"공개자료실"}, 0, 1, true, true,
         {L"TIco_Movie", L"TIco_Cartoon", L"TIco_Game", L"TIco_Money", L"TIco_Shopping", L"TIco_Music",
          L"FIco_Nollo", L"FIco_Zimba", L"FIco_Mail", L"FIco_Pds"}},
        {"removing the last selects the new last", "", {Shown(L"재테크"), kRemove},
         {L"영화", L"만화", L"게임"}, 2,
         {L"놀로", L"쇼핑", L"짐바", L"메일", L"공개자료실", L"음악", L"재테크"}, 6, 0, true, true,
         {L"TIco_Movie", L"TIco_Cartoon", L"TIco_Game", L"FIco_Nollo", L"FIco_Shopping", L"FIco_Zimba",
          L"FIco_Mail", L"FIco_Pds", L"FIco_Music", L"FIco_Money"}},
        {"removing from the middle selects the one that took its place", "", {Shown(L"만화"), kRemove},
         {L"영화", L"게임", L"재테크"}, 1,
         {L"놀로", L"쇼핑", L"짐바", L"메일", L"공개자료실", L"음악", L"만화"}, 6, 0, false, true, {}},
        {"removing the only one leaves no selection; removing again does nothing", onlyMusic, {kRemove, kRemove},
         {}, -1,
         {L"영화", L"만화", L"게임", L"재테크", L"놀로", L"쇼핑", L"짐바", L"메일", L"공개자료실", L"음악"}, 9, 0, true,
         true,
         {L"FIco_Movie", L"FIco_Cartoon", L"FIco_Game", L"FIco_Money", L"FIco_Nollo", L"FIco_Shopping",
          L"FIco_Zimba", L"FIco_Mail", L"FIco_Pds", L"FIco_Music"}},
        {"the first up and the last down do nothing", "", {Shown(L"영화"), kUp, Shown(L"재테크"), kDown},
         {L"영화", L"만화", L"게임", L"재테크"}, 3,
         {L"놀로", L"쇼핑", L"짐바", L"메일", L"공개자료실", L"음악"}, 0, 0, false, true, {}},
        {"up and down carry the selection", "", {Shown(L"게임"), kUp, kDown, kDown},
         {L"영화", L"만화", L"재테크", L"게임"}, 3,
         {L"놀로", L"쇼핑", L"짐바", L"메일", L"공개자료실", L"음악"}, 0, 0, true, true,
         {L"TIco_Movie", L"TIco_Cartoon", L"TIco_Money", L"TIco_Game", L"FIco_Nollo", L"FIco_Shopping",
          L"FIco_Zimba", L"FIco_Mail", L"FIco_Pds", L"FIco_Music"}},
        {"seven stored links are shown; adding is refused until fewer than six", sevenShown,
         {kAdd, Shown(L"짐바"), kRemove, kAdd},
         {L"영화", L"만화", L"게임", L"재테크", L"놀로", L"쇼핑"}, 5,
         {L"메일", L"공개자료실", L"음악", L"짐바"}, 3, 2, false, true, {}},
        {"a refused add alone changes nothing", sevenShown, {kAdd},
         {L"영화", L"만화", L"게임", L"재테크", L"놀로", L"쇼핑", L"짐바"}, 0,
         {L"메일", L"공개자료실", L"음악"}, 0, 1, false, false, {}},
        {"an unknown key is an empty entry, saved as the bare flag", unknownKey, {},
         {L"영화", L"만화", L"", L"재테크"}, 0,
         {L"놀로", L"쇼핑", L"짐바", L"메일", L"공개자료실", L"음악"}, 0, 0, true, false,
         {L"TIco_Movie", L"TIco_Cartoon", L"T", L"TIco_Money", L"FIco_Nollo", L"FIco_Shopping", L"FIco_Zimba",
          L"FIco_Mail", L"FIco_Pds", L"FIco_Music"}},
    };
    // Each case writes its own store and builds a fresh dialog, so nothing carries over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteIni(c.store));
        CSettingDlg dialog(&m_owner);
        std::vector<std::function<void()>> steps;
        // Stays true only if every selection step found its text in its list.
        bool selected = true;
        for (const Act& act : c.acts)
            steps.push_back([&dialog, &selected, act] {
                if (act.kind == Act::Press)
                    Command(dialog, act.id);
                else
                    selected = SelectText(dialog, act.kind == Act::SelectHidden ? IDC_SET_LIST_HIDDEN : IDC_SET_LIST_SHOWN,
                                          act.text) && selected;
            });
        Texts shown, hidden;
        // -2 differs from -1, which means no selection, so a snapshot that never ran cannot pass
        // as an empty selection.
        int shownSelection = -2, hiddenSelection = -2;
        // The snapshot is taken before the closing step, while the controls still exist.
        steps.push_back([&] {
            shown = ListTexts(dialog, IDC_SET_LIST_SHOWN);
            hidden = ListTexts(dialog, IDC_SET_LIST_HIDDEN);
            shownSelection = Selection(dialog, IDC_SET_LIST_SHOWN);
            hiddenSelection = Selection(dialog, IDC_SET_LIST_HIDDEN);
        });
        steps.push_back([&] { Command(dialog, c.ok ? IDC_SET_OK : IDC_SET_CANCEL); });
        // The steps are passed by value, so the local vector keeps its size for the check below.
        CModalSteps script(dialog, steps);
        EXPECT_EQ(dialog.DoModal(), c.ok ? IDOK : IDCANCEL);
        // Every scripted step ran before the dialog ended.
        EXPECT_EQ(script.StepsRun(), steps.size());
        EXPECT_TRUE(selected);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(shownSelection, c.shownSelection);
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(hiddenSelection, c.hiddenSelection);
        // Take empties the watcher, so each case sees only its own boxes, expected as that many
        // copies of the limit text.
        EXPECT_EQ(m_boxes.Take(), Texts(c.limitMessages, Wide(kLimitMessage)));
        EXPECT_EQ(dialog.IsChanged(), c.changed);
        // Only the cases that list the saved keys read them back; the others leave the store
        // unchecked.
        if (!c.saved.empty()) {
            Texts saved;
            // All ten keys are read in key order, shown and hidden alike.
            for (int i = 0; i < 10; ++i)
                saved.push_back(IniValue((L"QuickLink" + std::to_wstring(i)).c_str()));
            EXPECT_EQ(saved, c.saved);
        }
    }
}
