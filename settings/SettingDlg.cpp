// CSettingDlg: construction, placement, painting, the title band, and the
// commands that end or apply a run.
#include "settings/SettingDlg.h"

#include <algorithm>
#include <utility>

#include "core/ProgramMessages.h"
#include "core/SkinPaths.h"
#include "res/resource.h"
#include "settings/Placement.h"

BEGIN_MESSAGE_MAP(CSettingDlg, CBorderlessDialog)
    ON_WM_PAINT()
    ON_MESSAGE(WM_DPICHANGED, OnDpiChanged)
    ON_WM_CTLCOLOR()
    ON_COMMAND(IDC_SET_TAB_GENERAL, OnTabGeneral)
    ON_COMMAND(IDC_SET_TAB_QUICKLINK, OnTabQuickLink)
    ON_COMMAND(IDC_SET_OK, OnOK)
    ON_COMMAND(IDC_SET_APPLY, OnApply)
    ON_COMMAND(IDC_SET_CANCEL, OnCancelButton)
    ON_COMMAND(IDC_SET_CLOSE, OnCancelButton)
    ON_COMMAND(IDC_SET_ADD, OnAddLink)
    ON_COMMAND(IDC_SET_REMOVE, OnRemoveLink)
    ON_COMMAND(IDC_SET_UP, OnMoveLinkUp)
    ON_COMMAND(IDC_SET_DOWN, OnMoveLinkDown)
END_MESSAGE_MAP()

CSettingDlg::CSettingDlg(CWnd* parent) : CBorderlessDialog(IDD_SETTING_DIALOG, parent, kTitleBandHeight) {}

CSettingDlg::~CSettingDlg() = default;

void CSettingDlg::SetOwnerRect(int left, int top, int right, int bottom) { m_rcOwner = RECT{left, top, right, bottom}; }

void CSettingDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SET_OK, m_btnOK);
    DDX_Control(dx, IDC_SET_CANCEL, m_btnCancel);
    DDX_Control(dx, IDC_SET_APPLY, m_btnApply);
    DDX_Control(dx, IDC_SET_TAB_GENERAL, m_btnTabGeneral);
    DDX_Control(dx, IDC_SET_TAB_QUICKLINK, m_btnTabQuickLink);
    DDX_Control(dx, IDC_SET_ADD, m_btnAdd);
    DDX_Control(dx, IDC_SET_REMOVE, m_btnRemove);
    DDX_Control(dx, IDC_SET_UP, m_btnUp);
    DDX_Control(dx, IDC_SET_DOWN, m_btnDown);
    DDX_Control(dx, IDC_SET_LIST_HIDDEN, m_listHidden);
    DDX_Control(dx, IDC_SET_LIST_SHOWN, m_listShown);
    DDX_Control(dx, IDC_SET_SLIDER_OPACITY, m_sliderOpacity);
    DDX_Control(dx, IDC_SET_RUN_AT_STARTUP, m_chkRunAtStartup);
    DDX_Control(dx, IDC_SET_TOPMOST, m_chkTopMost);
    DDX_Control(dx, IDC_SET_CLOSE, m_btnClose);
    DDX_Control(dx, IDC_SET_IMG_OPACITY, m_picOpacityHeading);
    DDX_Control(dx, IDC_SET_IMG_SKIN, m_picSkinHeading);
    DDX_Control(dx, IDC_SET_TXT_CLEAR, m_btnTxtClear);
    DDX_Control(dx, IDC_SET_TXT_NOTCLEAR, m_btnTxtNotClear);
    // Binds the skin buttons by consecutive ids: m_btnSkin[0] is 1012 and m_btnSkin[7] is 1019.
    for (int i = 0; i < 8; ++i)
        DDX_Control(dx, IDC_SET_SKIN_FIRST + i, m_btnSkin[i]);
    DDX_Control(dx, IDC_SET_LINE_BOTTOM, m_btnLineBottom);
    DDX_Control(dx, IDC_SET_TAB_STRIP, m_btnTabStrip);
    DDX_Control(dx, IDC_SET_TXT_HINT, m_txtHint);
    DDX_Control(dx, IDC_SET_TXT_ORDER, m_txtOrder);
}

