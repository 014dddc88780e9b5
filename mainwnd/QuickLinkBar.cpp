/*
 * Keeps the quick-link bar's buttons and the folding panel's icons in step with the stored links,
 * the skin and the display scale. Pictures are read only when their path changes, or when a button
 * has none; the List methods name the same files the load methods would read, in the same order,
 * so a CPictureBatch started on them can read those files ahead. SetDpi and SkinPanel mark
 * pictures stale, and the loads that follow clear the marks. A folded panel keeps its stale mark
 * until SetExpanded(true) loads it.
 */
#include "mainwnd/QuickLinkBar.h"

#include <algorithm>

#include "core/PlatformUtil.h"
#include "core/ServiceLinks.h"
#include "framework/Dpi.h"
#include "framework/PictureBatch.h"
#include "res/resource.h"

namespace {

// The panel's controls lie in the window's bottom band of this height, at 96 DPI.
const int kPanelHeight = 100;

// The panel's icons in id order, with the display name each one stores.
const struct {
    SkinPicture picture;
    // Goes into the icon's Tag; UpdatePanelIconCheck and TakeChoice work from that name, not from
    // the link key.
    const wchar_t* displayName;
} kPanelIconEntries[CQuickLinkBar::kPanelIcons] = {
    {SkinPicture::PanelNollo, L"놀로"},     {SkinPicture::PanelShopping, L"쇼핑"},
    {SkinPicture::PanelMovie, L"영화"},     {SkinPicture::PanelCartoon, L"만화"},
    {SkinPicture::PanelPds, L"공개자료실"}, {SkinPicture::PanelZimba, L"짐바"},
    {SkinPicture::PanelMail, L"메일"},      {SkinPicture::PanelGame, L"게임"},
    {SkinPicture::PanelMusic, L"음악"},     {SkinPicture::PanelMoney, L"재테크"},
};


}  // namespace

void CQuickLinkBar::Bind(CDataExchange* dx)
{
    // The controls bind in id order from each FIRST id, so QuickLinkButton and PanelIcon can map
    // an id back to an index by subtracting it.
    for (int i = 0; i < kButtons; ++i)
        DDX_Control(dx, IDC_QUICKLINK_FIRST + i, m_btnQuickLink[i]);
    for (int i = 0; i < kPanelIcons; ++i)
        DDX_Control(dx, IDC_PANEL_ICON_FIRST + i, m_btnPanelIcon[i]);
    DDX_Control(dx, IDC_BTN_QUICK_DONE, m_btnQuickDone);
    DDX_Control(dx, IDC_BTN_QUICK_CLOSE, m_btnQuickClose);
}

void CQuickLinkBar::SetDpi(UINT dpi)
{
    if (dpi == m_nDpi)
        return;
    m_nDpi = dpi;
    // Every picture is read again, from the set of the new scale.
    for (CString& picture : m_strButtonPicture)
        picture.Empty();
    m_bPanelPicturesStale = true;
}

void CQuickLinkBar::NudgeButtons()
{
    const int pixel = ScaleForDpi(1, m_nDpi);
    // The first button moves up and left by one scaled pixel; the rest move up only.
    AfxMoveChildBy(m_btnQuickLink[0], -pixel, -pixel);
    for (int i = 1; i < kButtons; ++i)
        AfxMoveChildBy(m_btnQuickLink[i], 0, -pixel);
}

CPictureFile CQuickLinkBar::ButtonPicture(const CString& storedSkin, const CString& link) const
{
    // The hover picture in every state.
    return ScaledPictureFile([&](int scale) { return GetSkinBitmapPathIn(storedSkin, link, true, scale); }, m_nDpi);
}

void CQuickLinkBar::LoadQuickLinkButtons(const CString& storedSkin, const CStringArray& shownLinks)
{
    // A hand-edited list may hold more links than the bar has buttons.
    const size_t count = std::min<size_t>(shownLinks.size(), kButtons);
    // Buttons past count keep their last picture, tooltip and address; UpdateQuickLinkBar hides
    // them.
    for (size_t i = 0; i < count; ++i) {
        CxSkinButton& button = m_btnQuickLink[i];
        // A hidden button (the bar is for logged-in users) puts its picture
        // on when it shows.
        m_wantedPicture[i] = ButtonPicture(storedSkin, shownLinks[i]);
        if (IsShown(i))
            DressButton(i);
        // Tooltip and address are set even on a hidden button, so it is ready when it shows.
        CString name, address;
        GetLinkByKey(shownLinks[i], name, address);
        button.SetToolTipText(name);
        button.Tag = address;
    }
}

