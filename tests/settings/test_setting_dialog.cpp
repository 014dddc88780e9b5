// The real settings dialog under Wine: its template, where it opens, what
// Apply, OK, Enter, Cancel and close write and report, its pages, and its
// borderless face (colours, drag band, cursor, pictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "controls/BitmapSlider.h"
#include "core/Settings.h"
#include "core/SkinPaths.h"
#include "res/resource.h"
#include "settings/Placement.h"
#include "tests/controls/ControlsFixtures.h"
#include "tests/settings/SettingDialogFixture.h"

using namespace settings_test;
using testing_support::PumpMessages;

namespace {

// As the dialog manager places a control: position and size converted apart.
RECT DialogUnits(HWND dialog, int x, int y, int width, int height)
{
    // Width and height travel in right and bottom so MapDialogRect scales them as lengths; adding
    // them to the scaled position afterwards can differ by a pixel from scaling the far edge,
    // since each value is rounded on its own.
    RECT units{x, y, width, height};
    ::MapDialogRect(dialog, &units);
    return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

// The control's window rectangle in the dialog's client coordinates; both points of the RECT are
// mapped in one call.
RECT ClientRectOf(HWND dialog, HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Left, top, width and height as text, such as "10,20 50x25" for {10, 20, 60, 45}, so a failed
// comparison prints readable numbers.
std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// A DLGTEMPLATEEX item as the resource holds it: a created list box gives up
// WS_BORDER and a scroll bar it does not need, and a bitmap static takes the
// size of its picture.
struct TemplateItem {
    // The style bits as the template stores them, before creating the window alters any.
    DWORD style;
    int x, y, w, h;  // dialog units
};

// The items of a DLGTEMPLATEEX by id.
std::map<int, TemplateItem> TemplateItems(UINT templateId)
{
    // Stays empty when the resource is missing or is not a DLGTEMPLATEEX, which the test's count
    // check then reports.
    std::map<int, TemplateItem> items;
    // Type 5 is RT_DIALOG, looked up in the running module.
    HRSRC resource = ::FindResourceW(nullptr, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));
    const BYTE* data = resource ? static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, resource))) : nullptr;
    // A DLGTEMPLATEEX has 0xFFFF as its second WORD, after the version; a plain DLGTEMPLATE is not
    // parsed.
    if (!data || reinterpret_cast<const WORD*>(data)[1] != 0xFFFF)
        return items;
    const BYTE* p = data;
    // Each reader returns the value at p and moves p past it.
    auto word = [&p] { WORD w = *reinterpret_cast<const WORD*>(p); p += 2; return w; };
    auto dword = [&p] { DWORD d = *reinterpret_cast<const DWORD*>(p); p += 4; return d; };
    auto text = [&] {  // a string, or 0xFFFF and an ordinal
        // A leading 0 means no string; otherwise the characters are read up to and including the
        // terminating zero.
        const WORD first = word();
        if (first == 0xFFFF)
            word();
        else if (first != 0)
            while (word()) {}
    };
    // Rounds p up to the next four-byte boundary, counted from the start of the resource.
    auto align = [&p, data] { p = data + ((p - data + 3) & ~3); };
    // Version, signature, help id and extended style, none of them needed here.
    word(); word(); dword(); dword();
    const DWORD dialogStyle = dword();
    // The number of items after the header, which bounds the loop below.
    const WORD count = word();
    // The dialog's own x, y, width and height.
    word(); word(); word(); word();
    text(); text(); text();  // menu, class, caption
    // With DS_SETFONT the header also carries the point size, the weight, one byte each for italic
    // and charset, and the face name.
    if (dialogStyle & DS_SETFONT) {
        word(); word(); p += 2;
        text();
    }
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a four-byte boundary.
        align();
        dword();  // help id
        dword();  // extended style
        const DWORD style = dword();
        TemplateItem item{style, 0, 0, 0, 0};
        // Coordinates are signed 16-bit values, so 0xFFF6 reads as -10 rather than 65526.
        for (int* field : {&item.x, &item.y, &item.w, &item.h})
            *field = static_cast<short>(word());
        // An extended item's id is a full DWORD.
        const DWORD id = dword();
        text(); text();  // class, title
        // The creation-data WORD counts the bytes that follow it, and those bytes are skipped.
        p += word();     // creation data
        // An id seen twice keeps its last item, and the map then holds fewer entries than count.
        items[static_cast<int>(id)] = item;
    }
    return items;
}

// The dialog on the template, with no class of ours over its controls.
class CPlainSettingTemplate : public CDialog {
public:
    // Loads only the template, so each control keeps the style and size the template gave it.
    CPlainSettingTemplate() : CDialog(IDD_SETTING_DIALOG) {}
};

}  // namespace

