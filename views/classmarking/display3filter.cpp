// The small views of a class-marking page: the run information of a result
// page, the filter view of the Master (the selected gene before and after
// the data filter), the split buttons and grip of the separator bar, value
// boxes and badges, and the export of the filtered data as a data set.
#include "views/classmarking/display3.h"

#include "classmarker/cmparams.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/buttons.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"
#include "model/data/csvtext.h"
#include "views/classmarking/cmtables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Takes the position first, as the other drawing calls here do, and reorders it for SecDrawString.
void text(int x, int y, const char* t) { macApp->SecDrawString(t, x, y); }

void fillrect(int x1, int y1, int x2, int y2, unsigned pen, unsigned fill)
{
    // Pen and fill style stay changed after the call, so callers set the colour again before they
    // draw text or lines.
    setcolor(pen);
    setfillstyle(0, fill);
    bar(x1, y1, x2, y2);
}

// The fold and absolute change of a gene's extremes, as the captions say them.
void changecaption(char* out, size_t size, const char* when, float lo, float hi)
{
    const double absolute = std::fabs(double(hi) - double(lo));
    // A zero extreme has no finite ratio, so the caption says Inf and the divisions below never
    // see a zero.
    if (lo == 0.0f || hi == 0.0f) {
        snprintf(out, size, "%s: Fold Change = Inf Absolute Change = %.3f", when, absolute);
        return;
    }
    // Taking the larger of both ratios makes the fold at least 1 whichever extreme is bigger in
    // magnitude. With lo = 2 and hi = 8 the ratios are 0.25 and 4, so the caption says 4.0 with an
    // absolute change of 6.000. Signs are dropped: -4 and 2 give a fold of 2.0.
    const double fold = std::max(std::fabs(double(lo) / hi), std::fabs(double(hi) / lo));
    snprintf(out, size, "%s: Fold Change = %.1f Absolute Change = %.3f", when, fold, absolute);
}

// The extremes of the present values, over the columns a mask allows (null:
// all); false when there is none.
bool extremes(const float* v, uint32_t n, const uint8_t* mask, float* lo, float* hi)
{
    // The first accepted value seeds both extremes, so the starting zeros can't leak into the
    // range of an all-positive or all-negative gene. With no accepted value, or a null v, both
    // outputs are 0 and the result is false.
    bool found = false;
    float a = 0.0f, b = 0.0f;
    for (uint32_t j = 0; v && j < n; ++j) {
        if (v[j] == MISSINGVALUE || (mask && !mask[j]))
            continue;
        if (!found)
            a = b = v[j], found = true;
        a = std::min(a, v[j]);
        b = std::max(b, v[j]);
    }
    *lo = a, *hi = b;
    return found;
}

} // namespace

// --- separator bar ---

void Display3::DrawPanel(int y1, int y2) const
{
    const int w = framew;
    // The plain ground covers the whole width first; the stripes at both edges are painted over
    // it.
    fillrect(0, y1, w, y2, 0xF0F0F0, 0xF0F0F0);
    fillrect(0, y1, 2, y2, 0xC0C0C0, 0xC0C0C0);
    fillrect(2, y1, 4, y2, 0xE0E0E0, 0xE0E0E0);
    fillrect(4, y1, 7, y2, 0xEBEBEB, 0xEBEBEB);
    fillrect(w - 7, y1, w - 4, y2, 0xEBEBEB, 0xEBEBEB);
    fillrect(w - 4, y1, w - 2, y2, 0xE0E0E0, 0xE0E0E0);
    // The right edge's darkest stripe begins a pixel lower.
    fillrect(w - 2, y1 + 1, w, y2, 0xC0C0C0, 0xC0C0C0);
}

void Display3::DisplaySplitButtons()
{
    // This placard fills the same 16 pixel square as the grip, so DisplayDragRect has to run after
    // this method, as it does in DisplayFilter.
    MyDrawPlacard(framew - 16, vframepos1, framew, vframepos1 + 16, 0);
    MyDrawPlacard(0, vframepos1, 42, vframepos1 + 16, 0);
    drawonebutton(16, vframepos1 + 5, 16, nullptr, optionstyle(maxminstate == 1), 16, 0, 0);
    drawonebutton(31, vframepos1 + 5, 16, nullptr, optionstyle(maxminstate == 2), 16, 0, 0);
    // The arrows come after the buttons, which would otherwise cover them.
    drawvertarrow(8, vframepos1 + 12, 8, vframepos1 + 4, 9, 0x202020);
    drawvertarrow(23, vframepos1 + 3, 23, vframepos1 + 11, 9, 0x202020);
}

