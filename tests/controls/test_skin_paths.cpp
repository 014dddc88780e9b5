// Skin paths and bitmap loading.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Settings.h"
#include "core/SkinPaths.h"
#include "tests/controls/ControlsFixtures.h"
#include "tests/support/TestSupport.h"

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

// Each row is run through one of the two path functions in its own temporary current folder. The
// expected paths start at the program folder, read once before any folder change, so a path must
// not follow the current directory.
TEST(SkinPaths, LogicalNamesBecomeFilesOfTheRightFolder)
{
    enum Function { Skin, Setting };
    // Read across the rows: on the skin side a leading "UserEnum_SkinButton::" is dropped, but any
    // other prefix, or one in other letter case, stays in the file name. "_o" goes before ".bmp"
    // when over is set, and defaultSkin or no stored skin gives TypeA. On the setting side
    // "UserEnum_SettingButton::" is dropped, the folder is Setting in every row, and the stored
    // skin plays no part.
    struct Case {
        Function function;
        const wchar_t* name;
        bool over;
        // Set with a stored TypeB, the row still expects TypeA, so this flag wins over the stored
        // skin.
        bool defaultSkin;
        const wchar_t* storedSkin;  // null: nothing stored
        const wchar_t* expected;    // after the program folder
    } cases[] = {
        {Skin, L"UserEnum_SkinButton::Ico_Close", true, false, L"TypeB", L"\\SKIN\\TypeB\\Ico_Close_o.bmp"},
        {Skin, L"Ico_Music", false, true, L"TypeB", L"\\SKIN\\TypeA\\Ico_Music.bmp"},
        {Skin, L"Ico_Music", false, true, nullptr, L"\\SKIN\\TypeA\\Ico_Music.bmp"},
        {Skin, L"UserEnum_SkinButton::Body", false, false, nullptr, L"\\SKIN\\TypeA\\Body.bmp"},
        {Skin, L"UserEnum_SettingButton::Img_Error", false, false, L"TypeC",
         L"\\SKIN\\TypeC\\UserEnum_SettingButton::Img_Error.bmp"},
        {Skin, L"userenum_skinbutton::Body", false, true, nullptr, L"\\SKIN\\TypeA\\userenum_skinbutton::Body.bmp"},
        {Skin, L"UserEnum", true, true, nullptr, L"\\SKIN\\TypeA\\UserEnum_o.bmp"},
        {Setting, L"UserEnum_SettingButton::Skin_TypeC", true, false, L"TypeB", L"\\SKIN\\Setting\\Skin_TypeC_o.bmp"},
        {Setting, L"UserEnum_SettingButton::Img_Error", false, false, nullptr, L"\\SKIN\\Setting\\Img_Error.bmp"},
        {Setting, L"UserEnum_SkinButton::Ico_Close", false, false, nullptr,
         L"\\SKIN\\Setting\\UserEnum_SkinButton::Ico_Close.bmp"},
    };
    const CString programFolder = GetProgramFolder();
    for (const Case& c : cases) {
        // Bools stream as 0 or 1, so a failure is labelled like "Ico_Music 01" (over false,
        // defaultSkin true).
        SCOPED_TRACE(testing::Message() << static_cast<const wchar_t*>(c.name) << " " << c.over << c.defaultSkin);
        TempDir folder;
        // The folder change comes before the setting is written and before the path is asked for.
        ScopedCurrentDirectory inFolder(folder.Path());
        // Rows with a null storedSkin write no setting at all, and they expect TypeA.
        if (c.storedSkin)
            WriteUserSetting(UserEnum_UserSetting::CurrentSkin, c.storedSkin);
        // Only the skin function takes defaultSkin; the setting function gets just the name and
        // the over flag.
        CString path = c.function == Skin ? GetSkinBitmapPath(c.name, c.over, c.defaultSkin)
                                          : GetSettingBitmapPath(c.name, c.over);
        EXPECT_EQ(path, programFolder + c.expected) << static_cast<const wchar_t*>(path);
    }
    // Checked once, outside the loop: the login body takes no name, flag or skin.
    EXPECT_EQ(GetLoginBodyPath(), programFolder + L"\\SKIN\\Login\\body.bmp");
}

