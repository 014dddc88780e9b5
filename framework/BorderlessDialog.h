// CBorderlessDialog: a dialog without a caption whose top band stands in for
// one: a press in the band drags the window, and the band shows the move
// cursor. The main window and the settings dialog are both drawn this way.
#pragma once

#include "framework/Dialog.h"

class CBorderlessDialog : public CDialog {
public:
    CBorderlessDialog(UINT templateId, CWnd* parent, int captionBandHeight)
        : CDialog(templateId, parent), m_nCaptionBandHeight(captionBandHeight)
    {
    }

protected:
    // The band is given in pixels at 96 DPI; a window drawn at another scale
    // says which, and the band grows with it.
    void SetCaptionBandDpi(UINT dpi) noexcept { m_nCaptionBandDpi = dpi; }
    int GetCaptionBandHeight() const noexcept;

    void OnLButtonDown(UINT flags, POINT point);
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    const int m_nCaptionBandHeight;  // client pixels from the top, at 96 DPI
    UINT m_nCaptionBandDpi = 96;
};
