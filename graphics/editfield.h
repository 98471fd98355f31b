// One-line text fields drawn with the drawing primitives. BHEditField puts
// each character in a fixed 8-pixel cell; BHEditFieldJust measures the real
// width of every printable character and adds focus, an enabled state, a
// text colour, inserting paste and selection copy. Owners forward presses,
// drags, keys and their idle call, read `text` directly and repaint when an
// operation returns non-zero.
#pragma once

#include <string>

class BHEditField {
public:
    static constexpr int kTextSize = 512;

    BHEditField(int x, int y, int w, int h, const char* hint);
    virtual ~BHEditField() = default;

    // --- the virtual operations, in this order ---
    virtual void Paint();
    virtual char OkDrag(int px, int py);
    virtual char ProcessDrop(int x0, int y0, int px, int py);
    virtual char ProcessDrag(int x0, int y0, int px, int py);
    virtual char ProcessClick(int px, int py);
    // Modifiers: 2 shift, 4 option, 8 control, 16 command.
    virtual char HandleKeyDown(char key, char modifiers, int px, int py);
    virtual char SpendTime();

    // Copies the text as it is; a text of 512 bytes or more is cut to 511.
    // Caret and selection are left to the caller.
    void SetText(const char* text);
    void SelectAll();
    void ValidatePosition();
    // 1 when selected characters were deleted.
    char KillSelection();
    // The hint over the field, or null.
    const char* ProcessHint(int px, int py) const;
    // 1 over the field and the 65 pixels right of it: owners swallow the notch.
    char HandWheelDelta(int px, int py, int delta) const;

    // --- the fields ---
    int x, y, w, h;
    int caret = 0;
    int selend = -1;        // the selection runs from the caret up to here; -1 none
    int anchor = 0;
    int limit;              // largest caret or selection index
    int lastpressx = -1, lastpressy = -1;
    char hint[kTextSize];
    char text[kTextSize];
    signed char shifts[256];
    char blink = 0;
    char dragging = 0;
    char toldfull = 0;      // the user was told the field is full
    // A number field takes only the keys of a number (numberkey) and says
    // so when it refuses one, once until it takes a key again.
    char numeric = 0;
    char toldnumber = 0;

protected:
    bool inside(int px, int py) const { return x < px && px < x + w && y < py && py < y + h; }
    int length() const;
    // The most characters the field holds.
    int capacity() const;
    // Says that the field is full (a key refused, a paste cut).
    void TellFull();
    // Says which keys a number field takes.
    void TellNumber();
    // The text cut to the field's capacity, telling when it is cut.
    std::string Fit(const std::string& t);
    // The caret position for a press at px.
    virtual int PositionAt(int px) const;
    void Erase(int from, int count);
};

class BHEditFieldJust : public BHEditField {
public:
    BHEditFieldJust(int x, int y, int w, int h, const char* hint);

    void Paint() override;
    char OkDrag(int px, int py) override;
    char ProcessDrop(int x0, int y0, int px, int py) override;
    char ProcessDrag(int x0, int y0, int px, int py) override;
    char ProcessClick(int px, int py) override;
    char HandleKeyDown(char key, char modifiers, int px, int py) override;
    char SpendTime() override;

    // Measures the printable characters on the current device, plain style.
    void CalcWidth();
    // x offset of caret position pos from the text's start; -1 past the text
    // or when a character before it does not fit.
    int GetPosX(int pos) const;
    int GetPosChar(int dx) const;
    // 1 when a press here should move the focus to this field.
    char ProcessFocus(int px, int py) const;

    int widths[255];
    char measured = 0;
    char focusable = 0;
    char focused = 0;
    unsigned textcolour = 0;
    char enabled = 1;

protected:
    int PositionAt(int px) const override { return GetPosChar(px - x); }
    bool takeskeys() const { return enabled && !(focusable && !focused); }
};
