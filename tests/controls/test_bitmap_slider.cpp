// CBitmapSlider on a real static control: drags, keys, notifications, pixels.
#include <gtest/gtest.h>

#include <memory>

#include "controls/BitmapSlider.h"
#include "tests/controls/ControlsFixtures.h"
#include "tests/controls/ParentedControlsTest.h"
#include "tests/support/TestSupport.h"

using controls_fixtures::CLoggingParent;
using controls_fixtures::ParentedControlsTest;
using controls_fixtures::CPixelCanvas;
using controls_fixtures::WriteBmp;
using controls_fixtures::WriteSolidBmp;
using testing_support::PumpMessages;
using testing_support::TempDir;

namespace {

// The control ID; every notification the tests check carries it back as its wParam.
const UINT kSliderId = 1008;
const COLORREF kChannel = RGB(128, 128, 128);
const COLORREF kActive = RGB(0, 160, 0);
const COLORREF kThumb = RGB(220, 0, 0);
// Each canvas starts in this colour and the keyed pictures use it for their see-through parts, so
// a magenta pixel after a render is one the control did not cover.
const COLORREF kMagenta = RGB(255, 0, 255);

// Destroys its window in the destructor, so resetting the unique_ptr also removes the child from
// the shared parent, which lives for the whole suite.
class CTestSlider : public CBitmapSlider {
public:
    ~CTestSlider() override { DestroyWindow(); }
};

// Channel 100 x 20, thumb 10 x 20: with the range 0 to 90 the thumb centre
// is at position + 5.
class SliderTest : public ParentedControlsTest {
protected:
    // Runs before each test. It clears the shared parent's log, writes the three solid pictures
    // into this test's fresh folder, and parks the real pointer away from the controls. Without
    // the parking, a move the platform sends could reach a slider and add notifications the test
    // does not expect.
    void SetUp() override
    {
        // The parent is made once for the suite and is null if its creation failed; no test can
        // run without it.
        ASSERT_NE(parent, nullptr);
        parent->log.clear();
        // The tests count only the two slider notifications; the log is meant to hold nothing
        // else.
        parent->watched = {WM_SLIDER_MOVING, WM_SLIDER_MOVED};
        ASSERT_TRUE(WriteSolidBmp(Picture(L"channel.bmp"), 100, 20, kChannel));
        ASSERT_TRUE(WriteSolidBmp(Picture(L"active.bmp"), 100, 20, kActive));
        ASSERT_TRUE(WriteSolidBmp(Picture(L"thumb.bmp"), 10, 20, kThumb));
        ASSERT_TRUE(ParkPointer());
    }
    // Destroys the slider's window after each test, while the parent still exists, so the next
    // test starts with no child left on it.
    void TearDown() override { slider.reset(); }

    CString Picture(const wchar_t* name) const { return folder.File(name); }

