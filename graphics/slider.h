// A horizontal slider for a value within a range, with an optional value
// box right of the track (x + w + 11 to x + w + 65) showing the value and a
// unit. The owner writes its fields, forwards presses, drags, keys, wheel
// movements and hint requests, and repaints when an operation returns 1; a
// press on the value box is only reported (the owner then asks for a typed
// value). Drags, keys and the wheel keep the value within the range.
#pragma once

#include <string>

class BHSlider {
public:
    BHSlider(int x, int y, int w, int h, float minimum, float maximum, float value, const char* hint);

    // Track length and start again, after the owner moved or widened the slider.
    void ResetSlide();
    void SpecifyUnit(const char* text);
    void PaintBody();
    void DrawThumb();
    int OkDrag(int px, int py);
    int ProcessDrag(int x0, int y0, int px, int py);
    int ProcessDrop(int x0, int y0, int px, int py);
    // 1 for a press on the value box; the slider changes nothing.
    int ProcessClick(int px, int py);
    int ProcessHintOk(int px, int py);
    const char* ProcessHint(int px, int py) const;
    // Right and left arrows add and take one step; no repaint.
    int HandleKeyDown(char key, char modifiers, int px, int py);
    // The value less delta steps; no repaint.
    int HandWheelDelta(int px, int py, int delta);

    // The thumb's centre on the track.
    int ThumbCentre() const;

    int x, y, w, h;
    float minimum, maximum, value;
    int tracklength;
    int trackstart;
    char dragging = 0;
    int grab = 0;
    float step;  // 2 % of the range
    char unit[64];
    char enabled = 1;
    char visible = 1;
    char boxshown = 1;
    char integerdisplay = 0;

private:
    void clampvalue();
    bool inside(int px, int py, int right) const { return x < px && px < right && y < py && py < y + h; }

    bool hashint;
    std::string hint;
};
