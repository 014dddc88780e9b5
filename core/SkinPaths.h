// Where the skin pictures live (LoadBitmapFile, in the framework, loads them).
//
// A logical name carries its window's prefix ("UserEnum_SkinButton::Body");
// the file is the name without it, "_o" for the mouse-over picture, ".bmp".
//
// Each display scale has its own set: 100 % where it always was
// (SKIN\TypeA\Body.bmp), the others in a folder named after the scale
// (SKIN\150\TypeA\Body.bmp). Every path function takes the scale in
// percent; 100 gives today's path.
#pragma once

#include <functional>

#include "framework/CString.h"
#include "framework/Dpi.h"
#include "framework/Gdi.h"

// The main window's own pictures. Their logical names ("UserEnum_SkinButton::
// Ico_Close") are mapped to files in one table.
enum class SkinPicture {
    Body,             // the background when logged in
    Close,            // the title buttons
    Minimise,
    Menu,
    QuickPanel,       // opens and closes the quick-link panel
    OpacityChannel,   // the opacity slider
    OpacityThumb,
    PanelClose,       // the panel's own buttons
    PanelDone,
    PanelNollo,       // the panel's ten icons, in the panel's order
    PanelShopping,
    PanelMovie,
    PanelCartoon,
    PanelPds,
    PanelZimba,
    PanelMail,
    PanelGame,
    PanelMusic,
    PanelMoney,
};
constexpr int kPanelIconPictures = 10;

// The settings dialog's pictures, the same in every skin, and the main
// window's offline notice.
enum class SettingPicture {
    Body,
    Offline,
    Close,
    Ok,
    Cancel,
    Apply,
    LineBottom,
    TabStrip,
    TabGeneral,
    TabQuickLink,
    OpacityHeading,
    SkinHeading,
    OpacityChannel,
    OpacityThumb,
    Clear,
    NotClear,
    SkinTypeA,        // the eight skins' buttons, in the skins' order
    SkinTypeB,
    SkinTypeC,
    SkinTypeD,
    SkinTypeE,
    SkinTypeF,
    SkinTypeG,
    SkinTypeH,
    Add,
    Remove,
    Up,
    Down,
};

// The logical name of a picture.
const wchar_t* SkinPictureName(SkinPicture picture);
const wchar_t* SettingPictureName(SettingPicture picture);
// A picture of a given skin; over is the mouse-over variant.
CString GetSkinPicturePath(const CString& skin, SkinPicture picture, bool over, int scale = 100);
CString GetSettingPicturePath(SettingPicture picture, bool over, int scale = 100);

// Main-window picture: the "TypeA" skin when defaultSkin, else "CurrentSkin".
CString GetSkinBitmapPath(const CString& name, bool over, bool defaultSkin, int scale = 100);
// A picture of a given skin: a caller that needs many pictures reads the
// setting once.
CString GetSkinBitmapPathIn(const CString& skin, const CString& name, bool over, int scale = 100);
// The logged-out background.
CString GetLoginBodyPath(int scale = 100);
// Settings-dialog picture (the same for every skin).
CString GetSettingBitmapPath(const CString& name, bool over, int scale = 100);

// The file a window at `dpi` loads a picture from, given the picture's path
// at each scale. The set for SkinScaleForDpi(dpi) when it holds the file:
// as it is at that set's own DPI, resampled between sets and above the
// largest. A SKIN folder without that set (an older installation) gives the
// 100 % file resampled to the DPI. Missing everywhere: the 100 % path, which
// then fails to load as it always did.
CPictureFile ScaledPictureFile(const std::function<CString(int scale)>& pathAt, UINT dpi);
CPictureFile GetSettingPictureFile(SettingPicture picture, bool over, UINT dpi);
CPictureFile GetSkinPictureFile(const CString& skin, SkinPicture picture, bool over, UINT dpi);
CPictureFile GetLoginBodyFile(UINT dpi);
