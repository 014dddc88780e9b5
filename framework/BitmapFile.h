// Reading a BMP file into a bitmap in the display's format.
#pragma once

#include <windows.h>

// The picture of a BMP file in the display's pixel format, at its own size,
// or null when the file cannot be read as a picture. The caller owns the
// result. Safe on any thread.
HBITMAP ReadBitmapFile(const wchar_t* path);