// Creates the dialog from its template alone and checks its frame, size and font, then each
// control against the table: id, kind, text, group start, and its rectangle both in the template
// and on screen.
TEST(SettingTemplate, ControlsKindsTextsRectanglesAndGroups)
{
    // Created modelessly; no modal loop runs in this test.
    CPlainSettingTemplate dialog;
    ASSERT_TRUE(dialog.Create(IDD_SETTING_DIALOG));
    HWND window = dialog.m_hWnd;

    const DWORD style = dialog.GetStyle();
    // A borderless popup: none of the frame or caption styles may be set.
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_EQ(style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME), 0u);
    // The client area must be exactly the template's 268 by 207 dialog units.
    const RECT size = DialogUnits(window, 0, 0, 268, 207);
    const RECT client = dialog.GetClientRect();
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    LOGFONTW font{};
    ASSERT_TRUE(::GetObjectW(reinterpret_cast<HFONT>(dialog.SendMessage(WM_GETFONT)), sizeof(font), &font));
    EXPECT_STREQ(font.lfFaceName, L"MS Shell Dlg");
    // 8 points at 96 DPI is MulDiv(8, 96, 72) = 11 pixels, stored as a negative height.
    EXPECT_EQ(font.lfHeight, -::MulDiv(8, 96, 72));

    // Decides which style bits are checked and which window class the control must have.
    enum Kind { Radio, Push, Check, Picture, Slider, Text, List };
    struct Row {
        int id;
        Kind kind;
        const wchar_t* text;
        int x, y, w, h;
        bool group;
    };
    // Listed in template order; group marks a control that starts a new WS_GROUP, which splits the
    // two tab radios from the eight skin radios.
    const Row rows[] = {
        {1001, Radio, L"", 8, 22, 16, 14, true},
        {1002, Radio, L"", 42, 22, 16, 14, false},
        {1030, Push, L"", 81, 22, 51, 6, false},
        {1010, Check, L"윈도우 시작 시 자동 실행", 18, 47, 104, 10, false},
        {1011, Check, L"항상 위로 보이기", 18, 60, 76, 10, false},
        {1003, Picture, L"", 9, 82, 15, 13, false},
        {1005, Push, L"", 38, 98, 15, 14, false},
        {1029, Slider, L"", 61, 98, 15, 13, false},
        {1006, Push, L"", 185, 98, 15, 14, false},
        {1007, Picture, L"", 9, 125, 15, 13, false},
        {1012, Radio, L"", 16, 143, 16, 10, true},
        {1013, Radio, L"", 46, 143, 16, 10, false},
        {1014, Radio, L"", 76, 143, 16, 10, false},
        {1015, Radio, L"", 106, 143, 16, 10, false},
        {1016, Radio, L"", 136, 143, 16, 10, false},
        {1017, Radio, L"", 166, 143, 16, 10, false},
        {1018, Radio, L"", 196, 143, 16, 10, false},
        {1019, Radio, L"", 226, 143, 16, 10, false},
        {1020, Push, L"", 8, 177, 232, 6, false},
        {1004, Push, L"", 94, 186, 17, 14, false},
        {1008, Push, L"", 121, 186, 18, 14, false},
        {1009, Push, L"", 148, 186, 13, 14, false},
        {1031, Text, L"틴더베일 하단에 퀵링크를 설정하실 수 있습니다.( 최대 6개 )", 19, 48, 205, 8, true},
        {1021, List, L"", 33, 66, 65, 92, false},
        {1027, List, L"", 137, 65, 65, 92, false},
        {1022, Push, L"", 103, 92, 17, 14, false},
        {1023, Push, L"", 103, 106, 17, 14, false},
        {1032, Text, L"순서바꾸기", 135, 160, 41, 8, true},
        {1025, Push, L"", 176, 160, 10, 13, false},
        {1026, Push, L"", 189, 160, 10, 13, false},
        {1028, Push, L"", 254, 3, 6, 8, false},
    };
    // Parsed from the resource, so the styles and rectangles are the template's rather than those
    // of the created windows.
    const std::map<int, TemplateItem> items = TemplateItems(IDD_SETTING_DIALOG);
    EXPECT_EQ(items.size(), std::size(rows));
    // In template order, which makes the groups.
    HWND child = ::GetWindow(window, GW_CHILD);
    // Dialog children are created in template order, so walking GW_HWNDNEXT from the first child
    // visits them as the table lists them.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(::GetDlgCtrlID(child), row.id);
        const auto found = items.find(row.id);
        ASSERT_NE(found, items.end());
        const TemplateItem& item = found->second;
        const DWORD s = item.style;
        // Raw dialog units, compared before any conversion.
        EXPECT_EQ(std::vector<int>({item.x, item.y, item.w, item.h}), std::vector<int>({row.x, row.y, row.w, row.h}))
            << "the template's rectangle";
        wchar_t className[32] = {};
        ::GetClassNameW(child, className, 32);
        // Each kind checks only its own bits: a picture is a bitmap static without SS_NOTIFY, a
        // slider one with it, and a list must have the listed styles and not sort.
        switch (row.kind) {
        case Radio: EXPECT_EQ(s & BS_TYPEMASK, DWORD(BS_AUTORADIOBUTTON)); break;
        case Push: EXPECT_EQ(s & BS_TYPEMASK, DWORD(BS_PUSHBUTTON)); break;
        case Check: EXPECT_EQ(s & BS_TYPEMASK, DWORD(BS_AUTOCHECKBOX)); break;
        case Picture: EXPECT_EQ(s & (SS_TYPEMASK | SS_NOTIFY), DWORD(SS_BITMAP)); break;
        case Slider: EXPECT_EQ(s & (SS_TYPEMASK | SS_NOTIFY), DWORD(SS_BITMAP | SS_NOTIFY)); break;
        case Text: EXPECT_EQ(s & SS_TYPEMASK, DWORD(SS_LEFT)); break;
        case List:
            EXPECT_EQ(s & (LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | LBS_SORT),
                      DWORD(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER));
            break;
        }
        const bool button = row.kind == Radio || row.kind == Push || row.kind == Check;
        // Window class names are compared ignoring case.
        EXPECT_EQ(lstrcmpiW(className, button ? L"Button" : row.kind == List ? L"ListBox" : L"Static"), 0) << className;
        // Compared exactly, so an extra group start fails as well as a missing one.
        EXPECT_EQ((s & WS_GROUP) != 0, row.group);
        EXPECT_TRUE(s & WS_VISIBLE);
        wchar_t text[128] = {};
        ::GetWindowTextW(child, text, 128);
        // In the table only the two check boxes and the two labels carry text; every other row
        // expects none.
        EXPECT_STREQ(text, row.text);
        if (row.kind != Picture && row.kind != Slider) {  // a bitmap static sizes itself to its picture
            EXPECT_EQ(Describe(ClientRectOf(window, child)), Describe(DialogUnits(window, row.x, row.y, row.w, row.h)));
        }
        // Moves on in creation order; after the last control this gives null, which the check
        // below expects.
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "more controls than the table";
}

// Shows the real dialog for owners at several places and checks that it opens beside them, inside
// the work area, and one row taller than the template.
TEST_F(SettingDialogTest, OpensBesideTheMainWindowOnTheScreen)
{
    struct Case {
        RECT owner;
        enum { Left, Right } side;
    } cases[] = {
        {{600, 100, 756, 516}, Case::Left},   // room on the left
        {{300, 80, 456, 496}, Case::Right},   // no room on the left
        {{0, 60, 156, 476}, Case::Right},     // at the screen's edge: the right, and on the screen
        {{-40, 60, 116, 476}, Case::Right},   // partly off the screen
    };
    // The dialog must stay inside the primary work area in every case.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.owner));
        CSettingDlg dialog(&m_owner);
        // The owner's bounds, as left, top, right, bottom.
        dialog.SetOwnerRect(c.owner.left, c.owner.top, c.owner.right, c.owner.bottom);
        RECT placed{}, size{}, apply{}, applyTemplate{};
        // The step records while the dialog is open; the values are checked after the dialog ends.
        Run(dialog, {[&] {
            placed = dialog.GetWindowRect();
            size = DialogUnits(dialog.m_hWnd, 0, 0, 268, 207);
            // Where Apply ended up after the dialog's own layout, compared below with where the
            // template puts it.
            apply = ClientRectOf(dialog.m_hWnd, Item(dialog, IDC_SET_APPLY));
            applyTemplate = DialogUnits(dialog.m_hWnd, 148, 186, 13, 14);
        }});
        ASSERT_GT(size.right, 0) << "the step did not run";
        // The width equals the template's client width, as the dialog has no frame.
        EXPECT_EQ(placed.right - placed.left, size.right);
        EXPECT_EQ(placed.bottom - placed.top, size.bottom + 1);  // one row taller than the template
        // Beside the owner with a two-pixel gap: for the first row and a dialog 402 pixels wide,
        // 600 - 402 - 2 = 196; for the second row, 456 + 2 = 458.
        const int expectedX = c.side == Case::Left ? c.owner.left - size.right - 2 : c.owner.right + 2;
        EXPECT_EQ(placed.left, expectedX);
        // The dialog's top is aligned with the owner's.
        EXPECT_EQ(placed.top, c.owner.top);
        EXPECT_TRUE(placed.left >= work.left && placed.right <= work.right && placed.top >= work.top &&
                    placed.bottom <= work.bottom)
            << Describe(placed);
        // Apply one pixel right, its right edge kept; a picture beside the
        // program (another test program may have put SKIN there) sizes it.
        EXPECT_EQ(apply.left, applyTemplate.left + 1);
        // Apply takes its picture's width when a picture is found, and otherwise keeps the
        // template's right edge.
        CBitmap picture;
        if (LoadBitmapFile(picture, GetSettingBitmapPath(L"UserEnum_SettingButton::Btn_Apply", false)))
            EXPECT_EQ(apply.right, apply.left + picture.GetSize().cx);
        else
            EXPECT_EQ(apply.right, applyTemplate.right);
    }
}