    // Makes a visible STATIC child at (10, 10) in the parent. SS_NOTIFY matters: without it a
    // static control lets mouse hits pass through to its parent. Calling this again replaces the
    // slider, which destroys the previous window.
    void MakeSlider(int width = 60, int height = 20)
    {
        slider = std::make_unique<CTestSlider>();
        ASSERT_TRUE(slider->CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                     RECT{10, 10, 10 + width, 10 + height}, parent->m_hWnd, kSliderId));
    }
    // Channel 100 x 20 and thumb 10 x 20 give 100 - 10 = 90 pixels of travel, so the range 0 to 90
    // is one position per pixel. With the focus rectangle off, a render shows only the channel and
    // the thumb.
    void MakeStandardSlider(bool twoChannelPictures = false)
    {
        MakeSlider();
        ASSERT_TRUE(slider->LoadChannelImages(Picture(L"channel.bmp"),
                                              twoChannelPictures ? Picture(L"active.bmp") : Picture(L"channel.bmp")));
        ASSERT_TRUE(slider->LoadThumbImages(Picture(L"thumb.bmp"), Picture(L"thumb.bmp")));
        slider->ShowFocusRectangle(false);
        slider->SetLimits(0, 90);
    }
    // Packs x as a signed 16-bit value, so a negative x such as -300 reaches the control as -300
    // and not as a large positive number. y is fixed at 5, inside the 20-pixel height.
    void Send(UINT message, int x, WPARAM keys = 0)
    {
        slider->SendMessage(message, keys, MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), 5));
    }
    // What reached the parent since the last call, after the queue is handled.
    std::vector<CLoggingParent::Entry> Posted()
    {
        // Handles the queue first; the slider posts its notifications, so they reach the parent's
        // log only here.
        PumpMessages();
        std::vector<CLoggingParent::Entry> out;
        // The swap leaves the log empty, so the next call returns only what came later.
        out.swap(parent->log);
        return out;
    }
    // Checks for exactly one entry, with the control's ID in wParam and the position in lParam.
    static void ExpectOne(const std::vector<CLoggingParent::Entry>& log, UINT message, int position)
    {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].message, message);
        EXPECT_EQ(log[0].wParam, kSliderId);
        EXPECT_EQ(log[0].lParam, position);
    }

    TempDir folder;
    std::unique_ptr<CTestSlider> slider;
};

}  // namespace


TEST_F(SliderTest, ClickAwayFromTheThumbJumpsAndPostsMoving)
{
    MakeStandardSlider();
    RECT rect = slider->GetWindowRect();
    // MakeSlider made the window 60 wide; loading the channel widened it to the channel's 100.
    EXPECT_EQ(rect.right - rect.left, 100);  // resized to the channel
    // Position 0 puts the thumb centre at half the thumb width, 10 / 2 = 5.
    EXPECT_EQ(slider->PositionToPixel(0), 5);

    // Pixel 50 lies outside the thumb (0..9), so the thumb jumps and its centre lands on the
    // pointer: 50 - 5 = position 45.
    Send(WM_LBUTTONDOWN, 50, MK_LBUTTON);
    EXPECT_EQ(slider->GetPosition(), 45);
    EXPECT_EQ(slider->PositionToPixel(slider->GetPosition()), 50);
    EXPECT_EQ(::GetCapture(), slider->m_hWnd);
    ExpectOne(Posted(), WM_SLIDER_MOVING, 45);

    // The release posts MOVED with the final position and gives up the capture taken on the press.
    Send(WM_LBUTTONUP, 50);
    ExpectOne(Posted(), WM_SLIDER_MOVED, 45);
    EXPECT_NE(::GetCapture(), slider->m_hWnd);
}

TEST_F(SliderTest, ClickOnTheThumbPostsNothingUntilThePointerMoves)
{
    MakeStandardSlider();
    // A press at 47 lands on the thumb 2 pixels right of its centre, so the position does not
    // jump.
    slider->SetPosition(40);  // thumb centre at 45, thumb 40..49
    Send(WM_LBUTTONDOWN, 47, MK_LBUTTON);
    EXPECT_EQ(slider->GetPosition(), 40);
    EXPECT_TRUE(Posted().empty());

    // The grab point keeps its distance from the thumb centre.
    Send(WM_MOUSEMOVE, 57, MK_LBUTTON);
    // The pointer at 57, less the grab offset of 2, puts the centre at 55, and 55 - 5 = 50.
    EXPECT_EQ(slider->GetPosition(), 50);
    ExpectOne(Posted(), WM_SLIDER_MOVING, 50);
    Send(WM_LBUTTONUP, 57);
    ExpectOne(Posted(), WM_SLIDER_MOVED, 50);
}

