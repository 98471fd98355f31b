/*
 * Holds one text string that ends with LF and derives from it a table of lines, each knowing how
 * many display rows it takes. Edits end in settext, which rebuilds the table and the scroll
 * extent, so row and column pairs have to be worked out again afterwards. Key and mouse handlers
 * turn cells into byte positions, change the text or the caret, and finish with ValidateSelection,
 * which clamps both ends and refreshes selstart and selend for the drawing code. The caret pair
 * doubles as the selection's start. The window at the end puts editor painting between BeginDraw
 * and EndDraw and then repaints.
 */
#include "graphics/texteditor.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/grservices.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr long kClipboardRead = 1000000;
// Counts from 999999 up are refused although 1000000 may be read, so a text that fills the buffer
// is not pasted in part.
constexpr long kClipboardLimit = 999999;
constexpr unsigned kMarkColour = 0x7F0000;
constexpr unsigned kWrapColour = 0xB0B0B0;
constexpr unsigned kCaretColour = 0xFF0000;
constexpr unsigned kPlaceholderColour = 0x909090;

// CR LF and lone CR become LF.
std::string foldlineends(const char* s)
{
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (*p == '\r') {
            // A CR followed by LF is dropped and the LF is copied on the next turn. At the last
            // character p[1] is the terminating zero, so a closing CR also becomes LF: "a\r\nb\r"
            // gives "a\nb\n".
            if (p[1] != '\n')
                out += '\n';
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

BHTextEditComponent::BHTextEditComponent(int px, int py, int w, int h) : BHView(px, py, w, h)
{
    std::fill(std::begin(glyphoffsets), std::end(glyphoffsets), 8);
}

// The line table holds offsets into the text, so the two are replaced together here. The caret and
// the selection keep their old rows and columns; callers must set or validate them afterwards.
void BHTextEditComponent::settext(std::string t)
{
    text = std::move(t);
    PrepareLinesStruct();
}

void BHTextEditComponent::SetText(const char* t)
{
    if (!t)
        return;
    // The stored text already ends with LF, so what is appended starts on a new line. An empty
    // string on an empty text still yields "\n", which gives the caret one row to stand on.
    std::string s = text + foldlineends(t);
    if (s.empty() || s.back() != '\n')
        s += '\n';
    settext(std::move(s));
}

void BHTextEditComponent::ReplaceText(const char* t)
{
    if (!t)
        return;
    // Clearing first turns the append in SetText into a replacement. The caret goes to the origin
    // because its old row may not exist in the new text.
    text.clear();
    selactive = 0;
    caretcol = caretrow = 0;
    SetText(t);
}

void BHTextEditComponent::ensuretext()
{
    if (text.empty())
        settext("\n");
}

void BHTextEditComponent::PrepareLinesStruct()
{
    lines.clear();
    displayrows = 0;
    size_t start = 0;
    // Only an LF closes a line, so characters behind the last LF would get no row and could not be
    // shown or reached. That is why the text must keep its final LF.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            LineStruct l;
            l.start = start;
            l.length = int(i - start);
            // Rounds up, with at least one row for an empty line. With wrap 60, lengths 0 and 60
            // take one row, 61 takes two and 120 still takes two.
            l.rows = std::max(1, (l.length + wrap - 1) / wrap);
            displayrows += l.rows;
            lines.push_back(l);
            start = i + 1;
        }
    linecount = int(lines.size());
    SetViewSize(cellwidth * (wrap + 1), rowheight * (displayrows + 2));
}

// Walks the lines, adding up their rows, until the one holding row r is found; false for a
// negative row or one past the text. With wrap 60, a 130-byte line that starts the text gives for
// row 1 start 60 and length 60, and for row 2 start 120, length 10 and last set.
bool BHTextEditComponent::row(int r, RowInfo& info) const
{
    if (r < 0)
        return false;
    int first = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineStruct& l = lines[i];
        if (r < first + l.rows) {
            info.line = int(i);
            info.sub = r - first;
            info.start = l.start + size_t(info.sub * wrap);
            info.last = info.sub == l.rows - 1;
            info.length = info.last ? l.length - info.sub * wrap : wrap;
            return true;
        }
        first += l.rows;
    }
    return false;
}

