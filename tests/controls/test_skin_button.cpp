// CxSkinButton on real windows: check state, radio groups, skins and shape.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "controls/xSkinButton.h"
#include "core/SkinPaths.h"
#include "tests/controls/ControlsFixtures.h"
#include "tests/controls/ParentedControlsTest.h"
#include "tests/support/TestSupport.h"

using controls_fixtures::CLoggingParent;
using controls_fixtures::ParentedControlsTest;
using controls_fixtures::CPixelCanvas;
using controls_fixtures::WriteBmp;
using controls_fixtures::WriteSolidBmp;
using testing_support::PumpMessages;
using testing_support::PumpUntil;
using testing_support::TempDir;

namespace {

// A test's button goes away with its window.
class CTestButton : public CxSkinButton {
public:
    // Destroys the window in the destructor, so each button leaves the shared parent when its
    // unique_ptr goes.
    ~CTestButton() override { DestroyWindow(); }
};

const COLORREF kNormal = RGB(200, 0, 0);
const COLORREF kDown = RGB(0, 0, 200);
const COLORREF kOver = RGB(0, 200, 0);
const COLORREF kDisabled = RGB(200, 200, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

class SkinButtonTest : public ParentedControlsTest {
protected:
    // Logs only WM_COMMAND, where the click notifications arrive, and writes a solid 23 x 17
    // picture for each of the four states.
    void SetUp() override
    {
        ASSERT_NE(parent, nullptr);
        parent->log.clear();
        parent->watched = {WM_COMMAND};
        ASSERT_TRUE(WriteSolidBmp(Picture(L"normal.bmp"), 23, 17, kNormal));
        ASSERT_TRUE(WriteSolidBmp(Picture(L"down.bmp"), 23, 17, kDown));
        ASSERT_TRUE(WriteSolidBmp(Picture(L"over.bmp"), 23, 17, kOver));
        ASSERT_TRUE(WriteSolidBmp(Picture(L"disabled.bmp"), 23, 17, kDisabled));
        ASSERT_TRUE(ParkPointer());
    }
    
    CString Picture(const wchar_t* name) const { return folder.File(name); }

    // A button of the given style at (x, y) in the parent, 50 x 40 before skinning.
    std::unique_ptr<CTestButton> MakeButton(DWORD style, UINT id, int x = 10, int y = 10)
    {
        auto button = std::make_unique<CTestButton>();
        EXPECT_TRUE(button->CreateEx(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | style, RECT{x, y, x + 50, y + 40},
                                     parent->m_hWnd, id));
        return button;
    }
    // Sets all four state pictures, leaves the fifth path and the mask empty, and uses draw mode
    // 0.
    void SkinSolid(CxSkinButton& button)
    {
        button.SetSkin(Picture(L"normal.bmp"), Picture(L"down.bmp"), Picture(L"over.bmp"), Picture(L"disabled.bmp"),
                       CString(), CString(), 0, 0, 0);
    }
    static SIZE WindowSize(HWND window)
    {
        RECT rect;
        ::GetWindowRect(window, &rect);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }
    // Renders the window onto a 4 x 4 canvas and reads its pixel (2, 2). A result of RGB(1, 2, 3)
    // means nothing was drawn there.
    static COLORREF Face(HWND window)
    {
        CPixelCanvas canvas(4, 4, RGB(1, 2, 3));
        canvas.Render(window);
        return canvas.Pixel(2, 2);
    }

    TempDir folder;
};

// WM_COMMAND carries the notification code in the high word of wParam and the control ID in the
// low word.
size_t Clicks(const CLoggingParent& parent, UINT id)
{
    size_t n = 0;
    for (const auto& e : parent.log)
        n += e.message == WM_COMMAND && HIWORD(e.wParam) == BN_CLICKED && LOWORD(e.wParam) == id;
    return n;
}

}  // namespace


// Auto check boxes are kind 2, auto radio buttons kind 4, and all other styles 0. Each button
// becomes owner-drawn, and BM_SETCHECK sticks only for the two auto kinds. WS_GROUP puts each
// radio button in a group of its own.
TEST_F(SkinButtonTest, KindComesFromTheStyleAndPushButtonsStayUnchecked)
{
    struct Case {
        DWORD style;
        int kind;
        LRESULT checkAfterSet;
    } cases[] = {
        {BS_PUSHBUTTON, 0, BST_UNCHECKED},   {BS_DEFPUSHBUTTON, 0, BST_UNCHECKED},
        {BS_CHECKBOX, 0, BST_UNCHECKED},     {BS_AUTOCHECKBOX, 2, BST_CHECKED},
        {BS_RADIOBUTTON, 0, BST_UNCHECKED},  {BS_AUTORADIOBUTTON, 4, BST_CHECKED},
    };
    UINT id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto button = MakeButton(c.style | WS_GROUP, id++);
        EXPECT_EQ(button->GetKind(), c.kind);
        EXPECT_EQ(button->GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
        button->SendMessage(BM_SETCHECK, BST_CHECKED);
        EXPECT_EQ(button->SendMessage(BM_GETCHECK), c.checkAfterSet);
    }
}

TEST_F(SkinButtonTest, CheckBoxTogglesOnlyWhenReleasedOverItself)
{
    auto box = MakeButton(BS_AUTOCHECKBOX, 301);
    SkinSolid(*box);
    HWND window = box->m_hWnd;

    // Pressed, then released outside: no change and no click.
    ASSERT_TRUE(MovePointerTo(window, 5, 5));
    box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The release at (-5, -5), above and left of the client area, counts as a release outside the
    // box.
    box->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-5), static_cast<WORD>(-5)));
    PumpMessages();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(Clicks(*parent, 301), 0u);

    // Released over itself: toggles and the owner hears the click.
    for (bool expected : {true, false}) {
        box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        box->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        PumpMessages();
        EXPECT_EQ(box->IsChecked(), expected);
        EXPECT_EQ(box->SendMessage(BM_GETCHECK), expected ? BST_CHECKED : BST_UNCHECKED);
    }
    EXPECT_EQ(Clicks(*parent, 301), 2u);

    // The space key toggles as well; a double click is a second press.
    box->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(box->IsChecked());
    box->SendMessage(WM_KEYUP, VK_SPACE, 0);
    box->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(::GetCapture(), window);
    box->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(SkinButtonTest, CheckingARadioButtonClearsTheRestOfItsGroup)
{
    auto first = MakeButton(BS_AUTORADIOBUTTON | WS_GROUP, 401, 10, 10);
    auto second = MakeButton(BS_AUTORADIOBUTTON, 402, 70, 10);
    auto third = MakeButton(BS_AUTORADIOBUTTON, 403, 130, 10);
    // WS_GROUP starts a new group, so this button is not cleared by the first three.
    auto otherGroup = MakeButton(BS_AUTORADIOBUTTON | WS_GROUP, 404, 190, 10);
    for (auto* b : {first.get(), second.get(), third.get(), otherGroup.get()})
        SkinSolid(*b);

    first->SendMessage(BM_SETCHECK, BST_CHECKED);
    otherGroup->SendMessage(BM_SETCHECK, BST_CHECKED);
    PumpMessages();

    // A click on the second: the others learn of it from posted messages.
    ASSERT_TRUE(MovePointerTo(second->m_hWnd, 5, 5));
    second->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    second->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Right after the release the first is still checked; the clearing arrives as posted messages
    // and needs the queue handled.
    EXPECT_TRUE(first->IsChecked());
    PumpMessages();
    EXPECT_FALSE(first->IsChecked());
    EXPECT_TRUE(second->IsChecked());
    EXPECT_FALSE(third->IsChecked());
    EXPECT_TRUE(otherGroup->IsChecked());

    third->SendMessage(BM_SETCHECK, BST_CHECKED);
    PumpMessages();
    EXPECT_FALSE(first->IsChecked());
    EXPECT_FALSE(second->IsChecked());
    EXPECT_TRUE(third->IsChecked());

    // A hidden member is skipped by the group walk; the walk still ends.
    third->ShowWindow(SW_HIDE);
    third->SendMessage(BM_SETCHECK, BST_CHECKED);
    PumpMessages();
    EXPECT_TRUE(third->IsChecked());
}

