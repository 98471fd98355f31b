// Presses and hints over the class band and the heat-map body of a
// class-marking page.
#include "views/classmarking/display3.h"

#include "classmarker/cmparams.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "graphics/buttons.h"
#include "graphics/painting.h"
#include "graphics/scrollbar.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterwindow.h"
#include "views/rawpane.h"

#include <cstdio>
#include <cstring>

namespace {

// Shared by the press handlers below, which return a pointer into it. The text holds until the
// next press that writes here, and the caller must not free it.
char presstext[1024];

} // namespace

// Makes cls the selected class and brings the widgets that depend on it in line. The heat map and
// class band are left to the caller to redraw. A call with the class already selected does
// nothing, not even refresh the tables.
void Display3::SetSelection(int cls)
{
    if (cls == selclass)
        return;
    selclass = cls;
    if (ID == 0 && reordermode && cls >= 0 && cls < nbrclass) {
        // One line per sample of the class: with begclass 0, 5, 12, class 1 gets 7 lines.
        reordertable->SetNofLines(begclass[cls + 1] - begclass[cls]);
        reordertable->SetSimpleSelection(0);
        if (tablemode == PageTable::Reorder)
            DisplayHeatTable();
    }
    // The check box mirrors isused; the test keeps a selection of -1 from indexing the array.
    if (cls >= 0 && cls < MAXPAGECLASSES)
        usedcb->state = isused[cls];
    if (tablemode == PageTable::Experiments)
        exptable->Paint();
}

// Only what == 2, the used flag, changes anything. The value is reduced to 0 or 1 before it is
// compared, so the page is marked unsaved only on a real change; the heat map is redrawn in either
// case.
void Display3::SetSelectionValue(int cls, char what, char value)
{
    if (what == 2 && cls >= 0 && cls < MAXPAGECLASSES && isused[cls] != (value ? 1 : 0)) {
        isused[cls] = value ? 1 : 0;
        markunsaved();
    }
    DisplayHeat1(0);
}

namespace {
// One table for drawing and pressing, so both agree. Each button is 45 wide and ends at right:
// Curves spans 55 to 100. ProcessHintHeat0 repeats these ranges as plain numbers and has to follow
// a change here.
const struct {
    int right;
    const char* label;
    PageView mode;
} kViewButtons[] = {{50, " Heat", PageView::Heat},
                    {100, "Curves", PageView::Curves},
                    {150, "   3D", PageView::Space3D},
                    {200, "  Info", PageView::Info}};
} // namespace

void Display3::DrawViewButtons()
{
    // Before a result is computed only the Heat button appears.
    for (const auto& v : kViewButtons)
        if (v.mode == PageView::Heat || iscomputed)
            drawonebutton(v.right, 95, 45, v.label, optionstyle(dispmode == v.mode), 16, 0, 0);
}

bool Display3::PressViewButton(int x, int y)
{
    // The same condition as in DrawViewButtons, so a button that isn't drawn can't be pressed.
    for (const auto& v : kViewButtons)
        if ((v.mode == PageView::Heat || iscomputed) && checkonebutton(v.right, 95, 45, x, y, v.label, 16, 0)) {
            SetDispMode(v.mode, 1);
            repaint();
            return true;
        }
    return false;
}

