#include "controls/xSkinButton.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>


namespace {

// Run rectangles are collected in steps of this many.
constexpr size_t kRectGrowth = 40;
// Rectangles per ExtCreateRegion call. Building a region from a list costs
// about the square of its length, and some systems refuse long lists, so
// larger shapes are built from short pieces and merged.
constexpr size_t kRectsPerPiece = 40;

HRGN CreateRegionFromRects(const RECT* rects, size_t count)
{
    std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(count);
    data->rdh.nRgnSize = static_cast<DWORD>(count * sizeof(RECT));
    RECT bounds{0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i)
        ::UnionRect(&bounds, &bounds, &rects[i]);
    data->rdh.rcBound = bounds;
    std::copy(rects, rects + count, reinterpret_cast<RECT*>(data->Buffer));
    return ::ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
}

// Unions regions pairwise as they come, like the carries of a binary
// counter: n pieces cost n log n rectangle merges instead of n squared.
class CRegionMerger {
public:
    void Add(HRGN piece)
    {
        if (!piece) {
            m_bFailed = true;
            return;
        }
        Level next{CRgn(piece), 0};
        while (!m_levels.empty() && m_levels.back().rank == next.rank) {
            ::CombineRgn(next.region, m_levels.back().region, next.region, RGN_OR);
            m_levels.pop_back();
            ++next.rank;
        }
        m_levels.push_back(std::move(next));
    }
    // The union of everything added (empty for nothing); null after a failure.
    HRGN Finish()
    {
        if (m_bFailed)
            return nullptr;
        if (m_levels.empty())
            return ::CreateRectRgn(0, 0, 0, 0);
        CRgn result(m_levels.back().region.Detach());
        m_levels.pop_back();
        for (; !m_levels.empty(); m_levels.pop_back())
            ::CombineRgn(result, m_levels.back().region, result, RGN_OR);
        return result.Detach();
    }

private:
    struct Level {
        CRgn region;
        int rank;
    };
    std::vector<Level> m_levels;
    bool m_bFailed = false;
};

// The button as the one tool of its tooltip, the whole window its area.
TOOLINFOW ButtonTool(HWND button, const CString& text)
{
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = button;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = const_cast<wchar_t*>(text.GetString());
    return tool;
}

}  // namespace

