/*
 * Implements dialogs as window event handlers that pass input to the controls they contain and
 * repaint when a control reports that it used the event. The prompt closes with 1 once
 * ApplyChanges agrees and with 0 on cancel. The viewer keeps pointers to the line starts of a text
 * it does not own, and its table fetches each line through LineText while drawing. The progress
 * window runs its work inside the first SpendTime, and the work calls UpdateProgress, which enters
 * SpendTime again to move the bar.
 */
#include "graphics/stddialogs.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/grlink.h"
#include "graphics/grservices.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <cstdlib>
#include <cstring>

namespace {

// Limits only what is drawn of a line; LineText and CopyText still deliver the whole text.
constexpr int kViewerLineChars = 200;

// Drawing the text a second time one pixel to the right makes it look bold.
void blacktwice(const char* text, int x, int y)
{
    setcolor(0x000000);
    macApp->SecDrawString(text, x, y);
    macApp->SecDrawString(text, x + 1, y);
}

} // namespace

// --- BHGetText ---

BHGetText::BHGetText(const char* title, int w, int h, const char* p, const char* text, const char*)
    : GADialogWindow(title, w, h, nullptr),
      okbutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Save Image", "  Save"),
      cancelbutton(w - 120, h - 24, 50, 16, ButtonStyle::normal, "Cancel", "Cancel"),
      prompt(p ? p : ""),
      initial(text ? text : ""),
      field(10, 10, w, 20, "Type a string")
{
    // A null text leaves the field as constructed, while an empty string still goes through
    // SetText.
    if (text) {
        field.SetText(text);
        field.SelectAll();
    }
}

// A derived class that returns 0 here keeps the dialog open, both for the return key and for the
// save button.
char BHGetText::ApplyChanges(int) { return 1; }

void BHGetText::PaintAll()
{
    // Measuring needs the drawing device, so the layout waits for the first paint, and -1 marks it
    // as not done. A prompt 80 pixels wide in a window of width 300 puts the field at x = 100 with
    // a width of 190, ending 10 pixels before the right edge. A prompt changed later needs
    // promptwidth set back to -1.
    if (promptwidth < 0) {
        promptwidth = prompt.empty() ? 0 : getstringwidth(getgrdevice(), prompt.c_str());
        field.x = promptwidth + 20;
        field.y = 5;
        field.w = width - 10 - field.x;
        field.h = 20;
    }
    MyDrawPlacard(0, 0, width, height, 0);
    if (!prompt.empty())
        blacktwice(prompt.c_str(), 10, 11);
    okbutton.Paint();
    cancelbutton.Paint();
    field.Paint();
}

void BHGetText::FormCreate()
{
    BeginDraw();
    // The call is virtual, so a derived dialog's extra parts appear in the first paint too.
    PaintAll();
    EndDraw();
}

void BHGetText::KeyDown(char key, int modifiers, int x, int y)
{
    if (key == KEYRETURN) {
        if (ApplyChanges(1))
            CloseDialog(1);
        return;
    }
    // A line feed is swallowed: it neither accepts the dialog nor reaches the one-line field.
    if (key == KEYLINEFEED)
        return;
    BeginDraw();
    const char used = field.HandleKeyDown(key, char(modifiers), x, y);
    if (used)
        field.Paint();
    okbutton.Paint();
    EndDraw();
    if (used)
        Repaint();
}

void BHGetText::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(okbutton, x, y)) {
        if (ApplyChanges(1))
            CloseDialog(1);
        return;
    }
    // Cancel skips ApplyChanges, so a derived class is not asked before the dialog closes with 0.
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    const char used = field.ProcessClick(x, y);
    if (used)
        field.Paint();
    EndDraw();
    if (used)
        Repaint();
}

char BHGetText::MouseOk4Drag(int x, int y, int) { return field.OkDrag(x, y); }

void BHGetText::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    const char used = field.ProcessDrag(x0, y0, x, y);
    if (used)
        field.Paint();
    EndDraw();
    if (used)
        Repaint();
}

void BHGetText::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    const char used = field.ProcessDrop(x0, y0, x, y);
    if (used)
        field.Paint();
    EndDraw();
    if (used)
        Repaint();
}

const char* BHGetText::MouseHint(int x, int y)
{
    const char* hint = okbutton.ProcessHint(x, y);
    return hint ? hint : cancelbutton.ProcessHint(x, y);
}