// Tests the controls of the class band in turn; the first that takes the press ends the search.
// Only the class separator yields a text. Null can mean that the press was handled as well as that
// nothing was hit, so callers can't tell these apart.
const char* Display3::ProcessMouseDownHeat0(int x, int y)
{
    if (!(68 <= y && y <= vframepos0 + 5))
        return nullptr;
    // Without a valid selection the span is empty, and the tests that index by selclass are all
    // guarded by valid.
    const bool valid = selclass >= 0 && selclass < nbrclass;
    const int x0 = valid ? int(classpos[selclass]) : 0, w = valid ? int(classpos[selclass + 1]) - x0 : 0;
    if (ID == 0 && !reordermode && valid && 111 < y && y < vframepos0 + 2) {
        // Seven pixels on either side of the selected class. For a class from 100 to 180 these are
        // x 94 to 100 and 181 to 187. The left edge of the first class and the right edge of the
        // last have no neighbour and can't be dragged.
        if ((selclass > 0 && x0 - 7 < x && x < x0 + 1) || (selclass < nbrclass - 1 && x0 + w < x && x < x0 + w + 8))
            return "Drag to move class separator";
    }
    // Comes before the view buttons and check boxes, so in the 3-D view none of those is tested
    // here.
    if (ID > 0 && dispmode == PageView::Space3D)
        return ProcessMouseDownHeat03D(x, y);
    if (ID > 0) {
        if (PressViewButton(x, y))
            return nullptr;
        if (showassignedcb->ProcessClick(x, y)) {
            SetHeadH();
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            repaint();
            return nullptr;
        }
        if (showunusedcb->ProcessClick(x, y)) {
            // Showing or hiding unused classes changes the width of the view, so width and
            // positions are worked out anew before anything is drawn.
            SetViewWidth();
            CalcPosition();
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            repaint();
            return nullptr;
        }
    }
    if (ID == 0 && valid) {
        // Shared by the controls that change a class's use or state. What may be trained or
        // computed is updated first, so that the redraw already shows it.
        auto refresh = [&] {
            UpdateCanTrainCanCompute(1);
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            if (tablemode == PageTable::Experiments)
                exptable->Paint();
            repaint();
        };
        if (usedcb->ProcessClick(x, y)) {
            // ProcessClick has already switched the box; its new state is carried over into isused
            // here.
            SetSelectionValue(selclass, 2, usedcb->state);
            refresh();
            return nullptr;
        }
        if (checkonebutton(75, 95, 16, x, y, "N", 16, 0)) {
            // State 0 is normal, 1 is training. Pressing the button of the state the class already
            // has does not mark the page unsaved.
            if (curstate[selclass] != 0)
                markunsaved();
            curstate[selclass] = 0;
            refresh();
            return nullptr;
        }
        if (checkonebutton(95, 95, 16, x, y, "T", 16, 0)) {
            if (curstate[selclass] != 1)
                markunsaved();
            curstate[selclass] = 1;
            refresh();
            return nullptr;
        }
        const bool linked = islinked[selclass] != 0;
        if (linked && checkonebutton(200, 95, 75, x, y, "Remove Link", 16, 0)) {
            islinked[selclass] = 0;
            markunsaved();
            UpdateCanTrainCanCompute(1);
            // Runs after the flag is cleared, so that the check sees the class without its link.
            CheckLinks();
            DisplayHeat0(-1, -1);
            repaint();
            return nullptr;
        }
        // A class of a single sample can't be split, so the button is not tested for it.
        if (begclass[selclass + 1] - begclass[selclass] > 1 && checkonebutton(360, 95, 75, x, y, "Split Class", 16, 0)) {
            SplitClass(selclass);
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            DisplayHeatTable();
            repaint();
            return nullptr;
        }
        if (linked && checkonebutton(280, 95, 75, x, y, "Join Link", 16, 0)) {
            // When the join is not carried out the classes are unchanged, and redrawing the band
            // alone is enough.
            if (JoinClass(selclass)) {
                UpdateCanTrainCanCompute(1);
                DisplayHeat0(-1, -1);
                DisplayHeat1(0);
                DisplayHeatTable();
            } else {
                DisplayHeat0(-1, -1);
            }
            repaint();
            return nullptr;
        }
    }
    // The name of the selected class, y 90 to 100. This works on the Master and on result pages
    // alike.
    if (valid && 89 < y && y < 101 && 475 < x && x < framew - 10) {
        char buffer[256];
        snprintf(buffer, sizeof buffer, "%s", classname[selclass] ? classname[selclass] : "");
        // A cancelled dialog or an empty answer keeps the old name. The buffer limits a name to
        // 255 characters.
        if (gettextcb("Name for class", buffer, sizeof buffer) && buffer[0]) {
            char* copy = strdup(buffer);
            // The old name is released only once the copy exists, so running out of memory leaves
            // the class with its old name. The names are owned by the page and freed with free(),
            // which matches strdup.
            if (copy) {
                free(classname[selclass]);
                classname[selclass] = copy;
            }
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            DisplayHeatTable();
            repaint();
        }
        return nullptr;
    }
    if (109 < y && y < vframepos0 + 5) {
        // A press that no control took selects the class under it. Both comparisons are strict, so
        // one exactly on a boundary selects nothing.
        for (int32_t k = 0; k < nbrclass; ++k)
            if (classpos[k] < x && x < classpos[k + 1]) {
                SetSelection(k);
                DisplayHeat0(-1, -1);
                DisplayHeat1(0);
                repaint();
                break;
            }
    }
    return nullptr;
}

