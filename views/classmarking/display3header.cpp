// The header plate of a class-marking page (command buttons, colour legend,
// sliders) and the routing of presses, hints and wheel events over the page.
#include "views/classmarking/display3.h"

#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/clocale.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/buttons.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"
#include "graphics/slider.h"
#include "model/instance/chipcore.h"
#include "views/contrastdialog.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterframe.h"

#include <cstdio>
#include <cstring>

namespace {

// Draws the header plate and passes presses, hints and wheel turns down a chain that runs from the
// header to the view and then the tables. A handler that returns text ends the chain, while null
// lets the next one try. Changes to cell size, zoom or contrast follow one pattern: store the
// value, recompute the geometry that depends on it, repaint the header, then the body. Starting a
// run and closing a tab work through maincontrol, which owns the list of pages, the tab names and
// the tab whose colouring is in use. Commands that would disturb a running computation are held
// back while Busy is true.
void text(int x, int y, const char* t) { macApp->SecDrawString(t, x, y); }
void boldtext(int x, int y, const char* t)
{
    // The same string drawn twice, one pixel apart, gives the bold look.
    text(x, y, t);
    text(x + 1, y, t);
}

// A typed cell size or zoom: -1 for an empty or cancelled answer, -2 for a
// value outside [lo, hi] (after the message), else the value.
double askvalue(const char* prompt, const char* current, double lo, double hi)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%s", current);
    if (!gettextcb(prompt, buffer, sizeof buffer) || !buffer[0])
        return -1;
    double v = 0;
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
    // With limits 1 and 50, an answer of 50 is taken, and 50.5 brings the message and -2.
    if (!readtypednumber(buffer, &v) || !(v >= lo && v <= hi)) {
        message(0, "Not a valid value");
        return -2;
    }
    return v;
}

// A press on a slider's value box asks for a new value, shown as a whole
// number or with two decimals, and sets it on the slider; -1 or -2 as
// askvalue when nothing was set.
double askslidervalue(BHSlider& slider, const char* prompt, bool whole, double lo, double hi)
{
    // The whole form cuts the fraction off, so 899.9 is offered as 899.
    char current[32];
    if (whole)
        snprintf(current, sizeof current, "%d", int(slider.value));
    else
        snprintf(current, sizeof current, "%s", shownfloat(slider.value, 2).c_str());
    const double v = askvalue(prompt, current, lo, hi);
    // Negative results can stand for "nothing set" because the limits PressSlider passes start at
    // 1 or 120.
    if (v >= 0)
        slider.value = float(v);
    return v;
}

// A text broken into lines of at most `width` characters at its blanks, for a
// hint box, which breaks lines only where the text does.
std::string hintlines(const std::string& text, size_t width)
{
    std::string out = text;
    size_t start = 0;
    while (out.size() - start > width) {
        // The search starts at start + width, so a blank just after a full line still counts. With
        // width 3, "aaa bbb" breaks at index 3, and the three characters left over end the loop.
        const size_t blank = out.rfind(' ', start + width);
        // A word longer than the width has no blank to break at; the rest of the text is then left
        // in one piece rather than looping for ever.
        if (blank == std::string::npos || blank <= start)
            break;
        out[blank] = '\n';
        start = blank + 1;
    }
    return out;
}

} // namespace

bool Display3::Busy() const { return ggastate() != 0; }

// Hands out the address, not the value, so that callers can also write the contrast. Without an
// instance they share one static value that starts at 8.0 and keeps what the wheel writes into it.
float* instancecontrast(ks3instance* inst)
{
    static float fallback = 8.0f;
    return inst ? &inst->heatmaxvalue : &fallback;
}

