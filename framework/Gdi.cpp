#include "framework/Gdi.h"

#include <vector>

#include "framework/BitmapFile.h"
#include "framework/PictureBatch.h"

HBITMAP CopyBitmap(HBITMAP source)
{
    BITMAP info{};
    if (!::GetObjectW(source, sizeof info, &info) || info.bmWidthBytes <= 0 || info.bmHeight <= 0)
        return nullptr;
    const LONG bytes = info.bmWidthBytes * info.bmHeight;
    std::vector<BYTE> bits(static_cast<size_t>(bytes));
    if (::GetBitmapBits(source, bytes, bits.data()) != bytes)
        return nullptr;
    return ::CreateBitmap(info.bmWidth, info.bmHeight, info.bmPlanes, info.bmBitsPixel, bits.data());
}

bool LoadBitmapFile(CBitmap& bitmap, const CString& path)
{
    HBITMAP image = nullptr;
    CPictureBatch* batch = CPictureBatch::Current();
    if (!batch || !batch->Take(path, image))
        image = ReadBitmapFile(path);
    if (!image)
        return false;
    bitmap.Attach(image);
    return true;
}
