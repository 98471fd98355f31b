// The drawn scroll bars: BHHScrollBar runs along y (vertical), BHWScrollBar
// along x (horizontal). A bar paints itself with the primitives and the stock
// pictures on whatever device is current, keeps its thumb in track pixels
// and converts it to a scroll offset in content pixels and back. Owners
// create bars as plain members, forward presses, drags, wheel notches and
// page keys, and ask for the offset whenever they paint their content.
//
// Along the bar: thickness t (x2 - x1 for the vertical bar), length L (its
// visible extent), a 16-pixel gap g at the far end when it leaves room for a
// size box, and the track of length T = L - 2t - g between the two arrows.
#pragma once

class BHScrollBar {
public:
    // --- the fields, in order ---
    int x1, y1, x2, y2;
    int extent;          // content size along the bar; 0: nothing to scroll
    int dragging = 0;    // a thumb drag is going
    int grab = 0;        // from the thumb's leading edge to where the drag began
    float thumbpos = 0;  // from the start of the track to the thumb's leading edge
    float thumbsize = 30;
    int increment = 10;  // content pixels per arrow press and wheel notch
    float arrowstep = 0, pagestep = 0;  // in track pixels
    char inactive = 0;   // the content fits: one plain picture, no presses
    char sizebox = 0;    // leave the 16-pixel gap at the far end
    char minthumb = 0;   // the thumb was enlarged to 20 pixels
    char visible = 1;    // owners set it; a hidden bar neither paints nor reacts

    void Paint();
    // direction 0 the first arrow (up or left), 1 the second; state 1 pressed.
    void DrawOneArrow(int x, int y, int size, char direction, char state);
    void DrawThumb();
    void CalcCoeffs();
    void SetIncrement(int pixels);
    // Sets the extent without painting; SetViewHeight paints too.
    void SetViewSize(int extent);
    void SetViewHeight(int extent);
    // Moves and resizes the bar, keeping the thumb's fraction of the track.
    void SetPosition(int x1, int y1, int x2, int y2);
    // Moves the top-left corner, keeping the size; nothing is recomputed.
    void MoveTo(int x, int y);
    // The bar's start coordinate along its axis, the scroll offset (never
    // negative) and the visible extent L.
    void GetViewProperties(int* start, int* offset, int* visible) const;
    // Places the thumb so that the offset reported is the given one; no painting.
    void SetThValue(float offset);
    // 1 when the press scrolled (an arrow or a page); 0 on the thumb (see OkDrag),
    // outside the bar, in the size-box gap, or when hidden or inactive.
    char ProcessMouseDown(int x, int y);
    // 1 and a thumb drag begins when (x, y) lies on the thumb.
    char OkDrag(int x, int y);
    // Positions along the bar's axis: where the drag began and where the mouse is.
    char ProcessDrag(int start, int position);
    char ProcessDrop(int start, int position);
    // One page towards the start (backward) or the end; no painting.
    void ProcessPaging(char backward);
    // delta arrow steps, towards the start for a positive delta; paints.
    void HandWheelDelta(int delta);

protected:
    BHScrollBar(bool vertical, int x1, int y1, int x2, int y2, int extent);

private:
    int thickness() const { return vertical ? x2 - x1 : y2 - y1; }
    int length() const { return vertical ? y2 - y1 : x2 - x1; }
    int gap() const { return sizebox ? 16 : 0; }
    int track() const { return length() - 2 * thickness() - gap(); }
    int startcoord() const { return vertical ? y1 : x1; }
    void hold();
    int offsetat(float position) const;
    void picture(int number, int a1, int b1, int a2, int b2);

    bool vertical;
};

// The vertical bar.
class BHHScrollBar : public BHScrollBar {
public:
    BHHScrollBar(int x1, int y1, int x2, int y2, int extent) : BHScrollBar(true, x1, y1, x2, y2, extent) {}
};

// The horizontal bar.
class BHWScrollBar : public BHScrollBar {
public:
    BHWScrollBar(int x1, int y1, int x2, int y2, int extent) : BHScrollBar(false, x1, y1, x2, y2, extent) {}
};
