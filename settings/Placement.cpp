#include "settings/Placement.h"

#include <algorithm>

namespace {

bool FitsBetween(int start, int length, int low, int high) { return start >= low && start + length <= high; }

}  // namespace

POINT PlaceBesideOwner(const RECT& owner, SIZE dialog, const RECT& workArea, int gap)
{
    POINT at{owner.left - dialog.cx - gap, owner.top};
    if (owner.left > 0 && at.x < 0)
        at.x = owner.right + gap;

    // An owner at the screen's edge would put the dialog off the screen; it
    // runs modally with the owner disabled, so the program would look frozen.
    if (!FitsBetween(at.x, dialog.cx, workArea.left, workArea.right)) {
        const int right = owner.right + gap;
        const int left = owner.left - dialog.cx - gap;
        if (FitsBetween(right, dialog.cx, workArea.left, workArea.right))
            at.x = right;
        else if (FitsBetween(left, dialog.cx, workArea.left, workArea.right))
            at.x = left;
        else
            at.x = std::max<int>(workArea.left, std::min<int>(at.x, workArea.right - dialog.cx));
    }
    if (!FitsBetween(at.y, dialog.cy, workArea.top, workArea.bottom))
        at.y = std::max<int>(workArea.top, std::min<int>(at.y, workArea.bottom - dialog.cy));
    return at;
}
