// CQuickLinkBar: the quick-link bar (buttons 1009 to 1014, one per shown
// link) and the panel that folds out below it: ten service icons that are
// check boxes, and its take and close buttons. It holds the panel's state;
// the window moves itself to the height the bar asks for.
#pragma once

#include <vector>

#include "controls/xSkinButton.h"
#include "core/Settings.h"
#include "core/SkinPaths.h"
#include "framework/Dialog.h"
#include "framework/Dpi.h"

class CQuickLinkBar {
public:
    static constexpr int kButtons = kMostShownQuickLinks;
    static constexpr int kPanelIcons = kPanelIconPictures;

    void Bind(CDataExchange* dx);
    // The display scale the pictures are read for and the fixed pixels scale
    // with; a change makes every picture be read again.
    void SetDpi(UINT dpi);
    // The template's rectangles are a pixel off the skin art.
    void NudgeButtons();

    // The bar's buttons from the shown links: their hover pictures in the
    // stored skin, the link's name as the tooltip, its address as the text.
    // Buttons beyond the list keep what they had. A hidden button's picture
    // is read when UpdateQuickLinkBar shows it.
    void LoadQuickLinkButtons(const CString& storedSkin, const CStringArray& shownLinks);
    // Adds the files that LoadQuickLinkButtons would read now, in its order.
    void ListButtonPictures(const CString& storedSkin, const CStringArray& shownLinks,
                            std::vector<CString>& paths) const;
    // As many buttons as there are shown links, each in its picture.
    void UpdateQuickLinkBar(const CStringArray& shownLinks);
    void HideButtons();
    // The panel's icons and buttons in a skin; the icons checked by the list.
    // A folded panel is cut off the window: its pictures are read when it
    // next unfolds, and only when their skin has changed.
    void SkinPanel(const CString& skin, const CStringArray& shownLinks);
    // Adds the files that SkinPanel with this skin would read now, in its order.
    void ListPanelPictures(const CString& skin, std::vector<CString>& paths) const;
    void CheckPanelIcons(const CStringArray& shownLinks);
    static void UpdatePanelIconCheck(CxSkinButton& icon, const CStringArray& shownLinks);
    // After an icon toggled: more than the bar holds unchecks it again, with
    // a message. Nothing is stored.
    void EnforceLimit(CxSkinButton& icon);
    // The panel's choice as display names, shown in the panel's order.
    void TakeChoice(CStringArray& shownNames, CStringArray& hiddenNames) const;

    // The window's heights with the panel out and folded, from its whole
    // height (the template's, at the current scale).
    void SetHeights(int windowHeight);
    int WholeHeight() const noexcept { return m_nExpandedHeight + ScaleForDpi(1, m_nDpi); }
    // Records the panel's state, dressing an unfolding panel in its skin;
    // false when it already was so.
    bool SetExpanded(bool expand);
    bool IsExpanded() const noexcept { return m_bPanelExpanded; }
    int WindowHeight() const noexcept { return m_bPanelExpanded ? m_nExpandedHeight : m_nCollapsedHeight; }
    int GetExpandedHeight() const noexcept { return m_nExpandedHeight; }
    int GetCollapsedHeight() const noexcept { return m_nCollapsedHeight; }

    // The button or icon with this control id, or null.
    CxSkinButton* QuickLinkButton(UINT id);
    CxSkinButton* PanelIcon(UINT id);

    CxSkinButton m_btnQuickLink[kButtons];     // 1009..1014
    CxSkinButton m_btnPanelIcon[kPanelIcons];  // 1015..1024
    CxSkinButton m_btnQuickDone;               // 1025
    CxSkinButton m_btnQuickClose;              // 1026

private:
    bool IsShown(size_t button) const;
    bool NeedsPicture(size_t button, const CString& picture) const;
    bool NeedsDressing(size_t button) const;  // its wanted picture is not on it
    void DressButton(size_t button);
    CPictureFile ButtonPicture(const CString& storedSkin, const CString& link) const;
    std::vector<CPictureFile> PanelPictures(const CString& skin) const;
    static std::vector<CString> PathsReadAtOnce(const std::vector<CPictureFile>& panelPictures);
    void LoadPanelPictures();

    UINT m_nDpi = 96;
    CString m_strButtonPicture[kButtons];   // what each bar button shows
    CPictureFile m_wantedPicture[kButtons]; // what it is to show, once shown
    CString m_strPanelSkin;                 // the skin the panel wears, or is to wear
    bool m_bPanelPicturesStale = true;      // the panel's pictures are not m_strPanelSkin's yet
    bool m_bPanelExpanded = false;
    int m_nExpandedHeight = 0;     // pixels
    int m_nCollapsedHeight = 0;
};
