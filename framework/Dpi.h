// Display scale: the DPI a window is drawn at, pixel lengths at that DPI,
// and which rendered picture set serves it.
//
// The program is per-monitor aware: a window's DPI is its monitor's, and it
// changes when the window moves to another monitor (WM_DPICHANGED). Every
// length the code fixes in pixels is a length at 96 DPI and goes through
// ScaleForDpi. Older systems (and Wine) have one DPI for the whole screen.
#pragma once

#include <windows.h>

constexpr UINT kDefaultDpi = 96;  // 100 %

// The window's DPI: GetDpiForWindow where the system has it, else the
// screen's LOGPIXELSY. Never 0.
UINT GetWindowDpi(HWND window) noexcept;
// The screen's DPI for a window that does not exist yet.
UINT GetScreenDpi() noexcept;

// A length of `pixels` at 96 DPI, at `dpi` (rounded, as MulDiv rounds).
inline int ScaleForDpi(int pixels, UINT dpi) noexcept
{
    return ::MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

// The picture sets rendered at build time, in percent of 96 DPI.
constexpr int kRenderedScales[] = {100, 125, 150, 175, 200};
// The set that serves a DPI: the smallest at or above it, so pictures are
// only ever reduced to fit; above the largest, the largest (scaled up).
int SkinScaleForDpi(UINT dpi) noexcept;
// The DPI a set was rendered for: 150 -> 144.
inline UINT DpiOfSkinScale(int scale) noexcept { return static_cast<UINT>(::MulDiv(scale, kDefaultDpi, 100)); }

// WM_DPICHANGED: the new DPI (wParam) and the rectangle the system suggests
// (lParam), which keeps the window's place in physical pixels.
inline UINT DpiChangedDpi(WPARAM wParam) noexcept { return HIWORD(wParam) ? HIWORD(wParam) : kDefaultDpi; }
inline RECT DpiChangedRect(LPARAM lParam) noexcept { return *reinterpret_cast<const RECT*>(lParam); }

// A dialog that lays itself out at a new DPI keeps the system (Windows 10
// 1703 and later) from moving and resizing its controls as well. No effect
// where the system does not scale dialogs.
void KeepDialogLayoutOurs(HWND dialog) noexcept;
