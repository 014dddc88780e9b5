/*
 * Builds on-disk skin fixtures for the scale tests and reads back what a window shows.
 * WriteFixtureSkin lays out SKIN with the 100 % set in SKIN itself and each other scale under
 * SKIN\<scale>. For each set it copies the TypeA and Login looks from the build output and writes
 * every settings picture as a BMP, sized by FixtureSize and coloured pixel by pixel by
 * FixturePixel. CFixtureInstallation copies the running executable into a fresh temp folder beside
 * such a SKIN and deletes the folder when destroyed. CClientCapture copies a window's client area
 * once, so later reads see that moment's pixels.
 */
#include "tests/scales/ScaleFixture.h"

#include <shellapi.h>

#include <cmath>
#include <string>

#include "tests/controls/ControlsFixtures.h"
#include "tests/support/TestSupport.h"

namespace scale_test {

// A picture's position in this list is the index passed to FixturePixel and used by the
// settings-dialog tests; index 0 is the picture they compare as the dialog background.
const std::vector<FixturePicture> kSettingPictures = {
    {L"Body_Setup", 402, 286},    {L"Btn_Define", 38, 21},    {L"Btn_Cancel", 38, 21},
    {L"Btn_Apply", 38, 21},       {L"Ico_X", 16, 20},         {L"Setup_Tab01", 51, 23},
    {L"Setup_Tab01_o", 51, 23},   {L"Setup_Tab02", 51, 23},   {L"Setup_Tab02_o", 51, 23},
    {L"Bg_Clear", 374, 18},       {L"Img_Set_Clearb", 182, 21}, {L"Img_Set_Bar", 10, 21},
    {L"Skin_TypeA", 42, 44},      {L"Skin_TypeA_o", 42, 44},
};

namespace {

// Scales in percent; 100 is written straight under SKIN, the others in subfolders named by the
// number.
const int kScales[] = {100, 125, 150, 175, 200};

CString SetFolder(const CString& skin, int scale)
{
    // For example, 150 gives skin + "\150", while 100 gives skin unchanged.
    return scale == 100 ? skin : skin + L"\\" + CString(std::to_wstring(scale).c_str());
}

}  // namespace

SIZE FixtureSize(const FixturePicture& picture, int scale)
{
    // lround rounds halves away from zero: 51 px at 125 % is 63.75, giving 64; 21 px at 175 % is
    // 36.75, giving 37.
    return SIZE{static_cast<LONG>(std::lround(picture.width * scale / 100.0)),
                static_cast<LONG>(std::lround(picture.height * scale / 100.0))};
}

// Integer division gives 8, 10, 12, 14 and 16 px for the five scales.
int FixtureTile(int scale) { return 8 * scale / 100; }

COLORREF FixturePixel(int picture, int scale, bool fine, int x, int y)
{
    const int tile = FixtureTile(scale);
    // Every pixel of the same tile gets the same base colour.
    const int tx = x / tile, ty = y / tile;
    // Masking with 0xF8 clears each channel's low three bits, so the fine pattern can be ORed into
    // blue without changing the tile colour. Green depends on the scale, so the same picture
    // differs between sets.
    int r = (40 + 37 * tx + 11 * picture) & 0xF8;
    int g = (60 + 53 * ty + scale) & 0xF8;
    int b = (90 + 29 * (tx + ty) + 7 * picture) & 0xF8;
    // Neighbours differ here: (1,0) adds 3, (0,1) adds 5, and (0,0) adds 0.
    if (fine)
        b |= (x * 3 + y * 5) & 7;
    return RGB(r, g, b);
}

// Stops at the first failure and returns false, leaving whatever was already written.
// CreateDirectoryW fails when SKIN already exists, so `folder` must not already hold one.
bool WriteFixtureSkin(const CString& folder, Sets sets)
{
    const CString skin = folder + L"\\SKIN";
    if (!::CreateDirectoryW(skin, nullptr))
        return false;
    for (int scale : kScales) {
        if (sets == Sets::Only100 && scale != 100)
            continue;
        const CString setFolder = SetFolder(skin, scale);
        // The 100 % set is SKIN itself, which was created above.
        if (scale != 100 && !::CreateDirectoryW(setFolder, nullptr))
            return false;
        if (!::CreateDirectoryW(setFolder + L"\\Setting", nullptr))
            return false;
        // The main window's pictures of its first look, as the build rendered them.
        const CString rendered = SetFolder(testing_support::DistFolder() + L"\\SKIN", scale);
        for (const wchar_t* look : {L"TypeA", L"Login"}) {
            if (!testing_support::CopyFolder(rendered + L"\\" + look, setFolder + L"\\" + look))
                return false;
        }
        // Only100 installations get plain tile colours with no low-bit pattern.
        const bool fine = sets == Sets::All;
        for (size_t i = 0; i < kSettingPictures.size(); ++i) {
            const SIZE size = FixtureSize(kSettingPictures[i], scale);
            const int index = static_cast<int>(i);
            // The lambda captures index and scale by reference. WriteBmp calls it while they are
            // still in scope.
            if (!controls_fixtures::WriteBmp(setFolder + L"\\Setting\\" + kSettingPictures[i].file + L".bmp", size.cx,
                                             size.cy, [&](int x, int y) {
                                                 return FixturePixel(index, scale, fine, x, y);
                                             }))
                return false;
        }
    }
    return true;
}

// m_bReady is true only if all three steps succeed; && stops at the first failure.
CFixtureInstallation::CFixtureInstallation(Sets sets)
{
    wchar_t temp[MAX_PATH] = {}, self[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The process id and tick count keep concurrent and repeated runs in separate folders.
    m_folder = CString(temp) + L"scales-" + CString(std::to_wstring(::GetCurrentProcessId()).c_str()) + L"-" +
               CString(std::to_wstring(::GetTickCount()).c_str());
    m_program = m_folder + L"\\t.exe";
    m_bReady = ::CreateDirectoryW(m_folder, nullptr) && testing_support::CopyFileTo(self, m_program) &&
               WriteFixtureSkin(m_folder, sets);
}

CFixtureInstallation::~CFixtureInstallation()
{
    // The shell's recursive delete is the simplest; a leftover folder under
    // %TEMP% of the scale prefix harms nothing else.
    std::wstring from(static_cast<const wchar_t*>(m_folder));
    // SHFileOperationW needs pFrom to end in two nulls. push_back adds the second one, after the
    // terminator that c_str already supplies.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // FOF_NO_UI suppresses confirmation and progress dialogs. The result is not checked.
    operation.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&operation);
}

CClientCapture::CClientCapture(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    // A client rectangle starts at (0,0), so right and bottom are the width and height.
    m_width = client.right;
    m_height = client.bottom;
    // BitBlt copies what the screen shows now, so anything covering the window is captured too.
    controls_fixtures::CPixelCanvas canvas(m_width, m_height, RGB(0, 0, 0));
    HDC dc = ::GetDC(window);
    ::BitBlt(canvas.DC(), 0, 0, m_width, m_height, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(window, dc);
    // Pixels are stored row by row, at index y * width + x.
    m_pixels.resize(static_cast<size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m_pixels[static_cast<size_t>(y) * m_width + x] = canvas.Pixel(x, y);
}

COLORREF CClientCapture::Pixel(int x, int y) const
{
    // CLR_INVALID has its high byte set, which RGB never produces, so an out-of-range read never
    // equals a fixture colour.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

}  // namespace scale_test