int BHTextEditComponent::RealSizeXOfLine(int r) const
{
    RowInfo info;
    return row(r, info) ? info.length : 0;
}

// A row that does not exist gives 0, which is also the position of the first character. Callers
// that must tell the two apart validate the row first.
int BHTextEditComponent::CursorPos2StringPos(int column, int r) const
{
    RowInfo info;
    return row(r, info) ? int(info.start) + column : 0;
}

void BHTextEditComponent::StringPos2CursorPos(int pos, int& column, int& r) const
{
    int first = 0;
    for (const LineStruct& l : lines) {
        for (int sub = 0; sub < l.rows; ++sub) {
            const int start = int(l.start) + sub * wrap;
            const bool last = sub == l.rows - 1;
            const int length = last ? l.length - sub * wrap : wrap;
            // A position on a wrap boundary belongs to the row that begins there: in a 130-byte
            // line, 60 becomes column 0 of row 1, not column 60 of row 0. Only the last row
            // accepts the position just behind its characters, which is the line's LF.
            if (pos >= start && (last ? pos <= start + length : pos < start + wrap)) {
                column = pos - start;
                r = first + sub;
                return;
            }
        }
        first += l.rows;
    }
}

void BHTextEditComponent::setcaret(int pos) { StringPos2CursorPos(pos, caretcol, caretrow); }

void BHTextEditComponent::setend(int pos) { StringPos2CursorPos(pos, endcol, endrow); }

void BHTextEditComponent::ValidatePosition(int& column, int& r)
{
    column = std::max(column, 0);
    r = std::max(r, 0);
    // A row below the text moves to the end of the last row rather than keeping its column, so a
    // click under the text puts the caret behind the last character.
    if (r >= displayrows) {
        r = std::max(displayrows - 1, 0);
        column = RealSizeXOfLine(r);
        return;
    }
    const int length = RealSizeXOfLine(r);
    column = length == 0 ? 0 : std::min(column, length);
}

void BHTextEditComponent::ValidateSelection()
{
    if (!selactive) {
        ValidatePosition(caretcol, caretrow);
        return;
    }
    // Both ends are clamped before they become byte positions, because a missing row would convert
    // to 0. An end at or before the start drops the selection and leaves a plain caret at the
    // start.
    ValidatePosition(caretcol, caretrow);
    ValidatePosition(endcol, endrow);
    selstart = caretpos();
    selend = endpos();
    stale = 0;
    if (selend <= selstart)
        selactive = 0;
}

void BHTextEditComponent::SelectAll()
{
    ensuretext();
    selactive = 1;
    caretcol = caretrow = 0;
    // The end is the final LF's own position, so that LF stays outside the selection: "Notes\n"
    // selects [0, 5). A text of just "\n" gives an empty range, which ValidateSelection turns back
    // into a caret.
    setend(int(text.size()) - 1);
    ValidateSelection();
    CenterSelectionOn(caretrow);
}

void BHTextEditComponent::InsertString(const char* s)
{
    // Refuses while a selection is active, so callers that want to replace it call KillSelection
    // first.
    if (selactive || !s)
        return;
    ensuretext();
    // The position is taken before settext, since the new text may wrap differently. A valid caret
    // stands at or before the final LF, so the insertion lands in front of it and the text still
    // ends with LF.
    const int pos = caretpos();
    const std::string add(s);
    settext(text.substr(0, size_t(pos)) + add + text.substr(size_t(pos)));
    setcaret(pos + int(add.size()));
    ValidatePosition(caretcol, caretrow);
}

int BHTextEditComponent::RemoveStringAtPos(int pos, int n)
{
    if (pos < 0)
        return 1;
    // Refuses a removal that would take the final LF. In a text of 6 bytes, position 5 with n = 1
    // reaches 6 and returns 2 with nothing changed; position 4 is the last that can go.
    if (size_t(pos + n) >= text.size())
        return 2;
    settext(text.substr(0, size_t(pos)) + text.substr(size_t(pos + n)));
    ValidateSelection();
    return 0;
}

