// The reorder mode of the Master: classes dragged to a new place, samples
// moved inside their class, the view of the old and the new order with their
// links, and " Apply Changes", which rewrites the data set in the new order.
#include "views/classmarking/display3.h"

#include "classmarker/cmdata.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/buttons.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"
#include "model/instance/chipcore.h"
#include "views/classmarking/cmtables.h"

#include <cstring>
#include <vector>

namespace {

void fillrect(int x1, int y1, int x2, int y2, unsigned pen, unsigned fill)
{
    setcolor(pen);
    setfillstyle(0, fill);
    bar(x1, y1, x2, y2);
}

// The cast keeps the index inside the fifteen colours even for a negative class: 17 gives entry 2,
// and -1 becomes 4294967295, which gives entry 0.
unsigned palette(int cls) { return bgipalette[unsigned(cls) % 15]; }

// A class box: its colour, a black frame, a raised bevel and, when its room
// (the box's width unless told) is wider than 30 pixels, the name clipped to
// the box.
void classbox(int x1, int y1, int x2, int y2, unsigned colour, const char* name, int tx, int ty, int room = -1)
{
    fillrect(x1, y1, x2, y2, 0x000000, colour);
    bar3d(x1, y1, x2, y2);
    if ((room < 0 ? x2 - x1 : room) > 30 && name) {
        ClipScope clip(x1 + 2, y1, x2 - 3, y2);
        outtextxyshaded(tx, ty, name, 0);
    }
}

// Permutes the per-sample values of one row in place.
template <class T>
void permute(T* row, const int32_t* source, int n)
{
    // The copy is needed because a value may be read after its slot was overwritten. It has a
    // fixed size, so the caller must keep n within MAXMEASURES + 2. With source 2, 0, 1 the row a,
    // b, c becomes c, a, b: source names where each value comes from, not where it goes.
    T old[MAXMEASURES + 2];
    memcpy(old, row, sizeof(T) * size_t(n));
    for (int j = 0; j < n; ++j)
        row[j] = old[source[j]];
}

} // namespace

// The entry for code outside this unit. A null row or a count outside the range of permute's
// buffer leaves the row as it is; the entries of source are not checked and must lie in 0 to n -
// 1.
void ReorderData(float* row, const int32_t* source, int n)
{
    if (row && n > 0 && n <= int(MAXMEASURES) + 2)
        permute(row, source, n);
}

// Fills the whole arrays with the identity, not just the classes and samples in use, so the result
// holds whatever the current counts are.
void Display3::InitReorder()
{
    for (int k = 0; k < MAXPAGECLASSES; ++k)
        classorder[k] = k;
    for (int s = 0; s < MAXPAGESAMPLES; ++s)
        sampleorder[s] = s;
}

// Compares both orders with the identity and stops at the first difference. Dragging a class back
// to its old place therefore disables both buttons again. Call it after each change of classorder
// or sampleorder, since the buttons are drawn from these two flags.
void Display3::SetCanApplyReorder()
{
    bool identity = true;
    for (int32_t k = 0; k < nbrclass && identity; ++k)
        identity = classorder[k] == k;
    for (int32_t s = 0; s < int32_t(nbrmeasures) && s < MAXPAGESAMPLES && identity; ++s)
        identity = sampleorder[s] == s;
    canapplyreorder = canreinitreorder = identity ? 0 : 1;
}

// Tells whether samples were moved inside the class. It looks at sampleorder over the class's old
// range, so a class that was only dragged elsewhere as a whole gives 0. DisplayReorder marks the
// others with an R.
int Display3::IsReordered(int cls) const
{
    if (cls < 0 || cls >= nbrclass)
        return 0;
    for (int32_t p = begclass[cls]; p < begclass[cls + 1] && p < MAXPAGESAMPLES; ++p)
        if (sampleorder[p] != p)
            return 1;
    return 0;
}

// Moves the selected sample one place up or down and lets the selection go with it, so repeated
// clicks carry the same sample on. At the edge of the class nothing moves, yet the result is still
// 1; 0 means that no valid row or class was selected.
int Display3::SwapExperiment(char up)
{
    if (reordertable->selected < 0 || selclass < 0 || selclass >= nbrclass) {
        cwritef(loglevel::error, "Internal Error : Exp. Reordering\n");
        return 0;
    }
    const long r = reordertable->selected;
    // The table counts rows from the start of the class, sampleorder from the start of the page.
    // With the class beginning at 10 and row 2 selected, p is 12: moving up swaps 11 and 12 and
    // selects row 1.
    const int32_t p = begclass[selclass] + int32_t(r);
    // Samples move inside their class only.
    if (up && p > begclass[selclass]) {
        std::swap(sampleorder[p - 1], sampleorder[p]);
        reordertable->SetSimpleSelection(static_cast<unsigned long>(r - 1));
    } else if (!up && p + 1 < begclass[selclass + 1]) {
        std::swap(sampleorder[p], sampleorder[p + 1]);
        reordertable->SetSimpleSelection(static_cast<unsigned long>(r + 1));
    }
    return 1;
}

