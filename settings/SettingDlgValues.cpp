// CSettingDlg: the pictures, the two pages, and reading and saving the values.
#include "settings/SettingDlg.h"

#include <utility>

#include "core/Settings.h"
#include "core/SkinPaths.h"
#include "res/resource.h"

namespace {

// Index i pairs with m_btnSkin[i] and with the picture SettingPicture::SkinTypeA + i;
// LoadSettingValues compares these names with the stored skin, and SaveSettings writes back the
// name of the checked button.
const wchar_t* const kSkinNames[8] = {kDefaultSkin, L"TypeB", L"TypeC", L"TypeD",
                                      L"TypeE", L"TypeF", L"TypeG", L"TypeH"};

// One picture for every state, or the _o picture while pressed or checked.
void Dress(CxSkinButton& button, SettingPicture name, UINT dpi, bool downPicture = false)
{
    const CPictureFile normal = GetSettingPictureFile(name, false, dpi);
    // Without downPicture, one file serves every state, so the button looks the same whether
    // pressed or not. The tab and skin buttons pass true so that their checked state shows.
    const CPictureFile down = downPicture ? GetSettingPictureFile(name, true, dpi) : normal;
    button.SetSkin(normal, down, normal, normal, normal, CPictureFile(), CxSkinButton::DrawNormal, 0, 0);
}

void ShowPicture(CStatic& picture, CBitmap& bitmap, SettingPicture name, UINT dpi)
{
    // The static only shows the bitmap; ours is freed after the static is gone.
    CBitmap loaded;
    // If the load fails, the static keeps the image it had and the member bitmap is left as it
    // was.
    if (!LoadBitmapFileScaled(loaded, GetSettingPictureFile(name, false, dpi), false))
        return;
    picture.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(loaded)));
    // The member takes the handle so that it outlives this function while the static shows it.
    bitmap = std::move(loaded);
}

}  // namespace

void CSettingDlg::LoadSkinImages(const CUserSettings& settings)
{
    // Pictures first, then the slider's range before its position, so the position is given
    // against the final range.
    LoadPictures();
    m_sliderOpacity.ShowFocusRectangle(false, false);
    m_sliderOpacity.SetLimits(kLeastOpacity, kOpaque, false);
    m_sliderOpacity.SetPosition(settings.opacity);
    // The dialog starts on the general page.
    ShowPage(PageGeneral);
}

// At the dialog's DPI; the controls keep their state (page, checks, the
// slider's position), so a change of scale can call it again.
void CSettingDlg::LoadPictures()
{
    const UINT dpi = m_nDpi;
    const CPictureFile channel = GetSettingPictureFile(SettingPicture::OpacityChannel, false, dpi);
    const CPictureFile thumb = GetSettingPictureFile(SettingPicture::OpacityThumb, false, dpi);
    m_sliderOpacity.LoadChannelImages(channel, channel, false, 0xFF000000, 0, 0);
    m_sliderOpacity.LoadThumbImages(thumb, thumb, false, 0xFF000000, 0, 0);

    Dress(m_btnClose, SettingPicture::Close, dpi);
    Dress(m_btnOK, SettingPicture::Ok, dpi);
    Dress(m_btnCancel, SettingPicture::Cancel, dpi);
    Dress(m_btnApply, SettingPicture::Apply, dpi);
    Dress(m_btnLineBottom, SettingPicture::LineBottom, dpi);
    Dress(m_btnTabStrip, SettingPicture::TabStrip, dpi);
    ShowPicture(m_picOpacityHeading, m_bmpOpacityHeading, SettingPicture::OpacityHeading, dpi);
    ShowPicture(m_picSkinHeading, m_bmpSkinHeading, SettingPicture::SkinHeading, dpi);
    Dress(m_btnTabGeneral, SettingPicture::TabGeneral, dpi, true);
    Dress(m_btnTabQuickLink, SettingPicture::TabQuickLink, dpi, true);
    Dress(m_btnTxtClear, SettingPicture::Clear, dpi);
    Dress(m_btnTxtNotClear, SettingPicture::NotClear, dpi);
    // Eight buttons, eight names and eight pictures: for example, i = 2 gives button 2 the picture
    // SkinTypeA + 2 and the name L"TypeC".
    for (int i = 0; i < 8; ++i)
        Dress(m_btnSkin[i], static_cast<SettingPicture>(static_cast<int>(SettingPicture::SkinTypeA) + i), dpi, true);
    Dress(m_btnAdd, SettingPicture::Add, dpi);
    Dress(m_btnRemove, SettingPicture::Remove, dpi);
    Dress(m_btnUp, SettingPicture::Up, dpi);
    Dress(m_btnDown, SettingPicture::Down, dpi);
}