void BHTextEditComponent::KillSelection()
{
    if (!selactive)
        return;
    // The byte range is computed from the caret and end cells again, so a caller need not have
    // validated. selactive is cleared before the removal because RemoveStringAtPos ends in
    // ValidateSelection, which would otherwise rebuild a selection from cells of the old layout.
    selstart = caretpos();
    selend = endpos();
    const int start = selstart, end = selend;
    selactive = 0;
    if (end > start)
        RemoveStringAtPos(start, end - start);
    setcaret(start);
    ValidatePosition(caretcol, caretrow);
    CenterSelection();
}

void BHTextEditComponent::CenterSelectionOn(int r)
{
    int start = 0, offset = 0, shown = 0;
    vbar->GetViewProperties(&start, &offset, &shown);
    // Scrolls only when the row is out of view. A row above the view is placed a quarter of the
    // height down, one below it three quarters down, so some context stays on both sides. With
    // height 400, offset 0 and shown 400, row 50 lies at 600 and the bar is set to 300.
    const int yc = r * rowheight;
    if (yc < offset)
        vbar->SetThValue(float(yc - height / 4));
    else if (yc + 2 * rowheight > offset + shown)
        vbar->SetThValue(float(yc - (height / 4 + height / 2)));
}

void BHTextEditComponent::CenterSelection()
{
    if (!selactive)
        CenterSelectionOn(caretrow);
}

int BHTextEditComponent::AdvanceCursorNextWord(int pos)
{
    const int length = int(text.size());
    int p = std::max(pos, 0);
    // Stops at the next blank, tab or LF and then steps over that one separator. In "ab cd\n", 0
    // goes to 3, and 3 goes to 5, the final LF, because the result is held to the last position.
    while (p < length && text[size_t(p)] != '\n' && text[size_t(p)] != '\t' && text[size_t(p)] != ' ')
        ++p;
    if (p < length)
        ++p;
    return std::min(p, length - 1);
}

int BHTextEditComponent::AdvanceCursorPreviousWord(int pos)
{
    if (pos < 3)
        return 0;
    // Starts two back so that a separator directly before the caret is skipped instead of stopping
    // the search at once. In "ab cd\n", 5 goes to 3 and 3 goes to 0.
    int p = pos - 2;
    while (p > 0 && text[size_t(p)] != '\t' && text[size_t(p)] != '\n' && text[size_t(p)] != ' ')
        --p;
    const int found = p > 0 ? p + 1 : 0;
    return std::min(found, int(text.size()) - 1);
}

char BHTextEditComponent::paste()
{
    // Read first: a paste that cannot go ahead leaves the selection alone.
    std::vector<char> buffer(size_t(kClipboardRead) + 1, 0);
    const long n = clipboard2txt(buffer.data(), kClipboardRead);
    if (n < 0 || n >= kClipboardLimit) {
        message(-1, "Too many or no data in clipboard");
        return 0;
    }
    buffer[size_t(n)] = 0;
    KillSelection();
    InsertString(foldlineends(buffer.data()).c_str());
    CenterSelection();
    return 1;
}

// Select all, copy, cut and paste; false for any other key (done: the
// answer of KeyDown).
bool BHTextEditComponent::CommandKey(unsigned char k, char& done)
{
    switch (k) {
    case 'A': case 'a':
        SelectAll();
        done = 1;
        return true;
    case 'C': case 'c': case 'X': case 'x':
        if (selactive) {
            // Refreshes selstart and selend from the cells, since the copy below cuts the text by
            // those two and not by the caret pair.
            ValidateSelection();
            txt2clipboard(text.substr(size_t(selstart), size_t(selend - selstart)).c_str());
            if (k == 'X' || k == 'x')
                KillSelection();
        }
        done = 1;
        return true;
    case 'V': case 'v':
        done = paste();
        return true;
    default:
        return false;
    }
}