TEST(SkinPaths, LoadBitmapFileKeepsTheOldPictureOnFailure)
{
    TempDir folder;
    // The two good files differ in width (7 against 9), so a replaced picture shows in GetSize.
    ASSERT_TRUE(controls_fixtures::WriteSolidBmp(folder.File(L"a.bmp"), 7, 5, RGB(1, 2, 3)));
    ASSERT_TRUE(controls_fixtures::WriteSolidBmp(folder.File(L"b.bmp"), 9, 4, RGB(4, 5, 6)));
    // It begins like a bitmap file but is far too short to hold its headers.
    ASSERT_TRUE(testing_support::WriteTextFile(folder.File(L"broken.bmp"), "BM\x10\x00 truncated"));
    ASSERT_TRUE(testing_support::WriteTextFile(folder.File(L"empty.bmp"), ""));

    CBitmap bitmap;
    ASSERT_TRUE(LoadBitmapFile(bitmap, folder.File(L"a.bmp")));
    // The handle is kept to prove later that each failure leaves this very object in place and
    // that a success frees it.
    HBITMAP first = bitmap;
    EXPECT_EQ(bitmap.GetSize().cx, 7);

    // Four ways to fail: no file, a truncated file, a zero-byte file and an empty path.
    for (const wchar_t* bad : {L"missing.bmp", L"broken.bmp", L"empty.bmp", L""}) {
        SCOPED_TRACE(bad);
        // An empty name becomes an empty CString rather than folder.File(""), which would name the
        // folder itself.
        EXPECT_FALSE(LoadBitmapFile(bitmap, *bad ? folder.File(bad) : CString()));
        EXPECT_EQ(static_cast<HBITMAP>(bitmap), first);
        // A nonzero object type shows the first handle was not deleted by the failed call.
        EXPECT_EQ(::GetObjectType(first), static_cast<DWORD>(OBJ_BITMAP));
    }

    // A good file replaces the picture; the old one is released.
    ASSERT_TRUE(LoadBitmapFile(bitmap, folder.File(L"b.bmp")));
    EXPECT_EQ(bitmap.GetSize().cx, 9);
    EXPECT_EQ(bitmap.GetSize().cy, 4);
    // GetObjectType gives 0 for a handle that is no longer valid.
    EXPECT_EQ(::GetObjectType(first), 0u);
}