void CSettingDlg::LoadSettingValues(const CUserSettings& settings)
{
    // This check is read from the system, not from the settings, so it shows the state that is
    // really in effect.
    m_chkRunAtStartup.SetCheck(IsRunAtStartup() ? BST_CHECKED : BST_UNCHECKED);
    m_chkTopMost.SetCheck(settings.topMost);
    // These are the same limits as in LoadSkinImages, so the position is set against that range
    // even if only this method runs.
    m_sliderOpacity.SetLimits(kLeastOpacity, kOpaque, false);
    m_sliderOpacity.SetPosition(settings.opacity);

    // The skin buttons keep their check from the last run: set every one.
    m_btnTabQuickLink.SetCheck(BST_UNCHECKED);
    // The tab checks always reset to the general tab; the page that shows is chosen by ShowPage,
    // not here.
    m_btnTabGeneral.SetCheck(BST_CHECKED);
    for (int i = 0; i < 8; ++i)
        m_btnSkin[i].SetCheck(settings.skin.CompareNoCase(kSkinNames[i]) == 0 ? BST_CHECKED : BST_UNCHECKED);

    FillQuickLinkLists(settings);
}

void CSettingDlg::ShowPage(Page page)
{
    CWnd* const general[] = {&m_chkRunAtStartup, &m_chkTopMost, &m_picOpacityHeading, &m_picSkinHeading,
                             &m_sliderOpacity, &m_btnTxtClear, &m_btnTxtNotClear};
    CWnd* const quickLink[] = {&m_listHidden, &m_listShown, &m_btnAdd, &m_btnRemove, &m_btnUp,
                               &m_btnDown, &m_btnLineBottom, &m_txtHint, &m_txtOrder};
    // A page other than these two hides both groups.
    const int showGeneral = page == PageGeneral ? SW_SHOW : SW_HIDE;
    const int showQuickLink = page == PageQuickLink ? SW_SHOW : SW_HIDE;
    for (CWnd* control : general)
        control->ShowWindow(showGeneral);
    // The skin buttons live in their own array, but they show and hide with the general page.
    for (CxSkinButton& button : m_btnSkin)
        button.ShowWindow(showGeneral);
    for (CWnd* control : quickLink)
        control->ShowWindow(showQuickLink);
}

void CSettingDlg::SaveSettings()
{
    // Each step writes only what differs from the store; any write counts
    // as a change, whether or not the store could take it.
    const CUserSettings stored = CUserSettings::Read();
    // As on load, this is compared with the system state rather than the stored value.
    const int runAtStartup = m_chkRunAtStartup.GetCheck() == BST_CHECKED ? 1 : 0;
    if ((runAtStartup != 0) != IsRunAtStartup()) {
        SetRunAtStartup(runAtStartup != 0);
        m_bChanged = true;
    }

    CString text;
    const int topMost = m_chkTopMost.GetCheck();
    // The check state is compared with the stored number and written as that number, for example
    // "1".
    if (topMost != stored.topMost) {
        text.Format(L"%d", topMost);
        WriteUserSetting(UserEnum_UserSetting::TopMost, text);
        m_bChanged = true;
    }

    const int opacity = m_sliderOpacity.GetPosition();
    if (opacity != stored.opacity) {
        text.Format(L"%d", opacity);
        WriteUserSetting(UserEnum_UserSetting::Opacity, text);
        m_bChanged = true;
    }

    CString skin;
    // The loop stops at the first checked button, so if more than one is checked, the lowest index
    // wins.
    for (int i = 0; i < 8 && skin.IsEmpty(); ++i)
        if (m_btnSkin[i].GetCheck() == BST_CHECKED)
            skin = kSkinNames[i];
    if (skin.CompareNoCase(stored.skin) != 0) {
        WriteUserSetting(UserEnum_UserSetting::CurrentSkin, skin);
        m_bChanged = true;
    }

    // The quick links are written on every save. Whether they count as a change was already
    // decided by the add, remove and move handlers, which set m_bChanged.
    SaveQuickLinks();
}