// Runs the filter with the current settings, then corrects the usable samples and counts the valid
// genes from its outcome, and only then redraws. It does not check for a running computation
// itself; callers must test Busy() first.
void Display3::Refilter()
{
    selectgrdevice(0);
    if (cminstance)
        cminstance->applydatafilter();
    CorrectMayBeUsedSample();
    CountValidGenes();
    selectgrdevice(0);
    DisplayHeatTable();
    DisplayFilter(0);
    repaint();
}

// Hands a press in the body to the view shown there. Scrollbars and split arrows are tried before
// the cells because they share the body's area, and the order of the tests decides who gets the
// press.
const char* Display3::ProcessMouseDownHeat1(int x, int y)
{
    if (!(vframepos0 + 5 <= y && y <= vframepos1 + 16))
        return nullptr;
    if (ID > 0 && dispmode == PageView::Space3D) {
        // The angles at the moment of the press, kept as the starting point for a rotation by
        // dragging.
        dragangle[0] = teta1, dragangle[1] = teta2;
        return ProcessMouseDownHeat13D(x, y);
    }
    if (ID > 0 && dispmode == PageView::Curves)
        return ProcessMouseDownCurves(x, y);
    if (hscroll->ProcessMouseDown(x, y)) {
        CalcPosition();
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        repaint();
        return nullptr;
    }
    const char* answer = nullptr;
    // When PressReorder declines, the press can still reach the split arrows below, but nothing
    // after them.
    if (ID == 0 && reordermode && PressReorder(x, y, &answer))
        return answer;
    if (const int which = SplitButtonAt(x, y)) {
        MaximiseArrow(which);
        DisplayHeat1(0);
        DisplayHorzSeparator1();
        DisplayHeatTable();
        repaint();
        return nullptr;
    }
    if (ID == 0 && reordermode)
        return nullptr;
    if (vscroll->ProcessMouseDown(x, y)) {
        DisplayHeat1(0);
        repaint();
        return nullptr;
    }
    // The strips right of and below the cells belong to the scrollbars, which have had their
    // chance by now.
    if (y > vframepos1 || x > framew - 16)
        return nullptr;
    int vstart = 0, voffset = 0, vvis = 0;
    vscroll->GetViewProperties(&vstart, &voffset, &vvis);
    // From window to content coordinates: with a view starting at 160 and scrolled by 200, a press
    // at y = 190 gives p = 230.
    const int p = voffset + y - vstart;
    if (ID == 0 && dispmode != PageView::Filter)  // every mode but the filter view shows the heat map
        return PressMasterCell(x, y, p);
    if (ID == 0 && dispmode == PageView::Filter)
        return PressFilterView(x, y);
    // Both Master cases have returned above; what is left is a result page that has no stack to
    // press before it is computed.
    if (ID == 0 || !iscomputed)
        return nullptr;
    return PressStackedMarkers(x, y, p);
}

// The reorder view's buttons and class list; true when the press was taken
// (*answer: the class's name, or null).
bool Display3::PressReorder(int x, int y, const char** answer)
{
    if (canreinitreorder && checkonebutton(210, vframepos1 - 13, 90, x, y, "Reset Position", 16, 0)) {
        InitReorder();
        // Whether there is anything to apply has to be judged again after the order is reset.
        SetCanApplyReorder();
        DisplayHeatTable();
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        repaint();
        return true;
    }
    // The rectangle of the Apply button, which ends at 100 and is 90 wide. While a computation
    // runs it answers with the busy message instead of applying.
    if (Busy() && 10 < x && x < 100 && vframepos1 - 18 < y && y < vframepos1 - 2) {
        message(0, "%s", kCMBusyMessage);
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
    } else if (!Busy() && canapplyreorder && checkonebutton(100, vframepos1 - 13, 90, x, y, " Apply Changes", 16, 0)) {
        ApplyReorder();
        SetCanApplyReorder();
        // Set directly, not through SetSelection: that returns at once if class 0 is already
        // selected and would leave the reorder table with the line count from before the change.
        selclass = 0;
        reordertable->SetNofLines(begclass[1] - begclass[0]);
        reordertable->SetSimpleSelection(0);
        if (maincontrol) {
            maincontrol->fullrepaint = 1;
            maincontrol->pending = 1;
            maincontrol->Paint(0);
        }
        repaint();
        return true;
    }
    int index = -1;
    char isclass = 0;
    // False hands the press back to ProcessMouseDownHeat1. Past this point index is a class, and
    // its name becomes the answer even if it was already selected.
    if (!ReturnReorderClass(x, y, &index, &isclass))
        return false;
    if (index != selclass) {
        SetSelection(index);
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        repaint();
    }
    *answer = classname[index] ? classname[index] : "";
    return true;
}

