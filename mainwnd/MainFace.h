// CMainFace: the main window's skinned face. The title buttons, the opacity
// slider, the offline picture, the background and the window's outline, and
// painting them. It holds its pictures; the window decides which skin and
// which background they come from.
#pragma once

#include <vector>

#include "controls/BitmapSlider.h"
#include "controls/xSkinButton.h"
#include "core/Settings.h"
#include "framework/Dialog.h"
#include "framework/Gdi.h"

class CMainFace {
public:
    void Bind(CDataExchange* dx);
    // The display scale the pictures are read for and the fixed pixels scale
    // with; a change makes the next ApplySkin read every picture again.
    void SetDpi(UINT dpi);

    // The offline notice's picture, which no skin changes.
    void SkinOfflinePicture();
    void ListOfflinePicture(std::vector<CString>& paths) const;
    // The template's rectangles are a pixel off the skin art.
    void NudgeControls();
    // The slider and the title buttons from one skin, read again only when
    // it changes; the slider shows the stored opacity.
    void ApplySkin(const CString& skin, int opacity);
    // Adds the files that ApplySkin with this skin would read, in its order.
    void ListSkinPictures(const CString& skin, std::vector<CString>& paths) const;
    // The menu and quick-link buttons are for logged-in users only.
    void ShowLoginButtons(bool show);
    // Offline, the notice covers the browser and the menu goes.
    void ShowOffline(bool offline);

    // The background picture is loaded when its file changes and kept.
    void SetBackground(const CPictureFile& file);
    const CString& GetBackgroundPath() const noexcept { return m_background.path; }

    // A rounded outline over the window's client area, its corner scaled.
    static void UpdateWindowRegion(HWND window, UINT dpi);
    // Paints the background, double-buffered. False when the background's
    // file is gone: the installation is broken.
    bool Paint(HWND window);

    CxSkinButton m_btnClose;          // 1001
    CxSkinButton m_btnMinimize;       // 1002
    CxSkinButton m_btnMenu;           // 1003
    CxSkinButton m_btnQuick;          // 1007
    CBitmapSlider m_sliderOpacity;    // 1008
    CxSkinButton m_imgOffline;        // 1027

private:
    UINT m_nDpi = 96;
    CString m_strSkin;                // the skin the buttons and the slider wear
    CPictureFile m_background;
    CBitmap m_backgroundPicture;      // empty when the file could not be read
};
