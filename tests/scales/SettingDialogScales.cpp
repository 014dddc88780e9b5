// The settings dialog at the scale of a row of the scale table: its size, each
// pictured control on its picture, the pictures drawn as the set has them,
// room for Hangul, and a move to a monitor of another scale and back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Dpi.h"
#include "res/resource.h"
#include "settings/SettingDlg.h"
#include "tests/scales/ScaleTable.h"
#include "tests/settings/SettingDialogFixture.h"
#include "tests/support/ScaleCases.h"
#include "tests/support/TestSupport.h"

namespace settings_test {

namespace {

using scale_test::FixturePixel;
using scale_test::FixtureSize;
using scale_test::FixtureTile;
using scale_test::kSettingPictures;

// The pictured controls: template rectangle (dialog units) and the index of
// their picture in the fixture.
struct Pictured {
    int id;
    int x, y;
    int picture;
};
// x and y are dialog units of the template. picture indexes kSettingPictures.
const Pictured kPictured[] = {
    {IDC_SET_OK, 94, 186, 1},         {IDC_SET_CANCEL, 121, 186, 2},      {IDC_SET_APPLY, 148, 186, 3},
    {IDC_SET_CLOSE, 254, 3, 4},       {IDC_SET_TAB_GENERAL, 8, 22, 5},    {IDC_SET_TAB_QUICKLINK, 42, 22, 7},
    {IDC_SET_IMG_OPACITY, 9, 82, 9},  {IDC_SET_SLIDER_OPACITY, 61, 98, 10}, {IDC_SET_SKIN_FIRST, 16, 143, 12},
};

std::string Describe(const RECT& r)
{
    std::ostringstream out;
    out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return out.str();
}

// GetWindowRect gives screen coordinates. Mapping the RECT as two POINTs converts both corners
// into the dialog's client coordinates.
RECT ClientRectOf(HWND dialog, HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Where the dialog manager put a point of the template.
POINT TemplatePoint(HWND dialog, int x, int y)
{
    // MapDialogRect converts dialog units to pixels using this dialog's font and DPI. Only the
    // converted left and top are kept.
    RECT units{x, y, 0, 0};
    ::MapDialogRect(dialog, &units);
    return POINT{units.left, units.top};
}

// The size a picture is shown at: as the set has it, or resampled.
SIZE ShownSize(int picture, const scale_test::ScaleCase& row, int set)
{
    // For example, picture 1 (38x21) in the 200 set is 76x42; at factor 1.25 that becomes 95x52.5,
    // and lround gives 95x53.
    const SIZE size = FixtureSize(kSettingPictures[picture], set);
    if (row.factor == 1.0)
        return size;
    return SIZE{std::lround(size.cx * row.factor), std::lround(size.cy * row.factor)};
}

// Keyed by HWND, so layouts taken before and after a DPI change can be compared control by
// control.
std::map<HWND, RECT> ChildRects(HWND dialog)
{
    std::map<HWND, RECT> rects;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        rects[child] = ClientRectOf(dialog, child);
    return rects;
}

std::vector<RECT> VisibleChildRects(HWND dialog)
{
    std::vector<RECT> rects;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child))
            rects.push_back(ClientRectOf(dialog, child));
    return rects;
}

// Rectangles are half-open: right and bottom are outside.
bool Inside(const std::vector<RECT>& rects, int x, int y)
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// Every pixel of the background picture that no control covers, and the OK
// button's face, equal the files of the set: nothing resampled on the way.
void ExpectDrawnAsRendered(HWND dialog, int set)
{
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The capture is taken after RedrawWindow with RDW_UPDATENOW, so painting has finished
    // synchronously.
    const scale_test::CClientCapture screen(dialog);
    const SIZE body = FixtureSize(kSettingPictures[0], set);
    const std::vector<RECT> controls = VisibleChildRects(dialog);
    int compared = 0, wrong = 0;
    std::string first;
    // Only pixels inside both the body picture and the client area are compared.
    for (int y = 0; y < std::min<int>(body.cy, screen.Height()); ++y)
        for (int x = 0; x < std::min<int>(body.cx, screen.Width()); ++x) {
            if (Inside(controls, x, y))
                continue;
            ++compared;
            // fine is true because this check runs only for factor 1.0 rows, and those are All
            // rows, whose pictures were written with the pattern. wrong++ == 0 records only the
            // first mismatch.
            if (screen.Pixel(x, y) != FixturePixel(0, set, true, x, y) && wrong++ == 0)
                first = "first at " + std::to_string(x) + "," + std::to_string(y);
        }
    // Requires more than 20 body-width rows' worth of pixels, so a background almost entirely
    // hidden by controls cannot pass without being checked.
    EXPECT_GT(compared, body.cx * 20) << "too little of the background compared";
    EXPECT_EQ(wrong, 0) << first;

    // The fixture's pictures are not fitted to the layout: where a neighbour
    // overlaps the button, the neighbour shows.
    HWND okButton = ::GetDlgItem(dialog, IDC_SET_OK);
    const RECT ok = ClientRectOf(dialog, okButton);
    std::vector<RECT> others;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (child != okButton && ::IsWindowVisible(child))
            others.push_back(ClientRectOf(dialog, child));
    wrong = 0;
    // Picture 1 is compared at offsets from the button's top-left, skipping pixels that other
    // visible controls cover.
    for (int y = ok.top; y < ok.bottom; ++y)
        for (int x = ok.left; x < ok.right; ++x)
            if (!Inside(others, x, y) && screen.Pixel(x, y) != FixturePixel(1, set, true, x - ok.left, y - ok.top) &&
                wrong++ == 0)
                first = "first at " + std::to_string(x - ok.left) + "," + std::to_string(y - ok.top) + " of " +
                        Describe(ok);
    EXPECT_EQ(wrong, 0) << "the OK button's face, " << first;
}

// Resampled: inside a tile the picture's colour, across a tile's edge a blend
// of both (a nearest-neighbour copy would show only the two).
void ExpectSmoothlyResampled(HWND dialog, const scale_test::ScaleCase& row)
{
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const scale_test::CClientCapture screen(dialog);
    const int tile = FixtureTile(row.set);
    // Centre of tile (1,1) after resampling. For example, set 200 has a 16 px tile; at factor 1.25
    // the centre is lround(30) = 30.
    const int centre = static_cast<int>(std::lround(1.5 * tile * row.factor));
    const COLORREF inside = screen.Pixel(centre, centre);
    // Only red and green are compared, and the fine pattern touches only blue, so the plain tile
    // colour is the right reference. A tolerance of 8 allows filtering.
    const COLORREF tileColour = FixturePixel(0, row.set, false, tile + tile / 2, tile + tile / 2);
    EXPECT_LE(std::abs(GetRValue(inside) - GetRValue(tileColour)), 8);
    EXPECT_LE(std::abs(GetGValue(inside) - GetGValue(tileColour)), 8);
    // Red depends only on the tile column, so these are tiles (1,1) and (2,1). If their reds were
    // equal, the blend test below would prove nothing, hence the ASSERT.
    const int leftRed = GetRValue(FixturePixel(0, row.set, false, tile + 1, tile + 1));
    const int rightRed = GetRValue(FixturePixel(0, row.set, false, 2 * tile + 1, tile + 1));
    ASSERT_NE(leftRed, rightRed);
    // The source edge between those columns is at 2 * tile. In the example above it is 32 * 1.25 =
    // 40, and x from 38 to 41 is scanned.
    const int edge = static_cast<int>(std::lround(2 * tile * row.factor));
    bool blended = false;
    for (int x = edge - 2; x <= edge + 1; ++x) {
        const int red = GetRValue(screen.Pixel(x, centre));
        // A red strictly between the two tile reds can only come from blending. Nearest-neighbour
        // copying gives one of the two values.
        blended = blended || (red > std::min(leftRed, rightRed) && red < std::max(leftRed, rightRed));
    }
    EXPECT_TRUE(blended) << "no blend across the edge at x " << edge;
}

// Each pictured control at its place with its picture's size; `place` gives
// the top-left expected of a template point at this DPI.
template <class Place>
void ExpectControlsOnPictures(const CSettingDlg& dialog, const scale_test::ScaleCase& row, int set, Place place)
{
    for (const Pictured& p : kPictured) {
        // Adds the control id to any failure inside this iteration.
        SCOPED_TRACE("control " + std::to_string(p.id));
        const RECT r = ClientRectOf(dialog.m_hWnd, Item(dialog, p.id));
        const SIZE picture = ShownSize(p.picture, row, set);
        POINT at = place(p.x, p.y);
        // Apply is expected one DPI-scaled pixel to the right of its template point.
        if (p.id == IDC_SET_APPLY)
            at.x += ScaleForDpi(1, dialog.GetDpi());  // Apply's nudge
        // Compared as strings so a failure prints both rectangles.
        EXPECT_EQ(Describe(r), Describe(RECT{at.x, at.y, at.x + picture.cx, at.y + picture.cy}));
    }
}

// Hangul keeps its room: list rows taller than the font, the hint as wide as
// its text and inside the dialog.
void ExpectRoomForHangul(const CSettingDlg& dialog)
{
    for (int id : {IDC_SET_LIST_HIDDEN, IDC_SET_LIST_SHOWN}) {
        HWND list = Item(dialog, id);
        CClientDC dc(list);
        // Selects the list's own font, so tmHeight matches what the list draws with.
        CSelectObject font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(list, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        EXPECT_GT(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), metrics.tmHeight) << "list " << id;
    }
    HWND hint = Item(dialog, IDC_SET_TXT_HINT);
    wchar_t text[128] = {};
    // At most 127 characters are read; the returned length bounds the measured text.
    const int length = ::GetWindowTextW(hint, text, 128);
    CClientDC dc(hint);
    CSelectObject font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hint, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, length, &extent);
    const RECT r = ClientRectOf(dialog.m_hWnd, hint);
    EXPECT_GE(r.right - r.left, extent.cx);
    EXPECT_LE(r.right, dialog.GetClientRect().right);
}