TEST_F(SkinButtonTest, DrawModeAndFocusMarginAreClamped)
{
    struct Case {
        short drawMode, focusMargin;
        short storedMode, storedMargin;
    } cases[] = {{5, 0, 2, 0}, {-1, 0, 0, 0}, {1, -3, 1, 0}, {2, 4, 2, 4}, {0, 1, 0, 1}};
    auto button = MakeButton(BS_PUSHBUTTON, 500);
    // Before any skin the draw mode is 1.
    EXPECT_EQ(button->GetDrawMode(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawMode << "/" << c.focusMargin);
        button->SetSkin(Picture(L"normal.bmp"), CString(), CString(), CString(), CString(), CString(), c.drawMode, 0,
                        c.focusMargin);
        EXPECT_EQ(button->GetDrawMode(), c.storedMode);
        EXPECT_EQ(button->GetFocusMargin(), c.storedMargin);
    }
}

// With no mask, every mode takes the normal picture's 23 x 17. In mode 0 a readable mask gives its
// own 31 x 13. A mask path in modes 1 and 2, or an unreadable mask in any mode, leaves the 50 x 40
// the button was made with.
TEST_F(SkinButtonTest, SizeFollowsTheNormalPictureOrTheMaskInModeZero)
{
    ASSERT_TRUE(WriteBmp(Picture(L"mask.bmp"), 31, 13, [](int x, int) { return x < 20 ? kBlack : kWhite; }));
    ASSERT_TRUE(testing_support::WriteTextFile(Picture(L"broken.bmp"), "BM not a bitmap"));
    // A mask that cannot be loaded leaves the size as it was (50 x 40), as a
    // missing normal picture does: the button never shrinks to nothing.
    struct Case {
        const wchar_t* mask;
        short drawMode;
        SIZE expected;
    } cases[] = {
        {L"", 0, {23, 17}},           {L"", 1, {23, 17}},           {L"", 2, {23, 17}},
        {L"mask.bmp", 0, {31, 13}},   {L"mask.bmp", 1, {50, 40}},   {L"mask.bmp", 2, {50, 40}},
        {L"broken.bmp", 0, {50, 40}}, {L"missing.bmp", 0, {50, 40}}, {L"broken.bmp", 1, {50, 40}},
    };
    UINT id = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << "/" << c.drawMode);
        auto button = MakeButton(BS_PUSHBUTTON, id++);
        button->SetSkin(Picture(L"normal.bmp"), CString(), CString(), CString(), CString(),
                        *c.mask ? Picture(c.mask) : CString(), c.drawMode, 0, 0);
        SIZE size = WindowSize(button->m_hWnd);
        EXPECT_EQ(size.cx, c.expected.cx);
        EXPECT_EQ(size.cy, c.expected.cy);
    }
}

