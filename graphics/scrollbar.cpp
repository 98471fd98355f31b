/*
 * Keeps a thumb position in track pixels and turns it into a content offset and back, while
 * presses, drags and wheel notches move the thumb and repaint the bar. CalcCoeffs derives the
 * thumb size, the steps and the inactive flag from the rectangle and extent, so it must run after
 * either changes. A move adjusts thumbpos, then hold limits it to the track, then Paint shows it.
 * A press goes to ProcessMouseDown first; when that returns 0 the owner can try OkDrag, which
 * starts the drag that ProcessDrag follows and ProcessDrop ends.
 */
#include "graphics/scrollbar.h"

#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/primitives.h"

#include <cmath>

namespace {

// Stock pictures of the two bars: thumb, track, whole bar while inactive,
// first arrow normal and pressed, second arrow normal and pressed.
struct BarPictures {
    int thumb, track, inactive, first, firstpressed, second, secondpressed;
};
constexpr BarPictures kVertical{20, 21, 22, 8, 9, 11, 12};
constexpr BarPictures kHorizontal{23, 24, 25, 17, 18, 14, 15};

} // namespace

BHScrollBar::BHScrollBar(bool v, int a1, int b1, int a2, int b2, int e)
    : x1(a1), y1(b1), x2(a2), y2(b2), extent(e), vertical(v)
{
    SetIncrement(10);
    CalcCoeffs();
}

void BHScrollBar::picture(int number, int a1, int b1, int a2, int b2)
{
    macApp->InterDrawPicture(getgrdevice(), number, a1, b1, a2, b2);
}

// Every move of the thumb ends here.
void BHScrollBar::hold()
{
    if (thumbpos < 0)
        thumbpos = 0;
    // Tested last, so the far end wins if the thumb is longer than the track.
    if (thumbpos + thumbsize > float(track()))
        thumbpos = float(track()) - thumbsize;
}

void BHScrollBar::CalcCoeffs()
{
    // Nothing to divide by: thumb and steps keep their old values until an extent is set.
    if (extent <= 0) {
        inactive = 1;
        return;
    }
    const int T = track();
    // The thumb takes the share of the track that the visible part takes of the content. A bar 16
    // thick and 232 long without a gap has T = 200; extent 464 gives a thumb of 100, extent 4640
    // one of 10. The product is formed in 64 bits so it cannot overflow.
    thumbsize = float(static_cast<long long>(T) * length()) / float(extent);
    if (thumbpos < 0)
        thumbpos = 0;
    // The steps depend on track and extent, so they are renewed with them.
    SetIncrement(increment);
    // Remembered because an enlarged thumb has less room to travel, and offsetat and SetThValue
    // must then use a different scale.
    minthumb = thumbsize < 20 ? 1 : 0;
    if (minthumb)
        thumbsize = 20;
    if (thumbpos + thumbsize > float(T))
        thumbpos = float(T) - thumbsize;
    // Reached when the content fits, or when the track is too short even for the smallest thumb.
    if (thumbsize >= float(T)) {
        inactive = 1;
        thumbpos = 0;
    } else {
        inactive = 0;
    }
}

void BHScrollBar::SetIncrement(int pixels)
{
    // Stored even without an extent, so that CalcCoeffs can work out the steps once there is one.
    increment = pixels;
    if (extent <= 0)
        return;
    const float T = float(track());
    arrowstep = float(pixels) * T / float(extent);
    // One visible length of content: the thumb's size before it is enlarged.
    pagestep = T * float(length()) / float(extent);
}

void BHScrollBar::SetViewSize(int e)
{
    // The thumb stays at its pixel position where it can, so the content offset changes: at T =
    // 200, position 50 means 116 for extent 464 but 232 for 928. Call SetThValue afterwards to
    // hold an offset.
    extent = e;
    CalcCoeffs();
}

void BHScrollBar::SetViewHeight(int e)
{
    SetViewSize(e);
    Paint();
}

void BHScrollBar::SetPosition(int a1, int b1, int a2, int b2)
{
    // The fraction must be taken from the old track, before the coordinates are replaced.
    const int T = track();
    const float fraction = T > 0 ? thumbpos / float(T) : 0.0f;
    x1 = a1, y1 = b1, x2 = a2, y2 = b2;
    thumbpos = fraction * float(track());
    CalcCoeffs();
}

