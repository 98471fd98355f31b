/*
 * Shows and edits a log held in a LogTextStore, whose lines are bytes with embedded colour marks,
 * and wraps that view in a panel with three buttons. Requests to resize, select, scroll or paint
 * are left in atomic fields; Repaint collects them, picks the device and draws either the whole
 * view or the changed lines. Lines are copied out under the store's LogLock and drawn after it is
 * released. Columns count visible characters, so they pass through CalcRealPos before bytes are
 * inserted. The methods that take LogLock must not be called with it held.
 */
#include "graphics/textview.h"

#include "engine/callbacks.h"
#include "engine/instance.h"
#include "engine/keys.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char kMark = 11;
constexpr size_t kMarkBytes = 5;
// Masked with 0x0FFFFFFF this is 0x00010101: the bold bits are 0, so the weight is normal, and the
// colour is 0x010101, nearly black.
constexpr uint32_t kBlackMark = 0x80010101;
constexpr unsigned kFrame = 0xB0B0B0;
constexpr unsigned kSelection = 0xFFA0A0;
// Fill and the three shading stripes: busy (pale red) and idle (pale green).
constexpr unsigned kBusyLook[4] = {0xE6E6FF, 0xD6D6EF, 0xC6C6DF, 0xB6B6CF};
constexpr unsigned kIdleLook[4] = {0xD5FFE5, 0xC5EFD5, 0xB5DFC5, 0xA5CFB5};
constexpr char kExpandHint[] = "Click on selection\nTo Expand it";

// One visible character of a line: its first byte and its length.
struct Glyph {
    size_t at, len;
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the character that starts at i: a UTF-8 sequence counts as one.
size_t charbytes(const std::string& s, size_t i)
{
    size_t n = 1;
    // Stops at four bytes, at the end of the string or at the first byte that is no continuation,
    // so a broken sequence still moves the caller on by at least one byte.
    if (static_cast<unsigned char>(s[i]) >= 0xC0)
        while (i + n < s.size() && n < 4 && continuation(static_cast<unsigned char>(s[i + n])))
            ++n;
    return n;
}

// The visible characters of a line in the file form: a colour mark (byte 11
// and four colour bytes, whatever they hold) takes none, a UTF-8 sequence one.
std::vector<Glyph> glyphs(const std::string& s)
{
    std::vector<Glyph> out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == kMark) {
            i += kMarkBytes;
            continue;
        }
        const size_t n = charbytes(s, i);
        out.push_back({i, n});
        i += n;
    }
    return out;
}

// Reads the four bytes behind the mark, highest first: 81 00 00 FF gives 0x810000FF. Bytes missing
// at the end of the line count as 0.
uint32_t markword(const std::string& s, size_t i)
{
    uint32_t word = 0;
    for (size_t k = 1; k <= 4; ++k)
        word = (word << 8) | (i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u);
    return word;
}

std::string markbytes(uint32_t word)
{
    std::string m(1, kMark);
    for (int shift = 24; shift >= 0; shift -= 8)
        m += char((word >> shift) & 0xFF);
    return m;
}

// Removes the visible columns [c1, c2) of a line, keeping its colour marks.
std::string withoutcolumns(const std::string& s, int c1, int c2)
{
    std::string out;
    int column = 0;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == kMark) {
            // Marks inside the removed range stay, so the text to the right keeps its colour.
            // append stops at the end of the string if the last mark is cut short.
            out.append(s, i, kMarkBytes);
            i += kMarkBytes;
            continue;
        }
        const size_t n = charbytes(s, i);
        // The range is half open: columns [1, 3) of "abcd" leave "ad".
        if (column < c1 || column >= c2)
            out.append(s, i, n);
        ++column;
        i += n;
    }
    return out;
}

// Rounds towards minus infinity. With b = 12, -1 gives -1 where plain division gives 0, which
// would count a point just above or left of the text as the first cell.
int floordiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One UTF-8 sequence as a code point (a malformed one gives its first byte).
unsigned codepoint(const std::string& s, size_t at, size_t len)
{
    const unsigned char c = static_cast<unsigned char>(s[at]);
    if (len == 1)
        return c;
    // The first byte keeps its payload bits and each further byte adds six. E2 82 AC gives 0x2,
    // then 0x82, then 0x20AC.
    unsigned cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3F);
    return cp;
}

void rtfunicode(std::string& out, unsigned cp)
{
    // RTF's \u takes a signed 16-bit number; beyond that a surrogate pair.
    auto one = [&](unsigned u) {
        char b[24];
        // Values above 32767 come out negative: 0xFEFF is written as -257. The question mark is
        // what a reader without Unicode support shows instead.
        snprintf(b, sizeof b, "\\u%d?", int(int16_t(uint16_t(u))));
        out += b;
    };
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        // The upper ten bits go into the first half and the lower ten into the second: 0x1F600
        // leaves 0xF600 and gives 0xD83D and 0xDE00.
        one(0xD800 + (cp >> 10));
        one(0xDC00 + (cp & 0x3FF));
    } else {
        one(cp);
    }
}

} // namespace

