#include "framework/BorderlessDialog.h"

#include "framework/Dpi.h"

BEGIN_MESSAGE_MAP(CBorderlessDialog, CDialog)
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

int CBorderlessDialog::GetCaptionBandHeight() const noexcept
{
    return ScaleForDpi(m_nCaptionBandHeight, m_nCaptionBandDpi);
}

void CBorderlessDialog::OnLButtonDown(UINT, POINT point)
{
    if (point.y < GetCaptionBandHeight()) {
        // A non-client message carries screen coordinates.
        ::ClientToScreen(m_hWnd, &point);
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    }
    Default();
}

BOOL CBorderlessDialog::OnSetCursor(HWND window, UINT hitTest, UINT)
{
    // Set per message, not on the window class, which every dialog of the
    // process shares.
    if (window != m_hWnd || hitTest != HTCLIENT)
        return static_cast<BOOL>(Default());
    POINT point{};
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hWnd, &point);
    ::SetCursor(::LoadCursorW(nullptr, point.y < GetCaptionBandHeight() ? IDC_SIZEALL : IDC_ARROW));
    return TRUE;
}
