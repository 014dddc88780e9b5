// CSettingDlg: the modal settings dialog, a borderless skinned dialog with two
// pages behind two tab buttons: the general page (start with Windows, always
// on top, opacity, skin) and the quick-link page (which portal links the main
// window shows as buttons, and in which order).
//
// Every run reads the values from the settings store afresh; Apply and OK
// write back what differs. The main window owns one object for its whole life
// and runs it modally; it hears of changes through WM_SETTINGS_CHANGED (Apply)
// or through an OK result together with IsChanged().
#pragma once

#include "controls/BitmapSlider.h"
#include "controls/xSkinButton.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

class CSettingDlg : public CDialog {
public:
    explicit CSettingDlg(CWnd* parent = nullptr);
    ~CSettingDlg() override;

    // The main window's screen rectangle; the dialog places itself beside it.
    void SetOwnerRect(int left, int top, int right, int bottom);

    // Some stored setting or the quick-link lists changed since the main
    // window was last told. Kept from run to run; only Apply clears it.
    bool IsChanged() const noexcept { return m_bChanged; }

    // DoModal returns IDOK or IDCANCEL; EndDialog and m_hWnd come from CDialog.

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter, like the OK button, saves before it ends the dialog.
    void OnOK() override;

    bool m_bChanged = false;
    RECT m_rcOwner{};

    DECLARE_MESSAGE_MAP()
};