// --- BHTextEdit ---

BHTextEdit::BHTextEdit(int dev, int px, int py, int pw, int ph) : device((signed char)dev), x(px), y(py), w(pw), h(ph)
{
    // Nudges that centre narrow and wide glyphs in the fixed cells.
    memset(offsets, 0, sizeof offsets);
    for (unsigned char c : std::string("fiIJrst"))
        offsets[c] = 1;
    for (unsigned char c : std::string("jl"))
        offsets[c] = 2;
    for (unsigned char c : std::string("mMQ"))
        offsets[c] = -1;
    for (unsigned char c : std::string("wW"))
        offsets[c] = -2;
    // The bar has to exist before Resize below, which moves it.
    scrollbar = std::make_unique<BHHScrollBar>(x + w - kBar, y, x + w, y + h, 22);
    scrollbar->SetIncrement(kRow);
    Resize(px, py, pw, ph);
}

BHTextEdit::~BHTextEdit()
{
    // Attach2Interface handed out a pointer to this object, so it is withdrawn before the object
    // goes. A view that was never attached has nothing to withdraw.
    if (attached)
        dettachvorstatxt();
}

// No selection, -1, comes back as the largest unsigned long. Passed to SetSimpleSelection that
// value lies beyond the line count and clears the selection, so the pair round-trips.
unsigned long BHTextEdit::GetSimpleSelection() { return (unsigned long)(long)simpleselection; }

void BHTextEdit::SetSimpleSelection(unsigned long line)
{
    if (line >= (unsigned long)LineCount()) {
        simpleselection = -1;
        simpleflag = 0;
    } else {
        simpleselection = int(line);
        simpleflag = 1;
    }
}

// Null returns to the view's own store. The pointer is kept and not owned, so the store must
// outlive its use here.
void BHTextEdit::AttachStore(LogTextStore* s) { store = s ? s : &ownstore; }

// Negative counts become 0 because -1 in the field means that no request is waiting.
void BHTextEdit::SetNofLines(int n) { pendingextent = n < 0 ? 0 : n; }

void BHTextEdit::SelectLine(int line) { pendingselect = line; }

void BHTextEdit::ScrollToEnd() { pendingend = true; }

void BHTextEdit::Paint(char level)
{
    char now = pending.load();
    // Level 1 asks for the whole view, 2 for the changed lines and 0 for nothing; a waiting 1 is
    // never weakened. Thus 2 after 0 gives 2, 1 after 2 gives 1, and 2 after 1 leaves 1. A failed
    // exchange reloads now, and the choice is made again.
    while (now != 1 && !pending.compare_exchange_weak(now, level == 1 ? char(1) : std::max(now, level))) {
    }
}

void BHTextEdit::takepending()
{
    // Each request is taken and reset in one step, so one that arrives meanwhile waits for the
    // next call instead of being lost. The extent comes first, so that scrolling to the end
    // further down works with the new size.
    const int extent = pendingextent.exchange(-1);
    if (extent >= 0)
        scrollbar->SetViewSize(kRow * extent + 22);
    const int line = pendingselect.exchange(-1);
    if (line >= 0) {
        // The log's current line takes the caret.
        startline = line;
        endline = -1;
        if (startcol < 0)
            startcol = 0;
        // The requested line may no longer exist, or not yet; this moves it to the last line there
        // is.
        ValidatePosition(startcol, startline);
    }
    if (pendingend.exchange(false))
        scrollbar->SetThValue(1e10f);
}

void BHTextEdit::Attach2Interface()
{
    {
        // The block ends the lock before the calls that follow. LineCount below locks the current
        // store's mutex, which is not recursive, so holding it on would deadlock when that store
        // is ownstore.
        std::lock_guard<std::mutex> lock(ownstore.LogLock());
        ownstore.lines.clear();
    }
    attached = 1;
    attachvorstatxt(static_cast<LogTextView*>(this));
    takepending();
    scrollbar->SetViewSize(kRow * LineCount() + 22);
}

void BHTextEdit::Resize(int px, int py, int pw, int ph)
{
    x = px, y = py, w = pw, h = ph;
    scrollbar->SetPosition(x + w - kBar, y, x + w, y + h);
    Paint(1);
}

int BHTextEdit::LineCount()
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    return store->LineCount();
}

int BHTextEdit::firstrow() const
{
    int start = 0, offset = 0, shown = 0;
    scrollbar->GetViewProperties(&start, &offset, &shown);
    // Whole rows only: a scroll offset inside a row counts as that row, so painting and
    // pointtocell agree on which line is on top.
    return offset / kRow;
}

bool BHTextEdit::intext(int px, int py) const { return x < px && px < x + w - kBar && y < py && py < y + h; }