// Finds the class box under the pointer, first in the upper row with the old order, then in the
// lower row with the new one. The coordinates repeat those DisplayReorder draws with, so a change
// to one needs the same change in the other. When 0 is returned, index and inoldrow are left
// untouched.
int Display3::ReturnReorderClass(int x, int y, int* index, char* inoldrow)
{
    if (ID != 0 || !reordermode)
        return 0;
    const int t = vframepos0, v = vframepos1;
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    for (int32_t i = 0; i < nbrclass; ++i) {
        // samplepos[n] is the right edge of the last sample, so clamping to n still gives a valid
        // edge.
        const int a = int(samplepos[std::min(begclass[i], n)]), b = int(samplepos[std::min(begclass[i + 1], n)]);
        if (a > framew)
            break;
        if (b < 0)
            continue;
        if (a + 3 < x && x < b - 3 && t + 8 < y && y < t + 24) {
            *index = i;
            *inoldrow = 1;
            return 1;
        }
    }
    // s counts the samples of the classes already passed, which makes samplepos[s] the left edge
    // of the next box. Sizes 3, 5, 2 in the order 2, 0, 1 start at samples 0, 2 and 5.
    int32_t s = 0;
    for (int32_t k = 0; k < nbrclass; ++k) {
        const int32_t c = classorder[k], m = begclass[c + 1] - begclass[c];
        const int a = int(samplepos[std::min(s, n)]), b = int(samplepos[std::min(s + m, n)]);
        if (a < x && x < b && v - 50 < y && y < v - 34) {
            *index = c;
            *inoldrow = 0;
            return 1;
        }
        s += m;
    }
    return 0;
}

// Takes selclass out of classorder and puts it in at reorderslot, as DisplayReorder last set it. A
// slot of -1, when the pointer was over no target, leaves the order alone.
void Display3::DropReorderClass()
{
    const int32_t d = reorderslot;
    int32_t k = 0;
    while (k < nbrclass && classorder[k] != selclass)
        ++k;
    if (d < 0 || d > nbrclass || k >= nbrclass)
        return;
    // The slot is a gap counted while the class is still in the list, hence d - 1 when moving
    // right. In A B C D, moving B (k = 1) to slot 3 shifts C left and stores B at 2, giving A C B
    // D. Slots k and k + 1 are the gaps on either side of the class and change nothing.
    if (d < k) {
        for (int32_t i = k; i > d; --i)
            classorder[i] = classorder[i - 1];
        classorder[d] = selclass;
    } else if (d > k + 1) {
        for (int32_t i = k; i < d - 1; ++i)
            classorder[i] = classorder[i + 1];
        classorder[d - 1] = selclass;
    }
    SetCanApplyReorder();
}

