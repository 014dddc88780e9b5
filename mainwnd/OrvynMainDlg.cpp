#include "mainwnd/OrvynMainDlg.h"

#include "core/Settings.h"
#include "framework/WinApp.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(COrvynMainDlg, CDialog)
END_MESSAGE_MAP()

COrvynMainDlg::COrvynMainDlg(CWnd* parent)
    : CDialog(IDD_ORVYNMAIN_DIALOG, parent),
      m_hIcon(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_MAINFRAME)))
{
}

BOOL COrvynMainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    ::SetCurrentDirectoryW(GetProgramFolder());
    SetWindowText(kProgramCaption);
    ModifyStyle(0, WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX);
    return TRUE;
}

void COrvynMainDlg::CloseExternalWindow()
{
    // The popup's own cancel handling; a popup that is not open ignores it.
    m_popupDlg.OnCancel();
}

CString COrvynMainDlg::GetPublishInfo() const { return m_strPublisherGroup + L";" + m_strPublisherFlag; }