void Display3::DisplayHeader()
{
    selectgrdevice(0);
    const float contrast = *instancecontrast(cminstance);
    // The colour scale is refreshed here as a side effect of painting, which is why the wheel
    // handler paints the header before the heat map. A contrast of 8 gives a factor of 0.875, so a
    // value of 8 scales to 7, the distance from the middle of the 15 legend colours to either end.
    // Zero is caught before the division.
    maxcolvalue = contrast;
    invmaxcolvalue = contrast != 0.0f ? 7.0f / contrast : 0.0f;
    setcolor(0x303030);
    setfillstyle(0, 0xB0B0B0);
    MyDrawPlacard(0, 24, framew, 84, 0);
    // Tab 0 is excluded because a coloringtab of 0 stands for no colouring scheme.
    const bool scheme = maincontrol && maincontrol->coloringtab == uint8_t(ID) && ID > 0;
    if (ID == 0) {
        // Filter view and reorder mode exclude each other: while one is on, the button of the
        // other is greyed.
        filterbutton->style = reordermode ? ButtonStyle::disabled : optionstyle(dispmode == PageView::Filter);
        reorderbutton->style = dispmode == PageView::Filter ? ButtonStyle::disabled : optionstyle(reordermode);
        crossvalbutton->style = enabledstyle(cancompute);
        trainbutton->style = enabledstyle(cantrain);
        for (BHButton* b : {filterbutton, reorderbutton, crossvalbutton, trainbutton})
            b->Paint();
    } else {
        drawonebutton(127, 68, 125, "Set as coloring scheme", optionstyle(scheme), 16, 0, 0);
        drawonebutton(57, 32, 55, "  Close", ButtonStyle::normal, 16, 0, 0);
    }
    setcolor(0x000000);
    boldtext(63, 32, "Log2 activity scale:");
    // Fifteen cells at a step of 20 pixels, the first from x = 170 and the last ending at 470.
    for (int i = 0; i < 15; ++i) {
        bar3d(170 + 20 * i, 27, 190 + 20 * i, 46);
        setcolor(genexpcolor[i]);
        setfillstyle(0, genexpcolor[i]);
        bar(173 + 20 * i, 30, 187 + 20 * i, 43);
    }
    char t[64];
    setcolor(0x000000);
    snprintf(t, sizeof t, "( ... %.1f]", double(-contrast));
    text(150, 50, t);
    snprintf(t, sizeof t, "[%+.1f ... )", double(contrast));
    text(450, 50, t);
    // The middle colour covers a seventh of the contrast on both sides of zero: 8.0 is shown as
    // (-1.1 ... +1.1).
    snprintf(t, sizeof t, "(-%.1f ... +%.1f)", double(contrast / 7), double(contrast / 7));
    text(290, 50, t);
    bar3d(505, 27, 525, 46);
    setcolor(NAcolor);
    setfillstyle(0, NAcolor);
    bar(508, 30, 522, 43);
    setcolor(0x000000);
    boldtext(475, 34, "N/A");

    // The width left beside a fixed 200 pixels is shared by two slider columns. With framew =
    // 1000, s is 400, the sliders are 300 wide and slidey starts at x = 620.
    const int s = (framew - 200) >> 1;
    for (BHSlider* sl : {slidex, slidey, slidezoom}) {
        sl->w = s - 100;
        sl->h = 16;
    }
    slidey->x = s + 220;
    slidey->y = 62;
    // Comes after the new widths and slidey's new position, so that the slides are reset on the
    // geometry about to be painted.
    for (BHSlider* sl : {slidex, slidey, slidezoom})
        sl->ResetSlide();
    setcolor(0x000000);
    if (slidex->visible)
        boldtext(185, 67, "X");
    if (slidezoom->visible)
        boldtext(165, 67, "Zoom");
    if (slidey->visible && (ID > 0 || !reordermode))
        boldtext(s + 200, 67, "Y");
    for (BHSlider* sl : {slidey, slidex, slidezoom}) {
        // The Master has no use for a row height while reordering, so its Y slider is left out,
        // like its label above.
        if (sl == slidey && ID == 0 && reordermode)
            continue;
        if (sl->visible) {
            sl->PaintBody();
            sl->DrawThumb();
        }
    }
}

