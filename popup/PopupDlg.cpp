/*
 * Shows one page of the service in a hosted browser inside a modal dialog. OnInitDialog records
 * the monitor's DPI together with the browser's client rectangle, then loads the address set
 * before the run. OnDpiChanged later scales that recorded rectangle to the new DPI, so the two
 * values must be captured together. Enter and Escape go to the page rather than the dialog
 * manager, and closing the window ends the run as Cancel does.
 */
#include "popup/PopupDlg.h"

#include "framework/OleHost.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CPopupDlg, CDialog)
    ON_MESSAGE(WM_CLOSE, OnClose)
    ON_MESSAGE(WM_DPICHANGED, OnDpiChanged)
END_MESSAGE_MAP()

CPopupDlg::CPopupDlg(CWnd* parent) : CDialog(IDD_POPUP_DIALOG, parent) {}

CPopupDlg::~CPopupDlg() = default;

void CPopupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_WEB_BROWSER, m_browser);
}

BOOL CPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Captured together with the rectangle below: OnDpiChanged divides by this value, so the pair
    // must describe the same layout.
    m_nLayoutDpi = GetWindowDpi(m_hWnd);
    KeepDialogLayoutOurs(m_hWnd);
    if (HWND browser = ::GetDlgItem(m_hWnd, IDC_WEB_BROWSER)) {
        ::GetWindowRect(browser, &m_rcBrowserLayout);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&m_rcBrowserLayout), 2);
    }
    // Every opening loads the page afresh.
    m_browser.Navigate(m_strURL);
    return TRUE;
}

BOOL CPopupDlg::PreTranslateMessage(MSG* msg)
{
    // Neither Enter nor Escape may end the popup: they skip the dialog
    // manager, and the page still gets them as they are.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return AfxPreTranslateControlMessage(msg);
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CPopupDlg::OnClose(WPARAM, LPARAM)
{
    OnCancel();
    return 0;
}

LRESULT CPopupDlg::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    const UINT dpi = DpiChangedDpi(wParam);
    const RECT suggested = DpiChangedRect(lParam);
    // With a layout at 96 and a new DPI of 144, an edge at 10 becomes MulDiv(10, 144, 96) = 15;
    // scaling from the recorded layout, never the current place, keeps repeated moves from
    // drifting.
    const auto scale = [&](LONG length) { return ::MulDiv(length, static_cast<int>(dpi), static_cast<int>(m_nLayoutDpi)); };
    // Nothing shows until all is in place: one paint.
    SendMessage(WM_SETREDRAW, FALSE);
    SetWindowPos(nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (HWND browser = ::GetDlgItem(m_hWnd, IDC_WEB_BROWSER)) {
        const RECT& r = m_rcBrowserLayout;
        ::SetWindowPos(browser, nullptr, scale(r.left), scale(r.top), scale(r.right) - scale(r.left),
                       scale(r.bottom) - scale(r.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessage(WM_SETREDRAW, TRUE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return 0;
}
