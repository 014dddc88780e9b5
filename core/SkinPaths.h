// Where the skin pictures live (LoadBitmapFile, in the framework, loads them).
//
// A logical name carries its window's prefix ("UserEnum_SkinButton::Body");
// the file is the name without it, "_o" for the mouse-over picture, ".bmp".
#pragma once

#include "framework/CString.h"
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
CString GetSkinPicturePath(const CString& skin, SkinPicture picture, bool over);
CString GetSettingPicturePath(SettingPicture picture, bool over);

// Main-window picture: the "TypeA" skin when defaultSkin, else "CurrentSkin".
CString GetSkinBitmapPath(const CString& name, bool over, bool defaultSkin);
// A picture of a given skin: a caller that needs many pictures reads the
// setting once.
CString GetSkinBitmapPathIn(const CString& skin, const CString& name, bool over);
// The logged-out background.
CString GetLoginBodyPath();
// Settings-dialog picture (the same for every skin).
CString GetSettingBitmapPath(const CString& name, bool over);
