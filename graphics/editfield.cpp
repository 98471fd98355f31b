/*
 * Keeps an editable line of text in a fixed buffer and turns presses, drags and keys into changes
 * of the text, the caret and the selection. The caret is the lower end of the selection and selend
 * its upper end; ValidatePosition brings both back into range after a move. A drag runs through
 * ProcessClick, which sets the anchor, OkDrag, which arms it, ProcessDrag and ProcessDrop. The
 * second class lets the first do the editing, but checks enabled and focus beforehand and replaces
 * the fixed cells by measured widths through the virtual PositionAt and Paint.
 */
#include "graphics/editfield.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The clipboard's text, whole: the field that takes it cuts it to its own size and says so.
std::string clipboardtext()
{
    const long n = clipboardtextlength();
    if (n <= 0)
        return std::string();
    std::string buffer(size_t(n) + 1, '\0');
    const long got = clipboard2txt(buffer.data(), long(buffer.size()));
    // A count outside 1 to n is taken as no text. strnlen below also ends the text at a zero byte
    // inside the reported count.
    if (got <= 0 || got > n)
        return std::string();
    return std::string(buffer.c_str(), strnlen(buffer.c_str(), size_t(got)));
}

} // namespace

// The limit follows from the cells that fit: a width of 100 gives 100 / 8 - 2 = 10 characters. A
// width under 16 makes it negative, which is why Fit raises the capacity to 0 before cutting.
BHEditField::BHEditField(int x_, int y_, int w_, int h_, const char* hint_) : x(x_), y(y_), w(w_), h(h_), limit(w_ / 8 - 2)
{
    snprintf(hint, sizeof hint, "%s", hint_ ? hint_ : "");
    text[0] = 0;
    std::fill(std::begin(shifts), std::end(shifts), 0);
    // Pixels by which Paint moves a character sideways within its 8-pixel cell; the caret and the
    // selection bar ignore them.
    for (unsigned char c : {'f', 'i', 'I', 'J', 'r', 's', 't'})
        shifts[c] = 1;
    for (unsigned char c : {'j', 'l'})
        shifts[c] = 2;
    for (unsigned char c : {'m', 'M', 'Q'})
        shifts[c] = -1;
    for (unsigned char c : {'w', 'W'})
        shifts[c] = -2;
}

int BHEditField::length() const { return int(strlen(text)); }

int BHEditField::capacity() const { return std::min(limit, kTextSize - 1); }

// HandleKeyDown clears toldfull when a key arrives while the text is below capacity, so the next
// overflow is reported again.
void BHEditField::TellFull()
{
    // Once until the text is shorter again: a box per refused key would bury the field.
    if (toldfull)
        return;
    toldfull = 1;
    message(-1, "This field holds at most %d characters.", capacity());
}

// Told once; toldnumber is cleared when a typed character is accepted.
void BHEditField::TellNumber()
{
    if (toldnumber)
        return;
    toldnumber = 1;
    message(-1, "This field takes a number: digits, a point or a comma, a sign and an exponent, as in 2,5 or "
                "4.5e-7.");
}

std::string BHEditField::Fit(const std::string& t)
{
    if (int(t.size()) <= capacity())
        return t;
    TellFull();
    return t.substr(0, size_t(std::max(capacity(), 0)));
}

void BHEditField::SetText(const char* t)
{
    // Null gives an empty text. The bound leaves one byte of the buffer for the terminator.
    const size_t n = t ? strnlen(t, kTextSize - 1) : 0;
    memcpy(text, t ? t : "", n);
    text[n] = 0;
}

void BHEditField::SelectAll()
{
    caret = 0;
    // Any value past the longest text does here: ValidatePosition cuts it to the length, and for
    // an empty text drops the selection.
    selend = 4095;
    ValidatePosition();
}