// The results are not clamped. A point left of the text gives a negative column and one below the
// last line a line past the count, so callers check or validate them.
void BHTextEdit::pointtocell(int px, int py, int* column, int* line) const
{
    *line = floordiv(py - y, kRow) + firstrow();
    *column = floordiv(px - x, kCell);
}

unsigned BHTextEdit::fillcolour() const { return busy ? kBusyLook[0] : kIdleLook[0]; }

void BHTextEdit::stripes(int y1, int y2)
{
    const unsigned* look = busy ? kBusyLook : kIdleLook;
    // Each entry holds the left and right edge of a stripe on the left side, then the same
    // measured from x + w. The right side mirrors the left about x + w - 14: 5 to 9 on the left
    // becomes -23 to -19.
    const int spans[3][4] = {{5, 9, -23, -19}, {3, 5, -19, -17}, {1, 3, -17, -15}};
    for (int k = 0; k < 3; ++k) {
        setfillstyle(0, look[k + 1]);
        setcolor(look[k + 1]);
        bar(x + spans[k][0], y1, x + spans[k][1], y2);
        bar(x + w + spans[k][2], y1, x + w + spans[k][3], y2);
    }
}

void BHTextEdit::Repaint()
{
    // Leaves before anything is taken, so requests made while painting is off are still there once
    // it is allowed.
    if (!canpaint)
        return;
    takepending();
    // The level is cleared before drawing, so a Paint that comes in during the drawing causes
    // another round.
    const char level = pending.exchange(0);
    if (!level)
        return;
    const int previous = getgrdevice();
    selectgrdevice(device);
    paintbody(level);
    repaint();
    selectgrdevice((signed char)previous);
}

void BHTextEdit::paintbody(char level)
{
    std::lock_guard<std::recursive_mutex> engine(MMIlock);
    // Tells drawline whether it must wipe the row itself: after the full fill of level 1 it must
    // not, for single lines of level 2 it must.
    painting = level;
    const int count = LineCount();
    const int first = firstrow();
    if (level == 1) {
        setfillstyle(0, fillcolour());
        setcolor(kFrame);
        bar(x, y, x + w - 15, y + h);
        stripes(y + 1, y + h - 1);
        for (int r = 0; y + kRow * (r + 1) <= y + h && first + r < count; ++r)
            DrawOneLineFast(first + r, x, y + kRow * r, x + w, y + kRow * (r + 1));
    } else {
        // Starts at the first visible line and ends at the last one that fits whole, so changes
        // outside the view cost nothing.
        for (int line = std::max(firstchanged, first); line <= lastchanged && line < count; ++line) {
            const int r = line - first;
            if (kRow * (r + 1) > h)
                break;
            DrawOneLineFast(line, x, y + kRow * r, x + w, y + kRow * (r + 1));
        }
    }
    scrollbar->Paint();
    painting = 0;
}

void BHTextEdit::DrawOneLine(int line, int, int y1, int, int) { drawline(line, y1, 2, false); }

void BHTextEdit::DrawOneLineFast(int line, int, int y1, int, int) { drawline(line, y1, 1, true); }

void BHTextEdit::drawline(int line, int y1, int textdy, bool fast)
{
    std::string bytes;
    {
        // Only the copy is made under the lock, which leaves the store free during the slower
        // drawing. The range is checked again because lines may have gone since the caller counted
        // them.
        std::lock_guard<std::mutex> lock(store->LogLock());
        if (line < 0 || line >= store->LineCount())
            return;
        bytes = store->LineBytes(line);
    }
    if (painting == 2) {
        setfillstyle(0, fillcolour());
        setcolor(fillcolour());
        bar(x + 1, y1 + 1, x + w - kBar, y1 + 12);
        if (fast)
            stripes(y1 + 1, y1 + 12);
    }
    // The caret or the selection on this line.
    int a = -1, b = -1;
    if (startline >= 0) {
        if (!haveselection()) {
            // Without a selection the caret is a block over the one cell at startcol.
            if (line == startline)
                a = x + kCell * startcol + 2, b = x + kCell * (startcol + 1) + 3;
        } else if (startline == endline) {
            if (line == startline)
                a = x + kCell * startcol + 2, b = x + kCell * endcol + 2;
        } else if (line == startline) {
            // A selection over several lines runs from startcol to the scroll bar on its first
            // line and fills the lines between.
            a = x + kCell * startcol + 2, b = x + w - kBar;
        } else if (line > startline && line < endline) {
            a = x + 1, b = x + w - kBar;
        } else if (line == endline) {
            a = x + 1, b = x + kCell * (endcol + 1) + 3;
        }
    }
    if (a >= 0 && b > a) {
        setfillstyle(0, kSelection);
        setcolor(kSelection);
        bar(a, y1 + 1, std::min(b, x + w - kBar), y1 + 12);
    }
    // The text: marks set the colour, each character sits in its own cell.
    unsigned colour = 0;
    bool bold = false;
    setcolor(colour);
    int cell = 0;
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == kMark) {
            // The top four bits are dropped, the next four mean bold and the low 24 are the
            // colour: 0x810000FF gives bold with colour 0x0000FF.
            const uint32_t word = markword(bytes, i) & 0x0FFFFFFF;
            colour = word & 0xFFFFFF;
            bold = (word & 0x0F000000) != 0;
            setcolor(colour);
            i += kMarkBytes;
            continue;
        }
        const size_t n = charbytes(bytes, i);
        const int left = x + 2 + kCell * cell;
        if (left > x + w - kBar)
            break;
        if (bytes[i] != ' ') {
            const std::string ch = bytes.substr(i, n);
            // The nudges are kept per byte value, so they apply to single-byte characters only.
            const int px = left + (n == 1 ? offsets[static_cast<unsigned char>(bytes[i])] : 0) + (fast ? 1 : 0);
            macApp->SecDrawString(ch.c_str(), px, y1 + textdy);
            // Bold is the same glyph drawn again one pixel to the right, which keeps the cell
            // width unchanged.
            if (bold)
                macApp->SecDrawString(ch.c_str(), px + 1, y1 + textdy);
        }
        ++cell;
        i += n;
    }
}

