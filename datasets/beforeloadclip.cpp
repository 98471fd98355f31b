/*
 * Shows a dialog with a drawn sample of the clipboard layout and reports whether the user wants to
 * go on. The sample table stores no texts: DrawOneLine works out each cell's words and colours
 * from its line and column. The dialog hands clicks, drags, drops and wheel turns to the table and
 * paints it again afterwards. Return and the clipboard button close the dialog with 1, Cancel
 * closes it with 0.
 */
#include "datasets/beforeloadclip.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <cstdio>
#include <cstring>

namespace {

// The lowest byte is red: 0x00A0FF is red 255, green 160, blue 0, the orange that the dialog's
// note names.
constexpr unsigned kNameCell = 0x0000FF;
constexpr unsigned kDescCell = 0x00A0FF;
constexpr unsigned kValueCell = 0x008000;

void drawtext(int x, int y, const char* s, unsigned ink)
{
    setcolor(ink);
    macApp->SecDrawString(s, x, y);
}

} // namespace

unsigned ImporterLineColour(const BHTable& t, int line, unsigned* ink)
{
    *ink = 0xFFFFFF;
    if (line == t.selected)
        return 0xA06060;
    // lineflags may be shorter than the table; a line beyond its end counts as unflagged.
    if (line >= 0 && size_t(line) < t.lineflags.size() && t.lineflags[size_t(line)])
        return 0xA08080;
    *ink = 0;
    return line % 2 == 0 ? 0xF0F0F0 : 0xE0E0E0;
}

BHClipBoardTable::BHClipBoardTable(int x_, int y_, int w_, int h_) : BHTable(6, x_, y_, w_, h_)
{
    const char* titles6[] = {"Orf", "Description", "Value 1", "Value 2", "Value 3", "Value 4"};
    for (short c = 0; c < 6; ++c)
        SetHeaderTitle(c, titles6[c]);
    selectionmode = 0;
    SetNofLines(200);
}

void BHClipBoardTable::FillHintHead(short column, char* hint) { BHTable::FillHintHead(column, hint); }

void BHClipBoardTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    unsigned ink;
    const unsigned back = ImporterLineColour(*this, line, &ink);
    float left = float(x1);
    char s[32];
    for (int c = 0; c < columns; ++c) {
        // Widths are fractions of the line. From x1 = 10 to x2 = 411, a width of 0.25 spans 100
        // pixels, from 10 to 110. `left` stays a float so that rounding does not add up from
        // column to column.
        const float cw = widths[size_t(c)] * float(x2 - x1 - 1);
        const int cx = int(left), cr = int(left + cw);
        left += cw;
        setcolor(back);
        setfillstyle(0, back);
        bar(cx, y1, cr, y2);
        setcolor(0xB0B0B0);
        ::line(cx, y1, cx, y2);
        // The name and description columns keep their colour on each line, the value columns are
        // coloured in the header line, and other cells show the line's background.
        const unsigned fill = c == 0 ? kNameCell : c == 1 ? kDescCell : line == 0 ? kValueCell : back;
        if (c < 2 || line == 0) {
            setcolor(fill);
            setfillstyle(0, fill);
            bar(cx + 1, y1, cr, y2 - 1);
        }
        if (line == 0)
            snprintf(s, sizeof s, c == 0 ? "Orf" : c == 1 ? "Description" : "Value %d", c - 1);
        else if (c == 0)
            snprintf(s, sizeof s, "Name %3d", line);
        else if (c == 1)
            snprintf(s, sizeof s, "Descr %3d", line);
        else
            snprintf(s, sizeof s, "%d.%d", c + 100, line);
        // Lives until the end of this pass of the loop, so each cell's text is cut at its own
        // borders.
        ClipWithin clip(cx + 1, y1, cr, y2);
        const bool white = c < 2 || line == 0;
        int tx = cx + 3;
        // Value cells are centred: a 40 pixel text in a 100 pixel cell starts 30 pixels in.
        // Without a width function they stay at the left like the others.
        if (!white && getstringwidth)
            tx = cx + (cr - cx - getstringwidth(getgrdevice ? getgrdevice() : 0, s)) / 2;
        drawtext(tx, y1 + 3, s, white ? 0xFFFFFF : 0);
    }
}

// Buttons are placed from the lower edge; Cancel ends at w - 160, 10 pixels before the clipboard
// button.
BeforeLoadClip::BeforeLoadClip(const char* title, int w, int h)
    : GADialogWindow(title, w, h), getbutton(w - 150, h - 24, 140, 16, ButtonStyle::normal, "Get Data From Clipboard",
                                             " Get Data From Clipboard"),
      cancelbutton(w - 210, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", " Cancel"),
      helpbutton(10, h - 24, 50, 16, ButtonStyle::normal, "Help", "   Help"),
      // Below the two lines of text, which would otherwise run into its header.
      sample(std::make_unique<BHClipBoardTable>(10, 44, w - 20, 184))
{
}

BeforeLoadClip::~BeforeLoadClip() = default;

void BeforeLoadClip::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(20, 10, "Copy your data into the clipboard formatted as shown in the following table.", 1);
    outtextxyshaded(20, 26, "Note that the description colum (Orange) is not required.", 1);
    getbutton.Paint();
    cancelbutton.Paint();
    helpbutton.Paint();
    sample->Paint();
    EndDraw();
}

// Paints the table alone; the background, texts and buttons stay as FormCreate drew them.
void BeforeLoadClip::Redraw()
{
    BeginDraw();
    sample->Paint();
    EndDraw();
    Repaint();
}

void BeforeLoadClip::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN)
        CloseDialog(1);
}

const char* BeforeLoadClip::MouseHint(int x, int y)
{
    return ButtonHint({&getbutton, &cancelbutton, &helpbutton}, x, y);
}

void BeforeLoadClip::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(getbutton, x, y)) {
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (HelpPressed(helpbutton, x, y, "HowTo/HowToLoadDataFromClip.htm"))
        return;
    unsigned long line = 0;
    // Zero means that the table made no use of the click, and the repaint is saved.
    const int hit = sample->CheckClickOnTable(x, y, &line);
    EndDraw();
    if (hit != 0)
        Redraw();
}

char BeforeLoadClip::MouseOk4Drag(int x, int y, int) { return sample->OkDrag(x, y); }

void BeforeLoadClip::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    sample->ProcessDrag(x0, y0, x, y);
    sample->Paint();
    EndDraw();
    Repaint();
}

void BeforeLoadClip::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    sample->ProcessDrop(x0, y0, x, y);
    sample->Paint();
    EndDraw();
    Repaint();
}

void BeforeLoadClip::MouseWheel(int x, int y, int delta)
{
    // Wheel turns outside the table are ignored.
    if (!sample->HasFocus(x, y))
        return;
    BeginDraw();
    sample->HandWheelDelta(delta);
    sample->Paint();
    EndDraw();
    Repaint();
}
