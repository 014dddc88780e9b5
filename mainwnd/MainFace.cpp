/*
 * Sets up the main window's title buttons, opacity slider and offline picture, and paints its
 * background. Bind attaches the controls; ApplySkin loads the slider and title-button pictures for
 * a skin at the scale SetDpi last set, and remembers that skin so a repeat call only resets the
 * slider. ListSkinPictures reports the files ApplySkin would read, and nothing for the remembered
 * skin. SetBackground keeps a scaled bitmap, which Paint copies to the window, reporting whether
 * its file still exists.
 */
#include "mainwnd/MainFace.h"

#include <shlwapi.h>

#include "core/SkinPaths.h"
#include "framework/Dpi.h"
#include "res/resource.h"

namespace {

// Member pointers into CMainFace, so ApplySkin and ListSkinPictures walk the same four buttons in
// the same order.
const struct {
    CxSkinButton CMainFace::*button;
    SkinPicture picture;
    const wchar_t* toolTip;
} kTitleButtons[] = {
    {&CMainFace::m_btnClose, SkinPicture::Close, L"닫기"},
    {&CMainFace::m_btnMinimize, SkinPicture::Minimise, L"최소화"},
    {&CMainFace::m_btnMenu, SkinPicture::Menu, L"메뉴"},
    {&CMainFace::m_btnQuick, SkinPicture::QuickPanel, L"퀵링크 설정"},
};

// The slider's pictures in a skin. The channel's hover picture is the
// slider's normal one.
struct SliderPictures {
    SliderPictures(const CString& skin, UINT dpi)
        : channel(GetSkinPictureFile(skin, SkinPicture::OpacityChannel, true, dpi)),
          channelActive(GetSkinPictureFile(skin, SkinPicture::OpacityChannel, false, dpi)),
          thumb(GetSkinPictureFile(skin, SkinPicture::OpacityThumb, false, dpi))
    {
    }
    CPictureFile channel, channelActive, thumb;
};

}  // namespace

void CMainFace::Bind(CDataExchange* dx)
{
    DDX_Control(dx, IDC_BTN_CLOSE, m_btnClose);
    DDX_Control(dx, IDC_BTN_MINIMIZE, m_btnMinimize);
    DDX_Control(dx, IDC_BTN_MENU, m_btnMenu);
    DDX_Control(dx, IDC_BTN_QUICK, m_btnQuick);
    DDX_Control(dx, IDC_SLIDER_OPACITY, m_sliderOpacity);
    DDX_Control(dx, IDC_IMG_OFFLINE, m_imgOffline);
}

// The same scale returns early and keeps the remembered skin, so the next ApplySkin for that skin
// reads no files.
void CMainFace::SetDpi(UINT dpi)
{
    if (dpi == m_nDpi)
        return;
    m_nDpi = dpi;
    // Every picture is read again, from the set of the new scale.
    m_strSkin.Empty();
}

void CMainFace::SkinOfflinePicture()
{
    const CPictureFile picture = GetSettingPictureFile(SettingPicture::Offline, false, m_nDpi);
    m_imgOffline.SetSkin(picture, picture);
}

void CMainFace::ListOfflinePicture(std::vector<CString>& paths) const
{
    paths.push_back(GetSettingPictureFile(SettingPicture::Offline, false, m_nDpi).path);
}

// The one-pixel shift is scaled like the pictures, so the controls stay on the skin art at any
// scale.
void CMainFace::NudgeControls()
{
    AfxMoveChildBy(m_sliderOpacity, ScaleForDpi(1, m_nDpi), 0);
    AfxMoveChildBy(m_btnMenu, ScaleForDpi(1, m_nDpi), 0);
}

