// Window messages of the main program's own.
#pragma once

#include <windows.h>

// The tray icon's callback; lParam is the mouse message.
constexpr UINT WM_TRAYNOTIFY = WM_USER + 1;           // 0x401
// Re-apply the stored settings (the settings dialog's Apply).
constexpr UINT WM_SETTINGS_CHANGED = WM_USER + 2;     // 0x402
