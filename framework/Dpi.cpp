/*
 * Finds the DPI of the screen or of a window, picks the rendered picture set for a DPI, and turns
 * off the system's own dialog rescaling. The two newer user32 functions are bound once each on
 * first use, and each caller copes when its function is absent.
 */
#include "framework/Dpi.h"

#include "framework/SystemFunction.h"

namespace {

// Declared by the SDK only for Windows 10 targets; bound at run time.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using SetDialogDpiChangeBehaviorFunction = BOOL(WINAPI*)(HWND, int mask, int values);
constexpr int kDialogDpiChangeDisableAll = 0x0001;  // DDC_DISABLE_ALL

}  // namespace

UINT GetScreenDpi() noexcept
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // No screen context or a failed query gives 0, which becomes 96, so the result is never 0.
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

UINT GetWindowDpi(HWND window) noexcept
{
    static const auto getDpiForWindow =
        BindSystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
    if (getDpiForWindow && window)
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    return GetScreenDpi();
}

int SkinScaleForDpi(UINT dpi) noexcept
{
    // Example: at 120 DPI, 100 gives 96 (too small), 125 gives 120, so 125 is chosen; at 240 DPI
    // none is large enough and 200 is returned.
    for (int scale : kRenderedScales)
        if (DpiOfSkinScale(scale) >= dpi)
            return scale;
    return kRenderedScales[sizeof(kRenderedScales) / sizeof(kRenderedScales[0]) - 1];
}

void KeepDialogLayoutOurs(HWND dialog) noexcept
{
    static const auto setBehavior =
        BindSystemFunction<SetDialogDpiChangeBehaviorFunction>(L"user32.dll", "SetDialogDpiChangeBehavior");
    if (setBehavior && dialog)
        setBehavior(dialog, kDialogDpiChangeDisableAll, kDialogDpiChangeDisableAll);
}
