// Pictures of the logged-in main window in every skin, with the panel folded,
// with the pointer over the close button, and with the panel open, for review
// (scripts/screenshots). The window hosts the fake browser, which reports a
// login cookie; each picture is copied off the screen into a BMP named
// <skin>-folded.bmp, <skin>-hover.bmp or <skin>-open.bmp.
//
// Usage: mainwnd_screenshots OUTDIR   (SKIN must lie beside this program)
#include <windows.h>

#include <cstdio>

#include "app/OrvynMainApp.h"
#include "core/Settings.h"
#include "mainwnd/OrvynMainDlg.h"
#include "res/resource.h"
#include "tests/browser/FakeWebBrowser.h"

COrvynMainApp theApp;

namespace {

// Lets the screen catch up with what the window drew.
void Settle(int rounds = 30)
{
    for (int round = 0; round < rounds; ++round) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(20);
    }
}

bool SaveWindowPicture(HWND window, const CString& path)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::GdiFlush();
    DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    DWORD size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + size;
    info.bmiHeader.biSizeImage = size;
    bool written = false;
    FILE* out = _wfopen(path, L"wb");
    if (out) {
        written = fwrite(&file, sizeof(file), 1, out) == 1 && fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
                  fwrite(bits, size, 1, out) == 1;
        fclose(out);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return written;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        fwprintf(stderr, L"usage: mainwnd_screenshots OUTDIR\n");
        return 2;
    }
    CString outDir(argv[1]);
    theApp.PrepareControlHosting();
    CFakeBrowserRegistration fakes;
    if (!fakes.Registered())
        return 1;
    fakes.SetMovesThroughSite(true);
    ::SetCurrentDirectoryW(GetProgramFolder());

    int failures = 0;
    const wchar_t* skins[] = {L"TypeA", L"TypeB", L"TypeC", L"TypeD", L"TypeE", L"TypeF", L"TypeG", L"TypeH"};
    for (const wchar_t* skin : skins) {
        WriteUserSetting(UserEnum_UserSetting::CurrentSkin, skin);
        COrvynMainDlg dlg;
        theApp.m_pMainWnd = &dlg;
        if (!dlg.Create(IDD_ORVYNMAIN_DIALOG))
            return 1;
        // A page stand-in: the fake's view is a plain white window.
        CFakeWebBrowser* fake = fakes.Last();
        ::SetClassLongPtrW(fake->view, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(::GetStockObject(WHITE_BRUSH)));
        ::InvalidateRect(fake->view, nullptr, TRUE);
        fake->CompleteDocument(L"a=1; kelvonetid=demo");
        ::SetForegroundWindow(dlg.m_hWnd);
        Settle();
        if (!SaveWindowPicture(dlg.m_hWnd, outDir + L"\\" + skin + L"-folded.bmp"))
            ++failures;
        // The close button's mouse-over picture, read as the pointer first
        // comes over it; taken before the tooltip's delay runs out.
        const HWND closeButton = dlg.GetDlgItem(IDC_BTN_CLOSE);
        RECT close{};
        ::GetWindowRect(closeButton, &close);
        ::SetCursorPos((close.left + close.right) / 2, (close.top + close.bottom) / 2);
        ::SendMessageW(closeButton, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        Settle(8);
        if (!SaveWindowPicture(dlg.m_hWnd, outDir + L"\\" + skin + L"-hover.bmp"))
            ++failures;
        ::SetCursorPos(0, 0);
        dlg.ExpandQuickLinkPanel(true);
        Settle();
        if (!SaveWindowPicture(dlg.m_hWnd, outDir + L"\\" + skin + L"-open.bmp"))
            ++failures;
        dlg.DestroyWindow();
        theApp.m_pMainWnd = nullptr;
    }
    ::DeleteFileW(GetProgramFolder() + L"\\OrvynMain.ini");
    return failures;
}
