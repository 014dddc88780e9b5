// Display scales: which picture set serves a DPI, the scaled paths, and the
// program's own resampling where a set is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/Settings.h"
#include "core/SkinPaths.h"
#include "framework/Dpi.h"
#include "tests/controls/ControlsFixtures.h"
#include "tests/support/TestSupport.h"

using testing_support::TempDir;

namespace {

// Both are in the 0x00RRGGBB form that BitmapPixels gives.
const DWORD kBlack = 0x000000, kWhite = 0xFFFFFF;

}  // namespace

// A DPI takes the smallest set whose DPI, scale * 96 / 100, is at or above it, capped at 200. So
// 97 goes to 125, because 100 covers only 96, and 240 or 480 stays at 200.
TEST(SkinScales, TheSetAtOrAboveTheDpiServesIt)
{
    const struct {
        UINT dpi;
        int scale;
    } cases[] = {{72, 100}, {96, 100}, {97, 125}, {120, 125}, {121, 150}, {144, 150},
                 {168, 175}, {169, 200}, {192, 200}, {240, 200}, {480, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(SkinScaleForDpi(c.dpi), c.scale) << c.dpi << " DPI";
    // A value scales by dpi / 96 and rounds to nearest: 28 * 144 / 96 = 42. Then 1 * 1.5 = 1.5
    // rounds to 2, and 1 * 1.25 = 1.25 rounds to 1.
    EXPECT_EQ(ScaleForDpi(28, 144), 42);
    EXPECT_EQ(ScaleForDpi(1, 144), 2);  // half a pixel and more rounds up
    EXPECT_EQ(ScaleForDpi(1, 120), 1);
}

// A scale other than 100 adds its own folder right under SKIN. At 100 the path matches the one
// given with no scale, as the two login calls show.
TEST(SkinScales, EveryPathTakesTheScaleAnd100KeepsTodaysPaths)
{
    TempDir folder;
    testing_support::ScopedCurrentDirectory inFolder(folder.Path());
    const CString root = GetProgramFolder() + L"\\SKIN\\";
    EXPECT_EQ(GetSettingBitmapPath(L"UserEnum_SettingButton::Btn_Apply", true, 150),
              root + L"150\\Setting\\Btn_Apply_o.bmp");
    EXPECT_EQ(GetSettingBitmapPath(L"UserEnum_SettingButton::Btn_Apply", true, 100),
              root + L"Setting\\Btn_Apply_o.bmp");
    EXPECT_EQ(GetSkinBitmapPathIn(L"TypeC", L"UserEnum_SkinButton::Body", false, 125), root + L"125\\TypeC\\Body.bmp");
    EXPECT_EQ(GetSkinBitmapPath(L"Ico_Music", false, true, 175), root + L"175\\TypeA\\Ico_Music.bmp");
    // The enum forms map to file names: SkinPicture::Close to Ico_Close, and SettingPicture::Body
    // to Body_Setup.
    EXPECT_EQ(GetSkinPicturePath(L"TypeB", SkinPicture::Close, true, 200), root + L"200\\TypeB\\Ico_Close_o.bmp");
    EXPECT_EQ(GetSettingPicturePath(SettingPicture::Body, false, 200), root + L"200\\Setting\\Body_Setup.bmp");
    EXPECT_EQ(GetLoginBodyPath(200), root + L"200\\Login\\body.bmp");
    EXPECT_EQ(GetLoginBodyPath(), root + L"Login\\body.bmp");
}

// The DPI's set is used as it is when its file exists, and a DPI between sets resamples that set's
// file. Without it the 100 set is taken with factor dpi / 96, even when another set exists. For
// example 110 DPI maps to the 125 set (120 DPI) and is reduced by 110 / 120. At 144 DPI with no
// 150 file, the 200 file is passed over and 100 is enlarged by 1.5.
TEST(SkinScales, APictureComesFromItsScalesSetOrTheFullSizeOneResampled)
{
    const struct Case {
        const char* what;
        UINT dpi;
        std::set<int> present;  // the sets that hold the picture
        int from;               // the set it is loaded from
        double factor;
    } cases[] = {
        {"100 %: today's file as it is", 96, {100, 150}, 100, 1.0},
        {"150 %: its own set as it is", 144, {100, 125, 150, 200}, 150, 1.0},
        {"125 %: its own set", 120, {100, 125}, 125, 1.0},
        {"115 %: the 125 % set reduced", 110, {100, 125}, 125, 110.0 / 120},
        {"250 %: the 200 % set enlarged", 240, {100, 200}, 200, 1.25},
        {"150 % without its set: the 100 % one enlarged", 144, {100, 200}, 100, 1.5},
        {"nothing at all: the 100 % path, which fails as it always did", 144, {}, 100, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        // Each scale maps to its own file, so which sets exist is set by which files are written.
        const auto pathAt = [&](int scale) { return folder.File(CString(std::to_wstring(scale).c_str()) + L".bmp"); };
        for (int scale : c.present)
            ASSERT_TRUE(controls_fixtures::WriteSolidBmp(pathAt(scale), 2, 2, RGB(1, 2, 3)));
        const CPictureFile file = ScaledPictureFile(pathAt, c.dpi);
        EXPECT_EQ(file.path, pathAt(c.from));
        EXPECT_DOUBLE_EQ(file.factor, c.factor);
    }
}

TEST(SkinScales, MasksStayBlackAndWhitePicturesAreSmoothedAndAFactorOfOneIsTheFileItself)
{
    TempDir folder;
    // Two-pixel checks: black and white, or two colours.
    const auto checks = [](COLORREF a, COLORREF b) {
        // Checks are 2 x 2 blocks: (x/2 + y/2) even gives b, so (0, 0) takes the second colour.
        return [a, b](int x, int y) { return ((x / 2 + y / 2) % 2) ? a : b; };
    };
    ASSERT_TRUE(controls_fixtures::WriteBmp(folder.File(L"mask.bmp"), 8, 6, checks(RGB(0, 0, 0), RGB(255, 255, 255))));
    ASSERT_TRUE(controls_fixtures::WriteBmp(folder.File(L"picture.bmp"), 8, 6, checks(RGB(200, 40, 0), RGB(0, 80, 240))));

    CBitmap mask;
    // The last argument marks a mask; 8 x 6 at 1.5 gives 12 x 9.
    ASSERT_TRUE(LoadBitmapFileScaled(mask, folder.File(L"mask.bmp"), 1.5, true));
    SIZE size{};
    const std::vector<DWORD> maskPixels = testing_support::BitmapPixels(mask, &size);
    EXPECT_EQ(size.cx, 12);
    EXPECT_EQ(size.cy, 9);
    // A mask must come out two-valued, with no grey from blending.
    EXPECT_TRUE(std::all_of(maskPixels.begin(), maskPixels.end(), [](DWORD p) { return p == kBlack || p == kWhite; }));
    EXPECT_EQ(std::count(maskPixels.begin(), maskPixels.end(), kBlack), 54);  // half of 12 x 9, rounded as it falls

    CBitmap picture;
    ASSERT_TRUE(LoadBitmapFileScaled(picture, folder.File(L"picture.bmp"), 1.5, false));
    const std::vector<DWORD> pixels = testing_support::BitmapPixels(picture, &size);
    EXPECT_EQ(size.cx, 12);
    EXPECT_EQ(size.cy, 9);
    const std::set<DWORD> colours(pixels.begin(), pixels.end());
    EXPECT_GT(colours.size(), 2u) << "a smooth filter blends across the checks' edges";
    // The top-left pixel lies inside a check of RGB(0, 80, 240), which reads 0x0050F0 as RRGGBB.
    EXPECT_EQ(pixels[0], 0x0050F0u) << "a check's inside keeps its colour";

    // Reduced by half: each 2 x 2 check becomes one pixel of its colour.
    CBitmap half;
    // At 0.5 each 2 x 2 check averages only its own colour, so no blending shows.
    ASSERT_TRUE(LoadBitmapFileScaled(half, folder.File(L"picture.bmp"), 0.5, false));
    const std::vector<DWORD> halfPixels = testing_support::BitmapPixels(half, &size);
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, 3);
    EXPECT_EQ(halfPixels[0], 0x0050F0u);
    // Output x = 1 covers source x 2 and 3, a check with (1 + 0) odd, so it takes RGB(200, 40, 0),
    // that is 0xC82800.
    EXPECT_EQ(halfPixels[1], 0xC82800u);

    CBitmap plain, same;
    ASSERT_TRUE(LoadBitmapFile(plain, folder.File(L"picture.bmp")));
    // A factor of 1.0 must give exactly the plain load's pixels.
    ASSERT_TRUE(LoadBitmapFileScaled(same, folder.File(L"picture.bmp"), 1.0, false));
    EXPECT_EQ(testing_support::BitmapPixels(same), testing_support::BitmapPixels(plain));

    // A file that is missing or no bitmap leaves the picture as it was.
    HBITMAP before = picture;
    EXPECT_FALSE(LoadBitmapFileScaled(picture, folder.File(L"missing.bmp"), 1.5, false));
    ASSERT_TRUE(testing_support::WriteTextFile(folder.File(L"broken.bmp"), "BM\x10\x00 truncated"));
    // The mask flag and a factor of 2.0 are tried too, so both kinds of scaled load must leave the
    // old handle.
    EXPECT_FALSE(LoadBitmapFileScaled(picture, folder.File(L"broken.bmp"), 2.0, true));
    EXPECT_EQ(static_cast<HBITMAP>(picture), before);
}
