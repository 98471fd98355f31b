// The push button, the arrow button and the check box of the drawn widgets.
// Each is a plain member of its owner (a dialog or a graph-window pane),
// created with pixel positions; the owner offers it presses and hint
// requests and paints it, on whatever device is current. A button tracks
// its own press until the mouse button is released.
#pragma once

#include "graphics/buttonstyle.h"

#include <initializer_list>
#include <string>

class BHButton {
public:
    // hint and label may be null; leading blanks of the label are dropped.
    BHButton(int x, int y, int w, int h, ButtonStyle style, const char* hint, const char* label);
    virtual ~BHButton() = default;

    virtual void Paint();
    // 1 when the press at (x, y) was released over the button.
    virtual char ProcessClick(int x, int y);
    // The hint at (x, y), or null.
    const char* ProcessHint(int x, int y);
    // Also centres the caption again at the next paint.
    void SetPositionAndSize(int x, int y, int w, int h);

    int x, y, width, height;
    std::string label;     // at most 127 bytes
    std::string hint;      // at most 511 bytes
    char haslabel = 0;
    char hashint = 0;
    ButtonStyle style;     // owners change it directly
    char visible = 1;      // an invisible button neither paints nor reacts
    char measured = 0;     // the caption offset is known
    int captionoffset = 0;
    unsigned captioncolour = 0;  // for the normal and pressed faces

protected:
    bool inside(int px, int py) const { return x < px && px < x + width && y < py && py < y + height; }
    // The face as drawn at (x + width, y + 4) in a state, with its caption.
    void PaintFace(ButtonStyle state);
    // The face while a press is followed: pressed, or in its own style when
    // the mouse has left it.
    virtual void PaintTracked(bool pressed);
};

// A button with an arrow head instead of a caption: direction 0 points left,
// 1 right.
class BHButtonArrow : public BHButton {
public:
    BHButtonArrow(int x, int y, int w, int h, ButtonStyle style, const char* hint, char direction, unsigned colour);
    void Paint() override;

    char direction;
    unsigned arrowcolour;

protected:
    // Dark while pressed, in the arrow colour when the mouse has left it.
    void PaintTracked(bool pressed) override;
};

// The hint of the first of the buttons that has one at (x, y), or null.
const char* ButtonHint(std::initializer_list<BHButton*> buttons, int x, int y);

class BHCheckBox {
public:
    // state: 0 clear, 1 ticked. hint and label may be null.
    BHCheckBox(int x, int y, int w, int h, char state, const char* hint, const char* label);

    void Paint();
    // Toggles on a press inside the box or its label: 1 when it toggled. The owner repaints.
    char ProcessClick(int x, int y);
    const char* ProcessHint(int x, int y);

    int x, y, width, height;
    std::string label;   // at most 127 bytes
    std::string hint;    // at most 511 bytes
    char haslabel = 0;
    char hashint = 0;
    char state;
    char enabled = 1;    // a disabled box is grey and ignores presses
    char measured = 0;
    int labelwidth = 0;  // measured at the first paint; widens the clickable area
    char choicelook = 0; // one of a group of exclusive choices
    char visible = 1;

private:
    bool inside(int px, int py) const
    {
        return x < px && px < x + width + labelwidth && y < py && py < y + height;
    }
};