void CQuickLinkBar::ListButtonPictures(const CString& storedSkin, const CStringArray& shownLinks,
                                       std::vector<CString>& paths) const
{
    const size_t count = std::min<size_t>(shownLinks.size(), kButtons);
    for (size_t i = 0; i < count; ++i) {
        const CString picture = ButtonPicture(storedSkin, shownLinks[i]).path;
        // Lists only what LoadQuickLinkButtons would read now: a button that is shown and whose
        // picture is new or was never loaded.
        if (IsShown(i) && NeedsPicture(i, picture))
            paths.push_back(picture);
    }
}

bool CQuickLinkBar::IsShown(size_t button) const
{
    // Before the window is made the bar is as its template has it: hidden.
    const CxSkinButton& control = m_btnQuickLink[button];
    // Before the window is made, m_hWnd is null and the button counts as hidden.
    return control.m_hWnd && (control.GetStyle() & WS_VISIBLE);
}

bool CQuickLinkBar::NeedsPicture(size_t button, const CString& picture) const
{
    // A null normal bitmap means the last read failed or never happened, so the same path is read
    // again.
    return picture != m_strButtonPicture[button] || m_btnQuickLink[button].GetNormalBitmap().IsNull();
}

bool CQuickLinkBar::NeedsDressing(size_t button) const
{
    // Read again only when it changes.
    const CPictureFile& picture = m_wantedPicture[button];
    // An empty wanted picture means no link was ever given to this button; it is never dressed.
    return !picture.IsEmpty() && NeedsPicture(button, picture.path);
}

void CQuickLinkBar::DressButton(size_t button)
{
    if (!NeedsDressing(button))
        return;
    const CPictureFile& picture = m_wantedPicture[button];
    // The same picture serves as both the plain and the mouse-over picture.
    m_btnQuickLink[button].SetSkin(picture, picture);
    m_strButtonPicture[button] = picture.path;
}

void CQuickLinkBar::UpdateQuickLinkBar(const CStringArray& shownLinks)
{
    const size_t count = std::min<size_t>(shownLinks.size(), kButtons);
    // The buttons that come out now put on their pictures first, read ahead.
    std::vector<CString> paths;
    for (size_t i = 0; i < count; ++i) {
        // Only buttons about to appear are read ahead; buttons already shown were dressed by
        // LoadQuickLinkButtons.
        if (!IsShown(i) && NeedsDressing(i))
            paths.push_back(m_wantedPicture[i].path);
    }
    const auto readAhead = CPictureBatch::StartUnlessReading(std::move(paths));
    const CPictureBatch::CScope takeReadAhead(readAhead.get());
    for (size_t i = 0; i < kButtons; ++i) {
        // Each button is dressed before it is shown, so it never appears without its picture.
        if (i < count)
            DressButton(i);
        m_btnQuickLink[i].ShowWindow(i < count ? SW_SHOW : SW_HIDE);
    }
}

void CQuickLinkBar::HideButtons()
{
    for (CxSkinButton& button : m_btnQuickLink)
        button.ShowWindow(SW_HIDE);
}

void CQuickLinkBar::SkinPanel(const CString& skin, const CStringArray& shownLinks)
{
    for (int i = 0; i < kPanelIcons; ++i) {
        CxSkinButton& icon = m_btnPanelIcon[i];
        icon.Tag = kPanelIconEntries[i].displayName;
        UpdatePanelIconCheck(icon, shownLinks);
    }
    // A new skin marks the panel stale; an expanded panel loads it at once, and a folded one waits
    // until it is expanded.
    if (skin != m_strPanelSkin) {
        m_strPanelSkin = skin;
        m_bPanelPicturesStale = true;
    }
    if (m_bPanelExpanded)
        LoadPanelPictures();
}

void CQuickLinkBar::ListPanelPictures(const CString& skin, std::vector<CString>& paths) const
{
    // The same test LoadPanelPictures makes, so that a folded or up-to-date panel adds nothing.
    if (m_bPanelExpanded && (skin != m_strPanelSkin || m_bPanelPicturesStale)) {
        const std::vector<CString> read = PathsReadAtOnce(PanelPictures(skin));
        paths.insert(paths.end(), read.begin(), read.end());
    }
}

std::vector<CString> CQuickLinkBar::PathsReadAtOnce(const std::vector<CPictureFile>& panelPictures)
{
    // Each icon's plain and mouse-over pictures in turn, then the two
    // buttons': the icons' mouse-over pictures wait for the mouse.
    std::vector<CString> paths;
    for (size_t i = 0; i < panelPictures.size(); ++i) {
        // The 2 × kPanelIcons icon entries alternate plain and mouse-over, so only even indices
        // are kept; everything after them is kept. With 22 files, indices 0, 2 … 18, 20 and 21
        // give 12 paths.
        if (i >= 2 * kPanelIcons || i % 2 == 0)
            paths.push_back(panelPictures[i].path);
    }
    return paths;
}