TEST_F(SkinButtonTest, DisabledFaceFallsBackToTheNormalPicture)
{
    struct Case {
        const wchar_t* normal;
        const wchar_t* disabled;
        COLORREF face;
    } cases[] = {
        {L"normal.bmp", L"", kNormal},
        {L"normal.bmp", L"disabled.bmp", kDisabled},
        {L"", L"", ::GetSysColor(COLOR_BTNFACE)},
    };
    UINT id = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal << "|" << c.disabled);
        auto button = MakeButton(BS_PUSHBUTTON, id++);
        CString normal = *c.normal ? Picture(c.normal) : CString();
        CString disabled = *c.disabled ? Picture(c.disabled) : CString();
        // The normal path also serves as the down, over and fifth pictures.
        button->SetSkin(normal, normal, normal, disabled, normal, CString(), 0, 0, 0);
        button->EnableWindow(FALSE);
        EXPECT_EQ(Face(button->m_hWnd), c.face);
    }
}

TEST(SkinButtonRegion, LastPixelOfARowGivesOneRectangle)
{
    // 5 x 3, only (4, 1) opaque: the run reaches the last column.
    CBitmap mask;
    // A 5 x 3 bitmap with 32 bits per pixel.
    ASSERT_TRUE(mask.CreateBitmap(5, 3, 1, 32));
    {
        // The inner scope ends before the region is built, so the mask is no longer selected into
        // a context when it is read.
        CMemoryDC dc(nullptr);
        CSelectObject select(dc, mask);
        CBrush white;
        white.CreateSolidBrush(kWhite);
        RECT all{0, 0, 5, 3};
        ::FillRect(dc, &all, white);
        ::SetPixel(dc, 4, 1, kBlack);
    }
    // Pixels not equal to white make up the region. Its single opaque pixel must give one
    // rectangle, {4, 1, 5, 2}.
    CRgn region(CreateRegionFromMask(mask, kWhite));
    ASSERT_FALSE(region.IsNull());
    // With no buffer, GetRegionData returns the size the data needs.
    DWORD size = ::GetRegionData(region, 0, nullptr);
    std::vector<BYTE> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    ASSERT_EQ(::GetRegionData(region, size, data), size);
    ASSERT_EQ(data->rdh.nCount, 1u);
    const RECT& only = reinterpret_cast<RECT*>(data->Buffer)[0];
    RECT expected{4, 1, 5, 2};
    EXPECT_TRUE(::EqualRect(&only, &expected));
}