// A cell of the Master's heat map (p: the press in the map's rows): the gene
// and sample, which become the selection.
const char* Display3::PressMasterCell(int x, int y, int p)
{
    // Also keeps p - 2 positive, so the unsigned conversion below can't wrap. With heatsizey 10, p
    // from 3 to 11 is row 0 and p = 12 is row 1.
    if (p < 3)
        return nullptr;
    const uint32_t r = uint32_t((p - 2) / heatsizey);
    const uint32_t genes = cminstance ? cminstance->objcount() : 0;
    // Catches a press below the last gene; without an instance the count is 0 and every row is
    // refused.
    if (r >= genes || !objdata || !objdata[r])
        return nullptr;
    const genexptype* g = objdata[r];
    int cls = -1, sample = -1;
    // Beside the sample columns the gene is only named; the selection stays as it was.
    if (!GetExperimentAndClass(x, y, &cls, &sample)) {
        snprintf(presstext, sizeof presstext, "%s", g->name ? g->name : "");
        return presstext;
    }
    // Each text is cut at 50 characters, which keeps the whole well within the buffer. Samples
    // count from 0 inside and from 1 in the text.
    snprintf(presstext, sizeof presstext, "Gene %.50s\n  Descr %.50s\nSample (%d) %.50s", g->name ? g->name : "",
             g->description ? g->description : "", sample + 1, tabattribname[sample] ? tabattribname[sample] : "");
    UpdateSelectedColumn(sample, 1);
    SetGeneSelectionFromObj(r, 1);
    DisplayHeat1(0);
    repaint();
    cmfollowgene(r);
    return presstext;
}

// The filter view: its four value boxes, its two check boxes and its samples.
const char* Display3::PressFilterView(int x, int y)
{
    static const struct {
        // dy is measured upwards from vframepos1, so the boxes keep to the bottom of the body when
        // its height changes. focus is passed on to the dialog.
        int x, dy, focus;
    } boxes[] = {{210, 41, -1}, {210, 21, 1}, {460, 41, 2}, {460, 21, 3}};
    for (const auto& b : boxes)
        if (FocusRectedString(b.x, vframepos1 - b.dy, 65, x, y)) {
            // Refused before the dialog opens, so the user doesn't enter values that couldn't be
            // applied.
            if (Busy()) {
                message(0, "%s", kCMBusyMessage);
                return nullptr;
            }
            auto* dialog = new ChooseFilterParam("Filtering parameters", 260, 140, this, valceiling, valfloor,
                                                 valminratio, valmindiff, b.focus);
            // A cancelled dialog leaves all four parameters alone and skips the filter run. The
            // values are read while the dialog still exists; it is deleted on both paths.
            if (dialog->ShowDialog()) {
                valceiling = dialog->values[0];
                valfloor = dialog->values[1];
                valminratio = dialog->values[2];
                // As the parameter file takes it, so that a restart keeps it.
                valmindiff = cmmindiffvalue(dialog->values[3]);
                Refilter();
            }
            delete dialog;
            if (rawwin) {
                // The raw pane paints on device 2. Device 0 is selected again straight afterwards
                // because the drawing that follows belongs there.
                selectgrdevice(2);
                rawwin->PaintAll();
                selectgrdevice(0);
            }
            repaint();
            return nullptr;
        }
    // Re-filtering rebuilds the matrix a running worker reads.
    const bool onlog = uselogcb->ProcessHint(x, y) != nullptr, onna = rejectnacb->ProcessHint(x, y) != nullptr;
    // ProcessHint serves as a hit test that leaves the box alone. ProcessClick would already have
    // switched it by the time the press is refused, and box and setting would disagree.
    if ((onlog || onna) && Busy()) {
        message(0, "%s", kCMBusyMessage);
        return nullptr;
    }
    if (uselogcb->ProcessClick(x, y)) {
        cmlogfirst = cmlogfirst ? 0 : 1;
        loghasbeenused = int8_t(cmlogfirst);
        Refilter();
        return nullptr;
    }
    if (rejectnacb->ProcessClick(x, y)) {
        cmallownas = cmallownas ? 0 : 1;
        // The two flags are opposites and must change together: when cmallownas goes to 1,
        // rejectNAData becomes 0.
        rejectNAData = cmallownas ? 0 : 1;
        Refilter();
        return nullptr;
    }
    int cls = -1, sample = -1;
    // The lowest 44 pixels hold the value boxes and don't count as sample columns.
    if (y < vframepos1 - 44 && GetExperimentAndClass(x, y, &cls, &sample)) {
        snprintf(presstext, sizeof presstext, "Sample (%d) %.50s", sample + 1,
                 tabattribname[sample] ? tabattribname[sample] : "");
        UpdateSelectedColumn(sample, 1);
        return presstext;
    }
    return nullptr;
}

