#include "framework/Dialog.h"

#include "framework/OleHost.h"
#include "framework/WinApp.h"

#include <utility>

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (!control.m_hWnd)
        control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_INITDIALOG || CWnd::FromHandlePermanent(window))
        return FALSE;
    // Take the dialog over: from here on every message goes through our
    // window procedure, and the dialog manager becomes its default.
    CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog->SubclassWindow(window))
        return FALSE;
    return static_cast<INT_PTR>(dialog->Dispatch(WM_INITDIALOG, wParam, lParam));
}

HWND CDialog::CreateFromTemplate(HWND parent)
{
    PreCreateDialog();
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(m_nTemplateId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    auto* dlgTemplate = loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
    if (!dlgTemplate)
        return nullptr;
    return ::CreateDialogIndirectParamW(module, dlgTemplate, parent, AfxDlgProc, reinterpret_cast<LPARAM>(this));
}

bool CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nTemplateId = templateId;
    m_pParentWnd = parent;
    return CreateFromTemplate(parent ? parent->m_hWnd : nullptr) != nullptr;
}

INT_PTR CDialog::DoModal()
{
    // Without a parent the application's main window owns the dialog.
    CWnd* ownerWnd = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = ownerWnd && ownerWnd != this ? ownerWnd->m_hWnd : nullptr;
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_hWndDisabledOwner = owner;
    }

    m_nModalResult = -1;
    m_bInModalLoop = true;
    if (!CreateFromTemplate(owner)) {
        m_bInModalLoop = false;
        EnableDisabledOwner();
        return -1;
    }
    if (m_hWnd && m_bInModalLoop && !(GetStyle() & WS_VISIBLE))
        ShowWindow(SW_SHOWNORMAL);

    while (m_bInModalLoop && m_hWnd) {
        MSG msg;
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // Someone asked the thread to quit: leave, and let the outer loop see it too.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (PreTranslateMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    m_bInModalLoop = false;

    // An owner still disabled here gets the activation back: from the dialog
    // while it is active, or when the dialog went away while the owner could
    // not take it. (EndDialog has already enabled it before hiding.)
    HWND stillDisabled = m_hWndDisabledOwner;
    HWND active = ::GetActiveWindow();
    EnableDisabledOwner();
    if (stillDisabled && (active == nullptr || (m_hWnd && active == m_hWnd)))
        ::SetActiveWindow(stillDisabled);
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    return m_nModalResult;
}

void CDialog::EnableDisabledOwner()
{
    if (HWND owner = std::exchange(m_hWndDisabledOwner, nullptr))
        ::EnableWindow(owner, TRUE);
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (m_bInModalLoop) {
        m_bInModalLoop = false;
        // Enable the owner before the dialog hides, so that the activation
        // passes to it rather than to another program's window.
        EnableDisabledOwner();
        if (m_hWnd)
            ShowWindow(SW_HIDE);
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the loop
    } else if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

void CDialog::PostNcDestroy()
{
    // Destroyed while the loop waits: a message sent from another thread is
    // handled inside GetMessage, which would go on waiting for a posted one.
    if (std::exchange(m_bInModalLoop, false))
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // The hosted control first, so a page keeps its own keys (Tab, Ctrl+C);
    // then the dialog manager, for the dialog's own windows only.
    if (AfxPreTranslateControlMessage(msg))
        return TRUE;
    return m_hWnd && ::IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate != FALSE);
    DoDataExchange(&dx);
    return TRUE;
}

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM) { return OnInitDialog(); }

bool CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (CWnd::OnWndMsg(message, wParam, lParam, result))
        return true;
    // Menu commands and accelerators that no window took go to the application.
    if (message == WM_COMMAND && lParam == 0 && AfxGetApp() && AfxGetApp()->OnCmdMsg(LOWORD(wParam))) {
        result = 0;
        return true;
    }
    return false;
}
