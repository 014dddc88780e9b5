/*
 * Records each child control's rectangle in dialog client coordinates, and the dialog's font, at
 * one DPI. On a DPI change it moves every recorded control and hands it the font, both scaled by
 * new DPI over remembered DPI. Remember must run first; until then LayOutAt returns at once.
 */
#include "framework/DialogLayout.h"

#include <utility>

void CDialogLayout::Remember(HWND dialog, UINT dpi)
{
    m_hDialog = dialog;
    m_nDpi = dpi;
    m_places.clear();
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        m_places.push_back(Place{child, rect});
    }
    m_font = LOGFONTW{};
    if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(dialog, WM_GETFONT, 0, 0)))
        ::GetObjectW(font, sizeof(m_font), &m_font);
}

void CDialogLayout::LayOutAt(UINT dpi)
{
    if (!m_hDialog)
        return;
    // The dialog manager's own font at the remembered DPI; a new one at any other.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hDialog, WM_GETFONT, 0, 0));
    CFont scaled;
    if (dpi != m_nDpi && m_font.lfHeight != 0) {
        LOGFONTW lf = m_font;
        // Example: lfHeight -16 remembered at 96 DPI, laid out at 144, gives MulDiv(-16, 144, 96)
        // = -24, keeping the sign.
        lf.lfHeight = ::MulDiv(lf.lfHeight, static_cast<int>(dpi), static_cast<int>(m_nDpi));
        scaled.Attach(::CreateFontIndirectW(&lf));
        if (!scaled.IsNull())
            font = scaled;
    }
    // Edges are scaled one by one and the size comes from scaled edges, so two controls that
    // shared an edge still share it after rounding.
    const auto scale = [&](LONG length) { return ::MulDiv(length, static_cast<int>(dpi), static_cast<int>(m_nDpi)); };
    for (const Place& place : m_places) {
        const RECT& r = place.rect;
        const int left = scale(r.left), top = scale(r.top);
        ::SetWindowPos(place.window, nullptr, left, top, scale(r.right) - left, scale(r.bottom) - top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (font)
            ::SendMessageW(place.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The controls use the new font now; the one before it can go.
    m_scaledFont = std::move(scaled);
}