// Compares the region builder with a pixel-by-pixel reference: empty and full masks, a disc, runs
// touching both edges in a non-black colour, and a 300 x 40 mask with many short runs.
TEST(SkinButtonRegion, MatchesThePixelByPixelReference)
{
    struct Case {
        const char* name;
        int width, height;
        controls_fixtures::PixelFunction pixel;
    } cases[] = {
        {"empty", 7, 4, [](int, int) { return kWhite; }},
        {"full", 7, 4, [](int, int) { return kBlack; }},
        {"disc", 33, 29, [](int x, int y) { return (x - 16) * (x - 16) + (y - 14) * (y - 14) < 150 ? kBlack : kWhite; }},
        {"stripes at both edges", 19, 9,
         [](int x, int y) { return (x + y) % 3 == 0 || x == 18 || x == 0 ? RGB(10, 20, 30) : kWhite; }},
        {"many runs", 300, 40, [](int x, int y) { return ((x * 7 + y * 13) % 5) < 2 ? kBlack : kWhite; }},
    };
    TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString path = folder.File(L"mask.bmp");
        ASSERT_TRUE(WriteBmp(path, c.width, c.height, c.pixel));
        CBitmap mask;
        // Read back from the file, the same way skins load their masks.
        ASSERT_TRUE(LoadBitmapFile(mask, path));
        CRgn fast(CreateRegionFromMask(mask, kWhite));
        CRgn reference(controls_fixtures::NaiveRegionFromMask(mask, kWhite));
        ASSERT_FALSE(fast.IsNull());
        EXPECT_TRUE(::EqualRgn(fast, reference));
    }
}

