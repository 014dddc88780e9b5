// Small platform helpers used throughout the program.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "framework/CString.h"

// An information box with the program caption, owned by the main window.
void ShowInfoMessage(const CString& text);
// True when any network connection is up.
bool IsNetworkUp();
// Readies IsNetworkUp's first call in the background.
void PrepareNetworkCheck();
// Tests replace the platform's answer (Wine always reports a network); null
// puts the platform's query back. Returns the probe it replaced.
using NetworkProbe = bool (*)();
NetworkProbe SetNetworkProbe(NetworkProbe probe);
// The shell's tray call. The icon and tip the tray shows cannot be read back
// from the shell, so tests put a recorder in its place; null puts the shell's
// back. Returns the one it replaced.
using TrayNotifier = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);
TrayNotifier SetTrayNotifier(TrayNotifier notifier);
BOOL NotifyTray(DWORD message, NOTIFYICONDATAW* data);
// Makes the window translucent (alpha 0..255); false when the platform can't.
bool SetWindowAlpha(HWND window, BYTE alpha);