// Restores the rule that the caret lies within the text and the limit, and that selend is either
// -1 or greater than the caret. Call it after moving either one.
void BHEditField::ValidatePosition()
{
    const int n = length();
    // A drag to the left puts the mouse end below the anchor, so the ends are swapped: anchor 5
    // and mouse position 2 give caret 2 and selend 5.
    if (dragging && selend >= 0 && selend < anchor) {
        caret = selend;
        selend = anchor;
    }
    caret = std::clamp(caret, 0, n);
    if (selend <= caret)
        selend = -1;
    else if (selend > n)
        selend = n;
    // The cut to the limit can make both ends equal, hence the last test: with limit 10, a
    // selection from 12 to 14 becomes 10 to 10 and is dropped.
    selend = std::min(selend, limit);
    caret = std::min(caret, limit);
    if (caret == selend)
        selend = -1;
}

void BHEditField::Erase(int from, int count)
{
    const int n = length();
    if (from < 0 || count <= 0 || from >= n)
        return;
    count = std::min(count, n - from);
    // The extra byte carries the terminator along: erasing 2 characters at 1 in "abcde" moves the
    // 3 bytes of "de" and its zero, leaving "ade".
    memmove(text + from, text + from + count, size_t(n - from - count + 1));
}

// The caret needs no move, since it already stands where the deleted characters began. The
// selection is dropped even when nothing was deleted.
char BHEditField::KillSelection()
{
    if (selend < 0)
        return 0;
    const int n = length();
    const bool any = caret < n && selend > caret;
    Erase(caret, std::min(selend, n) - caret);
    selend = -1;
    return any;
}

// The text starts 3 pixels in: a press 20 pixels from the left edge gives (20 - 3) / 8 = 2. The
// result may lie past the text, so callers validate it.
int BHEditField::PositionAt(int px) const { return (px - x - 3) / 8; }

char BHEditField::ProcessClick(int px, int py)
{
    // A second press on the very same pixel selects the whole text, however much time has passed.
    if (px == lastpressx && py == lastpressy && inside(px, py)) {
        caret = 0;
        selend = length();
        return 1;
    }
    lastpressx = px, lastpressy = py;
    dragging = 0;
    if (!inside(px, py))
        return 0;
    caret = PositionAt(px);
    selend = -1;
    ValidatePosition();
    // Taken after validation, so that a press right of the text anchors at its end.
    anchor = caret;
    return 1;
}

char BHEditField::OkDrag(int px, int py)
{
    dragging = inside(px, py);
    return dragging;
}

// Outside the field the selection stays as it was.
char BHEditField::ProcessDrag(int x0, int y0, int px, int py)
{
    (void)x0, (void)y0;
    if (!inside(px, py))
        return dragging;
    // The selection runs between the anchor and the mouse.
    caret = anchor;
    // The caret was put back to the anchor first because an earlier step to the left may have
    // moved it: from anchor 5, dragging to 2 and then to 8 gives 2 to 5, then 5 to 8.
    selend = PositionAt(px);
    ValidatePosition();
    return 1;
}

char BHEditField::ProcessDrop(int, int, int, int)
{
    if (!dragging)
        return 0;
    dragging = 0;
    return 1;
}

const char* BHEditField::ProcessHint(int px, int py) const { return inside(px, py) ? hint : nullptr; }

char BHEditField::HandWheelDelta(int px, int py, int delta) const
{
    (void)delta;
    return x < px && px < x + w + 65 && y < py && py < y + h;
}