const char* Display3::ProcessMouseDown(int x, int y)
{
    dragkind = 0;
    // Keeps the 3-D centre as it stood at the press, and clears the drag kind so that nothing is
    // carried over from an earlier drag.
    memcpy(center3dstart, center3d, sizeof center3d);
    // The header handler returns 0 on all its paths, so its result is not tested and the press
    // goes on to the footer and the views.
    ProcessMouseDownHeader(x, y);
    if (footer->HandleClick(x, y))
        return nullptr;
    // The run information is a result page's; the Master shows its heat map.
    if (ID == 0 || dispmode != PageView::Info) {
        if (const char* t = ProcessMouseDownHeat0(x, y))
            return t;
        if (const char* t = ProcessMouseDownHeat1(x, y))
            return t;
        return ProcessMouseDownHeatTable(x, y);
    }
    // The run information.
    unsigned long line = 0;
    if (infotable->CheckClickOnTable(x, y, &line)) {
        infotable->Paint();
        repaint();
        return ProcessMouseDownHeatTable(x, y);
    }
    if (checkonebutton(230, vframepos1 + 1, 180, x, y, "Update Master Run Parameters", 16, 0)) {
        if (Busy()) {
            // The worker reads the matrix a new filter would rebuild.
            message(0, "%s", kCMBusyMessage);
            return nullptr;
        }
        // The parameters this result was run with are copied from the page into the shared
        // settings. The missing-data option changes sense on the way: rejectNAData = 1 becomes
        // cmallownas = 0.
        valceiling = uppervalthres, valfloor = lowervalthres;
        valmindiff = minabsolutevar, valminratio = minrelativevar;
        cmlogfirst = uint8_t(loghasbeenused);
        cmallownas = rejectNAData ? 0 : 1;
        ::allowmultis = uint8_t(allowmultis);
        markersperclass = maxmarks;
        minmarkersperclass = minmarks;
        // The filter must run after the settings are copied, and the Master's valid genes are
        // counted after the filter, since filtering decides which genes pass.
        if (cminstance)
            cminstance->applydatafilter();
        CorrectMayBeUsedSample();
        if (maincontrol) {
            maincontrol->ChangeTab(0);
            if (Display3* master = maincontrol->displays[0]) {
                master->CountValidGenes();
                master->SetViewHeight();
            }
            maincontrol->fullrepaint = 1;
        }
        InitReorder();
        if (maincontrol) {
            maincontrol->pending = 1;
            maincontrol->Paint(0);
        }
        repaint();
        if (cminstance)
            cminstance->updatecmparams();
        return nullptr;
    }
    if (PressViewButton(x, y))
        return nullptr;
    if (const char* t = ProcessMouseDownHeatTable(x, y))
        return t;
    if (vframepos1 < y && y < vframepos1 + 16) {
        const int which = checkonebutton(17, vframepos1 + 5, 16, x, y, nullptr, 16, 0)   ? 1
                          : checkonebutton(32, vframepos1 + 5, 16, x, y, nullptr, 16, 0) ? 2
                                                                                         : 0;
        // In this view the upper frame holds the run information, so DisplayInfo is called where
        // the 3-D view redraws band and body.
        if (which) {
            MaximiseArrow(which);
            DisplayInfo();
            DisplayHorzSeparator1();
            DisplayHeatTable();
            repaint();
        }
    }
    return nullptr;
}

// Arrow 1 sends the separator to the bottom of the frame, arrow 2 to the top, and pressing the
// arrow already in force brings the old position back. The two may follow each other directly:
// from 400, arrow 1 saves 400, arrow 2 then moves to 0 without saving, and arrow 2 again restores
// 400.
void Display3::MaximiseArrow(int which)
{
    if (which == 1) {
        if (maxminstate == 1) {
            maxminstate = 0;
            vframepos1 = oldvertpos;
        } else {
            // Coming from the other maximised state, vframepos1 holds an extreme; saving it would
            // lose the position the user had set.
            if (maxminstate != 2)
                oldvertpos = vframepos1;
            maxminstate = 1;
            vframepos1 = frameh;
        }
    } else {
        if (maxminstate == 2) {
            maxminstate = 0;
            vframepos1 = oldvertpos;
        } else {
            if (maxminstate != 1)
                oldvertpos = vframepos1;
            maxminstate = 2;
            vframepos1 = 0;
        }
    }
    // Runs after either branch, because the frame check and the component layout have to see the
    // new separator position.
    CheckFrame();
    ResetComponents();
}