// Draws both rows and, while a class is dragged, the floating box with its target. It is more than
// a painter: a drag call with dx other than -1 also sets reorderslot, which DropReorderClass
// reads. Without dragging, the buttons, scroll bar and separator are drawn instead.
void Display3::DisplayReorder(char dragging, int dx, int dy)
{
    selectgrdevice(0);
    const int t = vframepos0, v = vframepos1, w = framew;
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    // Clamps the position, so each lookup below stays between the first edge and the right edge of
    // the last sample.
    auto X = [&](int32_t p) { return int(samplepos[std::max(0, std::min(p, n))]); };
    setgrclipping(0, t + 5, w, v + 16);
    fillrect(0, t + 5, w, v - 21, 0xF0F0F0, 0xF0F0F0);
    fillrect(0, t + 5, 2, v - 21, 0xC0C0C0, 0xC0C0C0);
    fillrect(2, t + 5, 4, v - 21, 0xE0E0E0, 0xE0E0E0);
    fillrect(4, t + 5, 7, v - 21, 0xEBEBEB, 0xEBEBEB);

    // The order as it is.
    for (int32_t i = 0; i < nbrclass; ++i) {
        const int a = X(begclass[i]), b = X(begclass[i + 1]);
        if (a > w)
            break;
        if (b < 0)
            continue;
        setcolor(0x000000);
        line(a, t + 5, a + 3, t + 8);
        line(b, t + 5, b - 3, t + 8);
        // The old row names a class by the width of its columns.
        classbox(a + 3, t + 8, b - 3, t + 24, palette(i), classname[i], a + 6, t + 12, b - a);
    }

    // The new order, each class linked to its old place.
    const bool drag = dragging && reordergrab >= 0 && reordergrab < nbrclass;
    int dragwidth = 0;
    int32_t s = 0;
    for (int32_t k = 0; k < nbrclass; ++k) {
        const int32_t c = classorder[k], m = begclass[c + 1] - begclass[c];
        // The grabbed class is skipped without advancing s, so the classes after it close the gap.
        // Its width is kept for the floating box, less 3 pixels on each side like the boxes in the
        // row.
        if (drag && c == reordergrab) {
            dragwidth = (X(s + m) - 3) - (X(s) + 3);
            continue;
        }
        const int a = X(s), b = X(s + m);
        if (IsReordered(c)) {
            fillrect(a + 3, v - 64, a + 16, v - 50, 0x000000, 0x0000FF);
            outtextxyshaded(a + 5, v - 61, "R", 0);
        }
        classbox(a + 3, v - 50, b - 3, v - 34, palette(c), classname[c], a + 6, v - 46);
        const int h = (X(begclass[c]) + X(begclass[c + 1])) / 2, g = (a + b) / 2;
        fillrect(h - 1, t + 24, h + 1, t + 44, palette(c), palette(c));
        fillrect(g - 1, v - 72, g + 1, v - 52, palette(c), palette(c));
        setcolor(palette(c));
        antiline(g, v - 72, h, t + 44, 3);
        drawvertarrow(g, v - 51, g, v - 59, 16, palette(c));
        s += m;
    }

    if (drag && dx != -1) {
        reorderslot = -1;
        // Keeps the floating box between the two rows. It reaches 8 pixels above and below dy, so
        // at the lowest allowed dy, v - 36, its bottom is at v - 28.
        if (dy + 8 > v - 28)
            dy = v - 36;
        if (dy < t + 20)
            dy = t + 20;
        const int left = dx - dragwidth / 2;
        int mark = -1;
        s = 0;
        // Searches the closed-up row for the class under the pointer. The positions leave out the
        // grabbed class, but the slot k still counts it, which is the counting DropReorderClass
        // expects.
        for (int32_t k = 0; k < nbrclass; ++k) {
            const int32_t c = classorder[k], m = begclass[c + 1] - begclass[c];
            if (c == reordergrab)
                continue;
            if (X(s) < dx && dx < X(s + m)) {
                mark = X(s);
                reorderslot = k;
                break;
            }
            s += m;
        }
        // After a search without a hit, s is the end of the closed-up row; a pointer to the right
        // of it means the last place.
        if (mark < 0 && dx > X(s)) {
            mark = X(s);
            reorderslot = nbrclass;
        }
        if (mark >= 0) {
            const int e = (X(begclass[reordergrab]) + X(begclass[reordergrab + 1])) / 2;
            setcolor(0x0000FF);
            line(mark - 1, v - 34, mark - 1, dy);
            line(mark, v - 34, mark, dy);
            line(mark - 1, dy, left, dy);
            line(mark - 1, dy + 1, left, dy + 1);
            line(e - 1, t + 24, e - 1, dy);
            line(e, t + 24, e, dy);
            line(e - 1, dy, left, dy);
            line(e - 1, dy + 1, left, dy + 1);
        }
        // The offset bar is painted before the box, which then covers all but its edge.
        setfillstyle(15, 0x000000);
        bar(left + 4, dy - 4, left + dragwidth + 4, dy + 12);
        classbox(left, dy - 8, left + dragwidth, dy + 8, palette(reordergrab), classname[reordergrab], left + 3,
                 dy - 4);
    } else if (!dragging) {
        MyDrawPlacard(0, v - 20, w, v, 0);
        setcolor(0x404040);
        line(0, v - 21, w, v - 21);
        drawonebutton(100, v - 13, 90, " Apply Changes", enabledstyle(canapplyreorder), 16, 0, 0);
        drawonebutton(210, v - 13, 90, "Reset Position", enabledstyle(canreinitreorder), 16, 0, 0);
        DisplaySplitButtons();
        hscroll->Paint();
        DisplayDragRect();
    }
    setgrclipping(0, 0, 0, 0);
}

