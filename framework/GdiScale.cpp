// Resampling pictures for display scales that have no rendered set: the
// program's own filter, so the result is the same on every system (the
// platform's HALFTONE stretching differs between Windows versions and Wine).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "framework/Gdi.h"

namespace {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> data;  // 0x00RRGGBB, top row first
};

// A negative biHeight asks for a top-down DIB, so buffer row 0 is the picture's top row as Pixels
// expects; 32 bits with BI_RGB gives one DWORD per pixel with no row padding.
BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Fails on a null or unreadable bitmap, on a zero or negative size, or when GetDIBits converts
// fewer rows than the bitmap has.
bool ReadPixels(HBITMAP bitmap, Pixels& out)
{
    BITMAP header{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(header), &header) || header.bmWidth <= 0 || header.bmHeight <= 0)
        return false;
    out.width = header.bmWidth;
    out.height = header.bmHeight;
    out.data.assign(static_cast<size_t>(out.width) * out.height, 0);
    BITMAPINFO info = TopDown32(out.width, out.height);
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, out.height, out.data.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return rows == out.height;
}

// One output coordinate's source taps and weights along an axis.
struct Taps {
    // Entries may point before index 0 or past the last pixel; Smooth clamps each tap index.
    std::vector<int> first;       // first source index per output index
    // weights[i][k] applies to source index first[i] + k; enlarging always gives two taps,
    // reducing as many as the covered span touches.
    std::vector<std::vector<double>> weights;
};

// Enlarging: bilinear (a tent one source pixel wide). Reducing: each output
// pixel the average of the source area it covers (a box). The same size
// gives the identity either way.
Taps MakeTaps(int from, int to)
{
    Taps taps;
    // from is positive here, since ReadPixels refuses empty bitmaps and CreateResampledBitmap
    // refuses empty targets.
    const double ratio = static_cast<double>(to) / from;
    for (int i = 0; i < to; ++i) {
        std::vector<double> weights;
        if (ratio >= 1.0) {
            // Example enlarging 2 to 4: ratio 2; output 0 centres on source -0.25, so low is -1
            // with weights 0.25 and 0.75, and the -1 tap clamps to pixel 0, giving pixel 0
            // unchanged.
            const double centre = (i + 0.5) / ratio - 0.5;
            const int low = static_cast<int>(std::floor(centre));
            const double right = centre - low;
            taps.first.push_back(low);
            weights = {1.0 - right, right};
        } else {
            // Example reducing 3 to 2: ratio 2/3; output 0 covers source 0 to 1.5, so pixel 0
            // overlaps 1 and pixel 1 overlaps 0.5, times ratio gives 2/3 and 1/3.
            const double start = i / ratio, end = (i + 1) / ratio;
            const int low = static_cast<int>(std::floor(start));
            const int high = static_cast<int>(std::ceil(end));
            for (int s = low; s < high; ++s)
                weights.push_back((std::min<double>(end, s + 1) - std::max<double>(start, s)) * ratio);
            taps.first.push_back(low);
        }
        taps.weights.push_back(std::move(weights));
    }
    return taps;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

Pixels Smooth(const Pixels& source, SIZE size)
{
    const Taps across = MakeTaps(source.width, size.cx);
    const Taps down = MakeTaps(source.height, size.cy);
    // Across first, into three channels of doubles, then down.
    std::vector<double> row(static_cast<size_t>(size.cx) * source.height * 3, 0.0);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < size.cx; ++x) {
            double sum[3] = {};
            const std::vector<double>& weights = across.weights[x];
            for (size_t k = 0; k < weights.size(); ++k) {
                // Taps past either edge read the edge pixel, so borders repeat their own colour
                // instead of fading to black.
                const DWORD p = source.data[static_cast<size_t>(y) * source.width +
                                            Clamp(across.first[x] + static_cast<int>(k), 0, source.width - 1)];
                // Channel c is byte c of the DWORD: blue, green and red for c = 0, 1, 2.
                for (int c = 0; c < 3; ++c)
                    sum[c] += weights[k] * ((p >> (8 * c)) & 0xFF);
            }
            for (int c = 0; c < 3; ++c)
                row[(static_cast<size_t>(y) * size.cx + x) * 3 + c] = sum[c];
        }
    Pixels out;
    out.width = size.cx;
    out.height = size.cy;
    out.data.assign(static_cast<size_t>(size.cx) * size.cy, 0);
    for (int y = 0; y < size.cy; ++y) {
        const std::vector<double>& weights = down.weights[y];
        for (int x = 0; x < size.cx; ++x) {
            double sum[3] = {};
            for (size_t k = 0; k < weights.size(); ++k) {
                const int sy = Clamp(down.first[y] + static_cast<int>(k), 0, source.height - 1);
                for (int c = 0; c < 3; ++c)
                    sum[c] += weights[k] * row[(static_cast<size_t>(sy) * size.cx + x) * 3 + c];
            }
            DWORD p = 0;
            for (int c = 0; c < 3; ++c)
                p |= static_cast<DWORD>(Clamp(static_cast<int>(sum[c] + 0.5), 0, 255)) << (8 * c);
            out.data[static_cast<size_t>(y) * size.cx + x] = p;
        }
    }
    return out;
}

