#include "mainwnd/QuickLinkBar.h"

#include <algorithm>

#include "core/PlatformUtil.h"
#include "core/ServiceLinks.h"
#include "res/resource.h"

namespace {

// The panel's controls lie in the window's bottom band of this height.
const int kPanelHeight = 100;

// The panel's icons in id order, with the display name each one stores.
const struct {
    SkinPicture picture;
    const wchar_t* displayName;
} kPanelIconSpecs[CQuickLinkBar::kPanelIcons] = {
    {SkinPicture::PanelNollo, L"놀로"},     {SkinPicture::PanelShopping, L"쇼핑"},
    {SkinPicture::PanelMovie, L"영화"},     {SkinPicture::PanelCartoon, L"만화"},
    {SkinPicture::PanelPds, L"공개자료실"}, {SkinPicture::PanelZimba, L"짐바"},
    {SkinPicture::PanelMail, L"메일"},      {SkinPicture::PanelGame, L"게임"},
    {SkinPicture::PanelMusic, L"음악"},     {SkinPicture::PanelMoney, L"재테크"},
};


}  // namespace

void CQuickLinkBar::Bind(CDataExchange* dx)
{
    for (int i = 0; i < kButtons; ++i)
        DDX_Control(dx, IDC_QUICKLINK_FIRST + i, m_btnQuickLink[i]);
    for (int i = 0; i < kPanelIcons; ++i)
        DDX_Control(dx, IDC_PANEL_ICON_FIRST + i, m_btnPanelIcon[i]);
    DDX_Control(dx, IDC_BTN_QUICK_DONE, m_btnQuickDone);
    DDX_Control(dx, IDC_BTN_QUICK_CLOSE, m_btnQuickClose);
}

void CQuickLinkBar::NudgeButtons()
{
    AfxMoveChildBy(m_btnQuickLink[0], -1, -1);
    for (int i = 1; i < kButtons; ++i)
        AfxMoveChildBy(m_btnQuickLink[i], 0, -1);
}

void CQuickLinkBar::LoadQuickLinkButtons(const CString& storedSkin, const CStringArray& shownLinks)
{
    // A hand-edited list may hold more links than the bar has buttons.
    const size_t count = std::min<size_t>(shownLinks.size(), kButtons);
    for (size_t i = 0; i < count; ++i) {
        CxSkinButton& button = m_btnQuickLink[i];
        // The hover picture in every state, read again only when it changes.
        const CString picture = GetSkinBitmapPathIn(storedSkin, shownLinks[i], true);
        if (picture != m_strButtonPicture[i] || button.GetNormalBitmap().IsNull()) {
            button.SetSkin(picture, picture);
            m_strButtonPicture[i] = picture;
        }
        CString name, address;
        GetLinkByKey(shownLinks[i], name, address);
        button.SetToolTipText(name);
        button.Tag = address;
    }
}

void CQuickLinkBar::UpdateQuickLinkBar(const CStringArray& shownLinks)
{
    for (size_t i = 0; i < kButtons; ++i)
        m_btnQuickLink[i].ShowWindow(i < shownLinks.size() ? SW_SHOW : SW_HIDE);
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
        icon.Tag = kPanelIconSpecs[i].displayName;
        UpdatePanelIconCheck(icon, shownLinks);
    }
    if (skin != m_strPanelSkin) {
        m_strPanelSkin = skin;
        m_bPanelPicturesStale = true;
    }
    if (m_bPanelExpanded)
        LoadPanelPictures();
}

void CQuickLinkBar::LoadPanelPictures()
{
    if (!m_bPanelPicturesStale || m_strPanelSkin.IsEmpty())
        return;
    m_bPanelPicturesStale = false;
    for (int i = 0; i < kPanelIcons; ++i)
        m_btnPanelIcon[i].SetSkin(GetSkinPicturePath(m_strPanelSkin, kPanelIconSpecs[i].picture, false),
                                  GetSkinPicturePath(m_strPanelSkin, kPanelIconSpecs[i].picture, true));
    // No mouse-over pictures for these two.
    const CString close = GetSkinPicturePath(m_strPanelSkin, SkinPicture::PanelClose, false);
    m_btnQuickClose.SetSkin(close, close);
    const CString done = GetSkinPicturePath(m_strPanelSkin, SkinPicture::PanelDone, false);
    m_btnQuickDone.SetSkin(done, done);
}

void CQuickLinkBar::CheckPanelIcons(const CStringArray& shownLinks)
{
    for (CxSkinButton& icon : m_btnPanelIcon)
        UpdatePanelIconCheck(icon, shownLinks);
}

void CQuickLinkBar::UpdatePanelIconCheck(CxSkinButton& icon, const CStringArray& shownLinks)
{
    icon.SetCheck(BST_UNCHECKED);
    const CString key = GetLinkKeyByName(icon.Tag);
    if (std::find(shownLinks.begin(), shownLinks.end(), key) != shownLinks.end())
        icon.SetCheck(BST_CHECKED);
}

void CQuickLinkBar::EnforceLimit(CxSkinButton& icon)
{
    const auto checked = std::count_if(std::begin(m_btnPanelIcon), std::end(m_btnPanelIcon),
                                       [](const CxSkinButton& each) { return each.IsChecked(); });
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
    m_nExpandedHeight = windowHeight - 1;
    m_nCollapsedHeight = windowHeight - kPanelHeight;
}

bool CQuickLinkBar::SetExpanded(bool expand)
{
    if (expand == m_bPanelExpanded)
        return false;
    m_bPanelExpanded = expand;
    if (expand)
        LoadPanelPictures();
    return true;
}

CxSkinButton* CQuickLinkBar::QuickLinkButton(UINT id)
{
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