// Whatever the range, the thumb centre stops at 5 and 95, the two ends of its travel. In the
// 30..255 case, -300 pins the position at 30 and 400 pins it at 255.
TEST_F(SliderTest, DragPastEitherEndPinsTheRangeEnd)
{
    struct Case {
        int minimum, maximum;
        int pointerX;
        int position;
        int thumbCentre;
    } cases[] = {
        {0, 90, -300, 0, 5},    {0, 90, 400, 90, 95},
        {30, 255, -300, 30, 5}, {30, 255, 400, 255, 95},
    };
    MakeStandardSlider();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " to " << c.pointerX);
        slider->SetLimits(c.minimum, c.maximum);
        // Starting mid-range and pressing on the thumb centre makes the grab offset zero, so only
        // the pointer's pull past the end decides the result.
        slider->SetPosition((c.minimum + c.maximum) / 2);
        int centre = slider->PositionToPixel(slider->GetPosition());
        Send(WM_LBUTTONDOWN, centre, MK_LBUTTON);
        Send(WM_MOUSEMOVE, c.pointerX, MK_LBUTTON);
        EXPECT_EQ(slider->GetPosition(), c.position);
        EXPECT_EQ(slider->PositionToPixel(slider->GetPosition()), c.thumbCentre);
        Send(WM_LBUTTONUP, c.pointerX);
        auto log = Posted();
        // A press on the thumb posts nothing, so one drag gives exactly MOVING during the move and
        // MOVED on the release.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].message, WM_SLIDER_MOVING);
        EXPECT_EQ(log[1].message, WM_SLIDER_MOVED);
        EXPECT_EQ(log[1].lParam, c.position);
    }
}

// Page Up and Page Down step by 20, for example 50 to 30 or 70. From 80, Page Down stops at the
// maximum 90. Home and End go to the ends, and the arrows step by 1: Left and Up down, Right and
// Down up. A key that leaves the position where it was, such as Home at 0, still posts MOVED.
TEST_F(SliderTest, KeysMoveAndAlwaysPostMoved)
{
    struct Case {
        UINT key;
        int start;
        int position;
    } cases[] = {
        {VK_PRIOR, 50, 30}, {VK_NEXT, 50, 70}, {VK_NEXT, 80, 90}, {VK_END, 50, 90}, {VK_HOME, 50, 0},
        {VK_HOME, 0, 0},    {VK_LEFT, 50, 49}, {VK_UP, 50, 49},   {VK_RIGHT, 50, 51}, {VK_DOWN, 50, 51},
        {VK_LEFT, 0, 0},
    };
    MakeStandardSlider();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " from " << c.start);
        slider->SetPosition(c.start);
        // Throws away whatever the earlier cases left in the log, so ExpectOne sees only this
        // key's notification.
        Posted();
        slider->SendMessage(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(slider->GetPosition(), c.position);
        ExpectOne(Posted(), WM_SLIDER_MOVED, c.position);
    }
    // Other keys are left alone.
    slider->SendMessage(WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(Posted().empty());
    // DLGC_WANTALLKEYS makes a dialog hand the arrow and page keys to the slider instead of using
    // them to move the focus.
    EXPECT_EQ(slider->SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);
}

// With no press before it, a release leaves the position at 33 whatever its x, yet still posts
// MOVED.
TEST_F(SliderTest, ButtonUpWithoutAPressPostsTheUnchangedPosition)
{
    MakeStandardSlider();
    slider->SetPosition(33);
    Send(WM_LBUTTONUP, 80);
    EXPECT_EQ(slider->GetPosition(), 33);
    ExpectOne(Posted(), WM_SLIDER_MOVED, 33);
}

TEST_F(SliderTest, SetLimitsLeavesAnOutsidePositionAlone)
{
    MakeStandardSlider();
    slider->SetLimits(0, 100);
    slider->SetPosition(80);
    // New limits do not clamp the current position: 80 stays outside 30..60 until the next
    // SetPosition, which clamps 80 to 60 and -5 to 30.
    slider->SetLimits(30, 60);
    EXPECT_EQ(slider->GetPosition(), 80);
    slider->SetPosition(80);
    EXPECT_EQ(slider->GetPosition(), 60);
    slider->SetPosition(-5);
    EXPECT_EQ(slider->GetPosition(), 30);
}

