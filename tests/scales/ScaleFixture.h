// The scale tests' installations and what they check pictures against: skin
// sets written on the spot, one per scale, with pictures whose pixels say
// which set and which place they come from.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/CString.h"

namespace scale_test {

// Which picture sets an installation holds.
enum class Sets {
    All,      // 100 % under SKIN, the others under SKIN\<scale>
    Only100,  // an older installation: the 100 % set alone
};

// A settings-dialog picture of the fixture: its file name and size at 100 %.
struct FixturePicture {
    const wchar_t* file;
    int width, height;
};
extern const std::vector<FixturePicture> kSettingPictures;

// The size a fixture picture has in the set of `scale`.
SIZE FixtureSize(const FixturePicture& picture, int scale);
// Its pixel (x, y) in that set. Tiles of 8 px at 100 % (scaled with the set),
// one colour per tile, picture and set; in the rendered sets (not 100 %
// alone) every pixel also differs from its neighbours in its low bits, so
// anything resampled shows.
COLORREF FixturePixel(int picture, int scale, bool fine, int x, int y);
int FixtureTile(int scale);

// Writes SKIN under `folder` for `sets`.
bool WriteFixtureSkin(const CString& folder, Sets sets);

// A copy of this program in a fresh folder with the fixture's SKIN beside it.
class CFixtureInstallation {
public:
    explicit CFixtureInstallation(Sets sets);
    ~CFixtureInstallation();
    CFixtureInstallation(const CFixtureInstallation&) = delete;
    CFixtureInstallation& operator=(const CFixtureInstallation&) = delete;
    bool IsReady() const { return m_bReady; }
    const CString& Program() const { return m_program; }

private:
    CString m_folder;
    CString m_program;
    bool m_bReady = false;
};

// The screen pixels of a window's client area, as drawn now.
class CClientCapture {
public:
    explicit CClientCapture(HWND window);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    COLORREF Pixel(int x, int y) const;

private:
    int m_width = 0, m_height = 0;
    std::vector<DWORD> m_pixels;
};

}  // namespace scale_test