char BHEditField::HandleKeyDown(char key, char modifiers, int px, int py)
{
    (void)px, (void)py;
    const int n = length();
    if (n < capacity())
        toldfull = 0;
    // Shortcuts count only without shift; with shift held, the key goes on to the editing switch
    // below.
    if ((modifiers & (MODALT | MODCONTROL | MODMETA)) && !(modifiers & MODSHIFT)) {
        if (modifiers & (MODCONTROL | MODMETA)) {
            if (key == 'a' || key == 'A') {
                SelectAll();
                return 1;
            }
            if (key == 'c' || key == 'C') {
                // Copies the whole text, whatever is selected.
                txt2clipboard(text);
            } else if (key == 'v' || key == 'V') {
                // Here a paste replaces the whole text; the derived class inserts at the caret
                // instead.
                SetText(Fit(clipboardtext()).c_str());
                caret = length();
                selend = -1;
                return 1;
            }
        }
        if (modifiers & (MODALT | MODCONTROL)) {
            if (key == KEYRIGHT) {
                selend = -1;
                // The first step leaves a space the caret already stands on. In "ab cd" the caret
                // goes from 0 to 2, then to 5.
                ++caret;
                while (caret < n && text[caret] != ' ')
                    ++caret;
                ValidatePosition();
                return 1;
            }
            if (key == KEYLEFT) {
                selend = -1;
                // At the start this gives -1, which skips the loop and is clamped to 0 afterwards.
                // In "ab cd" the caret goes from 5 to 2, the space before the word.
                --caret;
                while (caret > 0 && text[caret] != ' ')
                    --caret;
                ValidatePosition();
                return 1;
            }
        }
        return 0;
    }
    const bool shift = modifiers & MODSHIFT;
    switch (key) {
    case KEYLEFT:
        // With shift, the first press fixes the upper end at the old caret and the caret then
        // moves away from it: caret 5 becomes a selection from 4 to 5.
        if (!shift)
            selend = -1;
        else if (selend < 0)
            selend = caret;
        --caret;
        ValidatePosition();
        return 1;
    case KEYRIGHT:
        if (!shift) {
            selend = -1;
            ++caret;
        } else {
            // Shift with right moves the upper end, so the caret stays the lower one.
            selend = selend < 0 ? caret + 1 : selend + 1;
        }
        ValidatePosition();
        return 1;
    case KEYUP:
    case KEYHOME:
    case KEYDOWN:
    case KEYEND:
        // With shift, all four keys select the whole text, not just the part on one side of the
        // caret.
        if (shift) {
            caret = 0;
            selend = n;
        } else {
            selend = -1;
            caret = key == KEYUP || key == KEYHOME ? 0 : n;
        }
        ValidatePosition();
        return 1;
    case KEYBACKSPACE:
        if (KillSelection())
            return 1;
        if (caret <= 0)
            return 0;
        Erase(caret - 1, 1);
        --caret;
        ValidatePosition();
        return 1;
    case KEYDELETE:
        // Testing before the selection loses nothing, because a valid selection starts before the
        // end of the text.
        if (caret >= n)
            return 0;
        if (!KillSelection())
            Erase(caret, 1);
        ValidatePosition();
        return 1;
    default: {
        // Unsigned, so that bytes above 127 fail the printable test instead of counting as
        // negative.
        const unsigned char c = (unsigned char)key;
        // A refused key leaves the text as it was.
        if (numeric && c >= 32 && c <= 126 && !numberkey(char(c))) {
            TellNumber();
            return 0;
        }
        // An unhandled key (Return, Tab) still deletes the selection, and
        // the owner must then show the shorter text.
        const char killed = KillSelection();
        if (c < 32 || c > 126)
            return killed;
        // Tested after the selection is gone, so typing over selected characters works in a full
        // field: 10 of 10 with 3 selected leaves 7.
        if (caret >= limit || length() >= capacity()) {
            TellFull();
            return killed;
        }
        const int len = length();
        // Opens a gap of one, terminator included. The capacity test above keeps the longer text
        // inside the buffer.
        memmove(text + caret + 1, text + caret, size_t(len - caret + 1));
        text[caret++] = char(c);
        toldnumber = 0;
        ValidatePosition();
        return 1;
    }
    }
}

// Flips the caret's colour on each call. With a selection there is no caret to draw, so nothing is
// painted.
char BHEditField::SpendTime()
{
    blink = !blink;
    if (selend >= 0)
        return 0;
    Paint();
    return 1;
}