BOOL CSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nDpi = GetWindowDpi(m_hWnd);
    SetCaptionBandDpi(m_nDpi);
    KeepDialogLayoutOurs(m_hWnd);
    // The DPI is read first because Px and the caption band depend on m_nDpi. RememberLayout runs
    // before NudgeApply and GiveTextsRoom, so the recorded rectangles are the template's and a
    // later relayout does not nudge or widen twice.
    RememberLayout();
    PlaceBesideOwner();
    NudgeApply();
    GiveTextsRoom();
    const CUserSettings settings = CUserSettings::Read();
    LoadSkinImages(settings);
    LoadSettingValues(settings);
    return TRUE;
}

void CSettingDlg::NudgeApply()
{
    // Apply starts one pixel further right; its right edge stays.
    RECT apply{};
    ::GetWindowRect(m_btnApply, &apply);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&apply), 2);
    // Applied after every layout, which starts again from the template rectangles, so the shift
    // totals one scaled pixel rather than growing with each DPI change.
    m_btnApply.MoveWindow(apply.left + Px(1), apply.top, apply.right - apply.left - Px(1), apply.bottom - apply.top);
}

void CSettingDlg::RememberLayout()
{
    // Only the dialog's direct children are recorded, in client coordinates; a control created
    // later is not in the list and LayOutAt does not move it.
    m_layout.clear();
    m_nLayoutDpi = m_nDpi;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        m_layout.push_back(ControlPlace{child, rect});
    }
    // Zeroed first: when the dialog has no font, lfHeight stays 0 and LayOutAt then builds no
    // scaled font.
    m_lfLayout = LOGFONTW{};
    if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)))
        ::GetObjectW(font, sizeof(m_lfLayout), &m_lfLayout);
}