// Calls PlaceBesideOwner on its own with a fixed size and work area, so monitors left of the
// primary and small screens can be tried.
TEST(SettingPlacement, TheWorkAreaOfTheMainWindowsMonitorBoundsTheDialog)
{
    // 402 by 286 pixels; the expected points below follow from this size.
    const SIZE dialog{402, 286};
    struct Case {
        const char* name;
        RECT owner;
        RECT work;
        POINT expected;
    } cases[] = {
        {"left fits", {600, 100, 756, 516}, {0, 0, 1280, 1000}, {196, 100}},
        {"left edge at 300: right", {300, 100, 456, 516}, {0, 0, 1280, 1000}, {458, 100}},
        {"left edge at 0: right instead of off the screen", {0, 100, 156, 516}, {0, 0, 1280, 1000}, {158, 100}},
        {"a monitor left of the primary keeps the rule", {-600, 100, -444, 516}, {-1280, 0, 0, 1000}, {-1004, 100}},
        {"right of the work area's left edge but not of 0", {-1100, 100, -944, 516}, {-1280, 0, 0, 1000}, {-942, 100}},
        {"neither side fits: clamped", {150, 100, 500, 516}, {0, 0, 640, 1000}, {238, 100}},
        {"too low: clamped up", {600, 900, 756, 1316}, {0, 0, 1280, 1000}, {196, 714}},
        {"above the work area: clamped down", {600, -50, 756, 366}, {0, 30, 1280, 1000}, {196, 30}},
    };
    // Left is tried first: 600 - 402 - 2 = 196 fits. At 300, 300 - 404 = -104 passes the work
    // area's left edge, so the right, 456 + 2 = 458. At -1100, -1504 passes -1280, so -944 + 2 =
    // -942. When neither side fits, x is clamped to 640 - 402 = 238. Likewise 900 + 286 passes
    // 1000, so y is clamped to 714.
    for (const Case& c : cases) {
        const POINT at = PlaceBesideOwner(c.owner, dialog, c.work);
        EXPECT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_EQ(at.y, c.expected.y) << c.name;
    }
}

