/*
 * Binds CButton's reflected WM_DRAWITEM to its DrawItem hook, gives CStatic and CListBox message
 * maps with no entries of their own, and reads one list box item into a CString.
 */
#include "framework/Controls.h"

BEGIN_MESSAGE_MAP(CButton, CWnd)
    ON_REFLECT(WM_DRAWITEM, OnReflectedDrawItem)
END_MESSAGE_MAP()

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

LRESULT CButton::OnReflectedDrawItem(WPARAM, LPARAM lParam)
{
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
}

BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CListBox, CWnd)
END_MESSAGE_MAP()

CString CListBox::GetText(int index) const
{
    CString text;
    // LB_GETTEXTLEN counts characters without the terminator and returns LB_ERR (negative) for a
    // bad index, so a bad index or an empty item gives back the empty text.
    int length = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    if (length > 0) {
        // GetBuffer(length) makes room for length plus one characters, enough for the terminator
        // that LB_GETTEXT writes.
        SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBuffer(length)));
        text.ReleaseBuffer();
    }
    return text;
}