void BHGetText::SpendTime()
{
    BeginDraw();
    // Idle calls repaint only when the field reports a change, which keeps a waiting dialog from
    // redrawing all the time.
    const char changed = field.SpendTime();
    if (changed)
        field.Paint();
    EndDraw();
    if (changed)
        Repaint();
}

// --- BHGetTextAndColor ---

BHGetTextAndColor::BHGetTextAndColor(const char* title, int w, int h, const char* p, const char* text,
                                     const char* unused, unsigned c)
    : BHGetText(title, w, h, p, text, unused), colour(c)
{
}

void BHGetTextAndColor::PaintAll()
{
    // The base has to paint first: its placard covers the whole window and would wipe out the
    // swatch, and its first paint sets the field.x that the swatch lines up with.
    BHGetText::PaintAll();
    blacktwice("Color", 10, 35);
    const int fx = field.x;
    setfillstyle(0, colour);
    setcolor(colour);
    bar(fx, 30, fx + 16, 46);
    bar3d(fx, 30, fx + 16, 46);
}

void BHGetTextAndColor::MouseDown(int x, int y, int secondary, int modifiers)
{
    const int fx = field.x;
    // The swatch's border pixels do not count as a hit; a press there goes to the base like one
    // anywhere else.
    if (!(fx < x && x < fx + 16 && 30 < y && y < 46)) {
        BHGetText::MouseDown(x, y, secondary, modifiers);
        return;
    }
    // The answer goes into a separate variable and is taken over only when Ask4Color returns
    // nonzero. The new colour is stored at once and a later cancel does not restore the old one,
    // so an owner should read it only after result 1.
    uint32_t chosen = colour;
    if (!Ask4Color(colour, &chosen))
        return;
    colour = chosen;
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

// --- BHStringViewerTable ---

BHStringViewerTable::BHStringViewerTable(BHStringViewer* v, int x, int y, int w, int h)
    : BHTable(2, x, y, w, h), viewer(v)
{
    SetHeaderTitle(0, "#");
    SetHeaderTitle(1, "Content");
    widths = {0.1f, 0.905f};
    headershown = 0;
    transparent = 0;
}

void BHStringViewerTable::DrawOneLine(int line, int, int y1, int, int y2)
{
    // The column edges come from the table's own layout, which is why the x arguments are ignored.
    // The left edge of column 2 serves as the right edge of column 1, the last one.
    const int c0 = int(ColumnLeft(0)), c1 = int(ColumnLeft(1)), c2 = int(ColumnLeft(2));
    setfillstyle(0, 0xB0B0B0);
    setcolor(0xB0B0B0);
    bar(c0, y1, c1, y2);
    char number[16];
    snprintf(number, sizeof number, "%3d", line + 1);
    setcolor(0x000000);
    macApp->SecDrawString(number, c0 + 2, y1 + 3);
    macApp->SecDrawString(number, c0 + 3, y1 + 3);
    setfillstyle(0, 0xFFFFFF);
    setcolor(0xFFFFFF);
    bar(c1, y1, c2, y2);

    std::string s = viewer->LineText(line);
    unsigned colour = 0;
    if (!s.empty() && s[0] == '#') {
        // "#colour#text": the text after the second '#' in that colour.
        const size_t second = s.find('#', 1);
        // A line that starts with '#' but has no second one shows only its number and an empty
        // white cell.
        if (s.size() < 2 || second == std::string::npos)
            return;
        // The colour is a decimal number and reading stops at the second '#': "#255#Error" draws
        // "Error" with colour 255. Without digits, as in "##text", the colour is 0, black.
        colour = unsigned(strtoul(s.c_str() + 1, nullptr, 10));
        s = s.substr(second + 1);
    }
    // Cut after the markup is removed, so the colour prefix does not use up any of the permitted
    // characters.
    s.resize(grtextlength(s.c_str(), std::min(s.size(), size_t(kViewerLineChars))));
    setcolor(colour);
    macApp->SecDrawString(s.c_str(), c1 + 2, y1 + 3);
}

// --- BHStringViewer ---

BHStringViewer::BHStringViewer(const char* title, int w, int h, BHString* t)
    : GADialogWindow(title, w, h, nullptr),
      closebutton(w - 90, h - 24, 70, 16, ButtonStyle::normal, "Close (Return)", "Close"),
      copybutton(10, h - 24, 70, 16, ButtonStyle::normal, "Copy Full Text", "Copy"),
      table(this, 0, 0, w, h - 30),
      text(t)
{
    // The table received this viewer's pointer before linestarts and text were constructed. That
    // works because its constructor only stores the pointer; it must not call LineText.
    copybutton.visible = 0;
    if (text)
        PrepareTable();
    SetMinSize(100, 100);
}

// Stores pointers into the text's buffer, not copies, so it must run again whenever that buffer
// changes, before the next paint or LineText. A null text counts as one empty line, and a text
// that ends with a line end gets an empty last line.
void BHStringViewer::PrepareTable()
{
    linefeeds = carriagereturns = 0;
    linestarts.clear();
    const char* s = text && text->getText() ? text->getText() : "";
    linestarts.push_back(s);
    for (const char* p = s; *p; ++p) {
        if (*p == '\n') {
            ++linefeeds;
            // The next line starts after the line feed, and the CR of a CR LF pair is passed over
            // so that the pair counts once. "a\r\nb\rc" gives three starts, at a, b and c, with
            // linefeeds 1 and carriagereturns 1.
            linestarts.push_back(p + 1);
        } else if (*p == '\r' && p[1] != '\n') {
            ++carriagereturns;
            linestarts.push_back(p + 1);
        }
    }
    linecount = int(linestarts.size());
    table.SetNofLines(linecount);
    table.headershown = 0;
    SetCanResize(1);
}

std::string BHStringViewer::LineText(int line) const
{
    if (line < 0 || line >= linecount)
        return {};
    const char* start = linestarts[size_t(line)];
    const char first = carriagereturns > linefeeds ? '\r' : '\n';
    const char second = first == '\n' ? '\r' : '\n';
    const char* end = strchr(start, first);
    if (!end)
        end = strchr(start, second);
    return end ? std::string(start, end) : std::string(start);
}

void BHStringViewer::SetCanCopy(char on)
{
    cancopy = on;
    // The button appears or vanishes at the next paint; nothing is drawn here.
    copybutton.visible = on;
}

void BHStringViewer::CopyText()
{
    // Copies the text as stored, with its colour markup and with lines in full length.
    txt2clipboard(text && text->getText() ? text->getText() : "");
    message(-1, "Clipboard filled");
}

void BHStringViewer::PaintAll()
{
    // The placard fills only the bottom 30 pixels, the part the table leaves free, and has to come
    // before the buttons that lie on it.
    MyDrawPlacard(0, height - 30, width, height, 0);
    table.Paint();
    closebutton.Paint();
    copybutton.Paint();
}

void BHStringViewer::FormCreate()
{
    BeginDraw();
    PaintAll();
    EndDraw();
}

void BHStringViewer::Resize(int w, int h, char)
{
    closebutton.SetPositionAndSize(w - 90, h - 22, 70, 16);
    copybutton.SetPositionAndSize(10, h - 22, 70, 16);
    // The table again leaves the bottom 30 pixels to the buttons. PaintAll places that strip by
    // height, which this method does not set, so height must already hold the new value.
    table.Resize(0, 0, w, h - 30);
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

void BHStringViewer::KeyDown(char key, int modifiers, int, int)
{
    // The modifiers must match exactly, so the shortcut does not respond when shift is held as
    // well.
    if ((key == 'c' || key == 'C') && (modifiers == MODMETA || modifiers == MODCONTROL)) {
        CopyText();
        return;
    }
    if (key == KEYRETURN) {
        ApplyChanges();
        CloseDialog(1);
    }
}

void BHStringViewer::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (copybutton.visible && copybutton.ProcessClick(x, y)) {
        // Drawing ends before the copy, because CopyText brings up a message of its own.
        EndDraw();
        CopyText();
        return;
    }
    if (closebutton.ProcessClick(x, y)) {
        EndDraw();
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    unsigned long line = 0;
    // Only whether the table was hit counts here; the line it reports is not used further.
    const int hit = table.CheckClickOnTable(x, y, &line);
    if (hit)
        table.Paint();
    EndDraw();
    if (hit)
        Repaint();
}

char BHStringViewer::MouseOk4Drag(int x, int y, int) { return table.OkDrag(x, y); }

void BHStringViewer::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    const char used = table.ProcessDrag(x0, y0, x, y);
    if (used)
        table.Paint();
    EndDraw();
    if (used)
        Repaint();
}

void BHStringViewer::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    const char used = table.ProcessDrop(x0, y0, x, y);
    if (used)
        table.Paint();
    EndDraw();
    if (used)
        Repaint();
}