// Apply saves the quick links even when nothing was edited, tells the owner once, and writes no
// other key.
TEST_F(SettingDialogTest, ApplyRewritesTheQuickLinksAndTellsTheOwnerEvenWithNothingChanged)
{
    CSettingDlg dialog(&m_owner);
    std::vector<std::wstring> linksAtMessage;
    // Runs while the owner handles the message; since the sender waits, it shows what the store
    // held at that moment.
    m_owner.onSettingsChanged = [&] { linksAtMessage.push_back(IniValue(L"QuickLink9")); };
    bool openAfterApply = false;
    EXPECT_EQ(Run(dialog, {[&] {
                               // Someone else scribbles over the keys after the dialog read them.
                               for (int i = 0; i < 10; ++i) {
                                   // Writes "Xjunk" over every quick-link key of the store, behind
                                   // the dialog's back.
                                   std::wstring key = L"QuickLink" + std::to_wstring(i);
                                   ::WritePrivateProfileStringW(L"UserSetting", key.c_str(), L"Xjunk", L".\\OrvynMain.ini");
                               }
                               Command(dialog, IDC_SET_APPLY);
                           },
                           [&] { openAfterApply = dialog.IsModalLoopRunning(); }, [&] { Command(dialog, IDC_SET_OK); }}),
              IDOK);
    // The second step found the dialog still open after Apply; the third one ended it.
    EXPECT_TRUE(openAfterApply);
    // Only Apply notifies; the OK that follows sends nothing more.
    EXPECT_EQ(m_owner.SettingsChangedCount(), 1);
    // Sent after saving, and synchronously.
    EXPECT_EQ(linksAtMessage, std::vector<std::wstring>{L"FIco_Music"});
    // The default order: four links shown, then the other six hidden.
    const wchar_t* expected[] = {L"TIco_Movie", L"TIco_Cartoon", L"TIco_Game",  L"TIco_Money", L"FIco_Nollo",
                                 L"FIco_Shopping", L"FIco_Zimba", L"FIco_Mail", L"FIco_Pds",   L"FIco_Music"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(IniValue((L"QuickLink" + std::to_wstring(i)).c_str()), expected[i]) << i;
    // Nothing else differed from the store, so nothing else was written.
    for (const wchar_t* key : {L"CurrentSkin", L"TopMost", L"Opacity"})
        EXPECT_EQ(IniValue(key), kAbsent) << key;
    // After Apply and a later OK with nothing edited, the dialog reports no change.
    EXPECT_FALSE(dialog.IsChanged());
}

namespace {

// The ways a test step can edit the dialog or end it.
enum class Act { AddLink, MoveSlider, Apply, OK, Cancel, CloseButton, WmClose, Enter, Escape };

void Perform(CSettingDlg& dialog, Act act)
{
    switch (act) {
    case Act::AddLink:
        // With the defaults this adds the first hidden link, so QuickLink4 becomes TIco_Nollo in
        // the table below.
        Command(dialog, IDC_SET_ADD);
        break;
    case Act::MoveSlider:
        ::SendMessageW(Item(dialog, IDC_SET_SLIDER_OPACITY), WM_KEYDOWN, VK_PRIOR, 0);  // 255 - 20
        break;
    case Act::Apply: Command(dialog, IDC_SET_APPLY); break;
    case Act::OK: Command(dialog, IDC_SET_OK); break;
    case Act::Cancel: Command(dialog, IDC_SET_CANCEL); break;
    case Act::CloseButton: Command(dialog, IDC_SET_CLOSE); break;
    // Posted, so the dialog receives it from its modal loop after this step returns.
    case Act::WmClose: dialog.PostMessage(WM_CLOSE); break;
    case Act::Enter:
    case Act::Escape: {
        // To the control with the focus, through the modal loop and the dialog manager.
        HWND focus = ::GetFocus();
        // Falls back to the dialog itself when the focus is elsewhere or nowhere.
        if (!focus || !::IsChild(dialog.m_hWnd, focus))
            focus = dialog.m_hWnd;
        ::PostMessageW(focus, WM_KEYDOWN, act == Act::Enter ? VK_RETURN : VK_ESCAPE, 0);
        break;
    }
    }
}

// One step per act, in order; each holds the dialog by reference, so the dialog must outlive the
// steps.
std::vector<std::function<void()>> Steps(CSettingDlg& dialog, std::vector<Act> acts)
{
    std::vector<std::function<void()>> steps;
    for (Act act : acts)
        steps.push_back([&dialog, act] { Perform(dialog, act); });
    return steps;
}

}  // namespace

TEST_F(SettingDialogTest, WhatEachWayOfEndingWritesAndReports)
{
    // Per the table, OK and Enter save edits but leave the dialog changed and send no message;
    // Apply saves, sends one message and clears the change; Cancel, Escape, the close button and
    // WM_CLOSE save nothing, and there a list edit still counts as a change while a slider move
    // does not.
    struct Case {
        const char* name;
        std::vector<Act> acts;
        INT_PTR result;
        const wchar_t* opacity;    // stored afterwards
        const wchar_t* shownFifth; // QuickLink4 afterwards
        bool changed;
        int messages;
    } cases[] = {
        {"Apply then OK", {Act::Apply, Act::OK}, IDOK, kAbsent, L"FIco_Nollo", false, 1},
        {"edit, Apply, OK", {Act::AddLink, Act::Apply, Act::OK}, IDOK, kAbsent, L"TIco_Nollo", false, 1},
        {"edit, OK", {Act::AddLink, Act::OK}, IDOK, kAbsent, L"TIco_Nollo", true, 0},
        {"edit, Enter", {Act::AddLink, Act::Enter}, IDOK, kAbsent, L"TIco_Nollo", true, 0},
        {"slider, OK", {Act::MoveSlider, Act::OK}, IDOK, L"235", L"FIco_Nollo", true, 0},
        {"slider, Enter", {Act::MoveSlider, Act::Enter}, IDOK, L"235", L"FIco_Nollo", true, 0},
        {"slider, Cancel", {Act::MoveSlider, Act::Cancel}, IDCANCEL, kAbsent, kAbsent, false, 0},
        {"slider, Escape", {Act::MoveSlider, Act::Escape}, IDCANCEL, kAbsent, kAbsent, false, 0},
        {"edit, Cancel", {Act::AddLink, Act::Cancel}, IDCANCEL, kAbsent, kAbsent, true, 0},
        {"edit, close button", {Act::AddLink, Act::CloseButton}, IDCANCEL, kAbsent, kAbsent, true, 0},
        {"edit, WM_CLOSE", {Act::AddLink, Act::WmClose}, IDCANCEL, kAbsent, kAbsent, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(m_dir.File(L"OrvynMain.ini"));
        // The store was just deleted, so kAbsent means the run wrote nothing for that key; a fresh
        // owner per case starts the message count at zero.
        COwnerWindow owner(RECT{600, 100, 756, 516});
        CSettingDlg dialog(&owner);
        // Built before DoModal; its timer runs the acts inside the modal loop.
        CModalSteps script(dialog, Steps(dialog, c.acts));
        EXPECT_EQ(dialog.DoModal(), c.result);
        // Every act ran before the dialog ended.
        EXPECT_EQ(script.StepsRun(), c.acts.size());
        EXPECT_EQ(IniValue(L"Opacity"), c.opacity);
        EXPECT_EQ(IniValue(L"QuickLink4"), c.shownFifth);
        EXPECT_EQ(dialog.IsChanged(), c.changed);
        EXPECT_EQ(owner.SettingsChangedCount(), c.messages);
    }
}

TEST_F(SettingDialogTest, AnEditCancelledStaysChangedUntilApply)
{
    CSettingDlg dialog(&m_owner);
    // A list edit ended by Cancel.
    EXPECT_EQ(Run(dialog, Steps(dialog, {Act::AddLink, Act::Cancel})), IDCANCEL);
    // Cancel wrote nothing to the store at all.
    EXPECT_EQ(IniBytes(), "");
    EXPECT_TRUE(dialog.IsChanged());

    // The next run shows the store again, and its OK still reports the change.
    std::vector<std::wstring> shown;
    // The same dialog object runs again, and its lists come from the store, so the cancelled add
    // is gone.
    EXPECT_EQ(Run(dialog, {[&] { shown = ListTexts(dialog, IDC_SET_LIST_SHOWN); }, [&] { Perform(dialog, Act::OK); }}),
              IDOK);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"영화", L"만화", L"게임", L"재테크"}));
    // The change mark survives Cancel and then a later OK.
    EXPECT_TRUE(dialog.IsChanged());

    // Only Apply clears it, and that Apply is the only one to notify the owner.
    EXPECT_EQ(Run(dialog, Steps(dialog, {Act::Apply, Act::Cancel})), IDCANCEL);
    EXPECT_FALSE(dialog.IsChanged());
    EXPECT_EQ(m_owner.SettingsChangedCount(), 1);
}