// --- positions ---

int BHTextEdit::CalcLineLength(int line)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    if (line < 0 || line >= store->LineCount())
        return 0;
    return int(glyphs(store->LineBytes(line)).size());
}

// Turns a visible column into a byte offset behind any marks in front of that character. In a mark
// followed by "ab", column 0 is byte 5 and column 1 is byte 6, so text inserted there takes the
// mark's colour. A column past the end gives the line's size. The line itself is not checked.
int BHTextEdit::CalcRealPos(int column, int line)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    const std::string s = store->LineBytes(line);
    const std::vector<Glyph> g = glyphs(s);
    if (column < 0)
        return 0;
    return size_t(column) < g.size() ? int(g[size_t(column)].at) : int(s.size());
}

// Outside the line the answer is -1, which equals no character. For a UTF-8 sequence it is the
// first byte.
int BHTextEdit::GetCharAt(int column, int line)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    const std::string s = store->LineBytes(line);
    const std::vector<Glyph> g = glyphs(s);
    if (column < 0 || size_t(column) >= g.size())
        return -1;
    return static_cast<unsigned char>(s[g[size_t(column)].at]);
}

void BHTextEdit::ValidatePosition(int& column, int& line)
{
    const int count = LineCount();
    if (line < 0)
        line = 0;
    if (column < 0) {
        if (line > 0) {
            --line;
            column = CalcLineLength(line);
        } else {
            column = 0;
        }
    }
    if (line >= count)
        line = count - 1;
    // Reached only when the store has no lines: line -1 then means no caret.
    if (line < 0) {
        line = -1, column = 0;
        return;
    }
    column = std::min(column, CalcLineLength(line));
}

char BHTextEdit::ClickInSelection(int column, int line)
{
    if (startline < 0)
        return 0;
    if (!haveselection())
        return column == startcol && line == startline;
    if (startline == endline)
        return line == startline && startcol < column && column < endcol;
    if (line > startline && line < endline)
        return 1;
    if (line == startline)
        return column >= startcol;
    if (line == endline)
        return column <= endcol;
    return 0;
}

// Each call widens the selection one stage: from the caret to a word, from part of a line to the
// whole line, then to the paragraph. CheckClickOnTable calls it for a click inside the selection.
void BHTextEdit::ExpandSelection()
{
    if (startline < 0)
        return;
    const int count = LineCount();
    if (!haveselection()) {
        // The word (or the run of blanks) under the caret.
        const int length = CalcLineLength(startline);
        // At the end of a line GetCharAt gives -1, which counts as not blank, so the search runs
        // back and takes a word that ends there. In "ab  cd" a caret at column 2 selects the
        // blanks [2, 4). On an empty line nothing is selected.
        const bool blank = GetCharAt(startcol, startline) == ' ';
        auto same = [&](int c) { return (GetCharAt(c, startline) == ' ') == blank; };
        int end = startcol;
        while (end < length && same(end))
            ++end;
        int start = startcol;
        while (start > 0 && same(start - 1))
            --start;
        startcol = start;
        if (end > start)
            endcol = end, endline = startline;
    } else if (startline == endline && !(startcol == 0 && endcol == CalcLineLength(startline))) {
        startcol = 0;
        endcol = CalcLineLength(startline);
    } else {
        // The paragraph between empty lines.
        if (CalcLineLength(endline) == 0 && endline < count - 1)
            ++endline;
        while (startline > 0 && CalcLineLength(startline - 1) != 0)
            --startline;
        startcol = 0;
        // Stops on the empty line that ends the paragraph, so the selection closes at its column
        // 0, or at the end of the last line of the store.
        while (endline < count - 1 && CalcLineLength(endline) != 0)
            ++endline;
        endcol = CalcLineLength(endline);
    }
    ValidatePosition(startcol, startline);
    if (haveselection())
        ValidatePosition(endcol, endline);
    Paint(1);
}