int Display3::ProcessMouseDownHeader(int x, int y)
{
    if (!(0 < y && y < 84))
        return 0;
    if (PressSlider(x, y))
        return 0;
    // Without classmarker the legend is looked for 25 pixels higher: y from 4 to 21 instead of 29
    // to 46.
    const int shift = classmarker ? 0 : 25;
    if (180 < x && x < 480 && 28 - shift < y && y < 47 - shift) {
        showcmcontrastdialog(this);
        PaintAll(0);
        repaint();
        return 0;
    }
    // The conditions stand before ProcessClick, so a greyed or busy button does not even see the
    // press.
    if (ID == 0 && cancompute && !Busy() && crossvalbutton->ProcessClick(x, y)) {
        // State 1 marks a training class; one such class is enough to ask before a
        // cross-validation.
        bool training = false;
        for (int32_t k = 0; k < nbrclass; ++k)
            training = training || curstate[k] == 1;
        if (!training || yesno(0, "Training class(es) are defined,\nsuggesting a Train-and-Test task.\n"
                                  "O.k. to cross-validate anyway?"))
            Compute();
        // Reached whether or not the run was started, so the pressed button is painted afresh even
        // after a "no".
        selectgrdevice(0);
        DisplayHeader();
        repaint();
        return 0;
    }
    if (ID == 0 && dispmode == PageView::Heat && reorderbutton->ProcessClick(x, y)) {
        // This is just a reminder: the mode is switched off all the same and the changes stay
        // unapplied.
        if (reordermode && canapplyreorder)
            message("Interface/CMReorder.htm",
                    "Your reordering has not been applied.\nTo apply it, return to the Reorder Mode\n"
                    "and click Apply Changes");
        reordermode = reordermode ? 0 : 1;
        UpdateCanTrainCanCompute(1);
        if (reordermode) {
            tablemode = PageTable::Reorder;
            // Class k owns the samples from begclass[k] up to but not including begclass[k + 1],
            // so bounds of 10 and 18 give 8 lines. selclass must be a valid class here.
            reordertable->SetNofLines(begclass[selclass + 1] - begclass[selclass]);
            reordertable->SetSimpleSelection(0);
        } else {
            tablemode = PageTable::Genes;
        }
        DisplayHeatTable();
        DisplayHeader();
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        repaint();
        return 0;
    }
    // Set when the busy message has been shown, so that the same press does not also switch the
    // view.
    bool skipfilter = false;
    if (2 < x && x < 57 && 45 < y && y < 61 && Busy()) {
        message(0, "%s", kCMBusyMessage);
        skipfilter = true;
    }
    if (!skipfilter && ID == 0 && !reordermode && filterbutton->ProcessClick(x, y)) {
        tablemode = PageTable::Genes;
        // Switches between heat map and filter; from a view other than the heat map it goes back
        // to the heat map.
        SetDispMode(dispmode == PageView::Heat ? PageView::Filter : PageView::Heat, 1);
        UpdateCanTrainCanCompute(0);
        DisplayHeader();
        DisplayHeatTable();
        repaint();
        return 0;
    }
    if (ID == 0 && cantrain && !Busy() && trainbutton->ProcessClick(x, y)) {
        Train();
        selectgrdevice(0);
        DisplayHeader();
        repaint();
        return 0;
    }
    if (ID > 0) {
        // Closing is refused during a run, before the button itself is tested.
        if (2 < x && x < 57 && 27 < y && y < 43 && Busy()) {
            message(0, "%s", kCMBusyMessage);
            return 0;
        }
        if (checkonebutton(57, 32, 55, x, y, "  Close", 16, 0)) {
            if (CloseTab())
                repaint();
            return 0;
        }
        if (checkonebutton(127, 68, 125, x, y, "Set as coloring scheme", 16, 0)) {
            if (maincontrol) {
                // A second press on the tab whose scheme is in use turns the colouring off.
                if (maincontrol->coloringtab == uint8_t(ID))
                    maincontrol->coloringtab = 0;
                else
                    maincontrol->SetColorScheme(this);
            }
            DisplayHeader();
            // The body is repainted because its rows carry the scheme's colour swatches.
            DisplayHeat1(0);
            repaint();
        }
    }
    return 0;
}

