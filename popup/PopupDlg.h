// CPopupDlg: the phone-information popup, a small always-on-top modal dialog
// that shows one page of the service in its own browser. The page may close
// it through window.external ("DoCloseExternalWindow").
#pragma once

#include "browser/WebBrowser2.h"
#include "framework/Dialog.h"

class CPopupDlg : public CDialog {
public:
    explicit CPopupDlg(CWnd* parent = nullptr);
    ~CPopupDlg() override;

    // The address the next opening loads.
    void SetURL(const CString& url) { m_strURL = url; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    LRESULT OnClose(WPARAM, LPARAM);

    CWebBrowser2 m_browser;
    CString m_strURL;

    DECLARE_MESSAGE_MAP()
};
