// CPopupDlg: the phone-information popup, a small always-on-top modal dialog
// that shows one page of the service in its own browser. The page may close
// it through window.external ("DoCloseExternalWindow").
//
// Its size follows the dialog font and so the monitor's scale; moved to a
// monitor of another scale (WM_DPICHANGED) it takes the rectangle the system
// suggests and scales the browser with it.
#pragma once

#include "browser/WebBrowser2.h"
#include "framework/Dialog.h"
#include "framework/Dpi.h"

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
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);

    CWebBrowser2 m_browser;
    CString m_strURL;
    // The browser's place as the dialog manager made it, at that DPI.
    RECT m_rcBrowserLayout{};
    UINT m_nLayoutDpi = kDefaultDpi;

    DECLARE_MESSAGE_MAP()
};