TEST_F(SliderTest, ActiveChannelFillsUpToTheThumbCentre)
{
    // Two channel pictures: the active one is drawn left of the thumb centre and the plain one
    // right of it.
    MakeStandardSlider(true);
    slider->SetPosition(40);  // thumb 40..49, centre 45
    CPixelCanvas canvas(100, 20, kMagenta);
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(0, 10), kActive);
    EXPECT_EQ(canvas.Pixel(39, 10), kActive);
    EXPECT_EQ(canvas.Pixel(45, 10), kThumb);
    // The thumb covers 40..49, so pixel 50 is the first plain channel pixel right of it.
    EXPECT_EQ(canvas.Pixel(50, 10), kChannel);
    EXPECT_EQ(canvas.Pixel(99, 19), kChannel);

    // A see-through thumb (all key colour) shows where the split lies: at the
    // centre, not at either edge of the thumb.
    ASSERT_TRUE(WriteSolidBmp(Picture(L"clear.bmp"), 10, 20, kMagenta));
    // A thumb loaded as a keyed picture that is key colour throughout, so the whole channel shows
    // through it.
    ASSERT_TRUE(slider->LoadThumbImages(Picture(L"clear.bmp"), CString(), true, 0xFF000000, 0, 0));
    for (int position : {0, 40, 90}) {
        SCOPED_TRACE(position);
        slider->SetPosition(position);
        // For example, at 90 the centre is 95: pixel 94 shows the active picture and 95 the plain
        // one.
        const int centre = position + 5;
        canvas.Render(slider->m_hWnd);
        EXPECT_EQ(canvas.Pixel(centre - 1, 10), kActive);
        EXPECT_EQ(canvas.Pixel(centre, 10), kChannel);
    }

    // With one picture for both, it looks like a one-picture slider.
    MakeStandardSlider(false);
    slider->SetPosition(40);
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(20, 10), kChannel);
    EXPECT_EQ(canvas.Pixel(45, 10), kThumb);
}

// The thumb at 40 covers pixels 40..49. Its columns 0..2 are the key colour, so pixels 40..42 show
// the channel and 43..49 the thumb: 41 is channel and 44 is thumb.
TEST_F(SliderTest, TransparentThumbShowsTheChannelThroughItsKeyColour)
{
    // Thumb with magenta corners at the left column: the key colour of (0, 0).
    ASSERT_TRUE(WriteBmp(Picture(L"keyed.bmp"), 10, 20, [](int x, int) { return x < 3 ? kMagenta : kThumb; }));
    MakeSlider();
    ASSERT_TRUE(slider->LoadChannelImages(Picture(L"channel.bmp"), CString()));
    ASSERT_TRUE(slider->LoadThumbImages(Picture(L"keyed.bmp"), CString(), true, 0xFF000000, 0, 0));
    slider->SetLimits(0, 90);
    slider->SetPosition(40);
    CPixelCanvas canvas(100, 20, kMagenta);
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(41, 10), kChannel);
    EXPECT_EQ(canvas.Pixel(44, 10), kThumb);
}