const char* BHStringViewer::MouseHint(int x, int y)
{
    const char* hint = closebutton.ProcessHint(x, y);
    return hint ? hint : copybutton.ProcessHint(x, y);
}

void BHStringViewer::MouseWheel(int x, int y, int delta)
{
    if (!table.HasFocus(x, y))
        return;
    BeginDraw();
    table.HandWheelDelta(delta);
    table.Paint();
    EndDraw();
    Repaint();
}

// --- StdProgressWin ---

StdProgressWin::StdProgressWin(const char* title, const char* m, int w, int h, void* o)
    : GADialogWindow(title, w, h, nullptr), message(m ? m : ""), owner(o)
{
}

void StdProgressWin::PaintGraph(char barOnly)
{
    if (!barOnly) {
        MyDrawPlacard(0, 0, width, height, 0);
        blacktwice(message.c_str(), 5, 8);
    }
    setfillstyle(0, 0xB0B0B0);
    setcolor(0x000000);
    bar(5, 23, width - 5, 40);
    // The counter is shared by all progress windows and grows with every paint, which moves the
    // stripes one pixel to the left each time.
    ++animation;
    auto stripe = [](int x, unsigned colour) {
        // The pattern repeats every 24 columns. With p = 5 the column is coloured from y = 25 to
        // 32, with p = 17 from 32 to 37, so neighbouring columns form slanted stripes.
        const int p = animation + x;
        setcolor(colour);
        if (p % 24 < 12)
            line(x, 25, x, 37 - p % 12);
        else
            line(x, 37 - p % 12, x, 37);
    };
    if (total != -1 && total != 0) {
        // Calculated in double, so the product cannot overflow an int and small shares are not
        // lost. With width 214, done 50 and total 200 the span is 50, and the stripes fill columns
        // 7 to 56.
        const double span = double(width - 14) * done / total;
        setfillstyle(0, 0xFF0000);
        setcolor(0xFF0000);
        bar(7, 23, int(7 + span + 1), 40);
        for (int x = 7; x < 7 + span; ++x)
            stripe(x, 0x0000FF);
    } else {
        for (int x = 7; x <= width - 8; ++x)
            stripe(x, 0x404040);
    }
    // The frame comes last because the fills above cover its area.
    bar3d(5, 23, width - 5, 40);
}