void Display3::DisplayDragRect()
{
    const int w = framew, v = vframepos1;
    // Two nested squares, the inner one pixel smaller on each side, give the grip its border; the
    // three ridges go on top.
    fillrect(w - 16, v, w, v + 16, 0xA0A0A0, 0xC0C0C0);
    fillrect(w - 15, v + 1, w - 1, v + 15, 0xC0C0C0, 0xE0E0E0);
    for (int y : {v + 3, v + 7, v + 11})
        fillrect(w - 13, y, w - 3, y + 2, 0xB0B0B0, 0xB0B0B0);
}

// --- value boxes and badges ---

void Display3::PaintYesNo(int x, int y, char yes)
{
    fillrect(x, y + 1, x + 40, y + 15, yes ? 0x003F00 : 0x00007F, yes ? 0x007F00 : 0x0000FF);
    outtextxyshaded(x + 12, y + 4, yes ? "YES" : "NO", 0);
}

void Display3::PaintRectedString(int x, int y, int w, const char* t)
{
    // The white ground has to be laid before the inverse frame and the text. The box is 18 pixels
    // high, and a null text leaves it empty.
    fillrect(x, y, x + w, y + 18, 0xB0B0B0, 0xFFFFFF);
    bar3dinv(x, y, x + w, y + 18);
    setcolor(0x000000);
    text(x + 5, y + 5, t ? t : "");
}

// --- run information of a result page ---

void Display3::DisplayInfo()
{
    const int v = vframepos1;
    // The table's size follows the frame width and the separator position, so it is set on each
    // drawing before Paint uses it.
    infotable->Resize(0, 110, framew, v - 121);
    MyDrawPlacard(0, 84, framew, 110, 0);
    fillrect(0, 110, framew, v + 16, 0xB0B0B0, 0xB0B0B0);
    DrawViewButtons();
    infotable->Paint();
    // This placard goes on after the table and covers the strip from v - 10 to v + 16; the
    // buttons, arrows and grip that sit on it must follow.
    MyDrawPlacard(0, v - 10, framew, v + 16, 0);
    drawonebutton(16, v + 5, 16, " ", optionstyle(maxminstate == 1), 16, 0, 0);
    drawvertarrow(8, v + 12, 8, v + 4, 9, 0x202020);
    drawonebutton(31, v + 5, 16, " ", optionstyle(maxminstate == 2), 16, 0, 0);
    drawvertarrow(23, v + 3, 23, v + 11, 9, 0x202020);
    drawonebutton(230, v + 1, 180, "Update Master Run Parameters", ButtonStyle::normal, 16, 0, 0);
    DisplayDragRect();
}

// --- filter view of the Master ---