TEST_F(SkinButtonTest, MaskShapesTheWindow)
{
    // The mask is black where x < 20 and y > 2, so the window's shape is the single rectangle 0, 3
    // to 20, 13.
    ASSERT_TRUE(WriteBmp(Picture(L"mask.bmp"), 31, 13, [](int x, int y) { return x < 20 && y > 2 ? kBlack : kWhite; }));
    auto button = MakeButton(BS_PUSHBUTTON, 800);
    button->SetSkin(Picture(L"normal.bmp"), CString(), CString(), CString(), CString(), Picture(L"mask.bmp"), 0, 0, 0);
    ASSERT_NE(button->GetClipRegion(), nullptr);
    CRgn shape(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(::GetWindowRgn(button->m_hWnd, shape), SIMPLEREGION);
    CRgn expected(::CreateRectRgn(0, 3, 20, 13));
    EXPECT_TRUE(::EqualRgn(shape, expected));

    // The masked face: picture where black, background where white.
    CPixelCanvas canvas(31, 13, RGB(1, 2, 3));
    canvas.Render(button->m_hWnd);
    // (5, 5) lies inside the black part and shows the picture; (25, 5) lies outside it and keeps
    // the canvas colour.
    EXPECT_EQ(canvas.Pixel(5, 5), kNormal);
    EXPECT_EQ(canvas.Pixel(25, 5), RGB(1, 2, 3));

    // A mask that cannot be read leaves the shape as it was.
    ASSERT_TRUE(testing_support::WriteTextFile(Picture(L"broken.bmp"), "BM not a bitmap"));
    // The unreadable mask must leave both the earlier shape and the earlier 31 x 13 size.
    button->SetSkin(Picture(L"normal.bmp"), CString(), CString(), CString(), CString(), Picture(L"broken.bmp"), 0, 0,
                    0);
    CRgn after(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(::GetWindowRgn(button->m_hWnd, after), ERROR);
    EXPECT_TRUE(::EqualRgn(after, expected));
    // ... and the size the good mask gave it.
    EXPECT_EQ(WindowSize(button->m_hWnd).cx, 31);
    EXPECT_EQ(WindowSize(button->m_hWnd).cy, 13);
}

TEST_F(SkinButtonTest, MaskBeforeTheWindowExistsKeepsNoRegion)
{
    // No window takes the shape, so none is kept (or left to leak).
    ASSERT_TRUE(WriteSolidBmp(Picture(L"mask.bmp"), 9, 7, kBlack));
    // Never created, so it has no window to take a shape.
    CxSkinButton button;
    button.SetSkin(Picture(L"normal.bmp"), CString(), CString(), CString(), CString(), Picture(L"mask.bmp"), 0, 0, 0);
    EXPECT_FALSE(button.GetMaskBitmap().IsNull());
    EXPECT_EQ(button.GetClipRegion(), nullptr);
}

// Skins name one file for several states; each state still shows its own
// file's picture, and owns it: the next skin frees every one of them.
TEST_F(SkinButtonTest, StatesNamingTheSameFileEachShowIt)
{
    struct Case {
        const wchar_t* normal;
        const wchar_t* down;
        const wchar_t* over;
        const wchar_t* disabled;
        COLORREF normalFace, downFace, overFace, disabledFace;
        // Third case: no disabled path, so the disabled state falls back to the normal picture's
        // handle.
        bool disabledIsTheNormalPicture;  // one file, read once and held once
    } cases[] = {
        {L"over.bmp", L"over.bmp", L"over.bmp", L"over.bmp", kOver, kOver, kOver, kOver, true},
        {L"normal.bmp", L"down.bmp", L"normal.bmp", L"down.bmp", kNormal, kDown, kNormal, kDown, false},
        {L"normal.bmp", L"down.bmp", L"down.bmp", L"", kNormal, kDown, kDown, kNormal, true},
    };
    UINT id = 950;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal << "|" << c.down << "|" << c.over << "|" << c.disabled);
        auto button = MakeButton(BS_PUSHBUTTON, id++);
        CString disabled = *c.disabled ? Picture(c.disabled) : CString();
        button->SetSkin(Picture(c.normal), Picture(c.down), Picture(c.over), disabled, Picture(c.normal), CString(),
                        0, 0, 0);
        HBITMAP normalBitmap = button->GetNormalBitmap();
        HBITMAP disabledBitmap = button->GetDisabledBitmap();
        ASSERT_NE(normalBitmap, nullptr);
        ASSERT_NE(disabledBitmap, nullptr);
        EXPECT_EQ(disabledBitmap == normalBitmap, c.disabledIsTheNormalPicture);
        EXPECT_EQ(Face(button->m_hWnd), c.normalFace);
        // The pushed look needs the pointer over the button.
        ASSERT_TRUE(MovePointerTo(button->m_hWnd, 6, 6));
        button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
        EXPECT_EQ(Face(button->m_hWnd), c.overFace);
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
        EXPECT_EQ(Face(button->m_hWnd), c.downFace);
        // Released outside the button, so no click follows. The pointer then moves away from the
        // button so the hover ends before it is disabled.
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
        ::SetCursorPos(5, 5);
        button->EnableWindow(FALSE);
        EXPECT_EQ(Face(button->m_hWnd), c.disabledFace);

        // An empty skin frees each earlier picture; GetObjectType returns 0 for a handle that no
        // longer exists.
        button->SetSkin(CString(), CString(), CString(), CString(), CString(), CString(), 0, 0, 0);
        EXPECT_EQ(::GetObjectType(normalBitmap), 0u);
        EXPECT_EQ(::GetObjectType(disabledBitmap), 0u);
    }
}

