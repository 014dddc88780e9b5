// CxSkinButton: an owner-drawn push button, check box or radio button that
// paints itself from skin bitmaps.
//
// Attach it to a button (subclassing), then call SetSkin with file paths.
// It keeps its own check state, since an owner-drawn button has none: a check
// box toggles and a radio button checks itself on a release over itself, and
// a radio button that becomes checked posts WM_SKINBUTTON_UNCHECK to the
// other controls of its dialog group.
#pragma once

#include "framework/CString.h"
#include "framework/Controls.h"
#include "framework/Gdi.h"
#include "framework/Handles.h"

// Sent (posted) to the other buttons of a radio group: drop your check.
constexpr UINT WM_SKINBUTTON_UNCHECK = WM_USER + 0x100;  // 0x500

// The shape of a mask: the union of one rectangle per run of pixels that are
// not the transparent colour, rows taken from the bottom up. Null when the
// bitmap cannot be read; an all-transparent mask gives an empty region.
HRGN CreateRegionFromMask(HBITMAP mask, COLORREF transparent);

class CxSkinButton : public CButton {
public:
    enum Kind { KindPushButton = 0, KindCheckBox = 2, KindRadioButton = 4 };
    enum DrawMode { DrawNormal = 0, DrawStretch = 1, DrawTile = 2 };

    CxSkinButton();
    ~CxSkinButton() override;

    // Six files, any of them empty; a plain path is a picture at its own
    // size, and a file with a factor is resampled for the display's scale (the
    // mask by nearest neighbour, so its shape stays black and white). An empty
    // disabled path reuses the normal picture. States that name one file
    // share one picture. Without a mask the button takes the normal picture's
    // size; with one it takes the mask's shape, and in DrawNormal its size.
    // A mouse-over picture that no other state shows is read when the mouse
    // first comes over the button.
    void SetSkin(const CPictureFile& normal, const CPictureFile& down, const CPictureFile& over,
                 const CPictureFile& disabled, const CPictureFile& focus, const CPictureFile& mask,
                 short drawMode = DrawNormal, short border = 0, short focusMargin = 0);
    // The skinned windows' usual case: one picture for every state but the
    // mouse-over, no mask.
    void SetSkin(const CPictureFile& picture, const CPictureFile& overPicture)
    {
        SetSkin(picture, picture, overPicture, picture, picture, CPictureFile());
    }
    // The tooltip window itself is made when the mouse first moves over the
    // button; until then the text is only kept.
    void SetToolTipText(const CString& text);

    void DrawItem(DRAWITEMSTRUCT* item) override;

    // State, read by owners and tests.
    bool IsChecked() const noexcept { return m_bChecked; }
    int GetKind() const noexcept { return m_nKind; }
    bool IsHovering() const noexcept { return m_bHovering; }
    short GetDrawMode() const noexcept { return m_nDrawMode; }
    short GetFocusMargin() const noexcept { return m_nFocusMargin; }
    int GetBorder() const noexcept { return m_nBorder; }
    HRGN GetClipRegion() const noexcept { return m_hClipRgn; }
    HWND GetToolTipWindow() const noexcept { return m_toolTip; }
    const CBitmap& GetNormalBitmap() const noexcept { return m_bmpNormal; }
    const CBitmap& GetDisabledBitmap() const noexcept { return *m_faces[FaceDisabled]; }
    const CBitmap& GetMaskBitmap() const noexcept { return m_bmpMask; }

    // Free for the owner: a quick-link address or a display name.
    CString Tag;

protected:
    void PreSubclassWindow() override;

    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message);
    LRESULT OnMouseLeave(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnLButtonDblClk(WPARAM, LPARAM);
    LRESULT OnKeyDown(WPARAM, LPARAM);
    LRESULT OnKillFocus(WPARAM, LPARAM);
    LRESULT OnSetCheck(WPARAM, LPARAM);
    LRESULT OnGetCheck(WPARAM, LPARAM);
    LRESULT OnUncheck(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    enum Face { FaceNormal, FaceDown, FaceOver, FaceFocus, FaceDisabled, FaceCount };

    void DrawBitmap(HDC dc, const CBitmap& bitmap, const RECT& rect) const;
    void ResizeTo(SIZE size);
    void CreateToolTipIfWanted();
    void RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool IsPointOverSelf(LPARAM clientPoint) const;
    void ReleaseBitmaps();
    CBitmap& OwnPicture(Face face) noexcept;
    void ShowOwnPictures() noexcept;  // every state shows the picture it holds
    void ReadOverPicture();

    bool m_bChecked = false;
    int m_nKind = KindPushButton;
    bool m_bHovering = false;      // leave tracking is active
    bool m_bPressed = false;       // left button went down here and has not come up
    CWindowHandle m_toolTip;
    CString m_strToolTip;
    bool m_bToolTipWanted = false;  // SetToolTipText was called
    CBitmap m_bmpNormal;
    CBitmap m_bmpDown;
    CBitmap m_bmpDisabled;
    CBitmap m_bmpMask;             // black: opaque, white: transparent
    CBitmap m_bmpOver;
    CBitmap m_bmpFocus;
    CPictureFile m_overFile;       // the mouse-over picture, until it is read
    // The picture each state shows: its own, or an earlier state's that was
    // read from the same file. A window-sized picture named for all five
    // states is held once, not five times.
    const CBitmap* m_faces[FaceCount] = {};
    short m_nFocusMargin = 0;      // never negative
    COLORREF m_crText;
    HRGN m_hClipRgn = nullptr;     // owned by the window once given to it
    int m_nBorder = 0;
    short m_nDrawMode = DrawStretch;
};
