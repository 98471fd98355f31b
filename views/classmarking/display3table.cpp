// The lower table area of a class-marking page, the heat map's scroll
// extents, the selection of a gene or marker row and the page's frame.
#include "views/classmarking/display3.h"

#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/buttons.h"
#include "graphics/clipscope.h"
#include "graphics/hull3d.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"
#include "model/instance/chipinstance.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"

#include <cstdio>

namespace {

// Thickens the text by drawing it twice, one pixel apart.
void boldtext(int x, int y, const char* t)
{
    macApp->SecDrawString(t, x, y);
    macApp->SecDrawString(t, x + 1, y);
}

} // namespace

// Picks the table for painting and clicks alike, so both work on the same one. The mode decides
// first; only in the Genes mode does the page number choose between markers and genes. The casts
// give the two table types a common base, which the conditional expression needs.
static BHTable* showntable(Display3& p)
{
    if (p.tablemode == PageTable::Experiments)
        return p.exptable;
    if (p.tablemode == PageTable::Reorder)
        return p.reordertable;
    return p.ID > 0 ? static_cast<BHTable*>(p.markertable) : static_cast<BHTable*>(p.genestable);
}

// Paints the button strip under the separator, then the table, then, on a result page, the summary
// of the run. The strip has two forms: Up and Down in the Master's reorder mode, the table choice
// otherwise.
void Display3::DisplayHeatTable()
{
    selectgrdevice(0);
    MyDrawPlacard(0, vframepos1 + 21, framew, vframepos1 + 41, 0);
    const int by = vframepos1 + 28;
    if (ID == 0 && reordermode) {
        const long sel = reordertable->selected;
        // The last row of the selected class, counted from 0: a class from 4 up to 9 has rows 0 to
        // 4. It reads begclass with selclass, so reorder mode needs a valid selected class.
        const long lastline = begclass[selclass + 1] - begclass[selclass] - 1;
        drawonebutton(82, by, 80, "        Up", sel <= 0 ? ButtonStyle::disabled : ButtonStyle::normal, 16, 0, 0);
        drawonebutton(182, by, 80, "      Down",
                      sel >= lastline ? ButtonStyle::disabled : ButtonStyle::normal, 16, 0, 0);
    } else {
        drawonebutton(72, by, 70, ID > 0 ? "  Markers" : "   Genes", optionstyle(tablemode == PageTable::Genes), 16, 0,
                      0);
        drawonebutton(147, by, 70, "Experiments", optionstyle(tablemode == PageTable::Experiments), 16, 0, 0);
        if (ID == 0) {
            char t[96];
            snprintf(t, sizeof t, "Valid Genes: %d out of %u", int(validgenes),
                     cminstance ? unsigned(cminstance->objcount()) : 0u);
            setfontstyle(1);
            setcolor(0x202020);
            macApp->SecDrawString(t, 167, vframepos1 + 26);
            // The run buttons greyed for want of classes say why beside it.
            const std::string why = TooFewClassesLine();
            if (!why.empty()) {
                // The reason starts 13 pixels after the gene count at its drawn width, and the
                // clip cuts a long one off before the frame's edge.
                const int x = 167 + macApp->SecGetStringWidth(getgrdevice(), t) + 13;
                ClipScope clip(x, vframepos1 + 22, framew - 4, vframepos1 + 40);
                setcolor(0x0000C0);
                macApp->SecDrawString(why.c_str(), x, vframepos1 + 26);
            }
            setfontstyle(0);
        }
    }
    // The summary below is drawn after the table is painted.
    showntable(*this)->Paint();
    if (ID > 0) {
        char t[96];
        setcolor(0x000000);
        if (tcTask == 2)
            snprintf(t, sizeof t, "Analysis Cross-val");
        else if (tcTask == 3)
            snprintf(t, sizeof t, "Analysis Train / Test");
        else
            snprintf(t, sizeof t, "Unknown %d", int(tcTask));
        // One after the other at their drawn widths: a long fitness never runs into the next text.
        int x = 167;
        // Draws one text and moves x past it, so the order of the calls is the order on screen.
        auto put = [&](const char* text) {
            boldtext(x, vframepos1 + 26, text);
            x += macApp->SecGetStringWidth(getgrdevice(), text) + 13;
        };
        put(t);
        if (iscomputed) {
            snprintf(t, sizeof t, "Fitness %.3f", quality);
            put(t);
            if (didrefine)
                snprintf(t, sizeof t, "Markers [ %d->%d ]", int(minmarks), int(maxmarks));
            else
                snprintf(t, sizeof t, "Markers [ %d/%d ]", int(maxmarks), int(minmarks));
            put(t);
            put("MultiClass");
            // put has already moved x 13 pixels past the word, so x - 7 sets the sign 6 pixels
            // after it.
            PaintYesNo(x - 7, vframepos1 + 22, allowmultis);
        }
    }
}

