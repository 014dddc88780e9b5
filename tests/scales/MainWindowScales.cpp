// The main window at the scale of a row of the scale table: its size from its
// template at that DPI, each title button on its picture, the background drawn
// as the set has it, the rounded corner and the drag band scaled, and a move
// to a monitor of another scale.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/OrvynMainApp.h"
#include "core/SkinPaths.h"
#include "framework/Dpi.h"
#include "mainwnd/OrvynMainDlg.h"
#include "res/resource.h"
#include "tests/browser/FakeWebBrowser.h"
#include "tests/scales/ScaleTable.h"
#include "tests/support/ScaleCases.h"
#include "tests/support/TestSupport.h"

namespace {

class CMainDlgProbe : public COrvynMainDlg {
public:
    using COrvynMainDlg::m_face;
};

RECT ClientRectOf(HWND parent, HWND child)
{
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE PictureSize(const CPictureFile& file)
{
    CBitmap picture;
    return LoadBitmapFileScaled(picture, file, false) ? picture.GetSize() : SIZE{};
}

std::string Describe(SIZE size) { return std::to_string(size.cx) + "x" + std::to_string(size.cy); }

// The window at `dpi`: its pictures from the set that serves it.
void ExpectDressedAt(CMainDlgProbe& dlg, UINT dpi, bool resampled)
{
    SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
    // The background covers the whole window, panel unfolded.
    const SIZE body = PictureSize(GetLoginBodyFile(dpi));
    const RECT client = dlg.GetClientRect();
    const int slack = resampled ? 1 : 0;  // a resampled picture is the 100 % one times the factor, rounded
    EXPECT_NEAR(client.right, body.cx, slack);
    EXPECT_NEAR(dlg.GetExpandedHeight() + ScaleForDpi(1, dpi), body.cy, slack);

    // Each title button takes its picture's size.
    const struct {
        UINT id;
        SkinPicture picture;
    } buttons[] = {{IDC_BTN_CLOSE, SkinPicture::Close}, {IDC_BTN_MINIMIZE, SkinPicture::Minimise}};
    for (const auto& button : buttons) {
        const RECT r = ClientRectOf(dlg.m_hWnd, dlg.GetDlgItem(static_cast<int>(button.id)));
        EXPECT_EQ(Describe(SIZE{r.right - r.left, r.bottom - r.top}),
                  Describe(PictureSize(GetSkinPictureFile(L"TypeA", button.picture, false, dpi))))
            << "button " << button.id;
    }

    // The rounded outline: its corner cuts as much off the first row as a
    // corner of 4 pixels scaled does.
    CRgn region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, region), ERROR);
    const int corner = ScaleForDpi(4, dpi);
    CRgn expected(::CreateRoundRectRgn(0, 0, client.right, client.bottom, corner, corner));
    int cut = 0, expectedCut = 0;
    for (int x = 0; x < corner; ++x) {
        cut += ::PtInRegion(region, x, 0) ? 0 : 1;
        expectedCut += ::PtInRegion(expected, x, 0) ? 0 : 1;
    }
    EXPECT_EQ(cut, expectedCut);
    EXPECT_GT(cut, 0);

    // The drag band: its last row moves the window, the row below does not.
    const int band = ScaleForDpi(COrvynMainDlg::kCaptionBand, dpi);
    for (const auto& row : {std::pair<int, const wchar_t*>{band - 1, IDC_SIZEALL}, {band, IDC_ARROW}}) {
        POINT at{client.right / 2, row.first};
        ::ClientToScreen(dlg.m_hWnd, &at);
        ::SetCursorPos(at.x, at.y);
        ::SendMessageW(dlg.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(dlg.m_hWnd),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, row.second)) << "row " << row.first;
    }
}

// The title band's background, where no control covers it, is the set's
// picture pixel for pixel: nothing resampled on the way.
void ExpectTitleBandAsRendered(CMainDlgProbe& dlg, UINT dpi)
{
    ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const scale_test::CClientCapture screen(dlg.m_hWnd);
    CBitmap body;
    ASSERT_TRUE(LoadBitmapFile(body, GetLoginBodyFile(dpi).path));
    SIZE size{};
    const std::vector<DWORD> pixels = testing_support::BitmapPixels(body, &size);
    std::vector<RECT> controls;
    for (HWND child = ::GetWindow(dlg.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child))
            controls.push_back(ClientRectOf(dlg.m_hWnd, child));
    const int corner = ScaleForDpi(4, dpi);
    int compared = 0, wrong = 0;
    std::string first;
    for (int y = corner; y < ScaleForDpi(COrvynMainDlg::kCaptionBand, dpi); ++y)
        for (int x = corner; x < std::min<int>(size.cx, screen.Width()) - corner; ++x) {
            bool covered = false;
            for (const RECT& r : controls)
                covered = covered || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            if (covered)
                continue;
            ++compared;
            const DWORD want = pixels[static_cast<size_t>(y) * size.cx + x] & 0xFFFFFF;
            const COLORREF got = screen.Pixel(x, y);
            if ((static_cast<DWORD>(GetRValue(got)) << 16 | GetGValue(got) << 8 | GetBValue(got)) != want &&
                wrong++ == 0)
                first = "first at " + std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_GT(compared, size.cx * 4) << "too little of the title band compared";
    EXPECT_EQ(wrong, 0) << first;
}

}  // namespace

TEST(MainWindowScales, DISABLED_AtTheRowsScale)
{
    const scale_test::ScaleCase* row = scale_test::CurrentCase();
    ASSERT_NE(row, nullptr) << "started without a row of the scale table";
    ASSERT_EQ(GetScreenDpi(), row->dpi) << "the prefix did not start this child at the row's DPI";
    static COrvynMainApp app;
    app.PrepareControlHosting();
    CFakeBrowserRegistration fakes;
    ASSERT_TRUE(fakes.Registered());
    fakes.SetMovesThroughSite(true);
    auto dlg = std::make_unique<CMainDlgProbe>();
    app.m_pMainWnd = dlg.get();
    ASSERT_TRUE(dlg->Create(IDD_ORVYNMAIN_DIALOG));
    testing_support::PumpMessages();

    const bool resampledAtStart = !row->movedTo && row->factor != 1.0;
    ExpectDressedAt(*dlg, row->dpi, resampledAtStart);
    if (!resampledAtStart)
        ExpectTitleBandAsRendered(*dlg, row->dpi);

    if (row->movedTo) {
        const UINT from = row->dpi, to = row->movedTo;
        const RECT before = dlg->GetWindowRect();
        RECT suggested{before.left + 10, before.top + 5,
                       before.left + 10 + ::MulDiv(before.right - before.left, to, from),
                       before.top + 5 + ::MulDiv(before.bottom - before.top, to, from)};
        ::SendMessageW(dlg->m_hWnd, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        testing_support::PumpMessages();
        const RECT after = dlg->GetWindowRect();
        EXPECT_EQ(after.left, suggested.left);
        EXPECT_EQ(after.top, suggested.top);
        EXPECT_EQ(after.right, suggested.right);
        EXPECT_EQ(dlg->GetBackgroundPath(), GetLoginBodyFile(to).path);
        // Laid out by scaling, the window may be a pixel off the set's
        // measured size; the pictures are the new set's.
        ExpectDressedAt(*dlg, to, true);
    }
    dlg->DestroyWindow();
    app.m_pMainWnd = nullptr;
}
