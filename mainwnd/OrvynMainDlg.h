// The main window: the skinned dialog that hosts the service's pages.
#pragma once

#include "browser/ExternalHost.h"
#include "framework/Dialog.h"
#include "popup/PopupDlg.h"

class COrvynMainDlg : public CDialog, public IExternalHost {
public:
    explicit COrvynMainDlg(CWnd* parent = nullptr);

    // The pages' window.external acts on the main window through these.
    void CloseExternalWindow() override;
    CString GetPublishInfo() const override;

protected:
    BOOL OnInitDialog() override;

    HICON m_hIcon;

    // Kept for the window's life; opened modally with the main window as owner.
    CPopupDlg m_popupDlg;
    // Publisher values of the usage reports; empty until first read.
    CString m_strPublisherGroup;
    CString m_strPublisherFlag;

    DECLARE_MESSAGE_MAP()
};
