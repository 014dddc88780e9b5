#include "controls/MemDC.h"

CMemDC::CMemDC(CDC* target, const RECT* rect, bool copyBackground)
    : m_pTargetDC(target), m_bMemDC(!target->IsPrinting())
{
    if (rect)
        m_rect = *rect;
    else
        ::GetClipBox(target->m_hDC, &m_rect);

    if (m_bMemDC) {
        CreateCompatibleDC(target->m_hDC);

        // The bitmap is sized in device units; the mapping is the target's.
        RECT device = m_rect;
        ::LPtoDP(target->m_hAttribDC, reinterpret_cast<POINT*>(&device), 2);
        if (m_bitmap.CreateCompatibleBitmap(target->m_hDC, device.right - device.left, device.bottom - device.top))
            m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(m_hDC, m_bitmap));

        ::SetMapMode(m_hDC, ::GetMapMode(target->m_hAttribDC));
        SIZE extent{};
        ::GetWindowExtEx(target->m_hAttribDC, &extent);
        ::SetWindowExtEx(m_hDC, extent.cx, extent.cy, nullptr);
        ::GetViewportExtEx(target->m_hAttribDC, &extent);
        ::SetViewportExtEx(m_hDC, extent.cx, extent.cy, nullptr);

        // The bitmap's first pixel is the rectangle's corner, so a logical
        // point means the same place here as on the target.
        ::DPtoLP(target->m_hAttribDC, reinterpret_cast<POINT*>(&device), 2);
        ::SetWindowOrgEx(m_hDC, device.left, device.top, nullptr);
    } else {
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        m_bPrinting = target->m_bPrinting;
    }

    int width = m_rect.right - m_rect.left;
    int height = m_rect.bottom - m_rect.top;
    if (copyBackground) {
        // A printer context already holds its own picture.
        if (m_bMemDC)
            ::BitBlt(m_hDC, m_rect.left, m_rect.top, width, height, target->m_hDC, m_rect.left, m_rect.top, SRCCOPY);
    } else {
        CBrush background;
        if (background.CreateSolidBrush(::GetBkColor(target->m_hDC)))
            ::FillRect(m_hDC, &m_rect, background);
    }
}

CMemDC::~CMemDC()
{
    if (m_bMemDC) {
        // No bitmap, no picture: the screen keeps what it had.
        if (!m_bitmap.IsNull()) {
            ::BitBlt(m_pTargetDC->m_hDC, m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                     m_rect.bottom - m_rect.top, m_hDC, m_rect.left, m_rect.top, SRCCOPY);
            ::SelectObject(m_hDC, m_hOldBitmap);
        }
    } else {
        // The handles are the target's: the base must not release them.
        m_hDC = m_hAttribDC = nullptr;
    }
    // m_bitmap, no longer selected, goes before the base deletes the context.
}
