// Where the settings dialog goes beside the main window.
#pragma once

#include <windows.h>

// Left of the owner, two pixels apart; to its right when an owner that starts
// right of the screen's left edge leaves no room on the left. A dialog that
// would then not lie within the work area moves inside it: right of the owner
// where that fits, else left of it, and clamped as the last resort.
POINT PlaceBesideOwner(const RECT& owner, SIZE dialog, const RECT& workArea);