// The stacked markers of a result page (p: the press in the stack's rows):
// a group's or sub-group's head selects its class, a marker row its gene.
const char* Display3::PressStackedMarkers(int x, int y, int p)
{
    // cls and sample mean something only when oncolumn is true; each use below is behind that
    // test.
    int cls = -1, sample = -1;
    const bool oncolumn = GetExperimentAndClass(x, y, &cls, &sample);
    auto selectclass = [&] {
        if (cls != selclass) {
            SetSelection(cls);
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            repaint();
        }
    };
    const char* sname = oncolumn && tabattribname[sample] ? tabattribname[sample] : "";
    int cy = 0;
    // Walks down the stack with cy as the top of the current item, skipping whole groups by
    // GroupHeight. That height has to agree with the steps below: 26 for a group's head, 16 for a
    // sub-group's, 5 for a separator and heatsizey per marker.
    for (int32_t g = 0; g < nbrclassifs; ++g) {
        const cmclassgroup& grp = clagrp[g];
        if (p >= cy + GroupHeight(g)) {
            cy += GroupHeight(g);
            continue;
        }
        // A group is named after the first class of its first marker.
        const std::string cname = GetCName(marks[grp.first].classes[0]);
        const int size = int(grp.last - grp.first + 1);
        if (p < cy + 26) {
            // The text and the class to select both depend on a sample, so the head does nothing
            // beside the columns.
            if (!oncolumn)
                return nullptr;
            // validationval is turned into a percentage: 0.873 reads 87.30%.
            snprintf(presstext, sizeof presstext,
                     "ID %d Size %d\nMarker %.50s\nSub groups %d\nSample (%d) %.50s\n  Confidence %.2f%%", int(g),
                     size, cname.c_str(), int(grp.nbrsubgroups), sample + 1, sname, 100.0 * validationval[sample]);
            selectclass();
            return presstext;
        }
        cy += 26;
        for (int32_t i = 0; i < grp.nbrsubgroups; ++i) {
            const cmsubgroup& sg = grp.subgroups[i];
            if (p < cy + 16) {
                if (!oncolumn)
                    return nullptr;
                snprintf(presstext, sizeof presstext,
                         "ID %d Size %d\nMarker %.50s\nSub groups ID %d Size %d\nSample (%d) %.50s", int(g), size,
                         cname.c_str(), int(i), int(sg.last - sg.first + 1), sample + 1, sname);
                selectclass();
                return presstext;
            }
            cy += 16;
            // Both bounds are inclusive. Take heatsizey 10, one sub-group with markers 0 to 4 and
            // a separator before marker 3: the rows start at 42, the gap covers 72 to 76, and p =
            // 80 falls on marker 3.
            for (int32_t m = sg.first; m <= sg.last; ++m) {
                if (m == sg.firstseparator) {
                    // The gap itself belongs to no marker.
                    if (p < cy + 5)
                        return nullptr;
                    cy += 5;
                }
                if (p < cy + heatsizey)
                    return oncolumn ? PressMarkerRow(m, sample) : nullptr;
                cy += heatsizey;
            }
        }
        // The press lies in this group but below its last row, so later groups needn't be
        // searched.
        return nullptr;
    }
    return nullptr;
}

