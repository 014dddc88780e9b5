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