char BHTextEdit::ClearSelection()
{
    if (!haveselection() || startline < 0)
        return 0;
    if (startline == endline) {
        // DeleteSegment takes the lock itself, so this branch must not hold it.
        DeleteSegment(startline, startcol, endcol);
    } else {
        std::lock_guard<std::mutex> lock(store->LogLock());
        const std::string head = store->LineBytes(startline);
        const std::string tail = store->LineBytes(endline);
        const int headlength = int(glyphs(head).size());
        // Keeps what stands before startcol and what follows endcol, along with the marks of both
        // lines. "hello" from column 2 to column 3 of "world" leaves "held".
        std::string joined = withoutcolumns(head, startcol, headlength) + withoutcolumns(tail, 0, endcol);
        for (int line = endline; line > startline; --line)
            store->EraseLine(line);
        store->SetLineBytes(startline, joined);
    }
    // The start stays, so it becomes the caret at the place of the deletion.
    endline = endcol = -1;
    return 1;
}

// --- store editing ---

void BHTextEdit::InsertRoom(int pos, int n, int line, const char* c)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    std::string s = store->LineBytes(line);
    pos = std::clamp(pos, 0, int(s.size()));
    // Exactly n bytes are read from c, which needs no terminating zero; null inserts n blanks.
    std::string room = c ? std::string(c, size_t(n)) : std::string(size_t(n), ' ');
    s.insert(size_t(pos), room);
    store->SetLineBytes(line, s);
}

void BHTextEdit::DeleteRoom(int pos, int line)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    std::string s = store->LineBytes(line);
    if (pos < 0 || size_t(pos) >= s.size())
        return;
    // Removes one byte, not one visible character; DeleteSegment works by columns.
    s.erase(size_t(pos), 1);
    store->SetLineBytes(line, s);
}

void BHTextEdit::InsertCarriage(int pos, int line)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    std::string s = store->LineBytes(line);
    pos = std::clamp(pos, 0, int(s.size()));
    // The new line starts black, whatever the colour before the split.
    store->SetLineBytes(line, s.substr(0, size_t(pos)));
    store->InsertLine(line + 1, markbytes(kBlackMark) + s.substr(size_t(pos)));
}

void BHTextEdit::DeleteCarriage(int line)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    if (line <= 0 || line >= store->LineCount())
        return;
    // Both lines keep their marks, so each part keeps its colour after the join. The first line
    // has none above it and was turned away.
    store->SetLineBytes(line - 1, store->LineBytes(line - 1) + store->LineBytes(line));
    store->EraseLine(line);
}

void BHTextEdit::DeleteLine(int line)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    store->EraseLine(line);
}

void BHTextEdit::DeleteSegment(int line, int c1, int c2)
{
    std::lock_guard<std::mutex> lock(store->LogLock());
    if (line < 0 || line >= store->LineCount())
        return;
    store->SetLineBytes(line, withoutcolumns(store->LineBytes(line), c1, c2));
}

void BHTextEdit::ClearAll()
{
    {
        std::lock_guard<std::mutex> lock(store->LogLock());
        store->Clear();
    }
    startcol = startline = endcol = endline = -1;
    scrollbar->SetViewSize(kRow * 1 + 22);
    scrollbar->SetThValue(0);
    Paint(1);
}

// --- mouse ---

char BHTextEdit::HasFocus(int px, int py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }

char BHTextEdit::CheckClickOnTable(int px, int py)
{
    // Brings the bar and the caret up to date first, so the click is matched against the current
    // extent and scroll position.
    takepending();
    dragging = 0;
    if (!HasFocus(px, py))
        return 0;
    // The bar is asked before the text, and a press it uses leaves the caret alone.
    if (scrollbar->ProcessMouseDown(px, py)) {
        Paint(1);
        return 1;
    }
    const int count = LineCount();
    if (!intext(px, py) || count < 1)
        return 0;
    int column, line;
    pointtocell(px, py, &column, &line);
    if (line < 0 || line >= count)
        return 0;
    if (ClickInSelection(column, line)) {
        ExpandSelection();
    } else {
        endline = endcol = -1;
        startcol = column, startline = line;
        ValidatePosition(startcol, startline);
        Paint(1);
    }
    return 1;
}

char BHTextEdit::OkDrag(int px, int py)
{
    if (scrollbar->OkDrag(px, py))
        return 1;
    dragging = HasFocus(px, py);
    return dragging;
}