// Gives the reason why a run lacks classes, or an empty string when there are two or more or the
// reorder mode is on. DisplayHeatTable uses the empty string as the sign to draw nothing.
std::string Display3::TooFewClassesLine() const
{
    // Stays -1 unless RunClasses sets it, and is tested before it serves as an index.
    int32_t first = -1;
    const int32_t n = RunClasses(nullptr, &first);
    if (n >= 2 || reordermode)
        return std::string();
    if (n == 0)
        return "No class used: tick Used for two classes or more";
    // A class may have no name, and a std::string must not be built from a null pointer.
    const std::string name = first >= 0 && classname[first] ? classname[first] : "";
    if (name == "NoClass")
        return "One class, NoClass: name the samples CLASS|sample, or use Edit Attributes";
    return "One class in the run (" + name + "): Cross-val needs two";
}

// Handles a click by its height: the separator strip returns a hint, the table area passes the
// click to the shown table, and the button strip runs its buttons. Outside the separator strip the
// result is null, whether or not something was hit.
const char* Display3::ProcessMouseDownHeatTable(int x, int y)
{
    if (vframepos1 + 16 <= y && y <= vframepos1 + 21)
        return "Drag to move separator";
    if (vframepos1 + 41 < y && y < frameh) {
        BHTable* t = showntable(*this);
        unsigned long line = 0;
        if (t->CheckClickOnTable(x, y, &line)) {
            if (t == exptable) {
                // A row of the experiment table is already a sample number on the page. A row of
                // the reorder table counts from the start of the selected class, so that branch
                // adds begclass: row 2 of a class starting at 10 is column 12.
                UpdateSelectedColumn(int(exptable->GetSimpleSelection()), 1);
                exptable->Paint();
            } else if (t == reordertable) {
                UpdateSelectedColumn(begclass[selclass] + int(reordertable->GetSimpleSelection()), 1);
                DisplayHeatTable();
            } else {
                // A click can be taken by the table without hitting a row; the selection then
                // stays.
                if (t->clickedline != -1)
                    SetGeneSelection(t->clickedline, 1);
                t->Paint();
            }
            repaint();
        }
        return nullptr;
    }
    if (vframepos1 + 21 < y && y < vframepos1 + 41) {
        // The hit tests repeat the positions, widths and captions used in DisplayHeatTable. Both
        // places must change together, or clicks miss the buttons on screen.
        const int by = vframepos1 + 28;
        if (!(ID == 0 && reordermode)) {
            if (checkonebutton(72, by, 70, x, y, ID > 0 ? "  Markers" : "   Genes", 16, 0)) {
                tablemode = PageTable::Genes;
                DisplayHeatTable();
                repaint();
            } else if (checkonebutton(147, by, 70, x, y, "Experiments", 16, 0)) {
                tablemode = PageTable::Experiments;
                DisplayHeatTable();
                repaint();
            }
        } else {
            const long sel = reordertable->selected;
            const long lastline = begclass[selclass + 1] - begclass[selclass] - 1;
            // -1 stands for no button hit, since 0 already means down. The row tests match the
            // greyed states, so a disabled button does not react.
            char up = -1;
            if (sel > 0 && checkonebutton(82, by, 80, x, y, "        Up", 16, 0))
                up = 1;
            else if (sel < lastline && checkonebutton(182, by, 80, x, y, "      Down", 16, 0))
                up = 0;
            if (up >= 0) {
                // The swap comes first, because the flags and both drawings below are made from
                // the new order.
                SwapExperiment(up);
                SetCanApplyReorder();
                DisplayHeat1(0);
                DisplayHeatTable();
                repaint();
            }
        }
    }
    return nullptr;
}

