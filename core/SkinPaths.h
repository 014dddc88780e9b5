// Where the skin pictures live (LoadBitmapFile, in the framework, loads them).
//
// A logical name carries its window's prefix ("UserEnum_SkinButton::Body");
// the file is the name without it, "_o" for the mouse-over picture, ".bmp".
#pragma once

#include "framework/CString.h"
#include "framework/Gdi.h"

// Main-window picture: the "TypeA" skin when defaultSkin, else "CurrentSkin".
CString GetSkinBitmapPath(const CString& name, bool over, bool defaultSkin);
// The skin GetSkinBitmapPath takes, and a picture of a given skin: a caller
// that needs many pictures reads the setting once.
CString GetSkinName(bool defaultSkin);
CString GetSkinBitmapPathIn(const CString& skin, const CString& name, bool over);
// The logged-out background.
CString GetLoginBodyPath();
// Settings-dialog picture (the same for every skin).
CString GetSettingBitmapPath(const CString& name, bool over);