// The cell width, cell height and zoom sliders: a press on a value box
// asks for the value; true when the press was on one.
bool Display3::PressSlider(int x, int y)
{
    const struct {
        BHSlider* slider;
        const char* prompt;
        bool whole;
        double lo, hi;
    } sliders[] = {{slidex, "Nbr of pixels per cell :", false, 1, 50},
                   {slidey, "Nbr of pixels per cell :", false, 1, 50},
                   {slidezoom, "Zoom Value :", true, 120, 3600}};
    for (const auto& s : sliders) {
        if (!s.slider->ProcessClick(x, y))
            continue;
        // The limits are in the slider's own unit; a cancelled or refused answer still counts as a
        // handled press, but leaves the page unpainted and the stored size unchanged.
        const double v = askslidervalue(*s.slider, s.prompt, s.whole, s.lo, s.hi);
        if (v < 0)
            return true;
        if (s.slider == slidex) {
            slidexvalue = float(v);
            // The band is drawn from the column positions, so a new cell width repaints band and
            // body, while a new height leaves the band alone.
            CalcPosition();
            SetViewWidth();
            DisplayHeader();
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
        } else if (s.slider == slidey) {
            // Row heights are whole pixels: an answer of 7.9 gives rows of 7.
            heatsizey = int32_t(v);
            SetViewWidth();
            SetViewHeight();
            DisplayHeader();
            DisplayHeat1(0);
        } else {
            dscreen = float(v);
            slidezoom->PaintBody();
            slidezoom->DrawThumb();
            ReaimRenderer();
            DisplayHeat13D(0);
        }
        repaint();
        return true;
    }
    return false;
}

// The result tab closes, once the user agrees to lose a computed result;
// the later tabs move down one. False when the user keeps it.
bool Display3::CloseTab()
{
    // A computed result is work: it goes only when the user says so.
    if (iscomputed && maincontrol &&
        !yesno(0, "Close the tab %s and lose its result?", maincontrol->names[size_t(ID)].c_str()))
        return false;
    markunsaved();
    iscomputed = 0;
    showassignedcb->state = 0;
    markertable->SetNofLines(0);
    if (maincontrol) {
        BHMainControl& mc = *maincontrol;
        // The scheme follows its tab. When tab 2 closes, a scheme on 2 is dropped, one on 4
        // becomes 3 and one on 1 stays.
        if (mc.coloringtab == uint8_t(ID))
            mc.coloringtab = 0;
        else if (mc.coloringtab > uint8_t(ID))
            --mc.coloringtab;
        Display3* closed = this;
        // Page objects stay in their slots and take over their right neighbour's contents and
        // name. With 5 tabs in use and tab 2 closing, page 3 is copied to 2 and page 4 to 3; going
        // upwards means no page is overwritten before it has been copied.
        for (int t = ID; t + 1 < mc.curnbroftab && t + 1 < CMPAGES; ++t) {
            mc.displays[t]->Copy(mc.displays[t + 1]);
            mc.SetTabName(t, mc.names[size_t(t + 1)].c_str());
        }
        // The last page in use is now free.
        const int last = mc.curnbroftab - 1;
        // When the closed tab was itself the last one, it was already emptied above.
        if (last > 0 && last < CMPAGES && mc.displays[last] != closed) {
            mc.displays[last]->iscomputed = 0;
            mc.displays[last]->markertable->SetNofLines(0);
        }
        // The count does not fall below 1, which keeps the Master.
        if (mc.curnbroftab > 1)
            --mc.curnbroftab;
        mc.count = mc.curnbroftab;
        // The current tab may now lie past the end; the last remaining one is shown instead.
        if (mc.current >= mc.count)
            mc.ChangeTab(mc.count - 1);
        mc.offsetsvalid = 0;
        mc.fullrepaint = 1;
        mc.pending = 1;
        mc.Paint(0);
    }
    return true;
}

// Code 2 cross-validation, 3 train-and-test, in the next free result tab.
static void startrun(char code)
{
    // A missing maincontrol also ends as a null page, so past the check below maincontrol can be
    // used without a test of its own.
    Display3* page = maincontrol ? maincontrol->GetNextFreeTab() : nullptr;
    if (!page) {
        message(0, "Can't create a new result tab.");
        return;
    }
    page->PrepareData4Computation(code);
    maincontrol->fullrepaint = 1;
    maincontrol->pending = 1;
    maincontrol->Paint(0);
    repaint();
}

