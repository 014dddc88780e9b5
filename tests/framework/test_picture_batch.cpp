// Pictures read ahead on a second thread and taken by LoadBitmapFile.
#include <gtest/gtest.h>

#include <vector>

#include "framework/Gdi.h"
#include "framework/PictureBatch.h"
#include "tests/controls/ControlsFixtures.h"
#include "tests/support/TestSupport.h"

using testing_support::BitmapPixels;
using testing_support::TempDir;

namespace {

bool IsSolid(HBITMAP bitmap, COLORREF colour)
{
    const std::vector<DWORD> pixels = BitmapPixels(bitmap);
    const DWORD expected = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
    for (DWORD pixel : pixels)
        if ((pixel & 0xFFFFFF) != expected)
            return false;
    return !pixels.empty();
}

}  // namespace

TEST(PictureBatch, LoadBitmapFileTakesEachListingOnceAndReadsTheRestItself)
{
    TempDir folder;
    const struct {
        const wchar_t* name;
        COLORREF colour;
    } files[] = {{L"a.bmp", RGB(200, 0, 0)}, {L"b.bmp", RGB(0, 200, 0)}, {L"unlisted.bmp", RGB(0, 0, 200)}};
    for (const auto& file : files)
        ASSERT_TRUE(controls_fixtures::WriteSolidBmp(folder.File(file.name), 3, 2, file.colour));
    const CString a = folder.File(L"a.bmp"), b = folder.File(L"b.bmp"), missing = folder.File(L"missing.bmp");

    CPictureBatch batch({a, b, a, missing});
    const CPictureBatch::CScope scope(&batch);
    ASSERT_EQ(CPictureBatch::Current(), &batch);
    // Another read-ahead inside this one would read the same files again.
    EXPECT_EQ(CPictureBatch::StartUnlessReading({a}), nullptr);

    // Asked out of order: b first, then a twice, each time its own picture.
    HBITMAP fromBatch = nullptr;
    ASSERT_TRUE(batch.Take(b, fromBatch));
    CBitmap pictureB(fromBatch);
    EXPECT_TRUE(IsSolid(pictureB, RGB(0, 200, 0)));
    CBitmap first, third, unlisted;
    ASSERT_TRUE(LoadBitmapFile(first, a));
    EXPECT_TRUE(IsSolid(first, RGB(200, 0, 0)));
    ASSERT_TRUE(batch.Take(a, fromBatch)) << "the second listing of a";
    CBitmap second(fromBatch);
    EXPECT_NE(static_cast<HBITMAP>(first), static_cast<HBITMAP>(second));
    EXPECT_TRUE(IsSolid(second, RGB(200, 0, 0)));
    // Both listings of a and the one of b are taken: the batch holds no more.
    EXPECT_FALSE(batch.Take(a, fromBatch));
    EXPECT_FALSE(batch.Take(b, fromBatch));
    // What the batch does not hold is read as usual.
    ASSERT_TRUE(LoadBitmapFile(third, a));
    EXPECT_TRUE(IsSolid(third, RGB(200, 0, 0)));
    ASSERT_TRUE(LoadBitmapFile(unlisted, folder.File(L"unlisted.bmp")));
    EXPECT_TRUE(IsSolid(unlisted, RGB(0, 0, 200)));
    // A listed file that cannot be read fails as it would unlisted.
    EXPECT_FALSE(LoadBitmapFile(unlisted, missing));
    EXPECT_TRUE(IsSolid(unlisted, RGB(0, 0, 200)));
}

TEST(PictureBatch, AReadAheadStartsOnlyOutsideAnotherAndOnlyForSomething)
{
    TempDir folder;
    ASSERT_TRUE(controls_fixtures::WriteSolidBmp(folder.File(L"a.bmp"), 2, 2, RGB(1, 2, 3)));
    EXPECT_EQ(CPictureBatch::Current(), nullptr);
    EXPECT_EQ(CPictureBatch::StartUnlessReading({}), nullptr);
    const auto batch = CPictureBatch::StartUnlessReading({folder.File(L"a.bmp")});
    ASSERT_NE(batch, nullptr);
    {
        const CPictureBatch::CScope scope(batch.get());
        EXPECT_EQ(CPictureBatch::Current(), batch.get());
        const CPictureBatch::CScope none(nullptr);
        EXPECT_EQ(CPictureBatch::Current(), batch.get());
    }
    EXPECT_EQ(CPictureBatch::Current(), nullptr);
}