void Display3::DrawOneProfileFilter(const float* values, float min, float max, int top, int bottom, unsigned colour,
                                    char showthresholds)
{
    // The limit keeps the loops within the page's columns. samplepos[n], the right edge of the
    // last column, is read too, so samplepos needs one entry more than there are columns.
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    if (!values || n <= 0)
        return;
    // Points sit in the middle of their column. The first column's width stands for all: edges at
    // 40 and 60 give an offset of 10. A single column uses cellwidth instead.
    const int half = n > 1 ? int((samplepos[1] - samplepos[0]) / 2) : int(cellwidth / 2);
    // Pixels per unit of value. With min = 2, max = 6, top = 100 and bottom = 200 the scale is 25,
    // so yof puts 3 at 175 and 6 at 100; larger values lie higher on the screen.
    const float scale = max > min ? float(bottom - top) / (max - min) : 0.0f;
    // A constant gene has no range to scale: it lies flat in the middle.
    auto yof = [&](float v) { return max > min ? int(float(bottom) - scale * (v - min)) : (top + bottom) / 2; };
    auto present = [&](int32_t j) { return values[j] != MISSINGVALUE; };
    const int x0 = int(samplepos[0]), xn = int(samplepos[n]);
    setcolor(colour);
    // have tells whether the column just before left a point to join from; px and py count only
    // while it is true.
    bool have = present(0) && maybeused[0];
    int px = int(samplepos[0]) + half, py = have ? yof(values[0]) : 0;
    for (int32_t j = 1; j < n; ++j) {
        // Testing the previous column, not this one, still draws the segment that crosses the
        // right edge of the frame before the loop stops.
        if (int(samplepos[j - 1]) + half > framew)
            break;
        // A missing value or an unused column breaks the curve, so no line suggests a value that
        // isn't there.
        if (!present(j) || !maybeused[j]) {
            have = false;
            continue;
        }
        const int x = int(samplepos[j]) + half, y = yof(values[j]);
        if (have && x > 0) {
            antiline(px, py, x, y, 3);
        } else if ((j < n - 1 && !present(j + 1)) || j == n - 1) {
            // A point that no segment reached, and that is last or has a missing value after it,
            // gets a short dash from x - 2 to x + 2; it would otherwise leave no mark.
            antiline(x - 2, y, x + 2, y, 3);
        }
        have = true;
        px = x, py = y;
    }
    if (showthresholds) {
        // The line and its hatching appear only when the ceiling falls strictly inside the gene's
        // range. The hatched part, from the top down to the line, holds the values above the
        // ceiling.
        if (valceiling > min && valceiling < max) {
            const int y = yof(valceiling);
            setcolor(0x0000FF);
            line(x0, y, xn, y);
            // yof truncates to whole pixels, so a ceiling just under the maximum can land on the
            // top edge, where there is no area to hatch.
            if (y > top) {
                setfillstyle(15, 0x0000FF);
                bar(x0 + 1, top, xn, y);
            }
        }
        // The mirror case: the hatching runs from the floor's line down to the bottom, over the
        // values below the floor.
        if (valfloor > min && valfloor < max) {
            const int y = yof(valfloor);
            setcolor(0x0000FF);
            line(x0, y, xn, y);
            if (y < bottom) {
                setfillstyle(15, 0x0000FF);
                bar(x0 + 1, y, xn, bottom);
            }
        }
        // When the whole range lies below the floor or above the ceiling there is no line to show,
        // and the entire plot is hatched.
        if (max < valfloor || min > valceiling) {
            setfillstyle(15, 0x0000FF);
            bar(x0 + 1, top, xn, bottom);
        }
    }
    if (samplepos[0] > 5)
        drawvertarrow(x0, top, x0, top + 10, 11, 0x000000);
    if (max > 0 && min < 0) {
        // This is yof(0) written out. With min = -2, max = 6, top = 100 and bottom = 180 the scale
        // is 10 and the zero line lies at 160. Since min is below max here, the scale is never the
        // 0 of a constant gene.
        const int y0 = int(float(bottom) + scale * min);
        setcolor(0x000000);
        line(x0, y0, xn, y0);
        if (xn - 10 < framew)
            drawhorzarrow(xn, y0, xn - 10, y0, 11, 0x000000);
        text(xn + 10, y0 - 4, "0.0");
    }
}

