// CSettingDlg: the quick-link editor. The left list holds the links the main
// window does not show, the right one those it shows, in button order. Links
// move between and within the lists, never get copied, and at most six are
// shown, as many as the main window has buttons.
#include "settings/SettingDlg.h"

#include "core/PlatformUtil.h"
#include "core/ServiceLinks.h"
#include "core/Settings.h"

namespace {

// Display names of link keys; a key the table does not know shows as an
// empty entry, which is saved back as the bare flag.
void AppendLinks(CListBox& list, const CStringArray& keys)
{
    for (const CString& key : keys) {
        CString name;
        CString address;
        GetLinkByKey(key, name, address);
        list.AddString(name);
    }
    if (list.GetCount() > 0)
        list.SetCurSel(0);
}

CStringArray ListTexts(const CListBox& list)
{
    CStringArray texts;
    const int count = list.GetCount();
    for (int i = 0; i < count; ++i)
        texts.push_back(list.GetText(i));
    return texts;
}

}  // namespace

void CSettingDlg::FillQuickLinkLists(const CUserSettings& settings)
{
    m_listHidden.ResetContent();
    m_listShown.ResetContent();
    AppendLinks(m_listHidden, settings.hiddenLinks);
    AppendLinks(m_listShown, settings.shownLinks);
}

void CSettingDlg::SaveQuickLinks() { WriteQuickLinks(ListTexts(m_listShown), ListTexts(m_listHidden)); }

void CSettingDlg::OnAddLink()
{
    if (m_listShown.GetCount() >= kMostShownQuickLinks) {
        ShowInfoMessage(kQuickLinkLimitText);
        return;
    }
    m_bChanged = true;
    MoveSelectedItem(m_listHidden, m_listShown);
}

void CSettingDlg::OnRemoveLink()
{
    m_bChanged = true;
    MoveSelectedItem(m_listShown, m_listHidden);
}

void CSettingDlg::OnMoveLinkUp()
{
    m_bChanged = true;
    MoveItemUpDown(m_listShown, true);
}

void CSettingDlg::OnMoveLinkDown()
{
    m_bChanged = true;
    MoveItemUpDown(m_listShown, false);
}

void CSettingDlg::MoveSelectedItem(CListBox& source, CListBox& target)
{
    int selected = source.GetCurSel();
    if (selected == LB_ERR)
        return;
    const CString text = source.GetText(selected);
    source.DeleteString(selected);
    // The entry that took its place keeps the selection, or the new last one.
    if (selected >= source.GetCount())
        --selected;
    if (selected >= 0)
        source.SetCurSel(selected);
    const int added = target.AddString(text);
    target.SetCurSel(added);
}

void CSettingDlg::MoveItemUpDown(CListBox& list, bool up)
{
    const int selected = list.GetCurSel();
    if (selected == LB_ERR)
        return;
    if (up ? selected <= 0 : selected >= list.GetCount() - 1)
        return;
    const CString text = list.GetText(selected);
    list.DeleteString(selected);
    const int at = list.InsertString(up ? selected - 1 : selected + 1, text);
    list.SetCurSel(at);
}
