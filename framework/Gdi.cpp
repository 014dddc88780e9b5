/*
 * Loads a bitmap by path, taking it from the current picture batch when there is one and it holds
 * that path, else reading the file itself.
 */
#include "framework/Gdi.h"

#include "framework/BitmapFile.h"
#include "framework/PictureBatch.h"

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
