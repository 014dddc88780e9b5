#include "controls/BitmapSlider.h"

#include <windowsx.h>

#include <cstdlib>

#include "controls/MemDC.h"

namespace {

bool FileExists(const CString& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

BEGIN_MESSAGE_MAP(CBitmapSlider, CStatic)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    ON_MESSAGE(WM_PAINT, OnPaint)
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
    ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
    ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
    ON_MESSAGE(WM_SETFOCUS, OnSetFocus)
    ON_MESSAGE(WM_KILLFOCUS, OnKillFocus)
    ON_MESSAGE(WM_CREATE, OnCreate)
    ON_MESSAGE(WM_DESTROY, OnDestroy)
END_MESSAGE_MAP()

// The bitmaps are CBitmap members and go with the object.
CBitmapSlider::~CBitmapSlider() = default;

// Owners may set the range before the control is attached; a null window
// would invalidate the whole screen.
void CBitmapSlider::Redraw() const
{
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBitmapSlider::SetMaximum(int maximum, bool redraw)
{
    m_nMax = maximum;
    if (redraw)
        Redraw();
}

void CBitmapSlider::SetMinimum(int minimum, bool redraw)
{
    m_nMin = minimum;
    if (redraw)
        Redraw();
}

void CBitmapSlider::SetLimits(int minimum, int maximum, bool redraw)
{
    SetMinimum(minimum, false);
    SetMaximum(maximum, redraw);
}

void CBitmapSlider::SetPosition(int position)
{
    m_nPos = position;
    if (m_nPos > m_nMax)
        m_nPos = m_nMax;
    if (m_nPos < m_nMin)
        m_nPos = m_nMin;
    // A thumb that fills its channel has no travel and stays at the minimum,
    // for keys as for the mouse. Without pictures the value is kept: owners
    // store what GetPosition says.
    if (m_bThumb && m_nThumbWidth >= m_nChannelWidth)
        m_nPos = m_nMin;
    Redraw();
}

void CBitmapSlider::ShowFocusRectangle(bool show, bool redraw)
{
    m_bShowFocusRect = show;
    if (redraw)
        Redraw();
}

// An empty range, or a thumb that fills the channel, leaves no travel: the
// mappings would divide by zero, so the thumb stays at the minimum.
bool CBitmapSlider::HasTravel() const noexcept { return m_nMax != m_nMin && m_nChannelWidth > m_nThumbWidth; }

int CBitmapSlider::PositionToPixel(int position) const
{
    if (!HasTravel())
        return m_nThumbWidth / 2;
    return static_cast<int>(static_cast<double>(position - m_nMin) / (m_nMax - m_nMin) *
                            (m_nChannelWidth - m_nThumbWidth)) +
           m_nThumbWidth / 2;
}

int CBitmapSlider::PixelToPosition(int x) const
{
    if (!HasTravel())
        return m_nMin;
    return static_cast<int>(static_cast<double>(x - m_nThumbWidth / 2) / (m_nChannelWidth - m_nThumbWidth) *
                                (m_nMax - m_nMin) +
                            m_nMin);
}

void CBitmapSlider::ReleaseChannel()
{
    m_bmpChannel.DeleteObject();
    m_bmpChannelMask.DeleteObject();
    m_bmpChannelActive.DeleteObject();
    m_bmpChannelActiveMask.DeleteObject();
}

void CBitmapSlider::ReleaseThumb()
{
    m_bmpThumb.DeleteObject();
    m_bmpThumbMask.DeleteObject();
    m_bmpThumbActive.DeleteObject();
    m_bmpThumbActiveMask.DeleteObject();
    m_bmpThumbBackground.DeleteObject();
    m_ptThumbBackground = POINT{-1, -1};
}

// Loads a part's normal picture and, when its file exists and is another
// one, its active picture, with their masks when the part is drawn
// transparently. An existing file that is no bitmap fails the load and leaves
// the normal picture released.
bool CBitmapSlider::LoadPartImages(const CPictureFile& normalPath, const CPictureFile& activePath, bool transparent,
                                   COLORREF transparentColour, int pixelX, int pixelY, CBitmap& normal,
                                   CBitmap& normalMask, CBitmap& active, CBitmap& activeMask, bool& hasActive)
{
    normal.DeleteObject();
    if (!LoadBitmapFileScaled(normal, normalPath, false))
        return false;
    if (transparent)
        BuildMask(normal, normalMask, transparentColour, pixelX, pixelY);
    active.DeleteObject();
    activeMask.DeleteObject();
    // The same file for both states: the normal picture serves both, read
    // and held once.
    if (activePath.path == normalPath.path && activePath.factor == normalPath.factor) {
        hasActive = false;
        return true;
    }
    if (!LoadBitmapFileScaled(active, activePath, false)) {
        // Whether the file is there matters only now: none, and the part
        // has no active picture; there but unreadable, and the load fails.
        if (!FileExists(activePath.path)) {
            hasActive = false;
            return true;
        }
        normal.DeleteObject();
        if (transparent)
            normalMask.DeleteObject();
        return false;
    }
    if (transparent)
        BuildMask(active, activeMask, transparentColour, pixelX, pixelY);
    hasActive = true;
    return true;
}

bool CBitmapSlider::LoadChannelImages(const CPictureFile& normalPath, const CPictureFile& activePath, bool transparent,
                                      COLORREF transparentColour, int pixelX, int pixelY)
{
    // A missing file is no track; one that is there but cannot be read is a
    // failure. The disk is asked about it only when the read has failed.
    if (!LoadPartImages(normalPath, activePath, transparent, transparentColour, pixelX, pixelY, m_bmpChannel,
                        m_bmpChannelMask, m_bmpChannelActive, m_bmpChannelActiveMask, m_bChannelActive)) {
        if (FileExists(normalPath.path))
            return false;
        m_bChannel = false;
        ReleaseChannel();
        return true;
    }

    const SIZE size = m_bmpChannel.GetSize();
    m_nChannelWidth = size.cx;
    m_nChannelHeight = size.cy;
    // A skin change mostly keeps the track's size, and a resize that changes
    // nothing still costs a round trip to the window server.
    const RECT now = GetWindowRect();
    if (now.right - now.left != size.cx || now.bottom - now.top != size.cy)
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_rcClient = GetClientRect();

    m_bTransparentChannel = transparent;
    m_bChannel = true;
    return true;
}

bool CBitmapSlider::LoadThumbImages(const CPictureFile& normalPath, const CPictureFile& activePath, bool transparent,
                                    COLORREF transparentColour, int pixelX, int pixelY)
{
    // As for the track: a missing file is no thumb, an unreadable one a failure.
    if (!LoadPartImages(normalPath, activePath, transparent, transparentColour, pixelX, pixelY, m_bmpThumb,
                        m_bmpThumbMask, m_bmpThumbActive, m_bmpThumbActiveMask, m_bThumbActive)) {
        if (FileExists(normalPath.path))
            return false;
        m_bThumb = false;
        ReleaseThumb();
        return true;
    }

    const SIZE size = m_bmpThumb.GetSize();
    m_nThumbWidth = size.cx;
    m_nThumbHeight = size.cy;
    if (!m_bChannel) {
        // No track picture: the thumb travels across the control as it is.
        m_rcClient = GetClientRect();
        m_nChannelWidth = m_rcClient.right - m_rcClient.left;
        m_nChannelHeight = m_rcClient.bottom - m_rcClient.top;
    }

    m_bTransparentThumb = transparent;
    m_bThumb = true;
    return true;
}

void CBitmapSlider::BuildMask(CBitmap& image, CBitmap& mask, COLORREF colour, int x, int y)
{
    const SIZE size = image.GetSize();
    if (!mask.CreateBitmap(size.cx, size.cy, 1, 1))
        return;
    CMemoryDC imageDC(nullptr);
    CMemoryDC maskDC(nullptr);
    CSelectObject selectImage(imageDC, image);
    CSelectObject selectMask(maskDC, mask);
    if (colour == 0xFF000000)
        colour = ::GetPixel(imageDC, x, y);
    // Colour to monochrome: pixels of the background colour become 1.
    ::SetBkColor(imageDC, colour);
    ::BitBlt(maskDC, 0, 0, size.cx, size.cy, imageDC, 0, 0, SRCCOPY);
    // Monochrome to colour: 1 becomes black, 0 white; the AND blackens the
    // transparent pixels so that the picture can be ORed over a masked hole.
    ::SetTextColor(imageDC, RGB(255, 255, 255));
    ::SetBkColor(imageDC, RGB(0, 0, 0));
    ::BitBlt(imageDC, 0, 0, size.cx, size.cy, maskDC, 0, 0, SRCAND);
}

void CBitmapSlider::DrawImagePart(HDC target, int x, int y, int width, int height, HDC imageDC, int sourceX,
                                  int sourceY, HBITMAP mask, bool transparent)
{
    if (!transparent) {
        ::BitBlt(target, x, y, width, height, imageDC, sourceX, sourceY, SRCCOPY);
        return;
    }
    CMemoryDC maskDC(target);
    CSelectObject selectMask(maskDC, mask);
    ::BitBlt(target, x, y, width, height, maskDC, sourceX, sourceY, SRCAND);
    ::BitBlt(target, x, y, width, height, imageDC, sourceX, sourceY, SRCPAINT);
}

void CBitmapSlider::Paint(HDC target)
{
    CDC targetDC;
    targetDC.Attach(target);
    const RECT client = GetClientRect();
    CMemDC dc(&targetDC, &client, m_bTransparentChannel);
    CMemoryDC imageDC(dc);

    // A focus rectangle copied back from the screen is XORed away.
    if (m_bFocusRectDrawn && (m_bTransparentChannel || !m_bChannel)) {
        ::DrawFocusRect(dc, &client);
        m_bFocusRectDrawn = false;
    }

    // A part whose picture failed to load is not drawn.
    if (m_bChannel && !m_bmpChannel.IsNull()) {
        if (m_bChannelActive && !m_bmpChannelActive.IsNull()) {
            // The active picture fills the channel up to the thumb centre.
            const int split = PositionToPixel(m_nPos);
            {
                CSelectObject select(imageDC, m_bmpChannel);
                DrawImagePart(dc, split, 0, m_nChannelWidth - split, m_nChannelHeight, imageDC, split, 0,
                              m_bmpChannelMask, m_bTransparentChannel);
            }
            CSelectObject select(imageDC, m_bmpChannelActive);
            DrawImagePart(dc, 0, 0, split, m_nChannelHeight, imageDC, 0, 0, m_bmpChannelActiveMask,
                          m_bTransparentChannel);
        } else {
            CSelectObject select(imageDC, m_bmpChannel);
            DrawImagePart(dc, 0, 0, m_nChannelWidth, m_nChannelHeight, imageDC, 0, 0, m_bmpChannelMask,
                          m_bTransparentChannel);
        }
    }

    if (m_ptThumbBackground.x != -1) {
        if (!m_bmpThumbBackground.IsNull()) {
            CSelectObject select(imageDC, m_bmpThumbBackground);
            ::BitBlt(dc, m_ptThumbBackground.x, m_ptThumbBackground.y, m_nThumbWidth, m_nThumbHeight, imageDC, 0, 0,
                     SRCCOPY);
        }
        m_ptThumbBackground.x = -1;
    }

    if (m_bThumb && !m_bmpThumb.IsNull()) {
        const bool active = m_bThumbActive && m_bDragging;
        const CBitmap& image = active ? m_bmpThumbActive : m_bmpThumb;
        const CBitmap& mask = active ? m_bmpThumbActiveMask : m_bmpThumbMask;
        const int left = PositionToPixel(m_nPos) - m_nThumbWidth / 2;
        if (m_bTransparentChannel || !m_bChannel) {
            // Keep what lies under the thumb, for the next pass to put back.
            m_ptThumbBackground = POINT{left, 0};
            if (m_bmpThumbBackground.CreateCompatibleBitmap(dc, m_nThumbWidth, m_nThumbHeight)) {
                CSelectObject select(imageDC, m_bmpThumbBackground);
                ::BitBlt(imageDC, 0, 0, m_nThumbWidth, m_nThumbHeight, dc, left, 0, SRCCOPY);
            }
        }
        if (!image.IsNull()) {
            CSelectObject select(imageDC, image);
            DrawImagePart(dc, left, 0, m_nThumbWidth, m_nThumbHeight, imageDC, 0, 0, mask, m_bTransparentThumb);
        }
    }

    if (m_bShowFocusRect && m_bHasFocus) {
        ::DrawFocusRect(dc, &client);
        m_bFocusRectDrawn = true;
    }
}

LRESULT CBitmapSlider::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CBitmapSlider::OnPaint(WPARAM, LPARAM)
{
    CPaintDC paint(m_hWnd);
    Paint(paint);
    return 0;
}

LRESULT CBitmapSlider::OnPrintClient(WPARAM wParam, LPARAM)
{
    Paint(reinterpret_cast<HDC>(wParam));
    return 0;
}

void CBitmapSlider::Notify(UINT message) const
{
    ::PostMessageW(GetParent(), message, static_cast<WPARAM>(GetDlgCtrlID()), static_cast<LPARAM>(m_nPos));
}

// The hand over the slider only: the class cursor is shared by every static.
BOOL CBitmapSlider::OnSetCursor(HWND window, UINT hitTest, UINT)
{
    if (window != m_hWnd || hitTest != HTCLIENT)
        return static_cast<BOOL>(Default());
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
}

void CBitmapSlider::TrackPointer(int pointerX)
{
    if (!HasTravel())
        return;
    int x = pointerX - m_nGrabOffset;
    if (x < m_nThumbWidth / 2)
        x = m_nThumbWidth / 2;
    if (x > m_nChannelWidth - m_nThumbWidth / 2)
        x = m_nChannelWidth - m_nThumbWidth / 2;
    if (x != PositionToPixel(m_nPos)) {
        SetPosition(PixelToPosition(x));
        Notify(WM_SLIDER_MOVING);
    }
}

LRESULT CBitmapSlider::OnLButtonDown(WPARAM, LPARAM lParam)
{
    SetCapture();
    SetFocus();
    m_bDragging = true;
    // Grabbed on the thumb: it keeps its place under the pointer. Elsewhere
    // the thumb centre jumps to the pointer.
    const int x = GET_X_LPARAM(lParam);
    const int offset = x - PositionToPixel(m_nPos);
    m_nGrabOffset = std::abs(offset) <= m_nThumbWidth / 2 ? offset : 0;
    // The press is the first move of the drag.
    TrackPointer(x);
    Invalidate(FALSE);
    return Default();
}

LRESULT CBitmapSlider::OnMouseMove(WPARAM, LPARAM lParam)
{
    if (!m_bDragging)
        return 0;
    TrackPointer(GET_X_LPARAM(lParam));
    return Default();
}

LRESULT CBitmapSlider::OnLButtonUp(WPARAM, LPARAM)
{
    ::ReleaseCapture();
    m_bDragging = false;
    Invalidate(FALSE);
    Notify(WM_SLIDER_MOVED);
    return Default();
}

LRESULT CBitmapSlider::OnGetDlgCode(WPARAM, LPARAM)
{
    // Tab still moves the focus; arrows and page keys stay here.
    if (::GetKeyState(VK_TAB) < 0)
        return Default();
    return DLGC_WANTALLKEYS;
}

LRESULT CBitmapSlider::OnKeyDown(WPARAM wParam, LPARAM)
{
    int position;
    bool handled = true;
    switch (wParam) {
    case VK_PRIOR: position = m_nPos - m_nPage; break;
    case VK_NEXT: position = m_nPos + m_nPage; break;
    case VK_END: position = m_nMax; break;
    case VK_HOME: position = m_nMin; break;
    case VK_LEFT:
    case VK_UP: position = m_nPos - 1; break;
    case VK_RIGHT:
    case VK_DOWN: position = m_nPos + 1; break;
    default: handled = false; position = m_nPos; break;
    }
    if (handled) {
        SetPosition(position);
        Notify(WM_SLIDER_MOVED);
    }
    return Default();
}

LRESULT CBitmapSlider::OnSetFocus(WPARAM, LPARAM)
{
    LRESULT result = Default();
    m_bHasFocus = true;
    Invalidate(FALSE);
    return result;
}

LRESULT CBitmapSlider::OnKillFocus(WPARAM, LPARAM)
{
    LRESULT result = Default();
    m_bHasFocus = false;
    Invalidate(FALSE);
    return result;
}

LRESULT CBitmapSlider::OnCreate(WPARAM, LPARAM) { return Default(); }

LRESULT CBitmapSlider::OnDestroy(WPARAM, LPARAM)
{
    LRESULT result = Default();
    ReleaseThumb();
    ReleaseChannel();
    return result;
}
