#include "framework/Gdi.h"

bool LoadBitmapFile(CBitmap& bitmap, const CString& path)
{
    HANDLE image = ::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!image)
        return false;
    bitmap.Attach(static_cast<HBITMAP>(image));
    return true;
}
