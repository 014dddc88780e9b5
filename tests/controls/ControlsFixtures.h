// Small fixtures for the skinned-control tests and the benchmark: BMP files
// written on the spot, a parent window that logs what reaches it, and
// rendering a control into a bitmap to read its pixels.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/CString.h"
#include "framework/Gdi.h"
#include "framework/Wnd.h"

namespace controls_fixtures {

using PixelFunction = std::function<COLORREF(int x, int y)>;

// The bytes of an uncompressed BMP file of 24 or 32 bits per pixel, rows
// bottom-up unless topDown; pixel(x, y) with y = 0 the top row.
inline std::string BmpBytes(int width, int height, const PixelFunction& pixel, WORD bitCount = 24,
                            bool topDown = false)
{
    const int bytesPerPixel = bitCount / 8;
    const int stride = (width * bytesPerPixel + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = topDown ? -height : height;
    info.biPlanes = 1;
    info.biBitCount = bitCount;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(stride * height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    std::string bits(info.biSizeImage, '\0');
    for (int y = 0; y < height; ++y) {
        char* row = &bits[static_cast<size_t>(topDown ? y : height - 1 - y) * stride];
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            row[x * bytesPerPixel] = static_cast<char>(GetBValue(c));
            row[x * bytesPerPixel + 1] = static_cast<char>(GetGValue(c));
            row[x * bytesPerPixel + 2] = static_cast<char>(GetRValue(c));
        }
    }
    return bytes + bits;
}

inline bool WriteBytes(const CString& path, const std::string& bytes)
{
    HANDLE handle = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    ::CloseHandle(handle);
    return ok;
}

// A 24-bit uncompressed BMP; pixel(x, y) with y = 0 the top row.
inline bool WriteBmp(const CString& path, int width, int height, const PixelFunction& pixel)
{
    return WriteBytes(path, BmpBytes(width, height, pixel));
}

inline bool WriteSolidBmp(const CString& path, int width, int height, COLORREF colour)
{
    return WriteBmp(path, width, height, [colour](int, int) { return colour; });
}

// A 32-bit top-down bitmap with a memory context, for rendering and reading.
class CPixelCanvas {
public:
    CPixelCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_bits = static_cast<DWORD*>(bits);
        m_old = ::SelectObject(m_dc, m_bitmap);
        Fill(fill);
    }
    ~CPixelCanvas() { ::SelectObject(m_dc, m_old); }
    CPixelCanvas(const CPixelCanvas&) = delete;
    CPixelCanvas& operator=(const CPixelCanvas&) = delete;

    HDC DC() const { return m_dc; }
    void Fill(COLORREF colour)
    {
        CBrush brush;
        brush.CreateSolidBrush(colour);
        RECT all{0, 0, m_width, m_height};
        ::FillRect(m_dc, &all, brush);
    }
    COLORREF Pixel(int x, int y) const
    {
        ::GdiFlush();
        DWORD p = m_bits[static_cast<size_t>(y) * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Renders a window's client area through WM_PRINTCLIENT.
    void Render(HWND window)
    {
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(static_cast<HDC>(m_dc)), PRF_CLIENT);
    }

private:
    int m_width, m_height;
    CMemoryDC m_dc{nullptr};
    CBitmap m_bitmap;
    DWORD* m_bits = nullptr;
    HGDIOBJ m_old = nullptr;
};

// The region a mask gives when read one GetPixel and one union at a time:
// the reference that the fast builder must match exactly.
inline HRGN NaiveRegionFromMask(HBITMAP mask, COLORREF transparent)
{
    BITMAP info{};
    ::GetObjectW(mask, sizeof(info), &info);
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    CMemoryDC dc(nullptr);
    CSelectObject select(dc, mask);
    for (int y = info.bmHeight - 1; y >= 0; --y) {
        for (int x = 0; x < info.bmWidth; ++x) {
            if (::GetPixel(dc, x, y) == transparent)
                continue;
            int start = x;
            while (x + 1 < info.bmWidth && ::GetPixel(dc, x + 1, y) != transparent)
                ++x;
            HRGN run = ::CreateRectRgn(start, y, x + 1, y + 1);
            ::CombineRgn(region, region, run, RGN_OR);
            ::DeleteObject(run);
        }
    }
    return region;
}

// A top-level window that records the messages its children send or post.
class CLoggingParent : public CWnd {
public:
    struct Entry {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Entry> log;
    std::vector<UINT> watched;

    bool Create(const RECT& rect)
    {
        const wchar_t* cls =
            AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
        if (!CreateEx(WS_EX_TOPMOST, cls, L"controls test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rect,
                      nullptr, 0))
            return false;
        ::SetForegroundWindow(m_hWnd);
        return true;
    }
    size_t Count(UINT message) const
    {
        size_t n = 0;
        for (const Entry& e : log)
            n += e.message == message;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        for (UINT w : watched)
            if (w == message)
                log.push_back(Entry{message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace controls_fixtures
