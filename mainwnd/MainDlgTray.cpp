// The main window's tray icon and its menus.
#include "mainwnd/OrvynMainDlg.h"

// Filled in by the tray work: until then the program runs without a tray icon.
void COrvynMainDlg::RefreshTrayIcon() {}