// Makes the shown order the real one. The source list is built from the old class limits first,
// then the limits, the class values and the sample values are rewritten from it; this sequence
// matters, because each step overwrites what an earlier one still had to read.
void Display3::ApplyReorder()
{
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    const int32_t C = nbrclass;
    // Entry q: the old position of the sample that will stand at q.
    int32_t list[MAXPAGESAMPLES + 2];
    // With begclass 0, 2, 5, classorder 1, 0 and no samples moved, the list becomes 2, 3, 4, 0, 1,
    // and the new limits below become 0, 3, 5.
    int32_t q = 0;
    for (int32_t k = 0; k < C; ++k) {
        const int32_t c = classorder[k];
        for (int32_t p = begclass[c]; p < begclass[c + 1] && q < n; ++p)
            list[q++] = sampleorder[p];
    }
    // The classes must cover exactly n samples. The test stands before the first write, so a
    // mismatch leaves the page and the data unchanged.
    if (q != n) {
        cwritef(loglevel::error, "Internal Error : Exp. Reordering\n");
        return;
    }
    // The sizes are saved because the next loop overwrites begclass while it still needs the
    // lengths of classes further on.
    int32_t size[MAXPAGECLASSES];
    for (int32_t c = 0; c < C; ++c)
        size[c] = begclass[c + 1] - begclass[c];
    int32_t start = 0;
    for (int32_t k = 0; k < C; ++k) {
        begclass[k] = start;
        start += size[classorder[k]];
    }
    begclass[C] = n;

    // What belongs to a class follows its class.
    int8_t oldstate[MAXPAGECLASSES], oldused[MAXPAGECLASSES];
    int32_t oldlink[MAXPAGECLASSES];
    char* oldname[MAXPAGECLASSES];
    memcpy(oldstate, curstate, sizeof oldstate);
    memcpy(oldused, isused, sizeof oldused);
    memcpy(oldlink, islinked, sizeof oldlink);
    // Only the name pointers are copied and moved; the texts stay where they are.
    memcpy(oldname, classname, sizeof oldname);
    for (int32_t k = 0; k < C; ++k) {
        const int32_t c = classorder[k];
        curstate[k] = oldstate[c], isused[k] = oldused[c], islinked[k] = oldlink[c];
        classname[k] = oldname[c];
    }

    // What belongs to a sample follows its sample: the page's flags and
    // names, every row of every gene, the data set's names and classes.
    permute(ispersonvisible, list, n);
    permute(novarianceaside, list, n);
    permute(sampleused, list, n);
    permute(tabattribname, list, n);
    permute(attribname, list, n);
    permute(maybeused, list, n);
    permute(att2class, list, n);
    permute(gspcolxlat, list, n);
    for (uint32_t a = 0; a < MAXATTRIBROWS; ++a)
        if (orggspattrib[a][0])
            permute(orggspattrib[a], list, n);
    const uint32_t genes = GetNBROBJ();
    for (uint32_t o = 0; objdata && o < genes && o < objdataslots; ++o) {
        genexptype* g = objdata[o];
        if (!g)
            continue;
        // The gene store may let a row share another's block: each block
        // once. The principal axes are per axis, not per sample.
        float* rows[] = {g->origdata, g->control, g->data,         g->auxdata,
                         g->asindata, g->squares, g->cmcolumndata, g->cmrowdata};
        constexpr int kRows = int(sizeof rows / sizeof rows[0]);
        for (int i = 0; i < kRows; ++i) {
            // Permuting a shared block a second time would apply the order to values already
            // moved, so a pointer met earlier in the list counts as seen, and so does a null one.
            bool seen = !rows[i];
            for (int j = 0; j < i && !seen; ++j)
                seen = rows[j] == rows[i];
            if (!seen)
                permute(rows[i], list, n);
        }
        if (g->count)
            permute(g->count, list, n);
    }
    // The data now stands in the new order, so both orders must return to the identity; kept as
    // they were, they would be applied again on top of it.
    InitReorder();
    CalcPosition();
    markunsaved();
    // The class sums and the working matrix, as a fresh read would make them.
    if (cminstance) {
        cminstance->makeclasstables();
        // The working matrix is replaced by a new object, so a pointer to the old one must not be
        // kept across this call.
        delete instcmdta;
        instcmdta = new cmdtatype;
        instcmdta->getdata(cminstance);
    }
}
