/*
 * Maps a value onto a pixel track and back again. ThumbCentre turns the value into the thumb's
 * position, which both painting and hit tests use. A press on the thumb makes OkDrag set dragging
 * and grab, ProcessDrag then turns pointer positions back into values, and ProcessDrop ends the
 * drag.
 */
#include "graphics/slider.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/grservices.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/render3d.h"


// Takes step once from this first range, so a later change of minimum or maximum leaves it as it
// was. hashint tells a null hint from an empty one.
BHSlider::BHSlider(int px, int py, int pw, int ph, float pminimum, float pmaximum, float pvalue, const char* phint)
    : x(px), y(py), w(pw), h(ph), minimum(pminimum), maximum(pmaximum), value(pvalue),
      step(0.02f * (pmaximum - pminimum)), hashint(phint != nullptr), hint(phint ? phint : "")
{
    ResetSlide();
    SpecifyUnit("%");
}

void BHSlider::ResetSlide()
{
    // The thumb's picture reaches 14 pixels left and 15 right of its centre, so 15 free pixels at
    // each end keep it between x and x + w.
    tracklength = w - 30;
    trackstart = x + 15;
}

void BHSlider::SpecifyUnit(const char* text)
{
    grcopytext(unit, sizeof unit, text);
}

int BHSlider::ThumbCentre() const
{
    // An empty range has no position on the track: its start.
    if (maximum == minimum)
        return trackstart;
    // With trackstart 15, tracklength 100 and a range of 0 to 200, the value 50 gives 15 + 100 *
    // 50 / 200 = 40.
    return truncclamped(float(trackstart) + float(tracklength) * (value - minimum) / (maximum - minimum));
}

void BHSlider::clampvalue()
{
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
}

void BHSlider::PaintBody()
{
    if (!visible)
        return;
    if (boxshown) {
        setcolor(0xF0F0F0);
        setfillstyle(0, 0xF0F0F0);
        bar(x + w + 10, y + 1, x + w + 65, y + h);
        setcolor(0xB0B0B0);
        setfillstyle(1, 0xFFFFFF);
        bar(x + w + 11, y, x + w + 65, y + h);
        bar3dinv(x + w + 11, y, x + w + 65, y + h);
        // At most 63 characters.
        std::string text = integerdisplay ? kv_format("%d %s", truncclamped(value), unit)
                                          : kv_format("%.2f %s", double(value), unit);
        text.resize(grtextlength(text.c_str(), 63));
        setcolor(enabled ? 0 : 0xB0B0B0);
        const int n = int(text.size());
        // Each further character moves the start 3 pixels left to keep the text centred: "40 %"
        // has n = 4 and starts at x + w + 29.
        macApp->SecDrawString(text.c_str(), x + w + 3 * (8 - n) + 17, y + 5);
    }
    macApp->InterDrawPicture(getgrdevice(), 25, x, y + 1, x + w, y + 17);
    DrawThumb();
}

void BHSlider::DrawThumb()
{
    const int cx = ThumbCentre();
    macApp->InterDrawPicture(getgrdevice(), enabled ? 23 : 26, cx - 14, y + 1, cx + 15, y + 17);
}

int BHSlider::OkDrag(int px, int py)
{
    if (!visible || !enabled)
        return 0;
    const int cx = ThumbCentre();
    dragging = cx - 14 < px && px < cx + 15 && y + 3 < py && py < y + h - 3;
    // Remembers where on the thumb the press fell, so that the thumb follows the pointer instead
    // of jumping its centre to it.
    if (dragging)
        grab = cx + 1 - px;
    return dragging;
}

int BHSlider::ProcessDrag(int, int, int px, int)
{
    if (!visible || !dragging)
        return 0;
    // A width of 30 leaves a track of no length to divide by; the value then stays as it is.
    if (tracklength != 0) {
        value = minimum + float(px + grab - trackstart) * (maximum - minimum) / float(tracklength);
        clampvalue();
    }
    PaintBody();
    return 1;
}

int BHSlider::ProcessDrop(int, int, int, int)
{
    if (!visible || !dragging)
        return 0;
    dragging = 0;
    return 1;
}

int BHSlider::ProcessClick(int px, int py)
{
    return visible && enabled && x + w + 11 < px && px < x + w + 65 && y < py && py < y + h;
}

int BHSlider::ProcessHintOk(int px, int py)
{
    return visible && inside(px, py, x + w);
}

const char* BHSlider::ProcessHint(int px, int py) const
{
    return hashint && inside(px, py, x + w + 65) ? hint.c_str() : nullptr;
}

int BHSlider::HandleKeyDown(char key, char, int px, int py)
{
    if (!visible || !inside(px, py, boxshown ? x + w + 65 : x + w))
        return 0;
    if (key == KEYRIGHT)
        value += step;
    else if (key == KEYLEFT)
        value -= step;
    else
        return 0;
    clampvalue();
    return 1;
}

int BHSlider::HandWheelDelta(int px, int py, int delta)
{
    if (!visible || !enabled || !inside(px, py, x + w + 65))
        return 0;
    value -= float(delta) * step;
    clampvalue();
    return 1;
}