void BHScrollBar::MoveTo(int x, int y)
{
    // The far corner moves first, while x1 and y1 still hold the old place.
    x2 += x - x1, y2 += y - y1;
    x1 = x, y1 = y;
}

int BHScrollBar::offsetat(float position) const
{
    const int T = track();
    double offset = 0;
    if (extent > 0 && T > 0 && position >= float(T) - thumbsize && !inactive) {
        // At the end of the track: the last page exactly, whatever single precision made of the steps.
        offset = double(extent - length());
    } else if (extent > 0 && T > 0) {
        if (minthumb) {
            // An enlarged thumb maps its travel, not the whole track, onto the scrollable content.
            // With T = 200, extent 4640 and length 232, position 90 of 180 gives half of 4408,
            // that is 2204.
            const double room = double(T) - double(thumbsize);
            offset = room != 0 ? double(position) / room * double(extent - length()) : 0;
        } else {
            offset = double(position) * double(extent) / double(T);
        }
    }
    const int o = int(std::trunc(offset));
    // Negative when the content is shorter than the bar.
    return o < 0 ? 0 : o;
}

void BHScrollBar::GetViewProperties(int* start, int* offset, int* shown) const
{
    *start = startcoord();
    *offset = offsetat(thumbpos);
    *shown = length();
}

void BHScrollBar::SetThValue(float offset)
{
    const int T = track();
    float position;
    if (minthumb) {
        const int rest = extent - length();
        if (rest == 0)
            return;
        position = offset * (float(T) - thumbsize) / float(rest);
    } else {
        if (extent == 0)
            return;
        position = offset * float(T) / float(extent);
    }
    // Single precision may land a hair short of the offset: step up to it.
    const int wanted = int(std::trunc(offset));
    // A position that converts to 115.99999 would report 115 instead of 116. The count is limited
    // because an offset past the last page can never be reached; hold then puts the thumb at the
    // end.
    for (int i = 0; i < 8 && offsetat(position) < wanted; ++i)
        position = std::nextafter(position, INFINITY);
    thumbpos = position;
    hold();
}

// ---------------------------------------------------------------- painting

void BHScrollBar::Paint()
{
    if (!visible)
        return;
    const BarPictures& p = vertical ? kVertical : kHorizontal;
    const int t = thickness(), g = gap();
    if (vertical) {
        const int s = sizebox ? 15 : 0;
        // Painted first so that the pictures land on top. It also leaves the pen and fill of the
        // vertical bar's device grey.
        setfillstyle(0, 0xB0B0B0);
        setcolor(0xB0B0B0);
        bar(x1, y2 - s - 8, x2, y2 - s);
    }
    if (inactive) {
        if (vertical)
            picture(p.inactive, x1, y1, x1 + 16, y2 - g);
        else
            picture(p.inactive, x1, y1, x2 - g, y2);
        return;
    }
    if (vertical) {
        // Inset by a fixed 16 pixels, while the arrows are as large as the bar is thick; they meet
        // exactly in a bar 16 thick. The thumb is drawn last, over the track.
        picture(p.track, x1, y1 + 16, x1 + 16, y2 - 16 - g);
        DrawOneArrow(x1, y1, t, 0, 0);
        DrawOneArrow(x1, y2 - t - g, t, 1, 0);
    } else {
        picture(p.track, x1 + 16, y1, x2 - 16 - g, y2);
        DrawOneArrow(x1, y1, t, 0, 0);
        DrawOneArrow(x2 - t - g, y1, t, 1, 0);
    }
    DrawThumb();
}

void BHScrollBar::DrawOneArrow(int x, int y, int size, char direction, char state)
{
    const BarPictures& p = vertical ? kVertical : kHorizontal;
    const int number = direction == 0 ? (state ? p.firstpressed : p.first) : (state ? p.secondpressed : p.second);
    picture(number, x, y, x + size, y + size);
}