// Marker row m in the column of a sample: its gene's text and votes, and
// the row becomes the selection.
const char* Display3::PressMarkerRow(int32_t m, int sample)
{
    const char* sname = tabattribname[sample] ? tabattribname[sample] : "";
    const markertype& mk = marks[m];
    const genexptype* gx = objdata ? objdata[mk.thegene] : nullptr;
    // n is the length the text needed, not necessarily what was stored. It is negative on an error
    // and reaches the buffer size or more when the text was cut.
    int n = snprintf(presstext, sizeof presstext,
                     "Gene %.50s\n  Descr %.50s\n  Signal/noise %.3f%s\nSample (%d) %.50s\n"
                     "  Confidence %.2f%%",
                     gx && gx->name ? gx->name : "", gx && gx->description ? gx->description : "", mk.signoise,
                     mk.negative ? " (Neg)" : "", sample + 1, sname, 100.0 * validationval[sample]);
    // Votes are appended only when the marker has both arrays and the first text fitted; otherwise
    // presstext + n would lie outside the buffer.
    if (mk.forvotes && mk.againstvotes && n > 0 && size_t(n) < sizeof presstext) {
        // With votes on both sides the figure is the difference over the sum: ok 3 and ko 1 give
        // 50.0%.
        const double ok = mk.forvotes[sample], ko = mk.againstvotes[sample];
        double pv = 0.0;
        if (ok > 0 && ko > 0)
            pv = (ok - ko) / (ok + ko);
        else if (ok > 0)
            pv = 1.0;
        else if (ko < 0)
            pv = (ko - ok) / (ko + ok);
        snprintf(presstext + n, sizeof presstext - size_t(n), "\nMarker vote: %.1f%% (ok:%.3f  ko:%.3f)", 100.0 * pv,
                 ok, ko);
    }
    UpdateSelectedColumn(sample, 1);
    // Here the selection is made by marker row, while PressMasterCell selects by object index.
    // cmfollowgene gets an object index in both cases, hence mk.thegene and not m.
    SetGeneSelection(m, 1);
    DisplayHeat1(0);
    repaint();
    cmfollowgene(mk.thegene);
    return presstext;
}

// Only looks up a text and changes nothing. The ranges are those of the buttons tested in
// ProcessMouseDownHeat0 and have to be kept in step with them by hand.
const char* Display3::ProcessHintHeat0(int x, int y)
{
    if (!(68 <= y && y <= vframepos0))
        return nullptr;
    if (ID > 0) {
        // The two check boxes give hints only in the heat and curve views; the view buttons below
        // are tried in all of them.
        if (dispmode == PageView::Heat || dispmode == PageView::Curves) {
            if (const char* t = showassignedcb->ProcessHint(x, y))
                return t;
            if (const char* t = showunusedcb->ProcessHint(x, y))
                return t;
        }
        if (91 <= y && y < 106) {
            if (6 <= x && x < 50)
                return "Select Heat View";
            if (56 <= x && x < 100)
                return "Select Curves View";
            if (106 <= x && x < 150)
                return "Select 3D View";
            if (156 <= x && x < 200)
                return "Select Info View";
        }
        return nullptr;
    }
    if (const char* t = usedcb->ProcessHint(x, y))
        return t;
    // The Master's own buttons. A range follows from right edge and width: T ends at 95 and is 16
    // wide, so its hint covers 80 to 94. The ranges don't overlap, so their order is free.
    if (91 <= y && y < 106) {
        if (60 <= x && x < 75)
            return "Set Class to normal state";
        if (80 <= x && x < 95)
            // T makes a training class (the key "T" too): the hint says so.
            return "Set Class to training state";
        if (126 <= x && x < 200)
            return "Remove Class Link";
        if (286 <= x && x < 360)
            return "Split class in two classes";
        if (206 <= x && x < 280)
            return "Join this class with\nall its links";
    }
    return nullptr;
}

const char* Display3::ProcessHintHeat1(int x, int y)
{
    // The second condition narrows the first to the strip just below the body, where the two split
    // arrows sit.
    if (!(vframepos0 + 5 <= y && y <= vframepos1 + 16) || !(vframepos1 < y && y < vframepos1 + 16))
        return nullptr;
    // Two adjoining arrows of 15 pixels each, x 2 to 16 and 17 to 31.
    if (1 < x && x < 17)
        return "Maximize heat map\n(Ctrl-Down)";
    if (16 < x && x < 32)
        return "Maximize table\n(Ctrl-Up)";
    return nullptr;
}