char BHTextEdit::ProcessDrag(int, int y0, int px, int py)
{
    if (scrollbar->ProcessDrag(y0, py))
        Paint(1);
    if (!dragging || !intext(px, py))
        return dragging;
    if (LineCount() < 1)
        return 0;
    const int previous = endline;
    int column, line;
    pointtocell(px, py, &column, &line);
    ValidatePosition(column, line);
    // The start is the anchor; moving to or before it leaves just the caret.
    if (line < startline || (line == startline && column <= startcol)) {
        endline = endcol = -1;
    } else {
        endcol = column, endline = line;
    }
    if (endline >= 0 && endline > previous)
        changed(previous >= 0 ? previous : startline, endline);
    else if (endline >= 0 && endline == previous)
        changed(endline, endline);
    else
        Paint(1);
    return 1;
}

char BHTextEdit::ProcessDrop(int, int y0, int, int py)
{
    scrollbar->ProcessDrop(y0, py);
    dragging = 0;
    return 0;
}

char BHTextEdit::HandWheelDelta(int delta, int px, int py)
{
    if (!HasFocus(px, py))
        return 0;
    scrollbar->HandWheelDelta(delta);
    Paint(1);
    return 1;
}

char BHTextEdit::FillHint(int px, int py, char* hint)
{
    // The caller's buffer must hold kHintSize characters; it is emptied first, so a refusal leaves
    // no old hint.
    hint[0] = 0;
    if (!intext(px, py))
        return 0;
    int column, line;
    pointtocell(px, py, &column, &line);
    if (!ClickInSelection(column, line))
        return 0;
    snprintf(hint, kHintSize, "%s", kExpandHint);
    return 1;
}

// --- keys ---

void BHTextEdit::changed(int a, int b)
{
    // While a partial repaint is waiting, the range grows to cover both changes: 4 to 4 followed
    // by 7 to 7 becomes 4 to 7. Otherwise the old range has been drawn and a new one starts.
    if (pending == 2) {
        firstchanged = std::min(firstchanged, std::min(a, b));
        lastchanged = std::max(lastchanged, std::max(a, b));
    } else {
        firstchanged = std::min(a, b);
        lastchanged = std::max(a, b);
    }
    Paint(2);
}

void BHTextEdit::afterkeymove(int a, int b)
{
    if (!haveselection()) {
        changed(a, b);
    } else {
        // Dropping a selection can affect many lines, so changing two of them is not enough.
        endline = endcol = -1;
        Paint(1);
    }
}

void BHTextEdit::CenterSelection()
{
    int start = 0, offset = 0, shown = 0;
    scrollbar->GetViewProperties(&start, &offset, &shown);
    const int caret = kRow * startline;
    if (offset > caret) {
        scrollbar->SetThValue(float(caret + 1));
        Paint(1);
    } else if (caret - offset > h - 22) {
        // Puts the caret's row 22 pixels above the lower edge; a row already in view does not
        // scroll.
        scrollbar->SetThValue(float(caret - h + 22));
        Paint(1);
    }
}

char BHTextEdit::HandleKeyDown(char key, char modifiers, int px, int py)
{
    takepending();
    if (!HasFocus(px, py) || (modifiers != 0 && modifiers != MODSHIFT))
        return 0;
    const unsigned char k = static_cast<unsigned char>(key);
    if (k == KEYPAGEUP || k == KEYPAGEDOWN) {
        scrollbar->ProcessPaging(k == KEYPAGEUP ? 1 : 0);
        Paint(1);
        return 1;
    }
    if (k >= KEYLEFT && k <= KEYDOWN) {
        if (startline < 0)
            return 0;
        const int line = startline;
        switch (k) {
        case KEYLEFT:
            --startcol;
            ValidatePosition(startcol, startline);
            // The line above is included because the caret may have moved to its end, and the old
            // caret must be wiped as well.
            afterkeymove(line - 1, line);
            break;
        case KEYRIGHT:
            startcol = std::min(startcol + 1, CalcLineLength(startline));
            afterkeymove(line, line + 1);
            break;
        default:
            startline += k == KEYUP ? -1 : 1;
            ValidatePosition(startcol, startline);
            CenterSelection();
            afterkeymove(line, startline);
            break;
        }
        return 1;
    }
    // Editing: only while no worker task may append, and with a caret.
    const bool editing = k == KEYBACKSPACE || k == KEYTAB || k == KEYRETURN || (k >= 32 && k <= 126);
    if (!editing || busy || startline < 0)
        return 0;
    if (k == KEYBACKSPACE) {
        if (ClearSelection()) {
            Paint(1);
        } else if (startcol > 0) {
            DeleteSegment(startline, startcol - 1, startcol);
            --startcol;
            changed(startline, startline);
        } else if (startline > 0) {
            // The length is read before the join, since afterwards the seam can no longer be
            // found. If the line above has 7 characters, the caret goes to column 7.
            const int joined = CalcLineLength(startline - 1);
            DeleteCarriage(startline);
            --startline;
            startcol = joined;
            CenterSelection();
            Paint(1);
        } else {
            return 0;
        }
        return 1;
    }
    // Typing replaces the selection. The byte position is worked out after this, because the line
    // may have become shorter.
    const bool cleared = ClearSelection();
    if (k == KEYRETURN) {
        InsertCarriage(CalcRealPos(startcol, startline), startline);
        ++startline;
        startcol = 0;
        CenterSelection();
        Paint(1);
        return 1;
    }
    const int pos = CalcRealPos(startcol, startline);
    if (k == KEYTAB) {
        InsertRoom(pos, 4, startline, "    ");
        startcol += 4;
    } else {
        const char c = char(k);
        InsertRoom(pos, 1, startline, &c);
        ++startcol;
    }
    // Clearing may have removed lines and moved up those below, so one changed line would not do.
    if (cleared)
        Paint(1);
    else
        changed(startline, startline);
    return 1;
}

