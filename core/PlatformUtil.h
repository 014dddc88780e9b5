// Small platform helpers used throughout the program.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// An information box with the program caption, owned by the main window.
void ShowInfoMessage(const CString& text);
// True when any network connection is up.
bool IsNetworkUp();
// Makes the window translucent (alpha 0..255); false when the platform can't.
bool SetWindowAlpha(HWND window, BYTE alpha);
