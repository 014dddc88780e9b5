// CDialog: dialogs on numbered templates of the module's resources.
//
// DoModal runs its own modal loop, so that PreTranslateMessage sees every
// message first: it disables the owner (the parent, or else the main window),
// creates the dialog, and until EndDialog calls PreTranslateMessage, offers
// keys to a hosted control (OleHost.h), then IsDialogMessage, then dispatches.
// Controls are bound to member objects in DoDataExchange (DDX_Control), which
// subclasses them before OnInitDialog's own work.
#pragma once

#include "framework/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate;
};

// Subclasses the control with this id once; later exchanges leave it alone.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    // Modeless creation (used by tests and tool windows).
    bool Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    BOOL PreTranslateMessage(MSG* msg) override;

    bool IsModalLoopRunning() const noexcept { return m_bInModalLoop; }
    UINT GetTemplateId() const noexcept { return m_nTemplateId; }

protected:
    LRESULT OnInitDialogMessage(WPARAM wParam, LPARAM lParam);
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void PostNcDestroy() override;

    UINT m_nTemplateId;
    CWnd* m_pParentWnd;

private:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    HWND CreateFromTemplate(HWND parent);
    void EnableDisabledOwner();

    bool m_bInModalLoop = false;
    INT_PTR m_nModalResult = -1;
    HWND m_hWndDisabledOwner = nullptr;  // the owner DoModal disabled, until it is enabled again

    DECLARE_MESSAGE_MAP()
};

INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
