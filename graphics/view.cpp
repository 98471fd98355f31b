/*
 * Passes mouse input to two scroll bars and redraws the content at the offsets they report. The
 * view stores no offset itself: Paint reads both back from the bars each time, so a handler only
 * has to change a bar and call Paint. A thumb drag runs through MouseOkDrag, ProcessDrag and
 * ProcessDrop, which share bardragging; while it is set, Paint requests the full content even when
 * called with 0.
 */
#include "graphics/view.h"

#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

BHView::BHView(int px, int py, int w, int h)
    : x(px), y(py), width(w), height(h),
      vbar(std::make_unique<BHHScrollBar>(px + w, py - 1, px + w + 16, py + h + 1, 800)),
      hbar(std::make_unique<BHWScrollBar>(px - 1, py + h, px + w + 2, py + h + 16, 1000))
{
}

BHView::~BHView() = default;

char BHView::MouseOkDrag(int px, int py)
{
    if (!visible)
        return 0;
    bardragging = 0;
    return vbar->OkDrag(px, py) || hbar->OkDrag(px, py) ? 1 : 0;
}

char BHView::ProcessDrag(int x0, int y0, int px, int py)
{
    if (hbar->ProcessDrag(x0, px) || vbar->ProcessDrag(y0, py)) {
        bardragging = 1;
        Paint(0);
        return 1;
    }
    return 0;
}

char BHView::ProcessDrop(int x0, int y0, int px, int py)
{
    bardragging = 0;
    // Both bars get the drop before either result is tested; a direct || would skip the vertical
    // bar whenever the horizontal one answered.
    const bool h = hbar->ProcessDrop(x0, px) != 0;
    const bool v = vbar->ProcessDrop(y0, py) != 0;
    if (h || v) {
        Paint(0);
        return 1;
    }
    return 0;
}

void BHView::PaintComponent(int px, int py, int, int, int scrollX, int scrollY, char full)
{
    // A test picture in content coordinates.
    setcolor(full ? 0x000000 : 0x0000FF);
    setfillstyle(0, full ? 0xB0B0B0 : 0x00007F);
    // With px 100 and scrollX 50, ox is 50, so the square's left side lands at 60, outside the
    // rectangle, and the clip in Paint cuts it.
    const int ox = px - scrollX, oy = py - scrollY;
    bar(ox + 10, oy + 10, ox + 130, oy + 130);
    circle(ox + 300, oy + 300, 200);
    circle(ox + 800, oy + 800, 400);
}

char BHView::ProcessClick(int px, int py)
{
    if (!visible)
        return 0;
    if (hbar->ProcessMouseDown(px, py) || vbar->ProcessMouseDown(px, py)) {
        Paint(0);
        return 1;
    }
    return 0;
}

void BHView::Paint(char full)
{
    if (!visible)
        return;
    vbar->Paint();
    hbar->Paint();
    setfillstyle(0, 0xFFFFFF);
    setcolor(greyframe ? 0xB0B0B0 : 0xFFFFFF);
    bar(x - 1, y - 1, x + width + 1, y + height + 1);
    int start = 0, scrollX = 0, scrollY = 0, shown = 0;
    hbar->GetViewProperties(&start, &scrollX, &shown);
    vbar->GetViewProperties(&start, &scrollY, &shown);
    {
        ClipScope clip(x, y, x + width, y + height);
        PaintComponent(x, y, width, height, scrollX, scrollY, full || bardragging);
    }
    // Drawn after the clip scope has closed, since this corner lies outside the content rectangle.
    if (cornerplacard)
        MyDrawPlacard(x + width, y + height, x + width + 16, y + height + 16, 0);
}

void BHView::SetViewSize(int w, int h)
{
    hbar->SetViewSize(w);
    vbar->SetViewSize(h);
}

void BHView::SetPositionAndSize(int px, int py, int w, int h)
{
    x = px, y = py, width = w, height = h;
    // The same offsets as in the constructor; change both together.
    vbar->SetPosition(x + width, y - 1, x + width + 16, y + height + 1);
    hbar->SetPosition(x - 1, y + height, x + width + 2, y + height + 16);
}

void BHView::SetHorzScrollBarVisible(char on) { hbar->visible = on; }

char BHView::MouseWheel(int px, int py, int delta)
{
    // The vertical bar's 16 pixels count as part of the view, the horizontal bar's strip does not.
    if (!(x < px && px < x + width + 16 && y < py && py < y + height))
        return 0;
    vbar->HandWheelDelta(delta);
    Paint(0);
    return 1;
}