HRGN CreateRegionFromMask(HBITMAP mask, COLORREF transparent)
{
    BITMAP info{};
    if (!mask || !::GetObjectW(mask, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    const int width = info.bmWidth;
    const int height = info.bmHeight;

    // Every pixel read once, as 32-bit colours, first row at the top.
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = width;
    request.bmiHeader.biHeight = -height;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    {
        CMemoryDC screen(nullptr);
        if (::GetDIBits(screen, mask, 0, height, pixels.data(), &request, DIB_RGB_COLORS) != height)
            return nullptr;
    }
    // DIB pixels are 0x00RRGGBB; COLORREF is 0x00BBGGRR.
    const DWORD clear = (GetRValue(transparent) << 16) | (GetGValue(transparent) << 8) | GetBValue(transparent);

    // Runs are gathered in a buffer that grows by kRectGrowth; every
    // kRectsPerPiece of them become one region, merged as they come.
    CRegionMerger merger;
    std::vector<RECT> rects;
    rects.reserve(kRectGrowth);
    auto flush = [&] {
        if (!rects.empty())
            merger.Add(CreateRegionFromRects(rects.data(), rects.size()));
        rects.clear();
    };
    for (int y = height - 1; y >= 0; --y) {
        const DWORD* row = &pixels[static_cast<size_t>(y) * width];
        int x = 0;
        while (x < width) {
            while (x < width && (row[x] & 0xFFFFFF) == clear)
                ++x;
            if (x == width)
                break;
            const int start = x;
            while (x < width && (row[x] & 0xFFFFFF) != clear)
                ++x;
            if (rects.size() == rects.capacity())
                rects.reserve(rects.capacity() + kRectGrowth);
            rects.push_back(RECT{start, y, x, y + 1});
            if (rects.size() == kRectsPerPiece)
                flush();
        }
    }
    flush();
    return merger.Finish();
}

BEGIN_MESSAGE_MAP(CxSkinButton, CButton)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
    ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
    ON_MESSAGE(WM_KILLFOCUS, OnKillFocus)
    ON_MESSAGE(BM_SETCHECK, OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, OnGetCheck)
    ON_MESSAGE(WM_SKINBUTTON_UNCHECK, OnUncheck)
END_MESSAGE_MAP()

CxSkinButton::CxSkinButton() : m_crText(::GetSysColor(COLOR_BTNTEXT)) { ShowOwnPictures(); }

CxSkinButton::~CxSkinButton() = default;

void CxSkinButton::PreSubclassWindow()
{
    DWORD style = GetStyle() & 0xFFFF;
    // The kind is told by its bits, not by equality.
    if ((style & BS_AUTOCHECKBOX) == BS_AUTOCHECKBOX)
        m_nKind = KindCheckBox;
    else if ((style & BS_AUTORADIOBUTTON) == BS_AUTORADIOBUTTON)
        m_nKind = KindRadioButton;
    else
        m_nKind = KindPushButton;
    CButton::PreSubclassWindow();
    // The type is a value, not a set of flags: OR-ing 0xB onto a radio
    // button (4) would give 0xF, which no button draws.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CxSkinButton::ReleaseBitmaps()
{
    m_bmpNormal.DeleteObject();
    m_bmpDown.DeleteObject();
    m_bmpDisabled.DeleteObject();
    m_bmpMask.DeleteObject();
    m_bmpOver.DeleteObject();
    m_bmpFocus.DeleteObject();
    m_overFile = CPictureFile();
    ShowOwnPictures();
}

void CxSkinButton::ReadOverPicture()
{
    if (m_overFile.IsEmpty())
        return;
    LoadBitmapFileScaled(m_bmpOver, m_overFile, false);
    // One try: a missing file shows the normal picture, as it would have.
    m_overFile = CPictureFile();
}

CBitmap& CxSkinButton::OwnPicture(Face face) noexcept
{
    switch (face) {
    case FaceDown:
        return m_bmpDown;
    case FaceOver:
        return m_bmpOver;
    case FaceFocus:
        return m_bmpFocus;
    case FaceDisabled:
        return m_bmpDisabled;
    default:
        return m_bmpNormal;
    }
}

void CxSkinButton::ShowOwnPictures() noexcept
{
    // std::addressof: CBitmap's operator& hands out its handle's address.
    for (int face = 0; face < FaceCount; ++face)
        m_faces[face] = std::addressof(OwnPicture(static_cast<Face>(face)));
}

void CxSkinButton::SetSkin(const CPictureFile& normal, const CPictureFile& down, const CPictureFile& over,
                           const CPictureFile& disabled, const CPictureFile& focus, const CPictureFile& mask,
                           short drawMode, short border, short focusMargin)
{
    ReleaseBitmaps();
    // Skins often name one file for several states: each file is read once,
    // and a state that repeats a path shows the picture of the first state
    // that named it, which owns it.
    struct State {
        Face face;
        const CPictureFile& file;
    };
    const State states[] = {{FaceNormal, normal},
                            {FaceDown, down},
                            {FaceOver, over},
                            {FaceFocus, focus},
                            {FaceDisabled, disabled.IsEmpty() ? normal : disabled}};
    for (size_t i = 0; i < std::size(states); ++i) {
        const State& state = states[i];
        if (state.file.IsEmpty())
            continue;
        auto sameAsThis = [&](const State& other) {
            return other.file.path == state.file.path && other.file.factor == state.file.factor;
        };
        const State* first = std::find_if(states, states + i, sameAsThis);
        if (first != states + i) {
            m_faces[state.face] = std::addressof(OwnPicture(first->face));
            continue;
        }
        // A picture only the mouse-over shows waits for the mouse: a skin
        // change then reads only what its repaint shows.
        if (state.face == FaceOver && std::none_of(states + i + 1, std::end(states), sameAsThis))
            m_overFile = state.file;
        else
            LoadBitmapFileScaled(OwnPicture(state.face), state.file, false);
    }

    m_nDrawMode = std::max<short>(DrawNormal, std::min<short>(DrawTile, drawMode));
    m_nBorder = border;
    m_nFocusMargin = std::max<short>(0, focusMargin);

    if (!mask.IsEmpty()) {
        // A mask that cannot be read leaves the shape and size as they were.
        if (LoadBitmapFileScaled(m_bmpMask, mask, true)) {
            // The window owns a region it accepted; one it refused is ours to free.
            if (HRGN region = CreateRegionFromMask(m_bmpMask, RGB(255, 255, 255))) {
                if (::SetWindowRgn(m_hWnd, region, TRUE))
                    m_hClipRgn = region;
                else
                    ::DeleteObject(region);
            }
            if (m_nDrawMode == DrawNormal) {
                SIZE size = m_bmpMask.GetSize();
                ResizeTo(size);
            }
        }
    } else if (!m_bmpNormal.IsNull()) {
        // Without a normal picture the face colour is drawn at the current size.
        SIZE size = m_bmpNormal.GetSize();
        ResizeTo(size);
    }
    if (m_hWnd)
        Invalidate();
}

void CxSkinButton::ResizeTo(SIZE size)
{
    // A skin change mostly keeps every button's size, and a resize that
    // changes nothing still costs a round trip to the window server.
    const RECT now = GetWindowRect();
    if (now.right - now.left == size.cx && now.bottom - now.top == size.cy)
        return;
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CxSkinButton::SetToolTipText(const CString& text)
{
    m_strToolTip = text;
    m_bToolTipWanted = true;
    if (m_toolTip) {
        TOOLINFOW tool = ButtonTool(m_hWnd, m_strToolTip);
        ::SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The tooltip window is made when the mouse first comes over the button, not
// when its text is set: a top-level window costs about ten milliseconds to
// create under Wine, and a skinned window sets the texts of all its buttons
// before it is first shown.
void CxSkinButton::CreateToolTipIfWanted()
{
    if (!m_toolTip.IsNull() || !m_bToolTipWanted)
        return;
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&classes);
    m_toolTip.Attach(::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr));
    if (m_toolTip.IsNull()) {
        m_bToolTipWanted = false;  // not tried again on every move
        return;
    }
    TOOLINFOW tool = ButtonTool(m_hWnd, m_strToolTip);
    ::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_toolTip, TTM_ACTIVATE, TRUE, 0);
}

void CxSkinButton::RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!m_toolTip)
        return;
    MSG msg{m_hWnd, message, wParam, lParam, 0, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}};
    ::SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

bool CxSkinButton::IsPointOverSelf(LPARAM clientPoint) const
{
    POINT point{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    ::ClientToScreen(m_hWnd, &point);
    return ::WindowFromPoint(point) == m_hWnd;
}

void CxSkinButton::DrawBitmap(HDC dc, const CBitmap& bitmap, const RECT& rect) const
{
    if (bitmap.IsNull())
        return;
    const SIZE size = bitmap.GetSize();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    CMemoryDC source(dc);
    CSelectObject selectPicture(source, bitmap);

    if (m_nDrawMode == DrawTile) {
        if (size.cx <= 0 || size.cy <= 0)
            return;
        for (int y = rect.top; y < rect.bottom; y += size.cy)
            for (int x = rect.left; x < rect.right; x += size.cx)
                ::BitBlt(dc, x, y, std::min<int>(size.cx, rect.right - x), std::min<int>(size.cy, rect.bottom - y),
                         source, 0, 0, SRCCOPY);
        return;
    }

    const bool stretch = m_nDrawMode == DrawStretch;
    if (m_bmpMask.IsNull()) {
        if (stretch) {
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchBlt(dc, rect.left, rect.top, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
        } else {
            ::BitBlt(dc, rect.left, rect.top, std::min<int>(width, size.cx), std::min<int>(height, size.cy), source,
                     0, 0, SRCCOPY);
        }
        return;
    }

    // picture XOR, mask AND, picture XOR over a copy of the background:
    // white mask pixels give the background back, black ones the picture.
    const SIZE maskSize = m_bmpMask.GetSize();
    CMemoryDC maskDC(dc);
    CSelectObject selectMask(maskDC, m_bmpMask);
    CMemoryDC work(dc);
    CBitmap workBitmap;
    if (!workBitmap.CreateCompatibleBitmap(dc, width, height))
        return;
    CSelectObject selectWork(work, workBitmap);
    ::BitBlt(work, 0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
    struct Step {
        HDC from;
        SIZE size;
        DWORD rop;
    };
    const Step steps[] = {{source, size, SRCINVERT}, {maskDC, maskSize, SRCAND}, {source, size, SRCINVERT}};
    if (stretch)
        ::SetStretchBltMode(work, COLORONCOLOR);
    for (const Step& step : steps) {
        if (stretch)
            ::StretchBlt(work, 0, 0, width, height, step.from, 0, 0, step.size.cx, step.size.cy, step.rop);
        else
            ::BitBlt(work, 0, 0, std::min<int>(width, step.size.cx), std::min<int>(height, step.size.cy), step.from,
                     0, 0, step.rop);
    }
    ::BitBlt(dc, rect.left, rect.top, width, height, work, 0, 0, SRCCOPY);
}

void CxSkinButton::DrawItem(DRAWITEMSTRUCT* item)
{
    // While pressed, the pushed look follows the pointer in and out.
    POINT cursor;
    if (m_bPressed && ::GetCapture() == m_hWnd && ::GetCursorPos(&cursor)) {
        const bool pushed = (GetState() & BST_PUSHED) != 0;
        const bool over = ::WindowFromPoint(cursor) == m_hWnd;
        if (over && !pushed) {
            SetState(TRUE);
            return;
        }
        if (!over && pushed) {
            SetState(FALSE);
            return;
        }
    }

    HDC dc = item->hDC;
    const RECT& rect = item->rcItem;
    const CString text = GetWindowText();
    RECT textRect = rect;
    textRect.left += m_nFocusMargin + 2;
    textRect.right -= m_nFocusMargin + 2;
    ::SetBkMode(dc, TRANSPARENT);

    auto fillFace = [&] { ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE)); };

    if (item->itemState & ODS_DISABLED) {
        const CBitmap& disabled = *m_faces[FaceDisabled];
        if (disabled.IsNull())
            fillFace();
        else
            DrawBitmap(dc, disabled, rect);
        if (m_nBorder)
            ::DrawEdge(dc, const_cast<RECT*>(&rect), EDGE_RAISED, BF_RECT);
        // Embossed: highlight first, grey text one pixel up and left.
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawTextW(dc, text, -1, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        ::OffsetRect(&textRect, -1, -1);
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    } else {
        UINT edge;
        if ((item->itemState & ODS_SELECTED) || m_bChecked) {
            const CBitmap& down = *m_faces[FaceDown];
            if (down.IsNull())
                fillFace();
            else
                DrawBitmap(dc, down, rect);
            ::OffsetRect(&textRect, 1, 1);
            edge = EDGE_SUNKEN;
        } else {
            const CBitmap& over = *m_faces[FaceOver];
            const CBitmap& focus = *m_faces[FaceFocus];
            if (m_bmpNormal.IsNull())
                fillFace();
            else if (m_bHovering && !over.IsNull())
                DrawBitmap(dc, over, rect);
            else if ((item->itemState & ODS_FOCUS) && !focus.IsNull())
                DrawBitmap(dc, focus, rect);
            else
                DrawBitmap(dc, m_bmpNormal, rect);
            edge = EDGE_RAISED;
        }
        if (m_nBorder)
            ::DrawEdge(dc, const_cast<RECT*>(&rect), edge, BF_RECT);
        if ((item->itemState & ODS_FOCUS) && m_nFocusMargin > 0) {
            RECT focusRect = rect;
            ::InflateRect(&focusRect, -m_nFocusMargin, -m_nFocusMargin);
            ::DrawFocusRect(dc, &focusRect);
        }
        ::SetTextColor(dc, m_crText);
    }
    ::DrawTextW(dc, text, -1, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

LRESULT CxSkinButton::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

// The hand over this button only: the class cursor is shared by every button.
BOOL CxSkinButton::OnSetCursor(HWND window, UINT hitTest, UINT)
{
    if (window != m_hWnd || hitTest != HTCLIENT)
        return static_cast<BOOL>(Default());
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
}

LRESULT CxSkinButton::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    CreateToolTipIfWanted();
    RelayToToolTip(WM_MOUSEMOVE, wParam, lParam);
    if (m_bPressed && ::GetCapture() == m_hWnd) {
        const bool over = IsPointOverSelf(lParam);
        if (over != ((GetState() & BST_PUSHED) != 0)) {
            SetState(over);
            Invalidate();
        }
    } else if (!m_bHovering) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&track)) {
            ReadOverPicture();
            m_bHovering = true;
            Invalidate();
        }
    }
    return Default();
}

LRESULT CxSkinButton::OnMouseLeave(WPARAM, LPARAM)
{
    m_bHovering = false;
    Invalidate(TRUE);
    return 0;
}

LRESULT CxSkinButton::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    RelayToToolTip(WM_LBUTTONDOWN, wParam, lParam);
    if (m_bHovering) {
        TRACKMOUSEEVENT track{sizeof(track), TME_CANCEL | TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&track))
            m_bHovering = false;
    }
    LRESULT result = Default();
    m_bPressed = true;
    return result;
}

