/*
 * Draws push buttons, arrow buttons and check boxes on the current device and turns mouse presses
 * into a result for their owner. A press on a button is followed until the release, with the face
 * redrawn through the virtual PaintTracked, while a check box flips at once. Text is measured at a
 * paint rather than on construction, since its width depends on device and font; that width
 * centres a button's caption and widens the area in which a check box takes clicks.
 */
#include "graphics/buttons.h"

#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/grservices.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

namespace {

std::string cut(const char* text, size_t limit) { return text ? std::string(text, grtextlength(text, limit)) : std::string(); }

} // namespace

// ---------------------------------------------------------------- BHButton

BHButton::BHButton(int bx, int by, int w, int h, ButtonStyle s, const char* hinttext, const char* text)
    : x(bx), y(by), width(w), height(h), style(s)
{
    if (hinttext)
        hint = cut(hinttext, 511), hashint = 1;
    if (text) {
        while (*text == ' ')
            ++text;
        label = cut(text, 127);
        haslabel = 1;
    } else {
        measured = 1;
    }
}

void BHButton::Paint()
{
    if (!measured) {
        setfontstyle(0);
        const int w = label.empty() ? 0 : getstringwidth(getgrdevice(), label.c_str());
        // Half the free space less 5. On a face 60 wide, a text of 40 gives 5, one of 56 gives -3
        // and is raised to -1, and one of 70 gives -10, which becomes 0.
        captionoffset = label.empty() ? 0 : (width - w) / 2 - 5;
        if (captionoffset < -4)
            captionoffset = 0;
        else if (captionoffset < -1)
            captionoffset = -1;  // nearly as wide as the face: from its inner edge, the first letter whole
        measured = 1;
    }
    if (visible)
        PaintFace(style);
}

void BHButton::PaintFace(ButtonStyle state)
{
    drawonebutton(x + width, y + 4, width, haslabel ? label.c_str() : nullptr, state, height, captioncolour,
                  captionoffset);
}

void BHButton::PaintTracked(bool pressed) { PaintFace(pressed ? ButtonStyle::pressed : style); }

// With y 100 and height 20, inside takes rows 101 to 119 and onface 100 to 118, so a press counts
// on 101 to 118; the tracking is given onface alone.
char BHButton::ProcessClick(int px, int py)
{
    // The face lies one pixel higher than the button (drawn at y + 4, 5 up).
    auto onface = [this](int mx, int my) { return x < mx && mx < x + width && y - 1 < my && my < y + height - 1; };
    // A press below the face leaves the button as it was (pressed looks would stay on).
    if (!visible || style == ButtonStyle::disabled || !inside(px, py) || !onface(px, py))
        return 0;
    PaintTracked(true);
    repaint();
    return trackpress(px, py, onface, [this](bool on) { PaintTracked(on); }) ? 1 : 0;
}

const char* BHButton::ProcessHint(int px, int py)
{
    // The pointer refers to the button's own string and holds until hint changes or the button
    // goes.
    return visible && hashint && inside(px, py) ? hint.c_str() : nullptr;
}

void BHButton::SetPositionAndSize(int bx, int by, int w, int h)
{
    x = bx, y = by, width = w, height = h;
    measured = haslabel ? 0 : 1;
}

// ---------------------------------------------------------------- BHButtonArrow

BHButtonArrow::BHButtonArrow(int bx, int by, int w, int h, ButtonStyle s, const char* hinttext, char dir,
                             unsigned colour)
    : BHButton(bx, by, w, h, s, hinttext, " "), direction(dir), arrowcolour(colour)
{
}

void BHButtonArrow::Paint()
{
    // The face has to come first, as the arrow is drawn over it. The blank passed as caption was
    // stripped to an empty label, so no text appears.
    BHButton::Paint();
    if (!visible)
        return;
    const unsigned colour = style == ButtonStyle::normal ? arrowcolour : 0xB0B0B0;
    const int cx = x + width / 2, cy = y + height / 2 - 2;
    if (direction == 1)
        drawhorzarrow(cx + 5, cy, cx - 4, cy, 11, colour);
    else if (direction == 0)
        drawhorzarrow(cx - 6, cy, cx + 3, cy, 11, colour);
}

void BHButtonArrow::PaintTracked(bool pressed)
{
    // ProcessClick reaches this through the virtual call; the base version would paint the face
    // over the arrow and leave it blank.
    drawonebutton(x + width, y + 4, width, haslabel ? label.c_str() : nullptr, pressed ? ButtonStyle::pressed : style,
                  height, 0, 0);
    const unsigned colour = pressed ? 0x404040 : arrowcolour;
    const int cx = x + width / 2, cy = y + height / 2 - 2;
    if (direction == 0)
        drawhorzarrow(cx - 6, cy, cx + 3, cy, 11, colour);
    else
        drawhorzarrow(cx + 5, cy, cx - 4, cy, 11, colour);
}

// ---------------------------------------------------------------- BHCheckBox

BHCheckBox::BHCheckBox(int bx, int by, int w, int h, char s, const char* hinttext, const char* text)
    : x(bx), y(by), width(w), height(h), state(s)
{
    if (hinttext)
        hint = cut(hinttext, 511), hashint = 1;
    if (text)
        label = cut(text, 127), haslabel = 1;
    else
        measured = 1;
}

void BHCheckBox::Paint()
{
    if (!visible)
        return;
    if (haslabel) {
        if (!measured) {
            setfontstyle(0);
            // Until this first visible paint labelwidth is 0, so clicks beyond width do not count
            // yet.
            labelwidth = getstringwidth(getgrdevice(), label.c_str());
            measured = 1;
        }
        setcolor(enabled ? 0x000000 : 0xB0B0B0);
        macApp->SecDrawString(label.c_str(), x + 20, y + 5);
        // The second drawing, one pixel to the right, makes the text look bold.
        macApp->SecDrawString(label.c_str(), x + 21, y + 5);
    }
    // Plain boxes use pictures 0 and 1, or 27 and 28 when disabled; exclusive choices use 29 and
    // 30, or 31 and 32.
    const int disabled = enabled ? 0 : 1;
    if (choicelook)
        macApp->InterDrawPicture(getgrdevice(), 29 + state + 2 * disabled, x - 1, y + 1, x + 15, y + 17);
    else
        macApp->InterDrawPicture(getgrdevice(), state + 27 * disabled, x, y + 1, x + 14, y + 17);
}

char BHCheckBox::ProcessClick(int px, int py)
{
    if (!visible || !enabled || !inside(px, py))
        return 0;
    state = state ? 0 : 1;
    return 1;
}

const char* BHCheckBox::ProcessHint(int px, int py)
{
    return visible && hashint && inside(px, py) ? hint.c_str() : nullptr;
}

const char* ButtonHint(std::initializer_list<BHButton*> buttons, int x, int y)
{
    for (BHButton* b : buttons)
        if (const char* h = b->ProcessHint(x, y))
            return h;
    return nullptr;
}
