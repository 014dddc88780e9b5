// Drives the running program's tray icon and menus from outside, for review
// pictures (scripts/tray-screenshots).
//
// Usage: tray_poke tray           right click on the tray icon: the tray menu
//        tray_poke menu [N]       the menu button's menu, with sub-menu N open
//        tray_poke close          closes an open menu
//        tray_poke exit           "종료" from the tray menu
//        tray_poke where          prints the window's frame: x y width height
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "core/ProgramMessages.h"
#include "mainwnd/OrvynMainDlg.h"
#include "res/resource.h"

namespace {

void PressKey(WORD key)
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, input, sizeof(INPUT));
    ::Sleep(300);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    HWND window = ::FindWindowW(nullptr, L"틴더베일(베타)");
    if (!window || argc < 2)
        return 1;
    RECT frame{};
    ::GetWindowRect(window, &frame);
    const CString what = argv[1];
    if (what == L"tray") {
        // The menu's right edge comes to the cursor: put it beside the window.
        ::SetCursorPos(frame.right + 160, frame.top + 60);
        ::PostMessageW(window, WM_TRAYNOTIFY, COrvynMainDlg::kTrayIconId, WM_RBUTTONDOWN);
    } else if (what == L"menu") {
        RECT button{};
        ::GetWindowRect(::GetDlgItem(window, IDC_BTN_MENU), &button);
        ::SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        ::PostMessageW(window, WM_COMMAND, IDC_BTN_MENU, 0);
        ::Sleep(800);
        if (argc > 2) {
            // Down to the sub-menu, then open it.
            for (int i = 0, n = _wtoi(argv[2]); i <= n; ++i)
                PressKey(VK_DOWN);
            PressKey(VK_RIGHT);
        }
    } else if (what == L"close") {
        ::PostMessageW(window, WM_CANCELMODE, 0, 0);
    } else if (what == L"where") {
        std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    } else if (what == L"exit") {
        ::PostMessageW(window, WM_COMMAND, ID_TRAY_EXIT, 0);
    } else {
        return 1;
    }
    return 0;
}