// TopMost is written only when the box differs from the store, and a key is never added when there
// was none and the box stayed clear.
TEST_F(SettingDialogTest, AlwaysOnTopIsWrittenOnlyWhenItDiffers)
{
    struct Case {
        const char* stored;  // null: no key
        int click;           // -1 leave, 0 uncheck, 1 check
        bool shownChecked;
        const wchar_t* written;
        bool changed;
    } cases[] = {
        {nullptr, 1, false, L"1", true},
        {"1", 0, true, L"0", true},
        {nullptr, -1, false, kAbsent, false},
        {"1", -1, true, L"1", false},
        {"0", -1, false, L"0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        // An empty store has no TopMost key at all.
        ASSERT_TRUE(WriteIni(c.stored ? std::string("TopMost=") + c.stored + "\r\n" : std::string()));
        CSettingDlg dialog(&m_owner);
        // Starts opposite to the expectation, so a step that never ran fails.
        bool shownChecked = !c.shownChecked;
        EXPECT_EQ(Run(dialog, {[&] {
                                   shownChecked = IsChecked(dialog, IDC_SET_TOPMOST);
                                   // -1 leaves the box as it was shown.
                                   if (c.click >= 0)
                                       SetCheck(dialog, IDC_SET_TOPMOST, c.click == 1);
                               },
                               [&] { Perform(dialog, Act::OK); }}),
                  IDOK);
        EXPECT_EQ(shownChecked, c.shownChecked);
        // Unchanged values stay as they were stored; a stored "0" or "1" left alone is read back
        // unchanged.
        EXPECT_EQ(IniValue(L"TopMost"), c.written);
        EXPECT_EQ(dialog.IsChanged(), c.changed);
    }
}

// The slider shows the stored opacity within 30 to 255: the store's "255"
// when nothing is stored, and the lower limit for anything below it, text
// that reads as 0 included. OK stores what it shows when that differs.
TEST_F(SettingDialogTest, TheSliderShowsTheStoredOpacityWithinItsLimits)
{
    struct Case {
        const char* stored;  // null: no key
        int position;
        const wchar_t* written;
    } cases[] = {
        {nullptr, 255, kAbsent},
        {"120", 120, L"120"},
        {"30", 30, L"30"},
        {"29", 30, L"30"},
        {"5", 30, L"30"},
        {"255", 255, L"255"},
        {"256", 255, L"255"},
        {"abc", 30, L"30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        ASSERT_TRUE(WriteIni(c.stored ? std::string("Opacity=") + c.stored + "\r\n" : std::string()));
        CSettingDlg dialog(&m_owner);
        // -1 fails all three checks if the step never ran.
        int position = -1, minimum = -1, maximum = -1;
        EXPECT_EQ(Run(dialog, {[&] {
                                   // The control must be registered as a CBitmapSlider object; any
                                   // other window gives null.
                                   auto* slider = dynamic_cast<CBitmapSlider*>(
                                       CWnd::FromHandlePermanent(Item(dialog, IDC_SET_SLIDER_OPACITY)));
                                   // A failed ASSERT leaves only this lambda, so the OK step still
                                   // ends the dialog.
                                   ASSERT_NE(slider, nullptr);
                                   position = slider->GetPosition();
                                   minimum = slider->GetMinimum();
                                   maximum = slider->GetMaximum();
                               },
                               [&] { Perform(dialog, Act::OK); }}),
                  IDOK);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(minimum, 30);
        EXPECT_EQ(maximum, 255);
        // "256" is shown as 255 and written back as 255; with no key, 255 is shown but nothing is
        // written.
        EXPECT_EQ(IniValue(L"Opacity"), c.written);
    }
}

TEST_F(SettingDialogTest, SkinChoice)
{
    struct Case {
        const char* stored;  // null: no key
        int checkedShown;    // 0 for none, else 1012..1019
        int pick;            // 0: leave
        const wchar_t* written;
    } cases[] = {
        {"TypeZ", 0, 0, L""},  // matches none: saved as the empty name
        {"typec", 1014, 0, L"typec"},  // ignoring case: nothing differs
        {nullptr, 1012, 0, kAbsent},    // the store's default, TypeA
        {"TypeB", 1013, 1019, L"TypeH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        ASSERT_TRUE(WriteIni(c.stored ? std::string("CurrentSkin=") + c.stored + "\r\n" : std::string()));
        CSettingDlg dialog(&m_owner);
        // Holds -1 until the step runs, so a skipped step matches no expected set.
        std::set<int> checked{-1};
        EXPECT_EQ(Run(dialog, {[&] {
                                   checked.clear();
                                   // Every skin radio in the range is read; at most one is
                                   // expected checked.
                                   for (int id = IDC_SET_SKIN_FIRST; id <= IDC_SET_SKIN_LAST; ++id)
                                       if (IsChecked(dialog, id))
                                           checked.insert(id);
                                   // A pick of 0 leaves the shown choice as it is.
                                   if (c.pick)
                                       SetCheck(dialog, c.pick, true);
                               },
                               [] {},  // the group's other buttons drop their check
                               [&] { Perform(dialog, Act::OK); }}),
                  IDOK);
        // A stored name that matches no radio shows none checked.
        EXPECT_EQ(checked, c.checkedShown ? std::set<int>{c.checkedShown} : std::set<int>{});
        // In the last case 1019, the last radio, is saved as TypeH; in the second, typec matches a
        // radio ignoring case, so nothing differs and the stored spelling stays.
        EXPECT_EQ(IniValue(L"CurrentSkin"), c.written);
    }
}

TEST_F(SettingDialogTest, AnotherRunStartsFromTheStoreNotFromTheLastRunsButtons)
{
    ASSERT_TRUE(WriteIni("CurrentSkin=TypeD\r\n"));
    CSettingDlg dialog(&m_owner);
    // The first run ends on the quick-link page with TypeD checked.
    EXPECT_EQ(Run(dialog, {[&] {
                              // Checks the quick-link tab's radio, then sends its command as a
                              // click would.
                              SetCheck(dialog, IDC_SET_TAB_QUICKLINK, true);
                              Command(dialog, IDC_SET_TAB_QUICKLINK);
                          },
                          [&] { Perform(dialog, Act::Cancel); }}),
              IDCANCEL);
    // Between runs the store changes to a name that matches no radio.
    ASSERT_TRUE(WriteIni("CurrentSkin=Unknown\r\n"));
    bool anySkin = true, generalTab = false, quickTab = true, generalShown = false;
    // The first step does nothing; the state is read one tick later.
    EXPECT_EQ(Run(dialog, {[] {},
                           [&] {
                               anySkin = false;
                               for (int id = IDC_SET_SKIN_FIRST; id <= IDC_SET_SKIN_LAST; ++id)
                                   anySkin = anySkin || IsChecked(dialog, id);
                               generalTab = IsChecked(dialog, IDC_SET_TAB_GENERAL);
                               quickTab = IsChecked(dialog, IDC_SET_TAB_QUICKLINK);
                               // The always-on-top box belongs to the general page, so its
                               // visibility shows which page is up.
                               generalShown = ::IsWindowVisible(Item(dialog, IDC_SET_TOPMOST));
                           },
                           [&] { Perform(dialog, Act::OK); }}),
              IDOK);
    // No radio keeps the first run's check, and the dialog reopens on the general tab.
    EXPECT_FALSE(anySkin);
    EXPECT_TRUE(generalTab);
    EXPECT_FALSE(quickTab);
    EXPECT_TRUE(generalShown);
    // The unmatched name is saved as the empty name on OK.
    EXPECT_EQ(IniValue(L"CurrentSkin"), L"");
}

TEST_F(SettingDialogTest, StartWithWindowsRoundTrip)
{
    CSettingDlg dialog(&m_owner);
    // Starts opposite to the expectation, so a step that never ran fails.
    bool shownFirst = true;
    EXPECT_EQ(Run(dialog, {[&] {
                              shownFirst = IsChecked(dialog, IDC_SET_RUN_AT_STARTUP);
                              SetCheck(dialog, IDC_SET_RUN_AT_STARTUP, true);
                          },
                          [&] { Perform(dialog, Act::OK); }}),
              IDOK);
    // A fresh setup shows the box clear; checking it and pressing OK registers the task and leaves
    // the dialog changed.
    EXPECT_FALSE(shownFirst);
    EXPECT_TRUE(IsRunAtStartup());
    EXPECT_TRUE(m_scheduler.HasTask(L"Tindervale"));
    EXPECT_TRUE(dialog.IsChanged());

    bool shownSecond = false;
    EXPECT_EQ(Run(dialog, {[&] {
                              // The second run reads the setting again and now shows it checked.
                              shownSecond = IsChecked(dialog, IDC_SET_RUN_AT_STARTUP);
                              SetCheck(dialog, IDC_SET_RUN_AT_STARTUP, false);
                          },
                          [&] { Perform(dialog, Act::Apply); }, [&] { Perform(dialog, Act::OK); }}),
              IDOK);
    EXPECT_TRUE(shownSecond);
    EXPECT_FALSE(IsRunAtStartup());
    EXPECT_FALSE(m_scheduler.HasTask(L"Tindervale"));
    // Clearing the box and applying removes the task, and Apply clears the change, so the OK after
    // it finds nothing new.
    EXPECT_FALSE(dialog.IsChanged());
}

TEST_F(SettingDialogTest, AnOlderVersionsRunValueShowsCheckedAndGoesEitherWay)
{
    const std::wstring oldPath = L"C:\\Program Files\\Tindervale\\OrvynMain.exe";
    // Left checked and saved, the box changes nothing: the old value stays
    // until the user turns the setting; unchecked, it goes and no task is made.
    struct Case {
        const char* name;
        bool leaveChecked;
        bool valueAfter;
    };
    for (const Case& c : {Case{"kept", true, true}, Case{"turned off", false, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testing_support::WriteOldRunValue(oldPath));
        // Clears the tasks, so each case starts with none.
        m_scheduler.State().tasks.clear();
        CSettingDlg dialog(&m_owner);
        bool shown = false;
        EXPECT_EQ(Run(dialog, {[&] {
                                  shown = IsChecked(dialog, IDC_SET_RUN_AT_STARTUP);
                                  SetCheck(dialog, IDC_SET_RUN_AT_STARTUP, c.leaveChecked);
                              },
                              [&] { Perform(dialog, Act::OK); }}),
                  IDOK);
        // An old run value alone shows the box checked.
        EXPECT_TRUE(shown);
        EXPECT_EQ(testing_support::OldRunValueExists(), c.valueAfter);
        // Neither case makes a task: leaving the box checked changes nothing, and clearing it
        // removes the old value.
        EXPECT_FALSE(m_scheduler.HasTask(L"Tindervale"));
    }
    // Off, then on again: the task takes the old value's place.
    ASSERT_TRUE(testing_support::WriteOldRunValue(oldPath));
    CSettingDlg dialog(&m_owner);
    // Turning the setting off and applying removes the old value; turning it on again then
    // registers a task.
    EXPECT_EQ(Run(dialog, {[&] { SetCheck(dialog, IDC_SET_RUN_AT_STARTUP, false); }, [&] { Perform(dialog, Act::Apply); },
                           [&] { SetCheck(dialog, IDC_SET_RUN_AT_STARTUP, true); }, [&] { Perform(dialog, Act::OK); }}),
              IDOK);
    EXPECT_FALSE(testing_support::OldRunValueExists());
    EXPECT_TRUE(m_scheduler.HasTask(L"Tindervale"));
}

TEST_F(SettingDialogTest, AFailedStartWithWindowsIsIgnoredButCountsAsAChange)
{
    // The scheduler refuses the task, as it would a caller without the rights.
    m_scheduler.State().failures["RegisterTaskDefinition"] = E_ACCESSDENIED;
    // This direct call is the first registration attempt; the dialog's OK makes the second, which
    // the count below includes.
    ASSERT_FALSE(SetRunAtStartup(true));

    CSettingDlg dialog(&m_owner);
    EXPECT_EQ(Run(dialog, {[&] { SetCheck(dialog, IDC_SET_RUN_AT_STARTUP, true); }, [&] { Perform(dialog, Act::OK); }}),
              IDOK);
    // The refused registration still counts as a change.
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_FALSE(IsRunAtStartup());
    EXPECT_EQ(std::count(m_scheduler.State().calls.begin(), m_scheduler.State().calls.end(),
                         L"RegisterTaskDefinition Tindervale"),
              2);
    // The refusal shows no message box.
    EXPECT_TRUE(m_boxes.Take().empty());
    // The scheduler state counts no objects still alive after both attempts.
    EXPECT_EQ(m_scheduler.State().liveObjects, 0);
}

TEST_F(SettingDialogTest, TheTabsShowOnePageAtATime)
{
    // Controls of the general page, of the quick-link page, and of both.
    const std::vector<int> general = {1010, 1011, 1003, 1007, 1029, 1005, 1006, 1012, 1013,
                                      1014, 1015, 1016, 1017, 1018, 1019};
    const std::vector<int> quickLink = {1021, 1027, 1022, 1023, 1025, 1026, 1020, 1031, 1032};
    const std::vector<int> both = {1001, 1002, 1030, 1004, 1008, 1009, 1028};
    CSettingDlg dialog(&m_owner);
    // Reads WS_VISIBLE from each control's own style, whether or not the dialog itself is visible.
    auto visible = [&](const std::vector<int>& ids) {
        std::vector<int> shown;
        for (int id : ids)
            if (::GetWindowLongW(Item(dialog, id), GWL_STYLE) & WS_VISIBLE)
                shown.push_back(id);
        return shown;
    };
    struct Seen {
        std::vector<int> general, quickLink, both;
        bool tabGeneral, tabQuickLink;
    };
    std::vector<Seen> seen;
    auto record = [&] {
        seen.push_back({visible(general), visible(quickLink), visible(both), IsChecked(dialog, IDC_SET_TAB_GENERAL),
                        IsChecked(dialog, IDC_SET_TAB_QUICKLINK)});
    };
    auto clickTab = [&](int id) {
        SetCheck(dialog, id, true);
        Command(dialog, id);
    };
    // Snapshot, switch to quick links, snapshot, switch back, snapshot: three records.
    Run(dialog, {record, [&] { clickTab(IDC_SET_TAB_QUICKLINK); }, record, [&] { clickTab(IDC_SET_TAB_GENERAL); },
                 record});
    ASSERT_EQ(seen.size(), 3u);
    // The first and last snapshots show the general page with its tab checked.
    for (size_t i : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].general, general);
        EXPECT_TRUE(seen[i].quickLink.empty());
        EXPECT_EQ(seen[i].both, both);
        EXPECT_TRUE(seen[i].tabGeneral);
        EXPECT_FALSE(seen[i].tabQuickLink);
    }
    // The middle one shows only the quick-link page, and the shared controls stay visible
    // throughout.
    EXPECT_TRUE(seen[1].general.empty());
    EXPECT_EQ(seen[1].quickLink, quickLink);
    EXPECT_EQ(seen[1].both, both);
    EXPECT_FALSE(seen[1].tabGeneral);
    EXPECT_TRUE(seen[1].tabQuickLink);
}

TEST_F(SettingDialogTest, StaticsAndCheckBoxLabelsAreDrawnOverThePicture)
{
    CSettingDlg dialog(&m_owner);
    HGDIOBJ staticBrush = nullptr, listBrush = nullptr;
    int staticMode = 0, listMode = 0;
    Run(dialog, {[&] {
        CClientDC dc(dialog.m_hWnd);
        ::SetBkMode(dc, OPAQUE);
        // The background mode was reset to OPAQUE just before sending, so a TRANSPARENT mode
        // afterwards can only come from the handler.
        staticBrush = reinterpret_cast<HGDIOBJ>(dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(
                                                        static_cast<HDC>(dc)), reinterpret_cast<LPARAM>(Item(dialog, IDC_SET_TOPMOST))));
        staticMode = ::GetBkMode(dc);
        ::SetBkMode(dc, OPAQUE);
        listBrush = reinterpret_cast<HGDIOBJ>(dialog.SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(
                                                      static_cast<HDC>(dc)), reinterpret_cast<LPARAM>(Item(dialog, IDC_SET_LIST_SHOWN))));
        listMode = ::GetBkMode(dc);
    }});
    // Labels get the hollow brush and a transparent background, so the picture behind them shows
    // through.
    EXPECT_EQ(staticBrush, ::GetStockObject(HOLLOW_BRUSH));
    EXPECT_EQ(staticMode, TRANSPARENT);
    // The list keeps a real brush and an opaque background.
    EXPECT_NE(listBrush, ::GetStockObject(HOLLOW_BRUSH));
    EXPECT_EQ(listMode, OPAQUE);
}

