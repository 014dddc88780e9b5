// Thin control classes. Owner-drawn ones receive WM_DRAWITEM reflected from
// their parent and draw in DrawItem.
#pragma once

#include "framework/Wnd.h"

class CButton : public CWnd {
public:
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL pushed) const { SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed)); }

    // Owner-draw hook.
    virtual void DrawItem(DRAWITEMSTRUCT* item);

protected:
    // The parent reflects WM_DRAWITEM here through the ON_REFLECT entry; lParam is handed to
    // DrawItem as the DRAWITEMSTRUCT, and TRUE is returned whatever DrawItem does.
    LRESULT OnReflectedDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CStatic : public CWnd {
    DECLARE_MESSAGE_MAP()
};

class CListBox : public CWnd {
public:
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    // LB_ERR (-1) when nothing is selected.
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // An index of -1 clears the selection; the message then returns LB_ERR.
    int SetCurSel(int index) const { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    // Returns the new item's index, which in a sorted list box depends on where the text sorts, or
    // a negative error code.
    int AddString(const wchar_t* text) const
    {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // An index of -1 appends; the text goes in at that index even in a sorted list box.
    int InsertString(int index, const wchar_t* text) const
    {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(int index) const { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index))); }
    void ResetContent() const { SendMessage(LB_RESETCONTENT); }
    // Empty text when the index is out of range or the item has no text.
    CString GetText(int index) const;

    DECLARE_MESSAGE_MAP()
};