uint32_t Display3::GetNBROBJ() const { return cminstance ? uint32_t(cminstance->objcount()) : 0u; }

// Gives the scroll bar the full height of the heat map. On the Master that is one line per gene
// plus 20: 100 genes at 12 pixels make 1220. A result page adds up its class groups, whose heights
// GroupHeight supplies, and one extra line with 10 pixels.
int Display3::SetViewHeight()
{
    int h;
    if (ID == 0) {
        h = int(cminstance ? cminstance->objcount() : 0) * heatsizey + 20;
    } else {
        h = 0;
        for (int32_t g = 0; g < nbrclassifs; ++g)
            h += GroupHeight(g);
        h += heatsizey + 10;
    }
    vscroll->SetViewSize(h);
    return h;
}

// Adds up the width of the columns and whatever stands beside them in the current mode. It must
// run again when a cell width, the mode or the shown classes change, as all of them enter the sum.
int Display3::SetViewWidth()
{
    float w = 16.0f + float(nbrmeasures) * slidexvalue;
    // A result page can hide its unused classes, so their columns are taken off. With 20 samples
    // at 10 pixels the width starts at 216, and an unused class of 5 samples brings it to 166.
    if (ID > 0 && !showunusedcb->state)
        for (int32_t k = 0; k < nbrclass; ++k)
            if (!isused[k])
                w -= slidexvalue * float(begclass[k + 1] - begclass[k]);
    if (maincontrol && maincontrol->coloringtab)
        w += 12;
    if (dispmode == PageView::Heat && heatsizey >= 10) {
        const clusterprefs* pr = clusterpreferences();
        // Stands in when there are no stored preferences, so the description and name columns
        // still get a width.
        const clusterprefs defaults;
        const clusterprefs& p = pr ? *pr : defaults;
        w += 40;
        if (p.cmprshowcmdesc)
            w += float(p.cmprslidedescr);
        if (p.cmprshowcmname)
            w += float(NameColumnWidth());
    } else {
        w += 16;
    }
    if (dispmode == PageView::Curves)
        w += 35;
    hscroll->SetViewSize(int(w));
    // The column positions are worked out again once the scroll bar knows its new extent.
    CalcPosition();
    return int(w);
}

// Translates a gene number into a row. On the Master the two are the same; a result page takes the
// first marker row holding the gene and keeps its present selection when there is none.
void Display3::SetGeneSelectionFromObj(unsigned long gene, char follow)
{
    if (ID > 0) {
        for (int32_t m = 0; m < nbrmarks; ++m)
            if (marks[m].thegene == gene) {
                SetGeneSelection(m, follow);
                return;
            }
        return;
    }
    SetGeneSelection(long(gene), follow);
}

