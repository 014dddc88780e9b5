// The main window: the skinned dialog that hosts the service's pages.
#pragma once

#include "framework/Dialog.h"

class COrvynMainDlg : public CDialog {
public:
    explicit COrvynMainDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;

    HICON m_hIcon;

    DECLARE_MESSAGE_MAP()
};