TEST_F(SkinButtonTest, OverPictureShowsAfterAMoveUntilTheButtonGoesDown)
{
    auto button = MakeButton(BS_PUSHBUTTON, 900);
    SkinSolid(*button);
    HWND window = button->m_hWnd;
    ::SetCursorPos(5, 5);
    PumpMessages();
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Face(window), kNormal);

    // Over the button: the platform's own move (if it sends one) or ours.
    ASSERT_TRUE(MovePointerTo(window, 6, 6));
    button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_TRUE(button->IsHovering());
    EXPECT_EQ(Face(window), kOver);

    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
    // A press ends the hover look: the down picture shows, and after the release the normal one,
    // until the next move.
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Face(window), kDown);
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(Face(window), kNormal);

    button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(7, 6));
    EXPECT_EQ(Face(window), kOver);

    // The pointer leaves: the platform reports it and the over picture goes.
    ::SetCursorPos(5, 5);
    // Waits up to 10 seconds for the platform to report that the pointer has left.
    EXPECT_TRUE(PumpUntil([&] { return !button->IsHovering(); }, 10000));
    EXPECT_EQ(Face(window), kNormal);
}

// A skin change reads only what its repaint shows: the mouse-over picture
// that no other state shows waits for the first hover of that skin.
TEST_F(SkinButtonTest, OverPictureIsReadAtTheFirstHoverOfEachSkin)
{
    auto button = MakeButton(BS_PUSHBUTTON, 903);
    HWND window = button->m_hWnd;
    const CString late = Picture(L"late.bmp");
    // Moves the pointer away, waits for the hover to end, then moves back and sends a move, so
    // each step starts a fresh hover.
    auto hoverFace = [&] {
        ::SetCursorPos(5, 5);
        PumpUntil([&] { return !button->IsHovering(); }, 10000);
        EXPECT_TRUE(MovePointerTo(window, 6, 6));
        button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
        return Face(window);
    };
    struct Step {
        const char* what;
        const wchar_t* skinnedOver;   // null: the skin stays
        // Only the first step writes kOver. The second writes kDown, which the fourth step's new
        // skin then reads from the same file.
        COLORREF written;             // into late.bmp before the hover; kBlack: left alone
        COLORREF shown;
    } steps[] = {
        {"not there when skinned, there at the hover", L"late.bmp", kOver, kOver},
        {"read once: a later change of the file is not seen", nullptr, kDown, kOver},
        {"the next skin's picture, not the last one's", L"down.bmp", kBlack, kDown},
        {"the same file in a new skin is read again", L"late.bmp", kBlack, kDown},
        {"a missing file shows the normal picture", L"missing.bmp", kBlack, kNormal},
    };
    ::DeleteFileW(late);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.skinnedOver)
            button->SetSkin(Picture(L"normal.bmp"), Picture(L"normal.bmp"), Picture(step.skinnedOver),
                            Picture(L"normal.bmp"), Picture(L"normal.bmp"), CString(), 0, 0, 0);
        if (step.written != kBlack) {
            ASSERT_TRUE(WriteSolidBmp(late, 23, 17, step.written));
        }
        EXPECT_EQ(hoverFace(), step.shown);
    }
}