// --- RTF ---

std::string BHTextEdit::RtfText()
{
    std::vector<std::string> lines;
    {
        // All lines are copied in one go, so the file shows one state of the log and the
        // formatting runs without the lock.
        std::lock_guard<std::mutex> lock(store->LogLock());
        const int count = store->LineCount();
        lines.reserve(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            lines.push_back(store->LineBytes(i));
    }
    // The colour table: each colour of the marks in order of first appearance, at most 256.
    std::vector<uint32_t> colours;
    for (const std::string& s : lines)
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == kMark) {
                const uint32_t c = markword(s, i) & 0xFFFFFF;
                // Colours beyond 256 are left out; their marks later write no colour command, so
                // the colour before them stays in force.
                if (colours.size() < 256 && std::find(colours.begin(), colours.end(), c) == colours.end())
                    colours.push_back(c);
                // Skips the mark's colour bytes, one of which may itself be 11; the loop adds the
                // last step.
                i += kMarkBytes - 1;
            }
    std::string out;
    out += "{\\rtf1\\mac\\ansicpg10000\\cocoartf100\n";
    out += "{\\fonttbl\\f0\\fmodern\\fcharset77 Courier;\\f1\\fmodern\\fcharset77 Courier-Bold;}\n";
    // The empty entry before the first semicolon is colour 0, the default, and white is colour 1,
    // so the marks' colours start at 2.
    out += "{\\colortbl;\\red255\\green255\\blue255;";
    char b[64];
    for (uint32_t c : colours) {
        // The low byte is red: 0x0000FF becomes red 255, green 0, blue 0.
        snprintf(b, sizeof b, "\\red%d\\green%d\\blue%d;", int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        out += b;
    }
    out += "}\n";
    out += "\\margl1440\\margr1440\\vieww9000\\viewh9000\\viewkind0\n";
    out += "\\pard\\tx1440\\tx2880\\tx4320\\tx5760\\tx7200\\ql\\qnatural\n";
    out += "\n";
    out += "\\f0\\fs24 \\cf0 ";
    for (const std::string& s : lines) {
        for (size_t i = 0; i < s.size();) {
            const char c = s[i];
            if (c == kMark) {
                const uint32_t word = markword(s, i) & 0x0FFFFFFF;
                out += word & 0x0F000000 ? "\\f1\\b " : "\\f0\\b0 ";
                const auto at = std::find(colours.begin(), colours.end(), word & 0xFFFFFF);
                if (at != colours.end()) {
                    snprintf(b, sizeof b, "\\cf%d ", int(at - colours.begin()) + 2);
                    out += b;
                }
                i += kMarkBytes;
                continue;
            }
            const unsigned char u = static_cast<unsigned char>(c);
            // These three characters are RTF syntax and need a backslash to appear as text.
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += c;
                ++i;
            } else if (u < 0x80) {
                out += c;
                ++i;
            } else {
                const size_t n = charbytes(s, i);
                rtfunicode(out, codepoint(s, i, n));
                i += n;
            }
        }
        // A backslash before a line feed is a paragraph break in RTF; a bare line feed would be
        // ignored.
        out += "\\\n";
    }
    out += "\\\n";
    out += "}\n";
    return out;
}

char BHTextEdit::SaveAsRtf(const char* path)
{
    const std::string text = RtfText();
    if (!path || !*path || !writefileatomically(path, text.data(), text.size())) {
        message(-1, "Can't open %s for writing.", path ? path : "");
        return 0;
    }
    return 1;
}

// --- BHTextLog ---

namespace {

struct LogButton {
    int right;
    const char* label;
    const char* hint;
};
// With a width of 50 the buttons span 5 to 55, 65 to 115 and 125 to 175; drawing, clicks and hints
// all use this table.
constexpr LogButton kButtons[3] = {{55, " Clear", "Clear the log"},
                                   {115, " Save", "Save the log as rich text file"},
                                   {175, "Params", "Print run parameters"}};
constexpr int kButtonY = 9, kButtonW = 50, kButtonH = 16, kButtonOffset = 2;

} // namespace