void Display3::DisplayFilter(char)
{
    selectgrdevice(0);
    const int t = vframepos0, v = vframepos1, w = framew;
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    // The middle between the two plots, chosen so that both get nearly the same height. With t =
    // 100 and v = 539, m is 300: the upper plot runs from 129 to 298 and the lower from 324 to
    // 492.
    const int m = (t + v - 39) / 2;
    const uint32_t genes = GetNBROBJ();
    long gene = genestable->selected;
    if ((gene < 0 || uint32_t(gene) >= genes) && genes > 0) {
        // Nothing selected: the first gene, without a second drawing.
        gene = 0;
        genestable->SetSimpleSelection(0);
        // The instance keeps its own number of the selected gene, which has to follow the table's.
        if (cminstance)
            cminstance->selectedgene = 0;
    }
    // Clipping stays on until the last line of the method resets it, so an early return in between
    // would leave it set for later drawing.
    setgrclipping(0, t + 5, w, v + 16);
    DrawPanel(t + 5, v - 44);
    for (int32_t k = 0; k < nbrclass; ++k) {
        const int a = int(classpos[k]), b = int(classpos[k + 1]);
        SetColorRect(k);
        bar(a, t + 5, b + 1, v - 44);
        setcolor(0x000000);
        line(a, t + 5, a, v - 45);
        // An unused class keeps its colour but gets a dark pattern over it.
        if (!isused[k]) {
            setcolor(0x404040);
            drawPatternRect(1, a, t + 5, b + 1, v - 44, 0);
        }
    }
    setcolor(0x000000);
    line(int(classpos[nbrclass]), t + 5, int(classpos[nbrclass]), v - 45);
    const int x0 = int(samplepos[0]), xn = int(samplepos[n > 0 ? n : 0]);
    // These are the top and bottom edges of both plots, the same heights that are passed to
    // DrawOneProfileFilter below; change them together.
    for (int y : {t + 29, m - 2, m + 24, v - 47})
        line(x0, y, xn, y);

    // The selection can still be out of range when there are no genes, and objdata may be null or
    // shorter than the gene count. With g null the captions' bars and the controls are still
    // drawn, but no curve.
    const genexptype* g = gene >= 0 && objdata && uint32_t(gene) < objdataslots ? objdata[gene] : nullptr;
    char caption[160], number[48];
    fillrect(25, t + 8, 369, t + 26, 0x007F00, 0x007F00);
    bar3d(25, t + 8, 369, t + 26);
    fillrect(25, m + 3, 369, m + 21, 0x7F0000, 0x7F0000);
    bar3d(25, m + 3, 369, m + 21);
    if (g) {
        setcolor(0x007F00);
        // Drawing the name twice, one pixel apart, makes it look bold; the reject reason below
        // does the same.
        text(390, t + 13, g->name ? g->name : "");
        text(391, t + 13, g->name ? g->name : "");
        float lo = 0, hi = 0;
        // No mask here: unused columns count for the caption and the scale, although
        // DrawOneProfileFilter leaves them out of the curve.
        const bool any = extremes(g->origdata, uint32_t(n), nullptr, &lo, &hi);
        if (any) {
            changecaption(caption, sizeof caption, "Before Filter", lo, hi);
            outtextxyshaded(30, t + 13, caption, 0);
            DrawOneProfileFilter(g->origdata, lo, hi, t + 29, m - 2, 0x007F00, 1);
            setcolor(0x000000);
            snprintf(number, sizeof number, "%.3f", double(hi));
            text(xn + 10, t + 29, number);
            snprintf(number, sizeof number, "%.3f", double(lo));
            text(xn + 10, m - 12, number);
        } else {
            outtextxyshaded(30, t + 13, "Before Filter: no value", 0);
        }
        if (g->filterreason) {
            setcolor(0x0000FF);
            text(390, m + 8, cmrejectreason(g->filterreason));
            text(391, m + 8, cmrejectreason(g->filterreason));
        }
        // A rejected gene stops at the first test, so its filtered values are not looked at. A
        // gene that passed but has no present value in the used columns also ends in the invalid
        // message.
        const bool after = g->filterreason == 0 && extremes(g->cmcolumndata, uint32_t(n), maybeused, &lo, &hi);
        if (after) {
            changecaption(caption, sizeof caption, "After Filter", lo, hi);
            outtextxyshaded(30, m + 8, caption, 0);
            DrawOneProfileFilter(g->cmcolumndata, lo, hi, m + 24, v - 47, 0x7F0000, 0);
            setcolor(0x000000);
            snprintf(number, sizeof number, "%.3f", double(hi));
            text(xn + 10, m + 24, number);
            snprintf(number, sizeof number, "%.3f", double(lo));
            text(xn + 10, v - 57, number);
        } else {
            outtextxyshaded(30, m + 8, "Data invalid after filtering", 0);
        }
    }

    // The control strip is painted after the plots, and everything below must follow it or be
    // covered.
    MyDrawPlacard(0, v - 44, w, v + 16, 0);
    setcolor(0xB0B0B0);
    line(0, v - 44, w, v - 44);
    // The check boxes move with the separator, so their places are set on each drawing. The second
    // one says reject, the inverse of cmallownas.
    uselogcb->x = 4, uselogcb->y = v - 41, uselogcb->state = cmlogfirst ? 1 : 0;
    rejectnacb->x = 4, rejectnacb->y = v - 21, rejectnacb->state = cmallownas ? 0 : 1;
    uselogcb->Paint();
    rejectnacb->Paint();
    setfontstyle(1);
    setcolor(0x202020);
    text(120, v - 36, "Threshold Max");
    text(120, v - 16, "Threshold Min");
    text(330, v - 36, "Min Fold Change");
    text(330, v - 16, "Min Absolute Change");
    // The normal style must be back before the loop below, which measures the values in the style
    // they are drawn in.
    setfontstyle(0);
    const struct {
        int x, dy;
        // dy counts upwards from the separator position: boxes at v - 41 and v - 21, each 18 high,
        // leave two pixels between the rows.
        float value;
    } boxes[] = {{210, 41, valceiling}, {210, 21, valfloor}, {460, 41, valminratio}, {460, 21, valmindiff}};
    for (const auto& b : boxes) {
        // The value as its field in the thresholds dialog says it; fewer
        // digits only where the box is too narrow for them.
        std::string shown = shownfloat(b.value, 1);
        // A box is 65 wide and its text starts 5 pixels in, which leaves 55 with an equal margin
        // on the right. Digits fall from 8 to 2 until the text fits; at 2 it is drawn whatever its
        // width.
        for (int d = 8; d >= 2 && getstringwidth(getgrdevice(), shown.c_str()) > 55; --d)
            shown = shownfloat(b.value, -1, d);
        PaintRectedString(b.x, v - b.dy, 65, shown.c_str());
    }
    DisplaySplitButtons();
    hscroll->Paint();
    DisplayDragRect();
    setgrclipping(0, 0, 0, 0);
}