TEST_F(SliderTest, WithoutAChannelPictureTheThumbTravelsTheControl)
{
    MakeSlider(120, 20);
    // A missing file is not an error; a file that is no bitmap is.
    EXPECT_TRUE(slider->LoadChannelImages(Picture(L"missing.bmp"), CString()));
    ASSERT_TRUE(testing_support::WriteTextFile(Picture(L"broken.bmp"), "BM this is no bitmap"));
    EXPECT_FALSE(slider->LoadThumbImages(Picture(L"broken.bmp"), CString()));
    ASSERT_TRUE(slider->LoadThumbImages(Picture(L"thumb.bmp"), CString()));
    RECT rect = slider->GetWindowRect();
    // With no channel picture, the window keeps the 120 pixels MakeSlider gave it and the channel
    // width comes from the window. The range 0..110 then matches its 120 - 10 pixels of travel.
    EXPECT_EQ(rect.right - rect.left, 120);
    EXPECT_EQ(slider->GetChannelWidth(), 120);
    slider->ShowFocusRectangle(false);
    slider->SetLimits(0, 110);

    CPixelCanvas canvas(120, 20, kMagenta);
    ::SetBkColor(canvas.DC(), RGB(255, 255, 255));
    slider->SetPosition(0);
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(5, 10), kThumb);
    EXPECT_EQ(canvas.Pixel(60, 10), RGB(255, 255, 255));

    // Moved: the old place gets its background back, the thumb is at the end.
    slider->SetPosition(110);
    canvas.Render(slider->m_hWnd);
    // At 110 the thumb covers 110..119: its old place at 0..9 and pixel 109, just left of it, show
    // the background.
    EXPECT_EQ(canvas.Pixel(5, 10), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(115, 10), kThumb);
    EXPECT_EQ(canvas.Pixel(109, 10), RGB(255, 255, 255));
}

// In each case the thumb has no travel: the range is empty (50..50), or the thumb is as wide as
// the 100-pixel channel or wider, which leaves 0 or -30 pixels. Keys, presses and moves must all
// keep the position at the minimum.
TEST_F(SliderTest, DegenerateRangesStayAtTheMinimum)
{
    struct Case {
        const char* name;
        int thumbWidth;
        int minimum, maximum;
    } cases[] = {
        {"maximum equals minimum", 10, 50, 50},
        {"thumb as wide as the channel", 100, 0, 90},
        {"thumb wider than the channel", 130, 0, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the one file each round; the new slider reads it afresh.
        ASSERT_TRUE(WriteSolidBmp(Picture(L"wide.bmp"), c.thumbWidth, 20, kThumb));
        MakeSlider();
        ASSERT_TRUE(slider->LoadChannelImages(Picture(L"channel.bmp"), CString()));
        ASSERT_TRUE(slider->LoadThumbImages(Picture(L"wide.bmp"), CString()));
        slider->SetLimits(c.minimum, c.maximum);
        // Throws away what earlier cases left, so each key's ExpectOne sees one entry.
        Posted();
        slider->SetPosition(c.minimum + 20);
        EXPECT_EQ(slider->GetPosition(), c.minimum);
        for (UINT key : {VK_RIGHT, VK_DOWN, VK_NEXT, VK_END, VK_LEFT, VK_UP, VK_PRIOR, VK_HOME}) {
            slider->SendMessage(WM_KEYDOWN, key, 0);
            EXPECT_EQ(slider->GetPosition(), c.minimum) << key;
            ExpectOne(Posted(), WM_SLIDER_MOVED, c.minimum);
        }
        // Presses both outside the control and inside it, each followed by a 7-pixel drag.
        for (int x : {-20, 0, 30, 99, 300}) {
            Send(WM_LBUTTONDOWN, x, MK_LBUTTON);
            Send(WM_MOUSEMOVE, x + 7, MK_LBUTTON);
            Send(WM_LBUTTONUP, x + 7);
            EXPECT_EQ(slider->GetPosition(), c.minimum);
        }
        EXPECT_EQ(slider->PixelToPosition(40), c.minimum);
        // With no travel the thumb sits at the left edge, its centre at half its width, for
        // example 130 / 2 = 65.
        EXPECT_EQ(slider->PositionToPixel(c.minimum), c.thumbWidth / 2);
        CPixelCanvas canvas(100, 20, kMagenta);
        // The render must complete with this geometry. After it, every notification still in the
        // log must carry the minimum.
        canvas.Render(slider->m_hWnd);
        for (const auto& e : Posted())
            EXPECT_EQ(e.lParam, c.minimum);
    }
}

TEST_F(SliderTest, WithoutPicturesThePositionKeepsItsValue)
{
    // Missing skin files: nothing to draw, but an owner that saves
    // GetPosition must get back what it set, and the keys still step.
    MakeSlider();
    // Both files are missing. The loads still succeed, and the slider keeps and steps positions
    // with nothing to draw.
    ASSERT_TRUE(slider->LoadChannelImages(Picture(L"missing.bmp"), CString()));
    ASSERT_TRUE(slider->LoadThumbImages(Picture(L"missing.bmp"), CString()));
    slider->SetLimits(30, 255);
    slider->SetPosition(200);
    EXPECT_EQ(slider->GetPosition(), 200);
    Posted();
    slider->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(slider->GetPosition(), 201);
    ExpectOne(Posted(), WM_SLIDER_MOVED, 201);
}

TEST_F(SliderTest, FocusRectangleFollowsTheFocus)
{
    MakeStandardSlider();
    slider->ShowFocusRectangle(true);
    // The dotted rectangle runs along the edge: count edge pixels off the channel.
    auto edgeMarks = [&] {
        CPixelCanvas canvas(100, 20, kMagenta);
        canvas.Render(slider->m_hWnd);
        int marks = 0;
        for (int x = 12; x < 100; ++x)
            marks += canvas.Pixel(x, 0) != kChannel;
        return marks;
    };
    EXPECT_EQ(edgeMarks(), 0);
    slider->SetFocus();
    ASSERT_EQ(::GetFocus(), slider->m_hWnd);
    EXPECT_GT(edgeMarks(), 0);
    slider->ShowFocusRectangle(false);
    EXPECT_EQ(edgeMarks(), 0);
    slider->ShowFocusRectangle(true);
    ::SetFocus(parent->m_hWnd);
    EXPECT_EQ(edgeMarks(), 0);
}

TEST_F(SliderTest, HandCursorOverTheSliderLeavesTheClassCursorAlone)
{
    MakeStandardSlider();
    HWND window = slider->m_hWnd;
    // The class cursor is shared by every window of the STATIC class, so changing it would alter
    // other static controls too.
    const LONG_PTR classCursor = ::GetClassLongPtrW(window, GCLP_HCURSOR);
    HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // Returning TRUE from WM_SETCURSOR tells the platform that the control has set the cursor
    // itself.
    EXPECT_TRUE(slider->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), hand);
    // A press and a move change nothing that other statics share.
    Send(WM_LBUTTONDOWN, 50, MK_LBUTTON);
    Send(WM_MOUSEMOVE, 60, MK_LBUTTON);
    Send(WM_LBUTTONUP, 60);
    EXPECT_EQ(::GetClassLongPtrW(window, GCLP_HCURSOR), classCursor);
}

