#include "framework/Gdi.h"

#include "framework/BitmapFile.h"

bool LoadBitmapFile(CBitmap& bitmap, const CString& path)
{
    HBITMAP image = ReadBitmapFile(path);
    if (!image)
        return false;
    bitmap.Attach(image);
    return true;
}