void CMainFace::ApplySkin(const CString& skin, int opacity)
{
    // The pictures are read again only when the skin or the scale changes.
    if (skin != m_strSkin) {
        m_strSkin = skin;
        const SliderPictures slider(skin, m_nDpi);
        m_sliderOpacity.LoadChannelImages(slider.channel, slider.channelActive, false, 0xFF000000, 0, 0);
        m_sliderOpacity.LoadThumbImages(slider.thumb, slider.thumb, false, 0xFF000000, 0, 0);
        for (const auto& title : kTitleButtons) {
            CxSkinButton& button = this->*title.button;
            button.SetSkin(GetSkinPictureFile(skin, title.picture, false, m_nDpi),
                           GetSkinPictureFile(skin, title.picture, true, m_nDpi));
            button.SetToolTipText(title.toolTip);
        }
    }
    // These run on every call, pictures reloaded or not, so a new opacity always reaches the
    // slider.
    m_sliderOpacity.ShowFocusRectangle(false, false);
    m_sliderOpacity.SetLimits(kLeastOpacity, kOpaque, false);
    m_sliderOpacity.SetPosition(opacity);
}

// Lists nothing when the skin is already applied, matching ApplySkin's skip; it leaves m_strSkin
// unchanged, so the list can be made before ApplySkin is called.
void CMainFace::ListSkinPictures(const CString& skin, std::vector<CString>& paths) const
{
    if (skin == m_strSkin)
        return;
    const SliderPictures slider(skin, m_nDpi);
    paths.insert(paths.end(), {slider.channel.path, slider.channelActive.path, slider.thumb.path});
    // The buttons' mouse-over pictures wait for the mouse.
    for (const auto& title : kTitleButtons)
        paths.push_back(GetSkinPictureFile(skin, title.picture, false, m_nDpi).path);
}

void CMainFace::ShowLoginButtons(bool show)
{
    m_btnMenu.ShowWindow(show ? SW_SHOW : SW_HIDE);
    m_btnQuick.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Offline, the picture is raised above its siblings and the menu button hidden; a later
// ShowLoginButtons(true) shows the menu button again regardless.
void CMainFace::ShowOffline(bool offline)
{
    if (offline) {
        m_imgOffline.ShowWindow(SW_SHOW);
        m_imgOffline.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_btnMenu.ShowWindow(SW_HIDE);
    } else {
        m_imgOffline.ShowWindow(SW_HIDE);
        m_btnMenu.ShowWindow(SW_SHOW);
    }
}

void CMainFace::SetBackground(const CPictureFile& file)
{
    // Same path and factor with a bitmap in hand is a no-op; an earlier failed load left no
    // bitmap, so the same file is tried again.
    if (file.path == m_background.path && file.factor == m_background.factor && !m_backgroundPicture.IsNull())
        return;
    m_background = file;
    // A picture that cannot be read leaves nothing to draw, not the last one.
    CBitmap picture;
    LoadBitmapFileScaled(picture, file, false);
    m_backgroundPicture = std::move(picture);
}

void CMainFace::UpdateWindowRegion(HWND window, UINT dpi)
{
    RECT client{};
    ::GetClientRect(window, &client);
    // Corner size 4 is scaled with the window, keeping the rounding's proportion.
    const int corner = ScaleForDpi(4, dpi);
    HRGN region = ::CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, corner, corner);
    // The window owns the region from here on.
    if (region && !::SetWindowRgn(window, region, TRUE))
        ::DeleteObject(region);
}

bool CMainFace::Paint(HWND window)
{
    CPaintDC paint(window);
    RECT outer{};
    ::GetWindowRect(window, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;

    // The picture is kept, but the installation may have lost its file since:
    // an attribute query, not a read.
    const bool present = ::PathFileExistsW(m_background.path) != FALSE;

    // Drawn to an off-screen canvas first, then copied to the window in one blit.
    CMemoryDC canvas(paint);
    CMemoryDC picture(paint);
    CBitmap canvasBitmap;
    canvasBitmap.CreateCompatibleBitmap(paint, width, height);
    CSelectObject canvasSelection(canvas, canvasBitmap);
    {
        CSelectObject pictureSelection(picture, m_backgroundPicture);
        ::BitBlt(canvas, 0, 0, width, height, picture, 0, 0, SRCCOPY);
    }
    ::BitBlt(paint, 0, 0, width, height, canvas, 0, 0, SRCCOPY);
    // False tells the caller the background's file has gone; the kept picture is still painted
    // this time.
    return present;
}