void CSettingDlg::LayOutAt(UINT dpi)
{
    // The dialog manager's own font at the layout's DPI; a new one at any other.
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CFont scaled;
    // At the layout's DPI, or with no recorded height, the dialog's own font is reused and scaled
    // stays empty. A height of -12 recorded at 96 becomes MulDiv(-12, 144, 96) = -18 at 144,
    // keeping the sign that selects character height. If creation fails, controls fall back to the
    // dialog's font.
    if (dpi != m_nLayoutDpi && m_lfLayout.lfHeight != 0) {
        LOGFONTW lf = m_lfLayout;
        lf.lfHeight = ::MulDiv(lf.lfHeight, static_cast<int>(dpi), static_cast<int>(m_nLayoutDpi));
        scaled.Attach(::CreateFontIndirectW(&lf));
        if (!scaled.IsNull())
            font = scaled;
    }
    const auto scale = [&](LONG length) {
        return ::MulDiv(length, static_cast<int>(dpi), static_cast<int>(m_nLayoutDpi));
    };
    for (const ControlPlace& place : m_layout) {
        const RECT& r = place.rect;
        // Edges are scaled and widths taken between them, so controls that shared an edge still
        // share it after rounding; SWP_NOREDRAW and the FALSE redraw flag leave painting to the
        // caller's single repaint.
        const int left = scale(r.left), top = scale(r.top);
        ::SetWindowPos(place.window, nullptr, left, top, scale(r.right) - left, scale(r.bottom) - top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (font)
            ::SendMessageW(place.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The controls use the new font now; the one before it can go.
    m_font = std::move(scaled);
}

LRESULT CSettingDlg::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    const RECT suggested = DpiChangedRect(lParam);
    // Set before anything else here, because Px, the caption band and LoadPictures all read it.
    m_nDpi = DpiChangedDpi(wParam);
    SetCaptionBandDpi(m_nDpi);
    // Nothing shows until all is in place: one paint, not one per control.
    SendMessage(WM_SETREDRAW, FALSE);
    // The new size first: the labels' room is measured against it.
    SetWindowPos(nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // LayOutAt restores every control from the template first; NudgeApply and GiveTextsRoom then
    // adjust those fresh rectangles, as in OnInitDialog.
    LayOutAt(m_nDpi);
    NudgeApply();
    GiveTextsRoom();
    LoadPictures();
    SendMessage(WM_SETREDRAW, TRUE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return 0;
}

void CSettingDlg::GiveTextsRoom()
{
    // The dialog font has no leading: Hangul in list rows of its bare height
    // touch the rows above and below.
    for (CListBox* list : {&m_listHidden, &m_listShown}) {
        CClientDC dc(*list);
        CSelectObject selectFont(dc, reinterpret_cast<HGDIOBJ>(list->SendMessage(WM_GETFONT)));
        TEXTMETRICW metrics{};
        // Rows get a quarter of the font height as leading plus one scaled pixel: a tmHeight of 16
        // gives 16 + 4 + Px(1).
        if (::GetTextMetricsW(dc, &metrics))
            list->SendMessage(LB_SETITEMHEIGHT, 0, MAKELPARAM(metrics.tmHeight + metrics.tmHeight / 4 + Px(1), 0));
    }

    // A label wider than its template rectangle would wrap onto a line that
    // is not shown; widen it, as far as the page's margin (the tabs' left edge).
    const RECT client = GetClientRect();
    RECT tab{};
    ::GetWindowRect(m_btnTabGeneral, &tab);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tab), 2);
    for (CStatic* label : {&m_txtHint, &m_txtOrder}) {
        RECT rect{};
        ::GetWindowRect(*label, &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        const CString text = label->GetWindowText();
        CClientDC dc(*label);
        CSelectObject selectFont(dc, reinterpret_cast<HGDIOBJ>(label->SendMessage(WM_GETFONT)));
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
        // The right limit mirrors the tabs' left margin: with client.right 400, tab.left 20 and a
        // label at 30, the width is capped at 350, ending the label at 380. A label is only ever
        // widened.
        const int width = std::min<int>(extent.cx + 1, client.right - tab.left - rect.left);
        if (width > rect.right - rect.left)
            label->MoveWindow(rect.left, rect.top, width, rect.bottom - rect.top);
    }
}

void CSettingDlg::PlaceBesideOwner()
{
    const RECT window = GetWindowRect();
    const int width = window.right - window.left;
    const int height = window.bottom - window.top + Px(1);  // one row taller than the template

    RECT workArea{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // The work area of the monitor nearest the owner keeps the dialog on the main window's screen;
    // if that lookup fails, SPI_GETWORKAREA gives the primary monitor's.
    if (::GetMonitorInfoW(::MonitorFromRect(&m_rcOwner, MONITOR_DEFAULTTONEAREST), &monitor))
        workArea = monitor.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);

    // The scope operator selects the free function from Placement.h rather than this member of the
    // same name; the gap is two pixels at 100 %.
    const POINT at = ::PlaceBesideOwner(m_rcOwner, SIZE{width, height}, workArea, Px(2));
    MoveWindow(at.x, at.y, width, height, TRUE);
}

void CSettingDlg::OnPaint()
{
    CPaintDC dc(m_hWnd);
    const RECT window = GetWindowRect();
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;

    // Read from disk at every paint; without the picture the dialog keeps
    // the face its background erase gave it.
    CBitmap picture;
    // An early return still ends the paint begun by CPaintDC.
    if (!LoadBitmapFileScaled(picture, GetSettingPictureFile(SettingPicture::Body, false, m_nDpi), false))
        return;
    CBitmap buffer;
    if (!buffer.CreateCompatibleBitmap(dc, width, height))
        return;
    // Composed off screen and copied in one BitBlt, so the face-colour fill never flashes. The
    // picture is copied at its own size from the top left; any area it does not cover keeps the
    // face colour.
    CMemoryDC offscreen(dc);
    CSelectObject selectBuffer(offscreen, buffer);
    RECT all{0, 0, width, height};
    ::FillRect(offscreen, &all, ::GetSysColorBrush(COLOR_3DFACE));
    {
        CMemoryDC source(dc);
        CSelectObject selectPicture(source, picture);
        const SIZE size = picture.GetSize();
        ::BitBlt(offscreen, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
    }
    ::BitBlt(dc, 0, 0, width, height, offscreen, 0, 0, SRCCOPY);
}

HBRUSH CSettingDlg::OnCtlColor(HDC dc, HWND, UINT ctlType)
{
    if (ctlType != CTLCOLOR_STATIC)
        return reinterpret_cast<HBRUSH>(Default());
    // Labels and check-box texts are drawn straight over the picture.
    ::SetBkMode(dc, TRANSPARENT);
    // The hollow brush paints no background behind the static control, so the dialog picture shows
    // through.
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
}

void CSettingDlg::OnTabGeneral() { ShowPage(PageGeneral); }

void CSettingDlg::OnTabQuickLink() { ShowPage(PageQuickLink); }

void CSettingDlg::OnOK()
{
    // OK sends no message and leaves m_bChanged as saving left it; the main window learns of
    // changes from the IDOK result and IsChanged.
    SaveSettings();
    CDialog::OnOK();
}

void CSettingDlg::OnCancelButton() { OnCancel(); }

void CSettingDlg::OnApply()
{
    SaveSettings();
    ::SendMessageW(GetParent(), WM_SETTINGS_CHANGED, 0, 0);
    m_bChanged = false;
}