void StdProgressWin::FormCreate()
{
    BeginDraw();
    PaintGraph(0);
    EndDraw();
}

void StdProgressWin::SpendTime()
{
    if (!started) {
        // Set before the work starts, so that the nested calls from UpdateProgress skip the launch
        // and just repaint. Were it set afterwards, UpdateProgress would return at its first test
        // and the bar would stand still.
        started = 1;
        LaunchFunction();
        // Set only after the work returns, so nested calls never close the window. The outer call
        // paints once more and closes with 0, a result that says nothing about how the work went.
        finished = 1;
    }
    BeginDraw();
    PaintGraph(1);
    EndDraw();
    Repaint();
    if (finished)
        CloseDialog(0);
}

void StdProgressWin::UpdateProgress()
{
    if (!started)
        return;
    const uint32_t now = grapplink().TickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFA to 10 it is
    // 16.
    if (now - lastupdate <= 10)
        return;
    lastupdate = now;
    SpendTime();
    // The work occupies the event handler, so messages are handled only when it pumps them here.
    // Other handlers may therefore run in the middle of the work.
    processwinmsgs();
}

void StdProgressWin::UpdateProgress(int d, int t, char force)
{
    if (!started)
        return;
    const uint32_t now = grapplink().TickCount();
    // A call that comes too early is dropped together with its numbers, as done and total are
    // stored only below. Pass force for a state that must be shown, such as the last one.
    if (now - lastupdate < 11 && !force)
        return;
    done = d, total = t;
    lastupdate = now;
    SpendTime();
    processwinmsgs();
}