// Selects a row, or clears the selection for -1, and redraws what shows it. The table row and
// cminstance->selectedgene are kept in step here: the table holds a row, the instance a gene
// number.
void Display3::SetGeneSelection(long row, char follow)
{
    selectgrdevice(0);
    BHTable* table = ID > 0 ? static_cast<BHTable*>(markertable) : static_cast<BHTable*>(genestable);
    if (row == -1) {
        if (cminstance)
            cminstance->selectedgene = -1;
        if (table->selected != -1) {
            table->selected = -1;
            if (tablemode == PageTable::Genes)
                table->Paint();
        }
        if (dispmode == PageView::Heat || dispmode == PageView::Votes)
            DisplayHeatSelection();
        else if (dispmode == PageView::Curves && ID > 0) {
            DisplayCurves(0);
            DisplayCurves2(0);
        }
        // Clearing ends here, so cmfollowgene is not called for it.
        return;
    }
    if (ID > 0) {
        // Rows outside the marker list are refused before marks is read. The Master's branch has
        // no such test, so its callers must pass a valid gene.
        if (row < 0 || row >= nbrmarks)
            return;
        if (cminstance)
            cminstance->selectedgene = int32_t(marks[row].thegene);
    } else if (cminstance) {
        cminstance->selectedgene = int32_t(row);
    }
    // The table scrolls and repaints only for a new row, but the views below are redrawn even when
    // the same row is chosen again.
    if (table->selected != row) {
        table->SetSimpleSelection(static_cast<unsigned long>(row));
        table->CenterSelection();
        if (tablemode == PageTable::Genes)
            table->Paint();
    }
    if (dispmode == PageView::Heat || dispmode == PageView::Votes) {
        DisplayHeatSelection();
    } else if (dispmode == PageView::Curves) {
        if (ID == 0) {
            DisplayFilter(0);
        } else {
            // The curves turn to the class group that holds the row.
            if (tablemode == PageTable::Genes && follow)
                for (int32_t g = 0; g < nbrclassifs; ++g)
                    if (clagrp[g].first <= row && row <= clagrp[g].last) {
                        // A subgroup index has meaning only within its group, so it is dropped
                        // when the group changes.
                        if (g != curshownclagrp)
                            curshownsubgroup = -1;
                        curshownclagrp = g;
                        break;
                    }
            DisplayCurves(0);
            DisplayCurves2(0);
        }
    }
    if (cminstance)
        cmfollowgene(static_cast<unsigned long>(cminstance->selectedgene));
}

// Stores the new size first, because the three calls after it place everything from framew and
// frameh. The last argument is not used.
void Display3::ResizeFrameTo(int w, int h, char)
{
    framew = w, frameh = h;
    CheckFrame();
    ResetComponents();
    CalcPosition();
}

// The body is placed first; the hull drawer then gets the current renderer and header height.
void Display3::CheckFrame()
{
    placebody(frameh);
    if (hull3d)
        hull3d->SetRenderAndHeader(render3d, GetRealHeaderHeight());
}

// Finds the class and the sample under x. Both edges are excluded, so a pointer exactly on a
// border finds nothing, and a column of zero width cannot be hit. When a class is found but no
// sample, the result is false although cls has been set.
bool Display3::GetExperimentAndClass(int x, int, int* cls, int* sample) const
{
    int32_t k = 0;
    while (k < nbrclass && !(classpos[k] < x && x < classpos[k + 1]))
        ++k;
    if (k == nbrclass)
        return false;
    *cls = k;
    const int32_t ns = int32_t(nbrmeasures);
    for (int32_t s = 0; s < ns; ++s)
        if (samplepos[s] < x && x < samplepos[s + 1]) {
            *sample = s;
            return true;
        }
    return false;
}

// Draws a double-headed arrow across the columns of each class belonging to the group.
void Display3::DrawArrowCell(int group, int y, unsigned colour)
{
    // Fills c2class and nofc2class, which the loop reads; a later call for another group replaces
    // them.
    FillC2Class(group);
    setcolor(colour);
    setfillstyle(0, colour);
    for (int32_t i = 0; i < nofc2class; ++i) {
        const int c = c2class[i];
        const int L = int(classpos[c]), R = int(classpos[c + 1]);
        // The shaft needs a column more than 13 pixels wide: from 100 to 113 it would run from 107
        // to 107 and is left out, and only the two heads remain.
        if (L + 7 < R - 6)
            bar(L + 7, y - 2, R - 6, y + 1);
        const short rx[3] = {short(R), short(R - 6), short(R - 6)}, ry[3] = {short(y), short(y - 6), short(y + 6)};
        polygon(rx, ry, 3);
        const short lx[3] = {short(L + 1), short(L + 8), short(L + 8)}, ly[3] = {short(y), short(y - 7), short(y + 7)};
        polygon(lx, ly, 3);
    }
}