// The caret, or the selection's end with shift, moved by an arrow, Home or
// End key; with option (or control) by a word, or to the text's ends.
void BHTextEditComponent::MoveCaret(unsigned char k, bool shift, bool alt)
{
    // Position of the final LF, the furthest place the caret or the end may reach. Rows changed
    // directly below may leave the text for a moment; KeyDown's closing ValidateSelection brings
    // them back.
    const int last = int(text.size()) - 1;
    switch (k) {
    case KEYHOME:
        if (!shift) {
            selactive = 0;
            caretcol = 0;
            if (alt)
                caretrow = 0;
        } else if (selactive) {
            caretcol = 0;
            if (alt)
                caretrow = 0;
        } else {
            // The old caret becomes the fixed end and the caret pair, being the selection's start,
            // moves back to the row's beginning. With a selection already there, only the start
            // moves.
            endcol = caretcol, endrow = caretrow;
            caretcol = 0;
            if (alt)
                caretrow = 0;
            selactive = 1;
        }
        break;
    case KEYEND:
        if (!shift) {
            if (alt)
                setcaret(last);
            else
                caretcol = RealSizeXOfLine(caretrow);
            selactive = 0;
        } else if (alt) {
            if (!selactive) {
                selactive = 1;
            }
            setend(last);
        } else if (!selactive) {
            selactive = 1;
            endrow = caretrow;
            endcol = RealSizeXOfLine(caretrow);
        } else {
            endcol = RealSizeXOfLine(endrow);
        }
        break;
    case KEYLEFT:
        if (shift && selactive) {
            const int p = endpos();
            // At position 0 this asks for -1, which no row holds, so the end stays where it is.
            setend(alt ? AdvanceCursorPreviousWord(p) : p - 1);
        } else if (selactive) {
            selactive = 0;
        } else {
            const int p = caretpos();
            setcaret(alt ? AdvanceCursorPreviousWord(p) : std::max(p - 1, 0));
        }
        break;
    case KEYRIGHT:
        if (shift) {
            if (!selactive) {
                selactive = 1;
                setend(std::min(caretpos() + 1, last));
            } else {
                const int p = endpos();
                setend(alt ? AdvanceCursorNextWord(p) : std::min(p + 1, last));
            }
        } else if (selactive) {
            // Leaving a selection without shift goes to the side of the arrow: right and down
            // continue from its end, while left and up stay at its start.
            caretcol = endcol, caretrow = endrow;
            selactive = 0;
        } else {
            const int p = caretpos();
            setcaret(alt ? AdvanceCursorNextWord(p) : std::min(p + 1, last));
        }
        break;
    case KEYUP:
        if (!shift) {
            if (selactive)
                selactive = 0;
            else
                --caretrow;
        } else if (!selactive) {
            endcol = caretcol, endrow = caretrow;
            --caretrow;
            selactive = 1;
        } else {
            --endrow;
            // The row is validated here, ahead of KeyDown's own check, because the view must
            // follow the moving end now: CenterSelection does nothing while a selection is active.
            ValidatePosition(endcol, endrow);
            CenterSelectionOn(endrow);
        }
        break;
    case KEYDOWN:
        if (!shift) {
            if (selactive) {
                caretcol = endcol, caretrow = endrow;
                selactive = 0;
            } else {
                ++caretrow;
            }
        } else if (!selactive) {
            endcol = caretcol, endrow = caretrow + 1;
            selactive = 1;
        } else {
            ++endrow;
            ValidatePosition(endcol, endrow);
            CenterSelectionOn(endrow);
        }
        break;
    default:
        break;
    }
}

