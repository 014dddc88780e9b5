// Shows the real settings dialog, one page after the other, and saves each
// as a 24-bit BMP in the current folder (general.bmp, quicklinks.bmp). Run by
// screenshots.sh from a folder laid out as an installation.
#include <windows.h>

#include <vector>

#include "framework/Gdi.h"
#include "res/resource.h"
#include "settings/SettingDlg.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Captures the window's client area into a 24-bit DIB section and writes it out as a BMP: the file
// header, the info header, then the section's rows as they are. Returns false when the section,
// the file or any write fails.
bool SaveClientAsBmp(HWND window, const wchar_t* path)
{
    RECT client{};
    ::GetClientRect(window, &client);
    // The client rectangle starts at 0,0, so its right and bottom are the width and height.
    const int width = client.right;
    const int height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as a BMP file keeps its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The section owns the pixel memory that bits points to, and those bytes go to the file
    // unchanged.
    CBitmap shot(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (shot.IsNull())
        return false;
    {
        // The scope releases the selection and both DCs before the pixels are read from the
        // section.
        CMemoryDC memory(nullptr);
        CSelectObject select(memory, shot);
        CClientDC dc(window);
        ::BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    }
    ::GdiFlush();
    // Rows are padded to four bytes, as a DIB keeps them: a width of 402 gives 1206 bytes, rounded
    // up to 1208.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // A 24-bit BI_RGB picture has no colour table, so the pixels start right after the two
    // headers.
    file.bfOffBits = sizeof(file) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + size;
    info.bmiHeader.biSizeImage = size;
    HANDLE out = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(out, &file, sizeof(file), &written, nullptr) &&
                    ::WriteFile(out, &info.bmiHeader, sizeof(BITMAPINFOHEADER), &written, nullptr) &&
                    ::WriteFile(out, bits, size, &written, nullptr);
    ::CloseHandle(out);
    return ok;
}

}  // namespace

int main()
{
    CSettingDlg dialog;
    // With no owner window, the placement comes from these bounds, given as left, top, right,
    // bottom.
    dialog.SetOwnerRect(440, 20, 596, 436);
    bool saved = true;
    // Checks the tab's radio and sends the notification a click would send, pumps until the page
    // switch settles, then repaints the whole dialog, children included, before capturing it.
    auto show = [&](int tab, const wchar_t* path) {
        ::SendMessageW(::GetDlgItem(dialog.m_hWnd, tab), BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(tab, BN_CLICKED), 0);
        testing_support::PumpMessages();
        ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // Stays false once any capture has failed.
        saved = SaveClientAsBmp(dialog.m_hWnd, path) && saved;
    };
    // The first step does nothing, so the first capture waits one timer tick after the modal loop
    // starts.
    settings_test::CModalSteps steps(dialog, {[] {}, [&] { show(IDC_SET_TAB_GENERAL, L"general.bmp"); },
                                              [&] { show(IDC_SET_TAB_QUICKLINK, L"quicklinks.bmp"); },
                                              [&] { ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDC_SET_CANCEL, 0); }});
    dialog.DoModal();
    // Succeeds only if both pictures were saved and all four steps ran before the dialog ended.
    return saved && steps.StepsRun() == 4 ? 0 : 1;
}
