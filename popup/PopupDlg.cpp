#include "popup/PopupDlg.h"

#include "framework/OleHost.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CPopupDlg, CDialog)
    ON_MESSAGE(WM_CLOSE, OnClose)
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
