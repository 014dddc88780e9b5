// Every skinned window reads dozens of small BMP files when it starts and
// again at each skin change. The platform's image loader maps the file, asks
// for a screen context and converts the picture on every call; under Wine that
// is about three times the cost of reading the file once into a 32-bit
// device-independent bitmap, the display's own pixel format, which needs no
// device context and so can be made on any thread. The uncompressed
// true-colour files that skins are made of take that short way; every other
// kind (palettes, run-length coding, bit fields, OS/2 headers, embedded JPEG
// or PNG) and every file whose header does not add up goes to the platform's
// loader, which then decides as before.
#include "framework/BitmapFile.h"

#include <cstring>
#include <vector>

#include "framework/Handles.h"

namespace {

// Far above any skin picture; keeps a hostile header from asking for gigabytes.
constexpr LONGLONG kMostFileBytes = 64LL * 1024 * 1024;
constexpr LONG kMostSide = 16384;

// Skin pictures are small: most fit the first read, which then needs no
// size query beforehand (under Wine each query is a round trip to the server).
constexpr DWORD kFirstReadBytes = 64 * 1024;

bool ReadWholeFile(const wchar_t* path, std::vector<BYTE>& bytes)
{
    CFileHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.IsNull())
        return false;
    bytes.resize(kFirstReadBytes);
    DWORD read = 0;
    if (!::ReadFile(file, bytes.data(), kFirstReadBytes, &read, nullptr))
        return false;
    if (read < kFirstReadBytes) {
        bytes.resize(read);
        return true;
    }
    // A larger file: the rest, as long as the whole stays within the bound.
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > kMostFileBytes || size.QuadPart < kFirstReadBytes)
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    const DWORD rest = static_cast<DWORD>(bytes.size() - kFirstReadBytes);
    return ::ReadFile(file, bytes.data() + kFirstReadBytes, rest, &read, nullptr) && read == rest;
}

// The header of an uncompressed 24- or 32-bit picture whose bits lie wholly
// inside the file, and where those bits start; false for anything else.
bool TrueColourPicture(const std::vector<BYTE>& file, BITMAPINFOHEADER& info, size_t& bitsOffset)
{
    BITMAPFILEHEADER fileHeader;
    if (file.size() < sizeof(fileHeader) + sizeof(info))
        return false;
    std::memcpy(&fileHeader, file.data(), sizeof(fileHeader));
    std::memcpy(&info, file.data() + sizeof(fileHeader), sizeof(info));
    if (fileHeader.bfType != 0x4D42 || info.biSize != sizeof(info) || info.biPlanes != 1 ||
        info.biCompression != BI_RGB || (info.biBitCount != 24 && info.biBitCount != 32))
        return false;
    if (info.biWidth < 1 || info.biWidth > kMostSide || info.biHeight == 0 || info.biHeight > kMostSide ||
        info.biHeight < -kMostSide)
        return false;
    const LONGLONG stride = (static_cast<LONGLONG>(info.biWidth) * info.biBitCount + 31) / 32 * 4;
    const LONGLONG rows = info.biHeight < 0 ? -static_cast<LONGLONG>(info.biHeight) : info.biHeight;
    const LONGLONG end = static_cast<LONGLONG>(fileHeader.bfOffBits) + stride * rows;
    if (fileHeader.bfOffBits < sizeof(fileHeader) + sizeof(info) || end > static_cast<LONGLONG>(file.size()))
        return false;
    bitsOffset = fileHeader.bfOffBits;
    return true;
}

}  // namespace

HBITMAP ReadBitmapFile(const wchar_t* path)
{
    std::vector<BYTE> file;
    BITMAPINFOHEADER header{};
    size_t bitsOffset = 0;
    if (path && *path && ReadWholeFile(path, file) && TrueColourPicture(file, header, bitsOffset)) {
        // 32 bits per pixel, top row first, as the display keeps its pixels.
        const LONG width = header.biWidth;
        const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        BITMAPINFO format{};
        format.bmiHeader = {sizeof(format.bmiHeader), width, -rows, 1, 32, BI_RGB};
        void* bits = nullptr;
        if (HBITMAP picture = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0)) {
            const size_t sourcePixel = header.biBitCount / 8;
            const size_t sourceStride = (static_cast<size_t>(width) * header.biBitCount + 31) / 32 * 4;
            auto* target = static_cast<DWORD*>(bits);
            for (LONG y = 0; y < rows; ++y) {
                const LONG sourceRow = header.biHeight < 0 ? y : rows - 1 - y;
                const BYTE* source = file.data() + bitsOffset + sourceRow * sourceStride;
                for (LONG x = 0; x < width; ++x, source += sourcePixel)
                    *target++ = source[0] | source[1] << 8 | source[2] << 16;
            }
            return picture;
        }
    }
    return static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}