namespace {

// The picture as 32-bit top-down pixels (0x00RRGGBB), whatever its format.
std::vector<DWORD> PixelsOf(HBITMAP bitmap)
{
    // The top byte is masked so comparisons see only the colour, whatever the format put there.
    std::vector<DWORD> pixels = testing_support::BitmapPixels(bitmap);
    for (DWORD& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// Patches a little-endian 32-bit field of a BMP file's bytes.
std::string WithField(std::string bytes, size_t offset, LONG value)
{
    // The four bytes of the LONG go in as they lie in memory, which on x86 Windows is the file's
    // little-endian order. The caller must keep offset at least four bytes before the end.
    std::memcpy(&bytes[offset], &value, sizeof(value));
    return bytes;
}

}  // namespace

// Skin pictures take a short way past the platform's image loader. Every file
// still gives its picture in the display's format, and a file whose header
// lies is refused or left to the platform, never read past its end.
TEST(SkinPaths, LoadBitmapFileReadsEachKindOfFileAndNothingPastItsEnd)
{
    using controls_fixtures::BmpBytes;
    using controls_fixtures::PixelFunction;
    // RGB casts each channel to a byte, so large coordinates wrap: x = 7 gives 7*37+1 = 260,
    // stored as 4. Every channel varies with position, so a swapped row, column or channel changes
    // the pixels.
    const PixelFunction pattern = [](int x, int y) { return RGB(x * 37 + 1, y * 53 + 2, (x ^ y) * 19 + 3); };
    const std::string odd = BmpBytes(7, 5, pattern);  // rows of 21 bytes, padded to 24
    // Past the reader's first 64 KB, and one of exactly that length.
    const std::string large = BmpBytes(200, 120, pattern);
    // At 100 x 100 and 3 bytes a pixel the rows are 300 bytes, already a multiple of four. Zeros
    // then fill the file out to exactly 65536 bytes, well past where the pixels end.
    std::string firstReadLong = BmpBytes(100, 100, pattern);
    firstReadLong.resize(64 * 1024, '\0');
    // 8 bits per pixel with a four-colour table: the platform's way.
    const RGBQUAD table[4] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}, {255, 255, 255, 0}};
    const BYTE indices[2][4] = {{3, 2, 1, 0}, {0, 1, 2, 3}};  // bottom row first
    std::string palette;
    {
        BITMAPFILEHEADER file{0x4D42};
        // A positive height of 2 makes the rows bottom-up, one plane, 8 bits a pixel,
        // uncompressed.
        BITMAPINFOHEADER info{sizeof(info), 4, 2, 1, 8, BI_RGB};
        // Four colours used, so the table holds 4 entries rather than 256, and the pixel offset
        // below counts just those 4.
        info.biClrUsed = 4;
        file.bfOffBits = sizeof(file) + sizeof(info) + sizeof(table);
        palette.assign(reinterpret_cast<const char*>(&file), sizeof(file));
        palette.append(reinterpret_cast<const char*>(&info), sizeof(info));
        palette.append(reinterpret_cast<const char*>(table), sizeof(table));
        palette.append(reinterpret_cast<const char*>(indices), sizeof(indices));
    }
    // Row y of the picture is row 1 - y of the file. For example (0, 0) takes indices[1][0] = 0,
    // and table[0] holds blue 10, green 20, red 30, so the pixel is RGB(30, 20, 10).
    const PixelFunction fromTable = [&](int x, int y) {
        const RGBQUAD& c = table[indices[1 - y][x]];
        return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    };
    // Byte offsets of bfOffBits, biWidth and biHeight: the file header is 14 bytes, and width and
    // height follow the 4-byte biSize.
    const size_t offBits = 10, width = 18, height = 22;
    const struct Case {
        const char* what;
        std::string bytes;
        SIZE size;             // {0, 0}: refused, or whatever the platform makes of it
        PixelFunction pixel;
        bool ownReader = false;  // read on the short way, not left to the platform
    } cases[] = {
        {"24 bits, odd width", odd, {7, 5}, pattern, true},
        {"24 bits, top-down", BmpBytes(6, 3, pattern, 24, true), {6, 3}, pattern, true},
        {"32 bits", BmpBytes(5, 4, pattern, 32), {5, 4}, pattern, true},
        {"a palette", palette, {4, 2}, fromTable},
        {"bits cut short", odd.substr(0, odd.size() - 30), {}, {}},
        {"larger than the first read", large, {200, 120}, pattern, true},
        {"larger, with its bits cut short", large.substr(0, large.size() - 30), {}, {}},
        {"exactly the first read long", firstReadLong, {100, 100}, pattern, true},
        {"bits said to start past the end", WithField(odd, offBits, 1 << 20), {}, {}},
        {"a width of two billion", WithField(odd, width, 0x7FFFFFF0), {}, {}},
        {"a height of minus two billion", WithField(odd, height, -0x7FFFFFF0), {}, {}},
        {"no rows", WithField(odd, height, 0), {}, {}},
    };
    // The screen's device context gives the display's bits per pixel, the depth every loaded
    // picture must have.
    CClientDC screen(nullptr);
    const int displayBits = ::GetDeviceCaps(screen, BITSPIXEL);
    TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CString path = folder.File(L"picture.bmp");
        ASSERT_TRUE(controls_fixtures::WriteBytes(path, c.bytes));
        CBitmap ours;
        const bool loaded = LoadBitmapFile(ours, path);
        // A row with no size passes if the file is refused. If it loads, its pixels must equal
        // what LoadImageW makes of the same file.
        if (!c.size.cx) {
            if (loaded) {
                CBitmap platforms(
                    static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
                EXPECT_EQ(PixelsOf(ours), PixelsOf(platforms));
            }
            continue;
        }
        ASSERT_TRUE(loaded);
        BITMAP info{};
        ::GetObjectW(ours, sizeof(info), &info);
        EXPECT_EQ(info.bmBitsPixel, displayBits) << "not in the display's format";
        // The short way gives a device-independent picture, the platform's loader not.
        DIBSECTION section{};
        // GetObjectW fills a whole DIBSECTION only for a DIB section. Tying that to ownReader
        // checks that the palette file went to the platform loader and every other good file took
        // the short way.
        EXPECT_EQ(::GetObjectW(ours, sizeof(section), &section) == sizeof(section), c.ownReader);
        std::vector<DWORD> expected;
        for (int y = 0; y < c.size.cy; ++y)
            for (int x = 0; x < c.size.cx; ++x) {
                const COLORREF colour = c.pixel(x, y);
                // The expected pixels are packed as 0x00RRGGBB to match PixelsOf, whereas a
                // COLORREF holds 0x00BBGGRR.
                expected.push_back(GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
            }
        EXPECT_EQ(info.bmWidth, c.size.cx);
        // The height is positive even for the top-down file.
        EXPECT_EQ(info.bmHeight, c.size.cy);
        EXPECT_EQ(PixelsOf(ours), expected);
    }
}