// In the order LoadPanelPictures reads them.
std::vector<CPictureFile> CQuickLinkBar::PanelPictures(const CString& skin) const
{
    std::vector<CPictureFile> files;
    for (const auto& entry : kPanelIconEntries) {
        files.push_back(GetSkinPictureFile(skin, entry.picture, false, m_nDpi));
        files.push_back(GetSkinPictureFile(skin, entry.picture, true, m_nDpi));
    }
    files.push_back(GetSkinPictureFile(skin, SkinPicture::PanelClose, false, m_nDpi));
    files.push_back(GetSkinPictureFile(skin, SkinPicture::PanelDone, false, m_nDpi));
    return files;
}

void CQuickLinkBar::LoadPanelPictures()
{
    // An empty skin means SkinPanel has not run yet, so there is nothing to load.
    if (!m_bPanelPicturesStale || m_strPanelSkin.IsEmpty())
        return;
    m_bPanelPicturesStale = false;
    const std::vector<CPictureFile> files = PanelPictures(m_strPanelSkin);
    const auto readAhead = CPictureBatch::StartUnlessReading(PathsReadAtOnce(files));
    const CPictureBatch::CScope takeReadAhead(readAhead.get());
    size_t next = 0;
    for (CxSkinButton& icon : m_btnPanelIcon) {
        // Each icon takes its plain picture and then its mouse-over picture, as PanelPictures
        // listed them.
        icon.SetSkin(files[next], files[next + 1]);
        next += 2;
    }
    // No mouse-over pictures for these two.
    m_btnQuickClose.SetSkin(files[next], files[next]);
    m_btnQuickDone.SetSkin(files[next + 1], files[next + 1]);
}

void CQuickLinkBar::CheckPanelIcons(const CStringArray& shownLinks)
{
    for (CxSkinButton& icon : m_btnPanelIcon)
        UpdatePanelIconCheck(icon, shownLinks);
}

void CQuickLinkBar::UpdatePanelIconCheck(CxSkinButton& icon, const CStringArray& shownLinks)
{
    // The Tag holds the display name; it is turned back into the link key that the stored list
    // holds.
    const CString key = GetLinkKeyByName(icon.Tag);
    const bool shown = std::find(shownLinks.begin(), shownLinks.end(), key) != shownLinks.end();
    // Each change repaints the icon: a re-apply mostly changes none.
    if (icon.IsChecked() != shown)
        icon.SetCheck(shown ? BST_CHECKED : BST_UNCHECKED);
}

void CQuickLinkBar::EnforceLimit(CxSkinButton& icon)
{
    const auto checked = std::count_if(std::begin(m_btnPanelIcon), std::end(m_btnPanelIcon),
                                       [](const CxSkinButton& each) { return each.IsChecked(); });
    // One check too many undoes the check just made on this icon and tells the user the limit.
    if (checked > kButtons) {
        icon.SendMessage(BM_SETCHECK, BST_UNCHECKED);
        ShowInfoMessage(kQuickLinkLimitText);
    }
}

void CQuickLinkBar::TakeChoice(CStringArray& shownNames, CStringArray& hiddenNames) const
{
    for (const CxSkinButton& icon : m_btnPanelIcon)
        (icon.IsChecked() ? shownNames : hiddenNames).push_back(icon.Tag);
}

void CQuickLinkBar::SetHeights(int windowHeight)
{
    // At 96 DPI a 500-pixel window gives 499 expanded and 400 collapsed, the panel's 100-pixel
    // band cut off.
    m_nExpandedHeight = windowHeight - ScaleForDpi(1, m_nDpi);
    m_nCollapsedHeight = windowHeight - ScaleForDpi(kPanelHeight, m_nDpi);
}

bool CQuickLinkBar::SetExpanded(bool expand)
{
    // False on no change, so the caller neither resizes the window nor resets its outline.
    if (expand == m_bPanelExpanded)
        return false;
    m_bPanelExpanded = expand;
    if (expand)
        LoadPanelPictures();
    return true;
}

CxSkinButton* CQuickLinkBar::QuickLinkButton(UINT id)
{
    // An id outside the range gives null, never an index beyond the array.
    if (id < IDC_QUICKLINK_FIRST || id > IDC_QUICKLINK_LAST)
        return nullptr;
    return &m_btnQuickLink[id - IDC_QUICKLINK_FIRST];
}

CxSkinButton* CQuickLinkBar::PanelIcon(UINT id)
{
    if (id < IDC_PANEL_ICON_FIRST || id > IDC_PANEL_ICON_LAST)
        return nullptr;
    return &m_btnPanelIcon[id - IDC_PANEL_ICON_FIRST];
}