void Display3::Compute() { startrun(2); }

void Display3::Train() { startrun(3); }

const char* Display3::ProcessHint(int x, int y)
{
    if (framew - 13 < x && x < framew + 1 && vframepos1 + 3 < y && y < vframepos1 + 19)
        return "Drag to resize frames";
    // Static because a pointer to it is returned; the text holds until the next call fills the
    // buffer again.
    static char tablehint[BHTable::kHintSize];
    if (ID > 0 && dispmode == PageView::Info) {
        if (const char* t = ProcessHintHeader(x, y))
            return t;
        infotable->FillHint(x, y, tablehint);
        if (tablehint[0])
            return tablehint;
    } else {
        if (const char* t = ProcessHintHeader(x, y))
            return t;
        if (const char* t = ProcessHintHeat0(x, y))
            return t;
        if (const char* t = ProcessHintHeat1(x, y))
            return t;
    }
    if (vframepos1 + 23 < y && y < vframepos1 + 39) {
        // The same strip below the separator holds the table tabs or, while the Master is
        // reordering, the two move buttons, so the hint depends on the mode.
        if (ID > 0 || !reordermode) {
            if (77 < x && x < 147)
                return "Show experiments table";
            if (2 < x && x < 72)
                return ID > 0 ? "Show markers table" : "Show genes table";
        } else {
            if (2 < x && x < 82)
                return "Move selected experiment up";
            if (102 < x && x < 182)
                return "Move selected experiment down";
        }
    }
    // The casts give the four table classes one common pointer type, which the conditional
    // operator needs.
    BHTable* shown = tablemode == PageTable::Experiments ? static_cast<BHTable*>(exptable)
                     : tablemode == PageTable::Reorder   ? static_cast<BHTable*>(reordertable)
                     : ID > 0         ? static_cast<BHTable*>(markertable)
                                      : static_cast<BHTable*>(genestable);
    shown->FillHint(x, y, tablehint);
    if (tablehint[0])
        return tablehint;
    return footer->ProcessHint(x, y);
}

const char* Display3::ProcessHintHeader(int x, int y)
{
    if (180 < x && x < 480 && 27 < y && y < 46)
        return "Heat map contrast\n(mouse wheel to adjust)";
    if (502 < x && x < 528 && 27 < y && y < 46)
        return "N/A (missing value) heat map color";
    if (slidey->ProcessHintOk(x, y))
        return "Change the y size of the heat map\nMouse wheel on control to adjust";
    if (slidex->ProcessHintOk(x, y))
        return "Change the x size of the heat map\nmouse wheel on control to adjust";
    if (slidezoom->ProcessHintOk(x, y))
        return "Adjust the zoom level\nMouse wheel to adjust";
    if (ID > 0) {
        if (2 < x && x < 127 && 63 < y && y < 79)
            return "Set this class as coloring scheme";
        if (2 < x && x < 57 && 27 < y && y < 43)
            return "Close this tab";
        return nullptr;
    }
    // A run button greyed for want of classes tells why, and what to do.
    for (BHButton* b : {crossvalbutton, trainbutton})
        if (b->style == ButtonStyle::disabled && b->ProcessHint(x, y) && !reordermode &&
            dispmode != PageView::Filter) {
            // Kept in a member, not a local, so that the returned pointer stays valid after the
            // call. An empty reason falls through to the button's ordinary hint.
            greyedhint = hintlines(WhyTooFewClasses(), 60);
            if (!greyedhint.empty())
                return greyedhint.c_str();
        }
    if (const char* t = ButtonHint({filterbutton, reorderbutton, crossvalbutton, trainbutton}, x, y))
        return t;
    if (dispmode == PageView::Filter) {
        if (const char* t = uselogcb->ProcessHint(x, y))
            return t;
        if (const char* t = rejectnacb->ProcessHint(x, y))
            return t;
        // The value boxes sit at fixed distances above the separator, so these tests move with
        // vframepos1.
        if (FocusRectedString(210, vframepos1 - 41, 65, x, y))
            return "Maximum value of intensity\nClick to change";
        if (FocusRectedString(210, vframepos1 - 21, 65, x, y))
            return "Minimum value of intensity\nClick to change";
        if (FocusRectedString(460, vframepos1 - 41, 65, x, y))
            return "Minimum fold change required\nto consider gene\nClick to change";
        if (FocusRectedString(460, vframepos1 - 21, 65, x, y))
            return "Minimum absolute variation required\nto consider gene\nClick to change";
    }
    if (reordermode && vframepos1 - 18 < y && y < vframepos1 - 2) {
        if (10 < x && x < 100)
            return "Apply current reordering scheme";
        if (120 < x && x < 210)
            return "Reinit current reordering";
    }
    return nullptr;
}