// --- export of the filtered data ---

uint32_t Display3::Data4ClusteringText(std::string& out) const
{
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    // The columns written: used experiments of used classes, in page order.
    std::vector<int32_t> columns;
    out += "Orf,Description";
    std::string cell;
    for (int32_t k = 0; k < nbrclass; ++k) {
        if (!isused[k])
            continue;
        // The second limit matters when a class reaches past the last column a page can hold.
        for (int32_t p = begclass[k]; p < begclass[k + 1] && p < n; ++p) {
            if (!ispersonvisible[p])
                continue;
            columns.push_back(p);
            const char* cname = classname[k] ? classname[k] : "";
            const char* ename = attribname[p] ? attribname[p] : "";
            // A name with a bar has the part before it replaced by the class: class "A" turns both
            // "old|s1" and "s1" into "A|s1".
            const char* bar = strchr(ename, '|');
            cell = cname;
            if (!bar)
                cell += '|';
            cell += bar ? bar : ename;
            out += ',';
            appendcsvtext(out, cell.c_str());
        }
    }
    out += '\n';
    uint32_t written = 0;
    const uint32_t genes = GetNBROBJ();
    // The sizing pass and the writing pass share this walk, so they visit the same genes. It skips
    // empty slots and genes with a reject reason.
    auto eachkept = [&](auto f) {
        for (uint32_t o = 0; objdata && o < genes && o < objdataslots; ++o)
            if (const genexptype* g = objdata[o]; g && g->filterreason == 0)
                f(*g);
    };
    // The whole text in one block (about a dozen characters a value): growing
    // a text of several megabytes step by step costs as much as writing it.
    size_t size = out.size();
    eachkept([&](const genexptype& g) {
        size += 8 + (g.name ? strlen(g.name) : 0) + (g.description ? strlen(g.description) : 0) + 12 * columns.size();
    });
    // The size is only an estimate; if it is too low, the string grows as usual.
    out.reserve(size);
    eachkept([&](const genexptype& g) {
        appendcsvtext(out, g.name);
        out += ',';
        appendcsvtext(out, g.description);
        const float* row = g.cmcolumndata;
        // The largest magnitude in the written columns is found first, because appendrawdata takes
        // it along with each value of the row.
        float largest = 0;
        for (int32_t p : columns)
            if (row && row[p] != MISSINGVALUE)
                largest = std::max(largest, std::fabs(row[p]));
        for (int32_t p : columns) {
            // The comma is written even when the value is missing, so an empty cell keeps the
            // later values under their headings.
            out += ',';
            if (row && row[p] != MISSINGVALUE)
                appendrawdata(out, row[p], largest);
        }
        out += '\n';
        ++written;
    });
    return written;
}

void Display3::GenerateData4Clustering()
{
    std::string path = "*.csv";
    // Nothing has been built or opened yet when no file name is given, so leaving here has no
    // effect on the page.
    if (!fname2write(path, "csv"))
        return;
    std::string body;
    Data4ClusteringText(body);
    SafeFile file;
    FILE* f = file.open(path.c_str());
    // The tests run in order: commit is reached only when the file opened and every byte was
    // written. Any failure goes to abandon instead.
    if (!f || fwrite(body.data(), 1, body.size(), f) != body.size() || !file.commit()) {
        file.abandon();
        message(0, "Can't open %s for writing.", path.c_str());
    }
    selectgrdevice(0);
    DisplayHeatTable();
    repaint();
}