BHTextLog::BHTextLog(int dev, int px, int py, int pw, int ph)
    : x(px), y(py), w(pw), h(ph), device((signed char)dev), view(std::make_unique<BHTextEdit>(dev, px, py, pw, ph))
{
    Resize(px, py, pw, ph);
}

// Without a markermode pointer the parameter button stays enabled.
char BHTextLog::paramsdisabled() const { return markermode && *markermode; }

void BHTextLog::Resize(int px, int py, int pw, int ph)
{
    x = px, y = py, w = pw, h = ph;
    // Leaves 24 pixels for the button strip above and 16 for the strip below, as Paint draws them.
    view->Resize(x + 1, y + 24, w - 1, h - 40);
    view->Paint(1);
    Paint();
}

void BHTextLog::SetCanPaint(char on)
{
    canpaint = on;
    view->SetCanPaint(on);
}

void BHTextLog::Paint()
{
    if (!canpaint)
        return;
    const int previous = getgrdevice();
    selectgrdevice(device);
    {
        std::lock_guard<std::recursive_mutex> engine(MMIlock);
        MyDrawPlacard(0, 0, w, 24, 0);
        MyDrawPlacard(0, h - 16, w, h + 2, 0);
        const bool busy = view->busy;
        // Remembers the state the buttons were drawn in, which IsUpToDate compares with the
        // current one.
        lastbusy = busy;
        for (int i = 0; i < 3; ++i) {
            const bool disabled = busy || (i == 2 && paramsdisabled());
            drawonebutton(kButtons[i].right, kButtonY, kButtonW, kButtons[i].label,
                          disabled ? ButtonStyle::disabled : ButtonStyle::normal, kButtonH, 0,
                          kButtonOffset);
        }
    }
    view->Paint(1);
    view->Repaint();
    repaint();
    selectgrdevice((signed char)previous);
}

char BHTextLog::HasFocus(int px, int py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }

char BHTextLog::ProcessClick(int px, int py, instance* run)
{
    if (!HasFocus(px, py))
        return 0;
    // The text goes first. The buttons are tried only for presses it did not use, and not at all
    // while the view is busy.
    if (view->CheckClickOnTable(px, py)) {
        view->Repaint();
        return 1;
    }
    if (view->busy)
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (i == 2 && paramsdisabled())
            continue;
        if (!checkonebutton(kButtons[i].right, kButtonY, kButtonW, px, py, kButtons[i].label, kButtonH, kButtonOffset))
            continue;
        if (i == 0) {
            view->ClearAll();
        } else if (i == 1) {
            // The name is passed in as a pattern and comes back as the chosen path; nothing is
            // saved when the dialog gives no answer.
            std::string path = "*.rtf";
            if (fname2write(path, "Save the log as"))
                view->SaveAsRtf(path.c_str());
        } else {
            cwritef(loglevel::note, "\n");
            if (run)
                run->paramdescription();
            cwritef(loglevel::note, "\n");
        }
        Paint();
        return 1;
    }
    return 0;
}

char BHTextLog::OkDrag(int px, int py) { return view->OkDrag(px, py); }

char BHTextLog::ProcessDrag(int x0, int y0, int px, int py)
{
    const char used = view->ProcessDrag(x0, y0, px, py);
    // Called whatever the answer, since Repaint returns at once when no paint is waiting.
    view->Repaint();
    return used;
}

char BHTextLog::ProcessDrop(int x0, int y0, int px, int py)
{
    const char used = view->ProcessDrop(x0, y0, px, py);
    if (used)
        view->Repaint();
    return used;
}

char BHTextLog::HandWheelDelta(int delta, int px, int py)
{
    if (!HasFocus(px, py))
        return 0;
    const char used = view->HandWheelDelta(delta, px, py);
    if (used)
        view->Repaint();
    return used;
}

char BHTextLog::HandleKeyDown(char key, char modifiers, int px, int py)
{
    // Handled before the focus test, so it works wherever the pointer is.
    if (key == KEYESCAPE) {
        setwinstate(6, 0, 0);
        return 0;
    }
    if (!HasFocus(px, py))
        return 0;
    const char used = view->HandleKeyDown(key, modifiers, px, py);
    if (used)
        view->Repaint();
    return used;
}

char BHTextLog::FillHint(int px, int py, char* hint)
{
    hint[0] = 0;
    if (!HasFocus(px, py))
        return 0;
    if (py > 4 && py < 20)
        for (const LogButton& b : kButtons)
            if (px > b.right - kButtonW && px < b.right) {
                snprintf(hint, BHTextEdit::kHintSize, "%s", b.hint);
                return 1;
            }
    return view->FillHint(px, py, hint);
}

char BHTextLog::IsUpToDate()
{
    const char now = view->busy;
    // Buttons and background both depend on the busy state, so a change redraws the whole panel,
    // once per change.
    if (now != lastbusy) {
        lastbusy = now;
        Paint();
    }
    return 1;
}
