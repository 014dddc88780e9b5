// CSettingDlg: the modal settings dialog, a borderless skinned dialog with two
// pages behind two tab buttons: the general page (start with Windows, always
// on top, opacity, skin) and the quick-link page (which portal links the main
// window shows as buttons, and in which order).
//
// Every run reads the values from the settings store afresh; Apply and OK
// write back what differs. The main window owns one object for its whole life
// and runs it modally; it hears of changes through WM_SETTINGS_CHANGED (Apply)
// or through an OK result together with IsChanged().
//
// It is drawn at its monitor's scale: the dialog font and the template's
// rectangles follow the DPI, the pictures come from that scale's set, and
// every pixel the code fixes is a pixel at 100 % scaled. Moved to a monitor
// of another scale (WM_DPICHANGED), it lays itself out again from the
// template's rectangles, reloads its pictures and repaints once.
//
// Members are split by concern: SettingDlg.cpp (construction, placement,
// painting, the title band, OK/Apply/Cancel), SettingDlgValues.cpp (pictures,
// pages, reading and saving the values), SettingDlgQuickLinks.cpp (the
// quick-link editor).
#pragma once

#include "controls/BitmapSlider.h"
#include "controls/xSkinButton.h"
#include "core/Settings.h"
#include <vector>

#include "framework/BorderlessDialog.h"
#include "framework/Controls.h"
#include "framework/Dpi.h"
#include "framework/Gdi.h"

class CSettingDlg : public CBorderlessDialog {
public:
    explicit CSettingDlg(CWnd* parent = nullptr);
    ~CSettingDlg() override;

    // The main window's screen rectangle; the dialog places itself beside it.
    void SetOwnerRect(int left, int top, int right, int bottom);

    // Some stored setting or the quick-link lists changed since the main
    // window was last told. Kept from run to run; only Apply clears it.
    bool IsChanged() const noexcept { return m_bChanged; }

    // The DPI the dialog is laid out and drawn at.
    UINT GetDpi() const noexcept { return m_nDpi; }

    // DoModal returns IDOK or IDCANCEL; EndDialog and m_hWnd come from CDialog.

    enum Page { PageGeneral, PageQuickLink };
    // Client rows at the top that act as the caption: a press there drags.
    static constexpr int kTitleBandHeight = 28;
    // The main window has six quick-link buttons.

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter reaches here through the dialog manager: it saves, as OK does.
    void OnOK() override;

    void PlaceBesideOwner();
    void NudgeApply();
    void GiveTextsRoom();
    void RememberLayout();
    void LayOutAt(UINT dpi);
    // A length of pixels at 100 %, at the dialog's scale.
    int Px(int pixels) const noexcept { return ScaleForDpi(pixels, m_nDpi); }
    void LoadSkinImages(const CUserSettings& settings);
    void LoadPictures();
    void LoadSettingValues(const CUserSettings& settings);
    void ShowPage(Page page);
    void SaveSettings();

    // Quick-link editor.
    void FillQuickLinkLists(const CUserSettings& settings);
    void SaveQuickLinks();
    void MoveSelectedItem(CListBox& source, CListBox& target);
    void MoveItemUpDown(CListBox& list, bool up);

    // Messages and commands.
    void OnPaint();
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlType);
    void OnTabGeneral();
    void OnTabQuickLink();
    void OnApply();
    void OnCancelButton();  // Cancel and close: nothing is written
    void OnAddLink();
    void OnRemoveLink();
    void OnMoveLinkUp();
    void OnMoveLinkDown();

    // Controls, bound by id in DoDataExchange.
    CxSkinButton m_btnOK;               // 1004
    CxSkinButton m_btnCancel;           // 1008
    CxSkinButton m_btnApply;            // 1009
    CxSkinButton m_btnTabGeneral;       // 1001
    CxSkinButton m_btnTabQuickLink;     // 1002
    CxSkinButton m_btnAdd;              // 1022
    CxSkinButton m_btnRemove;           // 1023
    CxSkinButton m_btnUp;               // 1025
    CxSkinButton m_btnDown;             // 1026
    CListBox m_listHidden;              // 1021, links not shown
    CListBox m_listShown;               // 1027, links shown, in button order
    CBitmapSlider m_sliderOpacity;      // 1029
    CButton m_chkRunAtStartup;          // 1010
    CButton m_chkTopMost;               // 1011
    CxSkinButton m_btnClose;            // 1028
    CStatic m_picOpacityHeading;        // 1003
    CStatic m_picSkinHeading;           // 1007
    CxSkinButton m_btnTxtClear;         // 1005
    CxSkinButton m_btnTxtNotClear;      // 1006
    CxSkinButton m_btnSkin[8];          // 1012..1019, TypeA..TypeH
    CxSkinButton m_btnLineBottom;       // 1020
    CxSkinButton m_btnTabStrip;         // 1030
    CStatic m_txtHint;                  // 1031
    CStatic m_txtOrder;                 // 1032

    // The two headings' pictures; a static shows a bitmap but never frees it.
    CBitmap m_bmpOpacityHeading;
    CBitmap m_bmpSkinHeading;

    RECT m_rcOwner{};
    bool m_bChanged = false;

    // Where the dialog manager put each control, at the DPI it was created
    // at, and the font it used: a new DPI scales these, never the last
    // layout, so moving back and forth does not drift.
    struct ControlPlace {
        HWND window;
        RECT rect;  // client coordinates
    };
    std::vector<ControlPlace> m_layout;
    UINT m_nLayoutDpi = kDefaultDpi;
    LOGFONTW m_lfLayout{};
    UINT m_nDpi = kDefaultDpi;
    CFont m_font;  // the dialog font at another DPI than the layout's

    DECLARE_MESSAGE_MAP()
};
