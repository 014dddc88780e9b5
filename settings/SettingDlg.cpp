#include "settings/SettingDlg.h"

#include "res/resource.h"

BEGIN_MESSAGE_MAP(CSettingDlg, CDialog)
END_MESSAGE_MAP()

CSettingDlg::CSettingDlg(CWnd* parent) : CDialog(IDD_SETTING_DIALOG, parent) {}

CSettingDlg::~CSettingDlg() = default;

void CSettingDlg::SetOwnerRect(int left, int top, int right, int bottom) { m_rcOwner = RECT{left, top, right, bottom}; }

void CSettingDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CSettingDlg::OnOK() { CDialog::OnOK(); }