char BHTextEditComponent::KeyDown(char key, int modifiers, int, int)
{
    ensuretext();
    unsigned char k = static_cast<unsigned char>(key);
    if (k == KEYENTER)
        k = KEYRETURN;
    const bool shift = modifiers & MODSHIFT;
    const bool alt = modifiers & (MODALT | MODCONTROL);
    if (modifiers & (MODCONTROL | MODMETA)) {
        char done = 0;
        // A combination that CommandKey does not take goes on to the switch, so control with an
        // arrow still moves by a word.
        if (CommandKey(k, done))
            return done;
    }
    switch (k) {
    case KEYPAGEUP:
    case KEYPAGEDOWN:
        vbar->ProcessPaging(k == KEYPAGEUP ? 1 : 0);
        return 1;
    case KEYHOME:
    case KEYEND:
    case KEYLEFT:
    case KEYRIGHT:
    case KEYUP:
    case KEYDOWN:
        MoveCaret(k, shift, alt);
        break;
    case KEYBACKSPACE:
        if (selactive) {
            KillSelection();
        } else {
            const int p = caretpos();
            // The position is read before the removal changes the rows. At column 0 the character
            // removed is the previous line's LF, which joins the two lines, and the caret lands at
            // the seam.
            if (p > 0 && RemoveStringAtPos(p - 1, 1) == 0)
                setcaret(p - 1);
        }
        break;
    case KEYDELETE:
        if (selactive)
            KillSelection();
        else
            RemoveStringAtPos(caretpos(), 1);
        break;
    default: {
        // Typing replaces the selection; without this call InsertString would refuse the
        // character.
        KillSelection();
        const char s[2] = {k == KEYRETURN ? '\n' : char(k), 0};
        InsertString(s);
        break;
    }
    }
    ValidateSelection();
    CenterSelection();
    return 1;
}

int BHTextEditComponent::ProcessClickWithMod(int px, int py, int modifiers)
{
    dragselecting = 0;
    if (!(x < px && px < x + width && y < py && py < y + height))
        return ProcessClick(px, py);
    ensuretext();
    int start = 0, scrollX = 0, scrollY = 0, shown = 0;
    hbar->GetViewProperties(&start, &scrollX, &shown);
    vbar->GetViewProperties(&start, &scrollY, &shown);
    int column = (px - hbar->x1 + scrollX) / cellwidth;
    int r = (py - vbar->y1 + scrollY) / rowheight;
    if (!modifiers) {
        selactive = 0;
        caretcol = column, caretrow = r;
    } else {
        ValidatePosition(column, r);
        const int clicked = CursorPos2StringPos(column, r);
        const int a = caretpos();
        const int b = selactive ? endpos() : a;
        // A click with a modifier only ever grows the range. A caret at 10 and a click at 4 give
        // [4, 10); with [10, 20) selected, a click at 15 changes nothing and one at 25 gives [10,
        // 25).
        const int from = std::min(a, clicked), to = std::max(b, clicked);
        selactive = 1;
        setcaret(from);
        setend(to);
    }
    ValidateSelection();
    return 2;
}

char BHTextEditComponent::MouseOkDrag(int px, int py)
{
    if (BHView::MouseOkDrag(px, py))
        return 1;
    if (x < px && px < x + width && y < py && py < y + height) {
        dragselecting = 1;
        return 1;
    }
    return 0;
}

char BHTextEditComponent::ProcessDrag(int x0, int y0, int px, int py)
{
    if (!dragselecting)
        return BHView::ProcessDrag(x0, y0, px, py);
    int start = 0, scrollX = 0, scrollY = 0, shown = 0;
    hbar->GetViewProperties(&start, &scrollX, &shown);
    vbar->GetViewProperties(&start, &scrollY, &shown);
    // Only the end follows the mouse; the anchor is the caret set by the press. Dragging to or
    // before the anchor drops the selection in ValidateSelection, and the next move sets it active
    // again.
    endcol = (px - hbar->x1 + scrollX) / cellwidth;
    endrow = (py - vbar->y1 + scrollY) / rowheight;
    selactive = 1;
    stale = 1;
    ValidateSelection();
    CenterSelectionOn(endrow);
    Paint(0);
    return 1;
}