// The drag band is 28 rows at 100 %: its last row shows the move cursor, the
// row below it the arrow.
void ExpectCaptionBandAtScale(const CSettingDlg& dialog)
{
    // The band height is scaled for the dialog's DPI. The two rows checked are its last row and
    // the first row below it.
    const int band = ScaleForDpi(CSettingDlg::kTitleBandHeight, dialog.GetDpi());
    const RECT client = dialog.GetClientRect();
    const struct {
        int y;
        const wchar_t* cursor;
    } rows[] = {{band - 1, IDC_SIZEALL}, {band, IDC_ARROW}};
    for (const auto& row : rows) {
        POINT at{client.right / 2, row.y};
        ::ClientToScreen(dialog.m_hWnd, &at);
        ::SetCursorPos(at.x, at.y);
        ::SendMessageW(dialog.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog.m_hWnd),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, row.cursor)) << "row " << row.y << " of a band of " << band;
    }
}

// Paints that reach a window through the message loop, from now on.
class CPaintCounter {
public:
    // The state is static because the hook procedure gets no context, so only one counter can be
    // live at a time.
    explicit CPaintCounter(HWND window)
    {
        s_window = window;
        s_count = 0;
        // The hook covers only this thread's GetMessage and PeekMessage calls.
        m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~CPaintCounter() { ::UnhookWindowsHookEx(m_hook); }
    int Count() const { return s_count; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        // Counting only PM_REMOVE counts each WM_PAINT once, as it is taken from the queue, not
        // every time it is peeked.
        if (code == HC_ACTION && wParam == PM_REMOVE && msg->hwnd == s_window && msg->message == WM_PAINT)
            ++s_count;
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static HWND s_window;
    static int s_count;
    HHOOK m_hook = nullptr;
};
HWND CPaintCounter::s_window = nullptr;
int CPaintCounter::s_count = 0;

void SendDpiChanged(HWND window, UINT dpi, const RECT& suggested)
{
    // Copied because the handler receives a writable RECT pointer in lParam.
    RECT rect = suggested;
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
}

}  // namespace

// Disabled in normal runs; test_scales starts it in a child process with a table row.
TEST_F(SettingDialogTest, DISABLED_AtTheRowsScale)
{
    const scale_test::ScaleCase* row = scale_test::CurrentCase();
    ASSERT_NE(row, nullptr) << "started without a row of the scale table";
    ASSERT_EQ(GetScreenDpi(), row->dpi) << "the prefix did not start this child at the row's DPI";
    ASSERT_EQ(scale_test::ChildDpi(), row->dpi);
    // For moved rows, row->set is the set after the move, so the start set is the one
    // SkinScaleForDpi picks for the start DPI.
    const int startSet = row->movedTo ? SkinScaleForDpi(row->dpi) : row->set;

    CSettingDlg dialog(&m_owner);
    bool ran = false;
    Run(dialog, {[&] {
                     ::UpdateWindow(dialog.m_hWnd);
                     EXPECT_EQ(dialog.GetDpi(), row->dpi);
                     // The template's size at this DPI, one row taller.
                     RECT units{0, 0, 268, 207};
                     ::MapDialogRect(dialog.m_hWnd, &units);
                     const RECT window = dialog.GetWindowRect();
                     EXPECT_EQ(window.right - window.left, units.right);
                     EXPECT_EQ(window.bottom - window.top, units.bottom + ScaleForDpi(1, row->dpi));
                     // A copy of the row describing the dialog before any move: drawn unresampled
                     // for moved rows, with no move.
                     const scale_test::ScaleCase start{row->what, row->childTest, row->dpi, row->sets, startSet,
                                                       row->movedTo ? 1.0 : row->factor, 0};
                     ExpectControlsOnPictures(dialog, start, startSet,
                                              [&](int x, int y) { return TemplatePoint(dialog.m_hWnd, x, y); });
                     if (start.factor == 1.0)
                         ExpectDrawnAsRendered(dialog.m_hWnd, startSet);
                     else
                         ExpectSmoothlyResampled(dialog.m_hWnd, start);
                     ExpectRoomForHangul(dialog);
                     ExpectCaptionBandAtScale(dialog);
                     // If DoModal never ran this step, the EXPECT after Run fails.
                     ran = true;
                 },
                 [&] {
                     // Only moved rows have a second step; the others go straight on to Cancel.
                     if (!row->movedTo)
                         return;
                     const RECT before = dialog.GetWindowRect();
                     const std::map<HWND, RECT> layoutBefore = ChildRects(dialog.m_hWnd);
                     const UINT from = row->dpi, to = row->movedTo;
                     // Offset by (10,5) and scaled by to/from. For example, a 402 px width moved
                     // from 96 to 144 DPI becomes MulDiv(402,144,96) = 603.
                     const RECT suggested{before.left + 10, before.top + 5,
                                          before.left + 10 + ::MulDiv(before.right - before.left, to, from),
                                          before.top + 5 + ::MulDiv(before.bottom - before.top, to, from)};
                     {
                         // Scoped so the hook is removed before the checks below redraw the
                         // dialog; exactly one paint must follow the change.
                         CPaintCounter paints(dialog.m_hWnd);
                         SendDpiChanged(dialog.m_hWnd, to, suggested);
                         testing_support::PumpMessages();
                         EXPECT_EQ(paints.Count(), 1) << "one repaint after the change";
                     }
                     EXPECT_EQ(dialog.GetDpi(), to);
                     EXPECT_EQ(Describe(dialog.GetWindowRect()), Describe(suggested));
                     // The controls are expected to be scaled in proportion from where they were
                     // created, not laid out afresh at the new DPI.
                     ExpectControlsOnPictures(dialog, *row, row->set, [&](int x, int y) {
                         const POINT at = TemplatePoint(dialog.m_hWnd, x, y);  // where it was made, at `from`
                         return POINT{::MulDiv(at.x, to, from), ::MulDiv(at.y, to, from)};
                     });
                     // After the move, the pictures must come from the target set, unresampled.
                     ExpectDrawnAsRendered(dialog.m_hWnd, row->set);
                     ExpectRoomForHangul(dialog);
                     ExpectCaptionBandAtScale(dialog);

                     // And back: the very layout it started with, nothing drifted.
                     SendDpiChanged(dialog.m_hWnd, from, before);
                     testing_support::PumpMessages();
                     EXPECT_EQ(dialog.GetDpi(), from);
                     EXPECT_EQ(Describe(dialog.GetWindowRect()), Describe(before));
                     const std::map<HWND, RECT> layoutAfter = ChildRects(dialog.m_hWnd);
                     // at() throws if a child present before the move is gone.
                     for (const auto& [child, rect] : layoutBefore)
                         EXPECT_EQ(Describe(layoutAfter.at(child)), Describe(rect)) << "control "
                                                                                    << ::GetDlgCtrlID(child);
                     ExpectDrawnAsRendered(dialog.m_hWnd, startSet);
                 },
                 [&] { Command(dialog, IDC_SET_CANCEL); }});
    EXPECT_TRUE(ran) << "the dialog's steps did not run";
}

}  // namespace settings_test
