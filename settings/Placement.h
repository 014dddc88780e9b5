// Where the settings dialog goes beside the main window.
#pragma once

#include <windows.h>

// Left of the owner, two pixels apart; to its right when an owner that starts
// right of the screen's left edge leaves no room on the left. A dialog that
// would then not lie within the work area moves inside it: right of the owner
// where that fits, else left of it, and clamped as the last resort.
// The gap is two pixels at 100 %; a dialog at another scale passes its own.
POINT PlaceBesideOwner(const RECT& owner, SIZE dialog, const RECT& workArea, int gap = 2);