void BHEditField::Paint()
{
    setcolor(0xF0F0F0);
    setfillstyle(0, 0xF0F0F0);
    bar(x, y, x + w, y + h);
    setcolor(0xB0B0B0);
    setfillstyle(1, 0xFFFFFF);
    bar(x, y + 1, x + w, y + h);
    bar3dinv(x, y + 1, x + w, y + h);
    if (selend >= 0) {
        setcolor(0x68E8B7);
        setfillstyle(0, 0x68E8B7);
        // Drawn before the text so the characters stay visible on it. Caret 2 and selend 5 give a
        // bar from x + 19 to x + 44.
        bar(x + 8 * caret + 3, y + 4, x + 8 * std::min(selend, limit) + 4, y + h - 3);
    } else {
        const unsigned c = blink ? 0xB0B0B0 : 0x000000;
        setcolor(c);
        setfillstyle(0, c);
        bar(x + 8 * caret + 2, y + 4, x + 8 * caret + 4, y + h - 3);
    }
    setcolor(0x000000);
    char one[2] = {0, 0};
    for (int i = 0; text[i]; ++i) {
        const int s = shifts[(unsigned char)text[i]];
        // Stops at the first character that would not fit: with width 100 and no shift, index 11
        // gives 100 and is drawn, index 12 gives 108 and is not.
        if (8 * i + s + 12 > w)
            break;
        one[0] = text[i];
        macApp->SecDrawString(one, x + 8 * i + s + 4, y + 6);
    }
}

// --- the measured field ---

BHEditFieldJust::BHEditFieldJust(int x_, int y_, int w_, int h_, const char* hint_) : BHEditField(x_, y_, w_, h_, hint_)
{
    // Widths stay at 8 until CalcWidth runs, and for unprintable characters after it too.
    std::fill(std::begin(widths), std::end(widths), 8);
    // Replaces the limit the base class derived from the width, so the text may be longer than the
    // part that shows.
    limit = 255;
}

void BHEditFieldJust::CalcWidth()
{
    setfontstyle(0);
    char one[2] = {0, 0};
    for (int c = 32; c <= 126; ++c) {
        one[0] = char(c);
        widths[c] = getstringwidth(getgrdevice(), one);
    }
    measured = 1;
}

int BHEditFieldJust::GetPosX(int pos) const
{
    int s = 0;
    for (int i = 0;; ++i) {
        // Tested before the end of the text and the fit, so the position just after the last
        // fitting character is still valid. With widths of 8, no shifts and w 30, position 3 gives
        // 24 and position 4 gives -1.
        if (i == pos)
            return s;
        const unsigned char c = (unsigned char)text[i];
        if (!c)
            return -1;
        if (s + shifts[c] + 11 > w)
            return -1;
        // The table has 255 entries, so byte 255 borrows entry 0.
        s += widths[c < 255 ? c : 0];
    }
}

// Finds the first character whose right edge reaches dx, so a press anywhere on a character puts
// the caret before it: with widths of 8, dx 20 gives position 2. Past the last character it gives
// the length.
int BHEditFieldJust::GetPosChar(int dx) const
{
    int s = 0;
    for (int i = 0; text[i]; ++i) {
        const unsigned char c = (unsigned char)text[i];
        s += widths[c < 255 ? c : 0];
        if (s >= dx)
            return i;
    }
    return length();
}

char BHEditFieldJust::ProcessFocus(int px, int py) const { return enabled && focusable && !focused && inside(px, py); }

char BHEditFieldJust::ProcessClick(int px, int py)
{
    if (!enabled)
        return 0;
    // The base class finds the caret through the virtual PositionAt, so the measured widths apply.
    return BHEditField::ProcessClick(px, py);
}

char BHEditFieldJust::OkDrag(int px, int py)
{
    if (!enabled)
        return 0;
    // Cleared before the focus test, so a refused drag leaves no earlier one armed.
    dragging = 0;
    if (focusable && !focused)
        return 0;
    return BHEditField::OkDrag(px, py);
}

char BHEditFieldJust::ProcessDrop(int x0, int y0, int px, int py) { return BHEditField::ProcessDrop(x0, y0, px, py); }