TEST_F(SkinButtonTest, HandCursorOverTheButtonLeavesTheClassCursorAlone)
{
    auto button = MakeButton(BS_PUSHBUTTON, 902);
    SkinSolid(*button);
    HWND window = button->m_hWnd;
    // The class cursor is shared with every other BUTTON window and must not change.
    const LONG_PTR classCursor = ::GetClassLongPtrW(window, GCLP_HCURSOR);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(button->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
    button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(::GetClassLongPtrW(window, GCLP_HCURSOR), classCursor);
}

TEST_F(SkinButtonTest, LoadingTwiceKeepsOnlyTheNewPictures)
{
    auto button = MakeButton(BS_PUSHBUTTON, 1000);
    button->SetSkin(Picture(L"normal.bmp"), CString(), CString(), CString(), CString(), CString(), 0, 0, 0);
    HBITMAP firstNormal = button->GetNormalBitmap();
    HBITMAP firstDisabled = button->GetDisabledBitmap();
    ASSERT_NE(firstNormal, nullptr);
    // Without a path of its own the disabled state shows the normal picture.
    EXPECT_EQ(firstDisabled, firstNormal);

    button->SetSkin(Picture(L"over.bmp"), CString(), CString(), CString(), CString(), CString(), 0, 0, 0);
    EXPECT_EQ(::GetObjectType(firstNormal), 0u);
    EXPECT_EQ(::GetObjectType(firstDisabled), 0u);
    EXPECT_EQ(::GetObjectType(button->GetNormalBitmap()), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(Face(button->m_hWnd), kOver);

    // A missing file leaves that picture empty: the face colour shows.
    button->SetSkin(Picture(L"missing.bmp"), CString(), CString(), CString(), CString(), CString(), 0, 0, 0);
    // A missing file leaves the normal picture empty, and the face shows the system button colour.
    EXPECT_TRUE(button->GetNormalBitmap().IsNull());
    EXPECT_EQ(Face(button->m_hWnd), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(SkinButtonTest, ToolTipIsMadeAtTheFirstMoveOverTheButtonAndKeepsTheLatestText)
{
    // Asks the tooltip for the text of the tool keyed by the button's handle (TTF_IDISHWND),
    // reading up to 64 wide characters.
    auto TipText = [](HWND tip, HWND button) {
        wchar_t text[64] = {};
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = button;
        tool.uId = reinterpret_cast<UINT_PTR>(button);
        tool.lpszText = text;
        ::SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
        return CString(text);
    };

    // Without a text, moves make no tooltip.
    auto plain = MakeButton(BS_PUSHBUTTON, 1101);
    plain->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    // A move over a button that has no tooltip text creates no tooltip window.
    EXPECT_EQ(plain->GetToolTipWindow(), nullptr);

    auto button = MakeButton(BS_PUSHBUTTON, 1100);
    button->SetToolTipText(L"닫기");
    // The second text replaces the first before any tooltip window exists; the window only appears
    // at the first move.
    button->SetToolTipText(L"메뉴");
    EXPECT_EQ(button->GetToolTipWindow(), nullptr);
    button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    HWND tip = button->GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(TipText(tip, button->m_hWnd), CString(L"메뉴"));

    // Later texts update the same window.
    button->SetToolTipText(L"최소화");
    // A later text goes to the same tooltip window; no second one is made.
    button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 3));
    EXPECT_EQ(button->GetToolTipWindow(), tip);
    EXPECT_EQ(TipText(tip, button->m_hWnd), CString(L"최소화"));

    // Destroying the button must also destroy its tooltip window.
    button.reset();
    EXPECT_FALSE(::IsWindow(tip));
}
