// Window messages of the main program's own.
#pragma once

#include <windows.h>

// The tray icon's callback; lParam is the mouse message.
constexpr UINT WM_TRAYNOTIFY = WM_USER + 1;           // 0x401
// Re-apply the stored settings (the settings dialog's Apply).
constexpr UINT WM_SETTINGS_CHANGED = WM_USER + 2;     // 0x402
// Posted by a bitmap slider to its parent: wParam = control id, lParam = position.
constexpr UINT WM_SLIDER_MOVING = WM_USER + 0x24D1;   // 0x28D1, during a drag
constexpr UINT WM_SLIDER_MOVED = WM_USER + 0x24D2;    // 0x28D2, button up and keys