void BHScrollBar::DrawThumb()
{
    if (inactive)
        return;
    const BarPictures& p = vertical ? kVertical : kHorizontal;
    // Both ends are truncated separately, and OkDrag does the same, so the area that can be
    // grabbed matches the one painted.
    const float lead = float(startcoord() + thickness()) + thumbpos;
    if (vertical)
        picture(p.thumb, x1, int(lead), x1 + thickness(), int(lead + thumbsize));
    else
        picture(p.thumb, int(lead), y1 + 1, int(lead + thumbsize), y1 + 17);
}

// ---------------------------------------------------------------- presses

char BHScrollBar::ProcessMouseDown(int x, int y)
{
    if (!visible || inactive)
        return 0;
    const int g = gap();
    const bool in = vertical ? x1 < x && x < x2 && y1 < y && y < y2 - g : x1 < x && x < x2 - g && y1 < y && y < y2;
    if (!in)
        return 0;
    dragging = 0;
    const int t = thickness(), T = track();
    const int along = vertical ? y : x;
    const int start = startcoord(), end = vertical ? y2 : x2;
    auto arrow = [&](char direction, bool canmove, float step, int ax, int ay) {
        // canmove was judged before this step, so a press on an arrow whose end is already reached
        // does not ask for repeats.
        if (canmove)
            maymouserepeat(0);
        // The thumb is moved and limited before events are performed, so code running there sees
        // the new offset.
        thumbpos += step;
        hold();
        DrawOneArrow(ax, ay, t, direction, 1);
        repaint();
        for (int i = 0; i < 3; ++i)
            macApp->PerformEvent(1);
        // The whole bar again: the arrow shows released.
        Paint();
        return 1;
    };
    if (along < start + t)
        return arrow(0, thumbpos > 0, -arrowstep, x1, y1);
    if (along > end - t - g)
        return arrow(1, thumbpos < float(T) - thumbsize, arrowstep, vertical ? x1 : x2 - t - g,
                     vertical ? y2 - t - g : y1);
    // The track: a page towards the press, until the thumb reaches it.
    const float lead = float(start + t) + thumbpos;
    // With start 0, t = 16 and thumbpos 50, a thumb of 100 covers 66 to 166. A press at 180 adds a
    // page of 100, and hold cuts 150 back to 100 on a track of 200.
    if (float(along) < lead || float(along) > lead + thumbsize) {
        maymouserepeat(4);
        thumbpos += float(along) < lead ? -pagestep : pagestep;
        hold();
        Paint();
        return 1;
    }
    return 0;
}

char BHScrollBar::OkDrag(int x, int y)
{
    if (!visible || inactive || !(x1 < x && x < x2 && y1 < y && y < y2))
        return 0;
    const float lead = float(startcoord() + thickness()) + thumbpos;
    const int from = int(lead), to = int(lead + thumbsize);
    const int along = vertical ? y : x;
    if (!(from < along && along < to))
        return 0;
    dragging = 1;
    grab = along - from;
    return 1;
}

char BHScrollBar::ProcessDrag(int, int position)
{
    if (inactive)
        return 0;
    if (dragging) {
        // Computed from the mouse position each time, so errors do not build up. A thumb edge at
        // 66 pressed at 70 gives grab 4; with start 0 and t = 16, the mouse at 90 gives thumbpos
        // 70 and an edge at 86.
        thumbpos = float(position - startcoord() - thickness() - grab);
        hold();
        Paint();
    }
    return char(dragging);
}

char BHScrollBar::ProcessDrop(int, int)
{
    // Tells the owner whether a drag was going; the thumb stays where the last ProcessDrag put it.
    const char was = char(dragging);
    dragging = 0;
    return was;
}

void BHScrollBar::ProcessPaging(char backward)
{
    // Does not look at visible, so a hidden bar can be paged too.
    thumbpos += backward ? -pagestep : pagestep;
    hold();
}

void BHScrollBar::HandWheelDelta(int delta)
{
    if (!visible)
        return;
    // With extent 464 and T = 200 an arrow step is about 4.31 track pixels, so delta 3 moves the
    // content about 30 pixels back.
    thumbpos -= float(delta) * arrowstep;
    hold();
    Paint();
}