int Display3::ProcessWheel(int x, int y, int delta)
{
    if (ProcessWheelHeader(x, y, delta))
        return 1;
    // The wheel follows what is shown: the information table on this view, the heat map or 3-D
    // view otherwise, and the lower table when neither took it.
    if (ID > 0 && dispmode == PageView::Info) {
        if (infotable->HasFocus(x, y)) {
            infotable->HandWheelDelta(delta);
            repaint();
            return 1;
        }
    } else if (ProcessWheelHeat(x, y, delta)) {
        return 1;
    }
    BHTable* shown = tablemode == PageTable::Experiments ? static_cast<BHTable*>(exptable)
                     : tablemode == PageTable::Reorder   ? static_cast<BHTable*>(reordertable)
                     : ID > 0         ? static_cast<BHTable*>(markertable)
                                      : static_cast<BHTable*>(genestable);
    if (shown->HasFocus(x, y)) {
        shown->HandWheelDelta(delta);
        shown->Paint();
        repaint();
        return 1;
    }
    return 0;
}

int Display3::ProcessWheelHeader(int x, int y, int delta)
{
    if (!(24 < y && y < 84))
        return 0;
    if (slidex->HandWheelDelta(x, y, delta)) {
        slidexvalue = slidex->value;
        CalcPosition();
        SetViewWidth();
        DisplayHeader();
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        repaint();
    } else if (slidey->HandWheelDelta(x, y, delta)) {
        heatsizey = int32_t(slidey->value);
        SetViewHeight();
        DisplayHeader();
        // The curves do not depend on the row height, so they are left as they are.
        if (dispmode != PageView::Curves)
            DisplayHeat1(0);
        repaint();
    } else if (slidezoom->HandWheelDelta(x, y, delta)) {
        dscreen = slidezoom->value;
        ReaimRenderer();
        slidezoom->PaintBody();
        slidezoom->DrawThumb();
        DisplayHeat1(0);
        repaint();
    } else if (170 < x && x < 480 && 27 < y && y < 46) {
        float& m = *instancecontrast(cminstance);
        // One turn changes the contrast by a tenth: 8.0 becomes 8.8 or 7.2. The floor of 0.3 keeps
        // the value positive for the division in DisplayHeader; 0.32 turned down would give 0.288
        // and is set to 0.3.
        m = delta > 0 ? m + 0.1f * m : m - 0.1f * m;
        if (m <= 0.3f)
            m = 0.3f;
        DisplayHeader();
        DisplayHeat1(0);
        repaint();
    }
    return 0;
}

int Display3::ProcessWheelHeat(int x, int y, int delta)
{
    (void)x;
    if (!(84 < y && y < vframepos1))
        return 0;
    if (dispmode == PageView::Space3D) {
        // One notch moves the distance by 60 within the limits of the typed zoom: from 150, a
        // delta of 1 would give 90 and is held at 120. The slider's value is then set to match, so
        // both ways of zooming agree.
        dscreen -= 60.0f * float(delta);
        dscreen = std::min(3600.0f, std::max(120.0f, dscreen));
        ReaimRenderer();
        slidezoom->value = dscreen;
        DisplayHeat1(0);
        repaint();
        return 1;
    }
    // Reported as handled although nothing scrolls, so the turn is not offered to the table below.
    if (dispmode == PageView::Curves)
        return 1;
    vscroll->HandWheelDelta(3 * delta);
    DisplayHeat1(0);
    repaint();
    return 1;
}
