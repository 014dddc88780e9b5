// CMemDC: the starting picture, coordinates and the single copy at the end.
#include <gtest/gtest.h>

#include "controls/MemDC.h"
#include "tests/controls/ControlsFixtures.h"

using controls_fixtures::CPixelCanvas;

namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);

// Fills in the logical coordinates of dc, so the fill goes through that context's mapping mode.
// The brush is freed on return.
void FillLogical(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    CBrush brush;
    brush.CreateSolidBrush(colour);
    RECT rect{left, top, right, bottom};
    ::FillRect(dc, &rect, brush);
}

}  // namespace

// With copyBackground the memory picture starts from the target's pixels (blue). Without it, it
// starts in the target's background colour, green here, set by SetBkColor.
TEST(MemDC, StartingPictureFollowsCopyBackground)
{
    struct Case {
        bool copyBackground;
        COLORREF inside;
    } cases[] = {{true, kBlue}, {false, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyBackground);
        CPixelCanvas canvas(40, 30, kBlue);
        ::SetBkColor(canvas.DC(), kGreen);
        CDC target;
        target.Attach(canvas.DC());
        RECT rect{5, 5, 25, 25};
        {
            // The copy to the target happens when dc goes out of scope, at the closing brace.
            CMemDC dc(&target, &rect, c.copyBackground);
            EXPECT_NE(dc.GetSafeHdc(), canvas.DC());
            // Nothing reaches the target before the pass ends.
            EXPECT_EQ(canvas.Pixel(10, 10), kBlue);
        }
        EXPECT_EQ(canvas.Pixel(5, 5), c.inside);
        EXPECT_EQ(canvas.Pixel(24, 24), c.inside);
        // (4, 4) and (25, 25) lie just outside the rectangle, whose right and bottom edges are
        // exclusive.
        EXPECT_EQ(canvas.Pixel(4, 4), kBlue);
        EXPECT_EQ(canvas.Pixel(25, 25), kBlue);
    }
}

// In the scaled case each logical unit is 2 device pixels: the logical fill 5..6 must land on
// device pixels 10..12.
TEST(MemDC, LogicalPointsLandWhereTheyWouldOnTheTarget)
{
    struct Case {
        const char* name;
        int mapMode;
        int scale;       // viewport extent over window extent
        RECT rect;       // logical
        RECT drawn;      // logical
        RECT expected;   // device pixels on the target
    } cases[] = {
        {"offset rectangle", MM_TEXT, 1, {10, 7, 30, 27}, {12, 9, 14, 10}, {12, 9, 14, 10}},
        {"scaled mapping", MM_ANISOTROPIC, 2, {3, 2, 15, 12}, {5, 5, 6, 6}, {10, 10, 12, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPixelCanvas canvas(40, 30, kBlue);
        ::SetMapMode(canvas.DC(), c.mapMode);
        if (c.mapMode == MM_ANISOTROPIC) {
            ::SetWindowExtEx(canvas.DC(), 1, 1, nullptr);
            ::SetViewportExtEx(canvas.DC(), c.scale, c.scale, nullptr);
        }
        CDC target;
        target.Attach(canvas.DC());
        {
            CMemDC dc(&target, &c.rect, true);
            FillLogical(dc, c.drawn.left, c.drawn.top, c.drawn.right, c.drawn.bottom, kRed);
        }
        ::SetMapMode(canvas.DC(), MM_TEXT);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                POINT p{x, y};
                COLORREF want = ::PtInRect(&c.expected, p) ? kRed : kBlue;
                ASSERT_EQ(canvas.Pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

// Given no rectangle, the memory context takes the target's clip box, here set to 8, 6, 20, 16.
TEST(MemDC, WithoutRectangleCoversTheClipBox)
{
    CPixelCanvas canvas(40, 30, kBlue);
    ::IntersectClipRect(canvas.DC(), 8, 6, 20, 16);
    CDC target;
    target.Attach(canvas.DC());
    CMemDC dc(&target);
    RECT expected{8, 6, 20, 16};
    EXPECT_TRUE(::EqualRect(&dc.GetRect(), &expected));
}

// A printing target gets no memory copy: the drawing goes straight onto it, and the pass must not
// delete the target's context.
TEST(MemDC, PrintingTargetIsDrawnDirectlyAndKeptAlive)
{
    CPixelCanvas canvas(40, 30, kBlue);
    CDC printer;
    printer.Attach(canvas.DC());
    printer.m_bPrinting = true;
    RECT rect{0, 0, 40, 30};
    {
        CMemDC dc(&printer, &rect, true);
        EXPECT_EQ(dc.GetSafeHdc(), canvas.DC());
        EXPECT_TRUE(dc.IsPrinting());
        FillLogical(dc, 1, 1, 3, 3, kRed);
        // Straight onto the target, before the pass ends.
        EXPECT_EQ(canvas.Pixel(2, 2), kRed);
    }
    // The target's context survives the pass and still draws.
    EXPECT_EQ(::GetObjectType(canvas.DC()), static_cast<DWORD>(OBJ_MEMDC));
    FillLogical(canvas.DC(), 5, 5, 6, 6, kGreen);
    EXPECT_EQ(canvas.Pixel(5, 5), kGreen);
}