// The range 30..255 spreads 225 positions over 90 pixels: 2.5 per pixel. One pixel right of the
// start is already about 32.5, so a drag never lands on 31, while the Right key gives 31 and still
// draws it at pixel 5.
TEST_F(SliderTest, DragSkipsPositionsThatKeysReach)
{
    // 225 steps over 90 pixels of travel: a pixel is worth two or three.
    MakeStandardSlider();
    slider->SetLimits(30, 255);
    slider->SetPosition(30);
    // Indexed by position, so it needs entries up to the maximum 255.
    std::vector<bool> reached(256, false);
    // Pixel 5 is the thumb centre at position 30, so the grab offset is zero.
    Send(WM_LBUTTONDOWN, 5, MK_LBUTTON);
    for (int x = 5; x <= 95; ++x) {
        Send(WM_MOUSEMOVE, x, MK_LBUTTON);
        reached[slider->GetPosition()] = true;
    }
    Send(WM_LBUTTONUP, 95);
    EXPECT_TRUE(reached[30]);
    EXPECT_FALSE(reached[31]);
    EXPECT_TRUE(reached[32]);
    EXPECT_TRUE(reached[255]);

    slider->SetPosition(30);
    slider->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(slider->GetPosition(), 31);
    EXPECT_EQ(slider->PositionToPixel(31), 5);
    // Empties the log so the MOVED notifications of this test do not carry into later tests.
    Posted();
}