// Unlike the base class, follows the mouse outside the field as well: left of it selects back to
// the start, right of the text up to its end.
char BHEditFieldJust::ProcessDrag(int, int, int px, int)
{
    if (!dragging)
        return 0;
    caret = anchor;
    selend = GetPosChar(px - x);
    ValidatePosition();
    return 1;
}

char BHEditFieldJust::HandleKeyDown(char key, char modifiers, int px, int py)
{
    if (!takeskeys())
        return 0;
    if (length() < capacity())
        toldfull = 0;
    if (modifiers & (MODCONTROL | MODMETA)) {
        if (key == 'v') {
            // Done first, so the selected characters count as free room and the caret marks where
            // the paste goes.
            KillSelection();
            const std::string before(text, size_t(caret)), after(text + caret);
            // What does not fit goes from the pasted text, never from what was there.
            const int room = std::max(capacity() - int(before.size() + after.size()), 0);
            std::string pasted = clipboardtext();
            if (int(pasted.size()) > room) {
                TellFull();
                // With a capacity of 255 and 250 characters kept, a paste of 20 is cut to its
                // first 5.
                pasted.resize(size_t(room));
            }
            SetText((before + pasted + after).c_str());
            caret += int(pasted.size());
            ValidatePosition();
            return 1;
        }
        if (key == 'c') {
            // Without a selection the clipboard keeps what it had.
            if (selend < 0)
                return 0;
            const int n = length();
            txt2clipboard(std::string(text + caret, size_t(std::min(selend, n) - caret)).c_str());
            return 1;
        }
    }
    return BHEditField::HandleKeyDown(key, modifiers, px, py);
}

char BHEditFieldJust::SpendTime()
{
    if (!takeskeys())
        return 0;
    // The base class calls the virtual Paint, so the measured drawing is used.
    return BHEditField::SpendTime();
}

void BHEditFieldJust::Paint()
{
    if (!measured)
        CalcWidth();
    setcolor(enabled ? 0xF0F0F0 : 0x000000);
    setfillstyle(0, enabled ? 0xF0F0F0 : 0xB0B0B0);
    bar(x, y, x + w, y + h);
    setcolor(0xB0B0B0);
    setfillstyle(1, 0xFFFFFF);
    bar(x, y + 1, x + w, y + h);
    bar3dinv(x, y + 1, x + w, y + h);
    if (focusable && focused && enabled) {
        setcolor(0x007F00);
        setfillstyle(1, 0x007F00);
        bar(x, y + 1, x + w, y + h);
        bar(x + 1, y + 2, x + w - 1, y + h - 1);
    }
    // Is -1 when the caret lies beyond the part that fits; then neither caret nor selection is
    // drawn.
    const int cx = GetPosX(caret);
    if (selend >= 0) {
        if (cx >= 0) {
            const unsigned c = focusable && !focused ? 0xFFFFFF : 0x68E8B7;
            int x2 = GetPosX(std::min(selend, limit));
            // The selection ends beyond the visible text, so the bar runs to near the right edge.
            if (x2 < 0)
                x2 = w - 6;
            setcolor(c);
            setfillstyle(0, c);
            bar(x + cx + 3, y + 4, x + x2 + 4, y + h - 3);
        }
    } else if (cx >= 0 && (!focusable || focused)) {
        const unsigned c = blink ? 0xB0B0B0 : 0x000000;
        setcolor(c);
        setfillstyle(0, c);
        bar(x + cx + 2, y + 4, x + cx + 4, y + h - 3);
    }
    setcolor(textcolour);
    char one[2] = {0, 0};
    int s = 0;
    for (int i = 0; text[i]; ++i) {
        const unsigned char c = (unsigned char)text[i];
        // The same test as in GetPosX; change both together, or the caret and the drawn characters
        // disagree. The shift counts only in this test, not in the drawing position.
        if (s + shifts[c] + 11 > w)
            break;
        one[0] = char(c);
        macApp->SecDrawString(one, x + s + 3, y + 6);
        s += widths[c < 255 ? c : 0];
    }
}
