// CDialog: dialogs on numbered templates of the module's resources.
//
// DoModal runs its own modal loop, so that PreTranslateMessage sees every
// message first: it disables the owner (the parent, or else the main window),
// creates the dialog, and until EndDialog offers each message to
// PreTranslateMessage, then translates and dispatches it.
//
// The pre-translation chain: a derived window's override sees the message
// first and may keep it; CDialog::PreTranslateMessage then offers it to the
// hosted control that holds the focus (OleHost.h) and last to the dialog
// manager. A window that must keep a key from the dialog manager (Enter and
// Esc must not end it) answers that key in its override without calling the
// base, and may still hand it to the control with AfxPreTranslateControlMessage.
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

    // Runs just before the dialog and its controls are made: work that can go
    // on beside their making starts here.
    virtual void PreCreateDialog() {}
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