// Each output pixel copies the source pixel under its centre, so a mask holds only values it had.
// Example width 3 to 2: x = 0 maps to 0.75, pixel 0; x = 1 maps to 2.25, pixel 2.
Pixels Nearest(const Pixels& source, SIZE size)
{
    Pixels out;
    out.width = size.cx;
    out.height = size.cy;
    out.data.resize(static_cast<size_t>(size.cx) * size.cy);
    for (int y = 0; y < size.cy; ++y) {
        const int sy = Clamp(static_cast<int>((y + 0.5) * source.height / size.cy), 0, source.height - 1);
        for (int x = 0; x < size.cx; ++x) {
            const int sx = Clamp(static_cast<int>((x + 0.5) * source.width / size.cx), 0, source.width - 1);
            out.data[static_cast<size_t>(y) * size.cx + x] = source.data[static_cast<size_t>(sy) * source.width + sx];
        }
    }
    return out;
}

}  // namespace

HBITMAP CreateResampledBitmap(HBITMAP source, SIZE size, bool mask)
{
    Pixels pixels;
    // Empty targets are refused before any reading, and the source must be non-empty and fully
    // readable.
    if (size.cx <= 0 || size.cy <= 0 || !ReadPixels(source, pixels))
        return nullptr;
    const Pixels result = mask ? Nearest(pixels, size) : Smooth(pixels, size);
    // In the display's format, as the loader makes a picture.
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    BITMAPINFO info = TopDown32(size.cx, size.cy);
    // A partial conversion deletes the bitmap, so the caller gets either the whole picture or
    // null.
    if (bitmap && ::SetDIBits(screen, bitmap, 0, size.cy, result.data.data(), &info, DIB_RGB_COLORS) != size.cy) {
        ::DeleteObject(bitmap);
        bitmap = nullptr;
    }
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

bool LoadBitmapFileScaled(CBitmap& bitmap, const CString& path, double factor, bool mask)
{
    // A factor of 1, zero, negative or NaN loads the file unscaled; !(factor > 0) is true for NaN
    // as well.
    if (!(factor > 0) || factor == 1.0)
        return LoadBitmapFile(bitmap, path);
    // The unscaled picture lives in a local owner and is freed on return; the caller's bitmap is
    // replaced only after resampling succeeds.
    CBitmap loaded;
    if (!LoadBitmapFile(loaded, path))
        return false;
    const SIZE from = loaded.GetSize();
    // Each side is rounded and kept at least 1: a 20x10 picture at 1.25 becomes 25x13 (12.5 rounds
    // up), at 0.04 it becomes 1x1 rather than 1x0.
    const SIZE to{std::max(1L, std::lround(from.cx * factor)), std::max(1L, std::lround(from.cy * factor))};
    HBITMAP scaled = CreateResampledBitmap(loaded, to, mask);
    if (!scaled)
        return false;
    bitmap.Attach(scaled);
    return true;
}