TEST_F(SliderTest, TransparentChannelLeavesNoOldThumbOrFocusRectangle)
{
    // A channel of key colour but for a bar in rows 8 to 11: the rest shows
    // the picture under the control, which the pass copies from the screen.
    ASSERT_TRUE(WriteBmp(Picture(L"bar.bmp"), 100, 20,
                         [](int, int y) { return y >= 8 && y < 12 ? kChannel : kMagenta; }));
    MakeSlider();
    // A keyed channel: the pixels outside the bar, rows 8 to 11, show what lies under the control,
    // here the canvas colour.
    ASSERT_TRUE(slider->LoadChannelImages(Picture(L"bar.bmp"), CString(), true, 0xFF000000, 0, 0));
    ASSERT_TRUE(slider->LoadThumbImages(Picture(L"thumb.bmp"), CString()));
    slider->SetLimits(0, 90);
    const COLORREF under = RGB(10, 20, 30);
    CPixelCanvas canvas(100, 20, under);

    slider->SetPosition(0);
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(5, 2), kThumb);
    EXPECT_EQ(canvas.Pixel(50, 2), under);
    EXPECT_EQ(canvas.Pixel(50, 9), kChannel);

    // Moved: the old thumb's place shows what was under it again.
    slider->SetPosition(90);
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(95, 2), kThumb);
    // After the thumb moves to 90, its old place at 0..9 shows the canvas colour again above the
    // bar and the bar inside it.
    EXPECT_EQ(canvas.Pixel(5, 2), under);
    EXPECT_EQ(canvas.Pixel(5, 9), kChannel);

    // The focus rectangle drawn on the screen is taken away with the focus.
    slider->SetFocus();
    canvas.Render(slider->m_hWnd);
    int marks = 0;
    // Columns 12 to 87 stay clear of the thumb, now at 90..99.
    for (int x = 12; x < 88; ++x)
        marks += canvas.Pixel(x, 0) != under;
    EXPECT_GT(marks, 0);
    ::SetFocus(parent->m_hWnd);
    canvas.Render(slider->m_hWnd);
    for (int x = 12; x < 88; ++x)
        ASSERT_EQ(canvas.Pixel(x, 0), under) << x;
}

TEST_F(SliderTest, ThumbThatFailedToLoadIsNotDrawnEvenWhileDragged)
{
    ASSERT_TRUE(WriteSolidBmp(Picture(L"dragged.bmp"), 10, 20, kActive));
    ASSERT_TRUE(testing_support::WriteTextFile(Picture(L"broken.bmp"), "BM this is no bitmap"));
    MakeSlider();
    ASSERT_TRUE(slider->LoadChannelImages(Picture(L"channel.bmp"), CString()));
    // The second picture is the one drawn while the thumb is dragged: green at 45 while the button
    // is held.
    ASSERT_TRUE(slider->LoadThumbImages(Picture(L"thumb.bmp"), Picture(L"dragged.bmp")));
    slider->SetLimits(0, 90);
    slider->SetPosition(40);
    Send(WM_LBUTTONDOWN, 45, MK_LBUTTON);
    CPixelCanvas canvas(100, 20, kMagenta);
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(45, 10), kActive);

    // Loading fails on the broken normal picture. From then on no thumb is drawn, even during the
    // drag whose picture loaded, so 45 shows the channel.
    EXPECT_FALSE(slider->LoadThumbImages(Picture(L"broken.bmp"), Picture(L"dragged.bmp")));
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(45, 10), kChannel);
    Send(WM_LBUTTONUP, 45);
    canvas.Render(slider->m_hWnd);
    EXPECT_EQ(canvas.Pixel(45, 10), kChannel);
    Posted();
}