char BHTextEditComponent::ProcessDrop(int x0, int y0, int px, int py)
{
    const char ended = BHView::ProcessDrop(x0, y0, px, py);
    if (ended) {
        // A thumb drag ends on a whole row.
        int start = 0, offset = 0, shown = 0;
        vbar->GetViewProperties(&start, &offset, &shown);
        // Rounds down to a row boundary: with rows of 12, an offset of 50 becomes 48.
        if (offset % rowheight) {
            vbar->SetThValue(float(offset - offset % rowheight));
            Paint(0);
        }
    }
    const char selecting = dragselecting;
    dragselecting = 0;
    return ended || selecting;
}

void BHTextEditComponent::CalcWidth()
{
    // Fixed-pitch glyphs in the fixed cells: a proportional font there reads letter-spaced.
    setfontstyle(kFontFixedPitch);
    char s[2] = {0, 0};
    for (int c = 32; c <= 126; ++c) {
        s[0] = char(c);
        // Half the spare width centres the glyph: 6 pixels wide in a cell of 8 gives an offset of
        // 1. Lead bytes of UTF-8 sequences get 0 below and so start at the cell's left edge.
        glyphoffsets[c] = (cellwidth - getstringwidth(getgrdevice(), s)) >> 1;
    }
    for (int c = 128; c <= 254; ++c)
        glyphoffsets[c] = 0;
    setfontstyle(0);
    measured = 1;
}

void BHTextEditComponent::PaintComponent(int px, int py, int, int h, int scrollX, int scrollY, char)
{
    ensuretext();
    if (!measured)
        CalcWidth();
    if (stale && selactive)
        ValidateSelection();
    int r = 0;
    const int left = px + 5 - scrollX;
    setfontstyle(kFontFixedPitch);
    for (int i = 0; i < linecount; ++i) {
        const int top = py + 3 + r * rowheight - scrollY;
        // Stops at the first line whose top row does not fit whole. Lines above the view are
        // skipped but still counted in r, which keeps caret and row labels on the right rows.
        if (top + rowheight > py + h)
            break;
        if (top + lines[size_t(i)].rows * rowheight > py)
            DrawOneLine(i, r, left, top);
        r += lines[size_t(i)].rows;
    }
    setfontstyle(0);
    setcolor(kWrapColour);
    const int wx = px + 6 - scrollX + wrap * cellwidth;
    line(wx, py, wx, py + h);
}

