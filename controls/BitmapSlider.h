// CBitmapSlider: a horizontal slider drawn from skin bitmaps, a channel (the
// track) and a thumb, on a static control with the notify style.
//
// The parent hears of changes through posted messages (below):
// WM_SLIDER_MOVING during a drag, WM_SLIDER_MOVED at button-up and after each
// navigation key, with wParam = control id and lParam = position. Since they
// are posted, a parent that wants the latest value asks GetPosition.
#pragma once

#include "framework/CString.h"
#include "framework/Controls.h"
#include "framework/Gdi.h"

// Posted by a bitmap slider to its parent: wParam = control id, lParam = position.
constexpr UINT WM_SLIDER_MOVING = WM_USER + 0x24D1;   // 0x28D1, during a drag
constexpr UINT WM_SLIDER_MOVED = WM_USER + 0x24D2;    // 0x28D2, button up and keys

class CBitmapSlider : public CStatic {
public:
    CBitmapSlider() = default;
    ~CBitmapSlider() override;

    // Neither moves the position into the new range.
    void SetMaximum(int maximum, bool redraw = false);
    void SetMinimum(int minimum, bool redraw = false);
    void SetLimits(int minimum, int maximum, bool redraw = false);
    int GetMaximum() const noexcept { return m_nMax; }
    int GetMinimum() const noexcept { return m_nMin; }
    // Clamped to the range (maximum first, then minimum); the minimum while a
    // thumb picture at least as wide as the channel leaves no travel.
    void SetPosition(int position);
    int GetPosition() const noexcept { return m_nPos; }
    void ShowFocusRectangle(bool show, bool redraw = false);

    // Full BMP paths; activePath is the second picture of the part (the
    // channel left of the thumb, the thumb while dragged). transparentColour
    // 0xFF000000 takes the colour of the picture's pixel (pixelX, pixelY).
    // A missing normal file clears the part and is not an error; a file that
    // is not a bitmap returns false. Load the channel first. A file with a
    // factor is resampled for the display's scale before its mask is built.
    bool LoadChannelImages(const CPictureFile& normalPath, const CPictureFile& activePath, bool transparent = false,
                           COLORREF transparentColour = 0xFF000000, int pixelX = 0, int pixelY = 0);
    bool LoadThumbImages(const CPictureFile& normalPath, const CPictureFile& activePath, bool transparent = false,
                         COLORREF transparentColour = 0xFF000000, int pixelX = 0, int pixelY = 0);

    // Geometry, read by owners and tests.
    int GetChannelWidth() const noexcept { return m_nChannelWidth; }
    int GetThumbWidth() const noexcept { return m_nThumbWidth; }
    bool IsDragging() const noexcept { return m_bDragging; }
    // x of the thumb centre for a position.
    int PositionToPixel(int position) const;
    int PixelToPosition(int x) const;

protected:
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnPrintClient(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnGetDlgCode(WPARAM, LPARAM);
    LRESULT OnKeyDown(WPARAM, LPARAM);
    LRESULT OnSetFocus(WPARAM, LPARAM);
    LRESULT OnKillFocus(WPARAM, LPARAM);
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void Paint(HDC target);
    void Redraw() const;
    void TrackPointer(int x);
    bool HasTravel() const noexcept;
    void Notify(UINT message) const;
    void ReleaseChannel();
    void ReleaseThumb();
    static void BuildMask(CBitmap& image, CBitmap& mask, COLORREF colour, int x, int y);
    static bool LoadPartImages(const CPictureFile& normalPath, const CPictureFile& activePath, bool transparent,
                               COLORREF transparentColour, int pixelX, int pixelY, CBitmap& normal,
                               CBitmap& normalMask, CBitmap& active, CBitmap& activeMask, bool& hasActive);
    static void DrawImagePart(HDC target, int x, int y, int width, int height, HDC imageDC, int sourceX,
                              int sourceY, HBITMAP mask, bool transparent);

    int m_nMax = 100;
    int m_nMin = 0;
    int m_nPos = 0;
    int m_nPage = 20;
    RECT m_rcClient{};
    int m_nChannelWidth = 0;
    int m_nChannelHeight = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    POINT m_ptThumbBackground{-1, -1};   // x = -1: nothing saved
    int m_nGrabOffset = 0;               // from the thumb centre to the pointer
    bool m_bChannelActive = false;
    bool m_bThumbActive = false;
    bool m_bTransparentChannel = false;
    bool m_bTransparentThumb = false;
    bool m_bThumb = false;               // a thumb picture is loaded
    bool m_bChannel = false;             // a channel picture is loaded
    bool m_bDragging = false;
    bool m_bHasFocus = false;
    bool m_bFocusRectDrawn = false;
    bool m_bShowFocusRect = true;
    CBitmap m_bmpChannel;
    CBitmap m_bmpChannelMask;
    CBitmap m_bmpChannelActive;
    CBitmap m_bmpChannelActiveMask;
    CBitmap m_bmpThumb;
    CBitmap m_bmpThumbMask;
    CBitmap m_bmpThumbActive;
    CBitmap m_bmpThumbActiveMask;
    CBitmap m_bmpThumbBackground;
};
