// What the graph windows need of the platform: text in the 10-point system
// font, anti-aliased lines, vertical text and the state of the keyboard and
// mouse button. The desktop application installs
// its own at start-up; without one the windows draw everything else and no
// text.
#pragma once

#include "graphics/grpixels.h"
#include "graphics/image16.h"

#include <cstdint>

// Font style bits of the graph windows' texts (setfontstyle).
constexpr char kFontBold = 1, kFontItalic = 2, kFontFixedPitch = 4;

class GrServices {
public:
    virtual ~GrServices() = default;
    // Text with its top-left corner at (x, y), in the pen colour.
    virtual void DrawString(Image16& image, const GrRect& clip, const char* text, int x, int y, GrColor pen,
                            char style);
    virtual int StringWidth(const char* text, char style);
    // Text running down from (x, y), turned a quarter turn clockwise.
    virtual void DrawStringVert(Image16& image, const GrRect& clip, const char* text, int x, int y, GrColor pen);
    virtual void AntiLine(Image16& image, const GrRect& clip, int x1, int y1, int x2, int y2, int width,
                          GrColor pen);
    // Virtual key codes: 55 command, 56 shift, 58 option, 59 control.
    virtual bool KeyIsDown(unsigned short keycode);
    virtual bool ButtonIsDown();
};

// Never null: the default draws no text and reports nothing pressed.
GrServices& grservices();
// Null puts the default back.
void setgrservices(GrServices* services);

// 1 when the key with that virtual key code is held down.
int IsPressed(unsigned short keycode);

// The first 255 bytes of a text, not cutting a UTF-8 sequence in two.
size_t grtextlength(const char* text, size_t limit = 255);
// Copies what fits of a text (null: nothing) into a fixed buffer of size bytes, terminated.
void grcopytext(char* out, size_t size, const char* text);
