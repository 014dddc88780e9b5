// CDialogLayout: a dialog's controls as they were placed at one DPI, laid out
// again at another when the window moves to a monitor of another scale. The
// places and the dialog's font scale linearly from where they were
// remembered; a control that sizes itself to its picture does so afterwards.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/Gdi.h"

class CDialogLayout {
public:
    // Every child's place and the dialog's font, as they are now at `dpi`.
    void Remember(HWND dialog, UINT dpi);
    // Places the children and gives them the font, scaled to `dpi`. Nothing
    // is redrawn: the caller repaints once when all is in place.
    void LayOutAt(UINT dpi);

private:
    struct Place {
        HWND window;
        RECT rect;  // in the dialog's client coordinates
    };
    HWND m_hDialog = nullptr;
    UINT m_nDpi = 96;
    std::vector<Place> m_places;
    LOGFONTW m_font{};
    CFont m_scaledFont;  // the font at another DPI than the remembered one
};