namespace {

// Shared with the hook procedure, which gets no pointer to the test's locals.
std::vector<WPARAM> g_ncButtonDowns;
// Only messages to this window are recorded.
HWND g_hookedDialog = nullptr;

// WH_CALLWNDPROC sees each message sent to a window of this thread before its window procedure
// does; this records the hit-test value of each WM_NCLBUTTONDOWN sent to the dialog.
LRESULT CALLBACK RecordNcButtonDown(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == g_hookedDialog && message->message == WM_NCLBUTTONDOWN)
        g_ncButtonDowns.push_back(message->wParam);
    // Passes every message on, so other hooks still see it.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST_F(SettingDialogTest, TheTopBandDragsTheDialogAndShowsTheMoveCursor)
{
    CSettingDlg dialog(&m_owner);
    struct Press {
        int y;
        std::vector<WPARAM> seen;
    } presses[] = {{3, {}}, {27, {}}, {28, {}}, {120, {}}};
    struct Pointer {
        int y;
        HCURSOR cursor;
    } pointers[] = {{0, nullptr}, {27, nullptr}, {28, nullptr}, {200, nullptr}};
    ULONG_PTR classCursorBefore = 0, classCursorAfter = 0;
    Run(dialog, {[&] {
        g_hookedDialog = dialog.m_hWnd;
        // Hooks only this thread, and is removed before the cursor checks.
        HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &RecordNcButtonDown, nullptr, ::GetCurrentThreadId());
        for (Press& press : presses) {
            g_ncButtonDowns.clear();
            // The move loop that a caption press starts ends at the button's release.
            dialog.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, press.y));
            // Sent, so any WM_NCLBUTTONDOWN the dialog issues in reply is recorded before this
            // returns.
            dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, press.y));
            press.seen = g_ncButtonDowns;
            // Clears what is left over, such as the posted release when no move loop took it.
            PumpMessages();
        }
        ::UnhookWindowsHookEx(hook);

        // The dialog class's cursor, read before and after to show the checks below leave it
        // untouched.
        classCursorBefore = ::GetClassLongPtrW(dialog.m_hWnd, GCLP_HCURSOR);
        for (Pointer& pointer : pointers) {
            POINT at{200, pointer.y};
            ::ClientToScreen(dialog.m_hWnd, &at);
            ::SetCursorPos(at.x, at.y);
            ::SetCursor(nullptr);
            // The cursor is cleared first, so GetCursor afterwards shows only what the handler set
            // for this client-area move.
            dialog.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            pointer.cursor = ::GetCursor();
        }
        classCursorAfter = ::GetClassLongPtrW(dialog.m_hWnd, GCLP_HCURSOR);
    }});
    // A press in the band becomes a caption press; below it none is made.
    const std::vector<WPARAM> caption = {HTCAPTION};
    EXPECT_EQ(presses[0].seen, caption);
    EXPECT_EQ(presses[1].seen, caption);
    EXPECT_TRUE(presses[2].seen.empty());
    EXPECT_TRUE(presses[3].seen.empty());
    const HCURSOR move = ::LoadCursorW(nullptr, IDC_SIZEALL);
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    // The move cursor over rows 0 to 27, the arrow from row 28 down.
    EXPECT_EQ(pointers[0].cursor, move);
    EXPECT_EQ(pointers[1].cursor, move);
    EXPECT_EQ(pointers[2].cursor, arrow);
    EXPECT_EQ(pointers[3].cursor, arrow);
    // The dialog class is every dialog's: it stays as it was.
    EXPECT_NE(classCursorBefore, 0u);
    EXPECT_EQ(classCursorAfter, classCursorBefore);
}