void BHTextEditComponent::DrawOneLine(int index, int firstrow, int left, int top)
{
    const LineStruct& l = lines[size_t(index)];
    for (int sub = 0; sub < l.rows; ++sub) {
        const int r = firstrow + sub;
        const int rowtop = top + sub * rowheight;
        const int rowstart = int(l.start) + sub * wrap;
        const bool last = sub == l.rows - 1;
        const int length = last ? l.length - sub * wrap : wrap;
        // The selected part of the row, and whether it runs past the row's end.
        if (selactive) {
            const int a = std::max(selstart, rowstart), b = std::min(selend, rowstart + length);
            // True when the selection also takes what follows this row, such as its LF; the bar
            // then runs to the wrap column. A row of 5 at position 0 with [2, 9) selected is
            // marked from column 2 to 60, and an empty row inside a selection is marked in full.
            const bool through = selend > rowstart + length && selstart <= rowstart + length;
            const int fa = a - rowstart;
            const int fb = through ? wrap : b - rowstart;
            if (fb > fa && (a < b || through)) {
                setfillstyle(0, kMarkColour);
                setcolor(kMarkColour);
                bar(left + fa * cellwidth, rowtop, left + fb * cellwidth, rowtop + rowheight);
            }
        }
        char s[5] = {0, 0, 0, 0, 0};
        for (int c = 0; c < length; ++c) {
            const int pos = rowstart + c;
            const unsigned char ch = static_cast<unsigned char>(text[size_t(pos)]);
            // Columns count bytes, so continuation bytes keep cells of their own that stay blank.
            // This keeps column and byte position in step for clicks and caret.
            if ((ch & 0xC0) == 0x80 || ch == '\t' || ch < 32)
                continue;
            // A UTF-8 sequence is drawn whole in its first cell.
            size_t n = 1;
            if (ch >= 0xC0)
                while (n < 4 && size_t(pos) + n < text.size() && (static_cast<unsigned char>(text[size_t(pos) + n]) & 0xC0) == 0x80)
                    ++n;
            for (size_t k = 0; k < n; ++k)
                s[k] = text[size_t(pos) + k];
            s[n] = 0;
            const bool selected = selactive && pos >= selstart && pos < selend;
            setcolor(selected ? 0xFFFFFF : 0x000000);
            // The offset table ends at index 254, hence the test before it is read.
            macApp->SecDrawString(s, left + c * cellwidth + (ch < 255 ? glyphoffsets[ch] : 0), rowtop);
        }
        if (linecount == 1 && l.length == 0 && !placeholder.empty()) {
            setcolor(kPlaceholderColour);
            char one[2] = {0, 0};
            for (size_t c = 0; c < placeholder.size() && int(c) < wrap; ++c) {
                const unsigned char ch = static_cast<unsigned char>(placeholder[c]);
                one[0] = char(ch);
                macApp->SecDrawString(one, left + int(c) * cellwidth + (ch < 255 ? glyphoffsets[ch] : 0), rowtop);
            }
        }
        if (!selactive && r == caretrow) {
            const int cx = left + caretcol * cellwidth;
            setfillstyle(0, kCaretColour);
            setcolor(kCaretColour);
            bar(cx - 2, rowtop - 2, cx, rowtop + rowheight - 2);
        }
        if (!last) {
            setfillstyle(0, kWrapColour);
            setcolor(kWrapColour);
            const int dx = left + wrap * cellwidth + 5;
            bar(dx, rowtop + 3, dx + 11, rowtop + 4);
        }
        const int number = r + 1;
        if (number % 10 == 0) {
            char label[48];
            if (number % 100 == 0)
                snprintf(label, sizeof label, "# %d (%d K)", number, int(l.start / 1000));
            else
                snprintf(label, sizeof label, "# %d", number);
            setcolor(kMarkColour);
            macApp->SecDrawString(label, left + (wrap + 2) * cellwidth, rowtop);
        }
    }
}

// --- TextEditWindow ---

TextEditWindow::TextEditWindow(const char* title, int w, int h)
    : GADialogWindow(title, w, h), editor(10, 10, w - 40, h - 40)
{
    SetCanResize(1);
    editor.SetText("Notes");
}

void TextEditWindow::paintall()
{
    MyDrawPlacard(0, 0, width, height, 0);
    editor.Paint(1);
}

void TextEditWindow::FormCreate()
{
    BeginDraw();
    paintall();
    EndDraw();
}

void TextEditWindow::Resize(int w, int h, char)
{
    BeginDraw();
    editor.SetPositionAndSize(10, 10, w - 40, h - 40);
    paintall();
    EndDraw();
    Repaint();
}

void TextEditWindow::KeyDown(char key, int modifiers, int x, int y)
{
    BeginDraw();
    // The editor answers 0 when a paste was refused; nothing has changed then, but the drawing
    // bracket must still be closed.
    if (editor.KeyDown(key, modifiers, x, y)) {
        editor.Paint(0);
        EndDraw();
        Repaint();
        return;
    }
    EndDraw();
}

void TextEditWindow::MouseDown(int x, int y, int, int modifiers)
{
    BeginDraw();
    if (editor.ProcessClickWithMod(x, y, modifiers))
        editor.Paint(0);
    EndDraw();
    Repaint();
}

char TextEditWindow::MouseOk4Drag(int x, int y, int) { return editor.MouseOkDrag(x, y); }

void TextEditWindow::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    // The editor paints itself while a selection is dragged, so here only the finished picture has
    // to be shown.
    const char used = editor.ProcessDrag(x0, y0, x, y);
    EndDraw();
    if (used)
        Repaint();
}

void TextEditWindow::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    const char used = editor.ProcessDrop(x0, y0, x, y);
    EndDraw();
    if (used)
        Repaint();
}

void TextEditWindow::MouseWheel(int x, int y, int delta)
{
    BeginDraw();
    editor.MouseWheel(x, y, delta);
    EndDraw();
    Repaint();
}
