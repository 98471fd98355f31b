// Where a window opens on the screen: the one rule of the graph windows and
// the dialogs, as plain arithmetic on frame rectangles (title bar included,
// right and bottom excluded).
#pragma once

#include "graphics/image16.h"

#include <vector>

// A window already on the screen, as the placement sees it.
struct ShownWindow {
    enum Kind {
        Layout,  // where the start-up layout put it: may be covered
        Opened,  // opened later: covered only when the screen is full
        Keep,    // the main and the cluster window: covered only when nothing else is left
    };
    GrRect r;
    Kind kind = Layout;
};

// Where a window of want's size opens in area. At want (moved inside the
// area) when that covers none of the shown windows; else at the place of the
// area that hides least of them, Keep windows weighing most and Opened ones
// next, touching fewest and nearest want; never starting at another's corner.
// When every such place would hide much of an Opened or a Keep window, the
// screen is full: the window cascades, 30 pixels below and right of an Opened
// one (the later in the list the better), hiding the fewest title bars.
GrRect placewindow(const GrRect& area, const GrRect& want, const std::vector<ShownWindow>& shown);