namespace {

using controls_fixtures::CPixelCanvas;
using controls_fixtures::WriteSolidBmp;

// Distinct colours, so a sampled pixel tells which picture was painted.
const COLORREF kBody = RGB(20, 180, 40);
const COLORREF kBodyLater = RGB(200, 30, 160);
const COLORREF kTab = RGB(90, 90, 250);
const COLORREF kTabChecked = RGB(250, 200, 10);

// The name, size and solid colour of one picture file.
struct Picture {
    const wchar_t* name;
    int width, height;
    COLORREF colour;
};
// A small set of the pictures; the rest are missing, which shows no picture.
const Picture kPictures[] = {
    {L"Body_Setup", 402, 286, kBody},      {L"Btn_Define", 38, 21, RGB(1, 2, 3)},
    {L"Btn_Apply", 38, 21, RGB(4, 5, 6)},  {L"Setup_Tab01", 51, 23, kTab},
    {L"Setup_Tab01_o", 51, 23, kTabChecked}, {L"Setup_Tab02", 51, 23, kTab},
    {L"Setup_Tab02_o", 51, 23, kTabChecked}, {L"Bg_Clear", 374, 18, RGB(7, 8, 9)},
    {L"Img_Set_Clearb", 182, 21, RGB(10, 11, 12)}, {L"Img_Set_Bar", 10, 21, RGB(13, 14, 15)},
};

// Copies the whole client area into a canvas and reads one pixel from the copy.
COLORREF DialogPixel(HWND dialog, int x, int y)
{
    RECT client{};
    ::GetClientRect(dialog, &client);
    CPixelCanvas canvas(client.right, client.bottom, RGB(0, 0, 0));
    CClientDC dc(dialog);
    ::BitBlt(canvas.DC(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    return canvas.Pixel(x, y);
}

// The outer size of a window, in pixels.
SIZE SizeOf(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

// Run by the test below in a copy of this program whose folder holds the pictures.
TEST_F(SettingDialogTest, DISABLED_PicturesFromTheSettingFolder)
{
    // The SKIN\Setting folder beside the running program, which the parent test fills.
    const CString folder = GetProgramFolder() + L"\\SKIN\\Setting\\";
    // Stops at once when run outside that layout.
    ASSERT_TRUE(testing_support::FileExists(folder + L"Body_Setup.bmp"));
    CSettingDlg dialog(&m_owner);
    COLORREF body = 0, bodyLater = 0, tabChecked = 0, tabOther = 0;
    SIZE ok{}, apply{}, cancel{}, heading{}, slider{};
    RECT applyAt{}, applyTemplate{}, cancelTemplate{};
    HANDLE headingImage = nullptr;
    Run(dialog, {[&] {
                     ::UpdateWindow(dialog.m_hWnd);
                     // Painted first by UpdateWindow, so the sample reads a finished picture.
                     body = DialogPixel(dialog.m_hWnd, 200, 5);
                     // A point 10 pixels into the tab button, mapped into dialog coordinates.
                     POINT tab{10, 10};
                     ::MapWindowPoints(Item(dialog, IDC_SET_TAB_GENERAL), dialog.m_hWnd, &tab, 1);
                     tabChecked = DialogPixel(dialog.m_hWnd, tab.x, tab.y);
                     tab = POINT{10, 10};
                     ::MapWindowPoints(Item(dialog, IDC_SET_TAB_QUICKLINK), dialog.m_hWnd, &tab, 1);
                     tabOther = DialogPixel(dialog.m_hWnd, tab.x, tab.y);
                     ok = SizeOf(Item(dialog, IDC_SET_OK));
                     apply = SizeOf(Item(dialog, IDC_SET_APPLY));
                     cancel = SizeOf(Item(dialog, IDC_SET_CANCEL));
                     heading = SizeOf(Item(dialog, IDC_SET_IMG_OPACITY));
                     slider = SizeOf(Item(dialog, IDC_SET_SLIDER_OPACITY));
                     headingImage = reinterpret_cast<HANDLE>(
                         ::SendMessageW(Item(dialog, IDC_SET_IMG_OPACITY), STM_GETIMAGE, IMAGE_BITMAP, 0));
                     applyAt = ClientRectOf(dialog.m_hWnd, Item(dialog, IDC_SET_APPLY));
                     applyTemplate = DialogUnits(dialog.m_hWnd, 148, 186, 13, 14);
                     cancelTemplate = DialogUnits(dialog.m_hWnd, 121, 186, 18, 14);
                     // The picture is read at every paint.
                     WriteSolidBmp(folder + L"Body_Setup.bmp", 402, 286, kBodyLater);
                     ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                     bodyLater = DialogPixel(dialog.m_hWnd, 200, 5);
                 },
                 [&] { Command(dialog, IDC_SET_CANCEL); }});
    // The body shows the picture's colour, and after the file is rewritten the next paint shows
    // the new one.
    EXPECT_EQ(body, kBody);
    EXPECT_EQ(bodyLater, kBodyLater);
    EXPECT_EQ(tabChecked, kTabChecked);  // the checked tab shows its _o picture
    EXPECT_EQ(tabOther, kTab);
    // OK and Apply take the 38 by 21 size of their pictures.
    EXPECT_EQ(ok.cx, 38);
    EXPECT_EQ(ok.cy, 21);
    EXPECT_EQ(apply.cx, 38);
    // Apply also sits one pixel right of the template.
    EXPECT_EQ(applyAt.left, applyTemplate.left + 1);
    // A missing picture leaves the button as the template made it.
    EXPECT_EQ(cancel.cx, cancelTemplate.right - cancelTemplate.left);
    EXPECT_EQ(cancel.cy, cancelTemplate.bottom - cancelTemplate.top);
    // The heading static holds a bitmap and has the 374 by 18 size of Bg_Clear; the slider takes
    // the 182-pixel width of Img_Set_Clearb.
    EXPECT_NE(headingImage, nullptr);
    EXPECT_EQ(heading.cx, 374);
    EXPECT_EQ(heading.cy, 18);
    EXPECT_EQ(slider.cx, 182);
}

TEST(SettingPictures, ComeFromTheSettingFolderAndTheBackgroundFromDiskAtEveryPaint)
{
    // An installation-like folder that is removed with the TempDir.
    testing_support::TempDir install;
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A copy of this test program, so the child run finds SKIN beside its own executable.
    ASSERT_TRUE(testing_support::CopyFileTo(self, install.File(L"t.exe")));
    ASSERT_TRUE(::CreateDirectoryW(install.File(L"SKIN"), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(install.File(L"SKIN\\Setting"), nullptr));
    for (const Picture& picture : kPictures)
        ASSERT_TRUE(WriteSolidBmp(install.File(L"SKIN\\Setting\\") + picture.name + L".bmp", picture.width,
                                  picture.height, picture.colour));
    const char* childTest = "SettingDialogTest.DISABLED_PicturesFromTheSettingFolder";
    // Runs only the disabled test in the copy, by name.
    const testing_support::ChildTestRun run = testing_support::RunTestInChild(install.File(L"t.exe"), childTest);
    EXPECT_EQ(run.exitCode, 0);
    // A filter that matches no test also exits with 0, so the reported line must show this test
    // passed.
    EXPECT_EQ(run.ran, testing_support::PassedLine(childTest));
}

TEST_F(SettingDialogTest, TheHintShowsOnOneLineAndListRowsHaveRoomForHangul)
{
    CSettingDlg dialog(&m_owner);
    SIZE hintText{};
    RECT hint{}, client{};
    int rowHeight = 0, fontHeight = 0;
    Run(dialog, {[&] {
        HWND label = Item(dialog, IDC_SET_TXT_HINT);
        wchar_t text[128] = {};
        const int length = ::GetWindowTextW(label, text, 128);
        CClientDC dc(label);
        // Measures with the label's own font; the DC's default font would give another width.
        CSelectObject font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(label, WM_GETFONT, 0, 0)));
        ::GetTextExtentPoint32W(dc, text, length, &hintText);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        fontHeight = metrics.tmHeight;
        hint = ClientRectOf(dialog.m_hWnd, label);
        client = dialog.GetClientRect();
        rowHeight = static_cast<int>(::SendMessageW(Item(dialog, IDC_SET_LIST_SHOWN), LB_GETITEMHEIGHT, 0, 0));
    }});
    ASSERT_GT(hintText.cx, 0) << "the step did not run";
    // The label is at least as wide as its text, so the text needs no second line, and it ends
    // inside the dialog.
    EXPECT_GE(hint.right - hint.left, hintText.cx);
    EXPECT_LE(hint.right, client.right);
    // Each list row is taller than the font's full height, so Hangul glyphs are not cut.
    EXPECT_GT(rowHeight, fontHeight);
}