LRESULT CxSkinButton::OnLButtonUp(WPARAM wParam, LPARAM lParam)
{
    if (m_nKind != KindPushButton && IsPointOverSelf(lParam))
        SendMessage(BM_SETCHECK, m_nKind == KindCheckBox ? !m_bChecked : TRUE);
    RelayToToolTip(WM_LBUTTONUP, wParam, lParam);
    m_bPressed = false;
    return Default();
}

LRESULT CxSkinButton::OnLButtonDblClk(WPARAM wParam, LPARAM lParam)
{
    // A double click counts as a second press.
    SendMessage(WM_LBUTTONDOWN, wParam, lParam);
    return 0;
}

LRESULT CxSkinButton::OnKeyDown(WPARAM wParam, LPARAM)
{
    if (wParam == VK_SPACE && m_nKind != KindPushButton)
        SendMessage(BM_SETCHECK, m_nKind == KindCheckBox ? !m_bChecked : TRUE);
    return Default();
}

LRESULT CxSkinButton::OnKillFocus(WPARAM, LPARAM)
{
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
        m_bPressed = false;
    }
    return Default();
}

LRESULT CxSkinButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    m_bChecked = wParam != 0 && m_nKind != KindPushButton;
    if (m_bChecked && m_nKind == KindRadioButton) {
        // Walk the dialog group round to this button. The walk skips hidden
        // and disabled controls, so it also stops where it first came back to.
        HWND parent = GetParent();
        HWND first = ::GetNextDlgGroupItem(parent, m_hWnd, FALSE);
        HWND other = first;
        for (int guard = 0; other && other != m_hWnd && guard < 1000; ++guard) {
            ::PostMessageW(other, WM_SKINBUTTON_UNCHECK, 0, 0);
            other = ::GetNextDlgGroupItem(parent, other, FALSE);
            if (other == first)
                break;
        }
    }
    Invalidate();
    return 0;
}

LRESULT CxSkinButton::OnGetCheck(WPARAM, LPARAM) { return m_bChecked ? BST_CHECKED : BST_UNCHECKED; }

LRESULT CxSkinButton::OnUncheck(WPARAM, LPARAM)
{
    if (m_bChecked) {
        m_bChecked = false;
        Invalidate();
    }
    return 0;
}
