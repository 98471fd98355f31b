/*
 * Draws the two pages of the information panel and answers their clicks, keys and hover texts.
 * Paint decides whether a complete redraw is due and hands over to the base control; PaintOneTab
 * then clears the page and calls paintgeneral or paintadvanced. Figures come from the engine's
 * globals and from the attached instance and population, either of which may be null and then
 * shows as zeros, blanks or "Initializing". Rows are placed relative to the page's corner, but the
 * buttons and the bar's x positions are fixed window coordinates, so moving the panel means
 * changing those too.
 */
#include "views/infopanel.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"
#include "model/instance/criterion.h"
#include "model/instance/params.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/pcawindow.h"

#include <cstdio>
#include <string>

using views::drawbold;
using views::drawtext;
using views::framedbar;

namespace {

// A bold label in its box.
void labelbox(int x1, int x2, int y, const char* label, int labelx)
{
    // Boxes are 16 high, and text sits 3 below their top; value() adds the same 3, so callers pass
    // the row's top to both.
    framedbar(x1, y, x2, y + 16, 0xB0B0B0, 0xD0D0D0);
    setcolor(0);
    drawbold(labelx, y + 3, label);
}

void valuebox(int x1, int x2, int y) { framedbar(x1, y, x2, y + 16, 0xC0C0C0, 0xF0F0F0); }

void value(int x, int y, const char* text, unsigned colour = 0)
{
    setcolor(colour);
    drawtext(x, y + 3, text);
}

std::string number(long n)
{
    // 32 characters hold the longest 64-bit number with its sign and terminator.
    char s[32];
    snprintf(s, sizeof s, "%ld", n);
    return s;
}

// Ten pairs of shading lines inside a bar from x1 to x2.
void shadecolumn(int x1, int x2, int ya, int yb, unsigned base, unsigned step)
{
    // The lines run inward from both edges and brighten towards the base colour, which gives a
    // rounded look. With base 0x0000FF and step 9 the outermost line is 255 - 90 = 165 and the
    // tenth 255 - 9 = 246. Ten steps must fit in the colour byte concerned, or the subtraction
    // borrows from the next one.
    for (int i = 0; i < 10; ++i) {
        setcolor(base - unsigned(10 - i) * step);
        line(x1 + 1 + i, ya, x1 + 1 + i, yb);
        line(x2 - 1 - i, ya, x2 - 1 - i, yb);
    }
}

// The leader from the middle of a part of the bar to its count row.
void leader(int ymid, int yrow, unsigned colour)
{
    // The line leaves the bar's right edge at 130, slants between 151 and 180 to the height of the
    // row, and ends in an arrowhead at 209.
    setcolor(colour);
    antiline(131, ymid, 151, ymid, 1);
    antiline(151, ymid, 180, yrow, 1);
    antiline(180, yrow, 199, yrow, 1);
    drawhorzarrow(199, yrow, 209, yrow, 7, colour);
}

} // namespace

void PaintYesNo(int x, int y, char yes)
{
    if (yes)
        framedbar(x, y, x + 40, y + 16, 0x003F00, 0x007F00);
    else
        framedbar(x, y, x + 40, y + 16, 0x00007F, 0x0000FF);
    outtextxyshaded(x + 12, y + 4, yes ? "YES" : "NO", 0);
}

// The panel owns both buttons. Their positions are not derived from x and y, and they belong to
// the General page only, which is why painting, clicks and hints consult them for tab 0 alone.
BHKSTabControl::BHKSTabControl(char device, int tabs, int x, int y, int width, int height)
    : BHTabControl(device, tabs, x, y, width, height),
      pcabutton(std::make_unique<BHButton>(240, 253, 85, 16, ButtonStyle::normal, "Displays the PCA axes",
                                           "Show PCA axes")),
      copybutton(std::make_unique<BHButton>(330, 253, 60, 16, ButtonStyle::normal, "Copy info into clipboard",
                                            "Copy Info"))
{
    SetTabName(0, "   General");
    SetTabName(1, " Advanced");
}

BHKSTabControl::~BHKSTabControl() = default;

void BHKSTabControl::Paint(char full)
{
    // shownclusters is the count last painted by paintgeneral and starts at -1, so a first paint
    // counts as a change. The comparison has to precede the base's Paint, because painting the
    // General page overwrites the recorded count.
    if (shownclusters != int32_t(nbrofkmeans))
        pending = 1;
    BHTabControl::Paint(full);
}

void BHKSTabControl::PaintOneTab(int tab, int x, int y, int w, int h, char)
{
    // The callback is told about window 8 once in the panel's life. The flag is set before the
    // call, so a paint started from inside the callback does not announce again.
    if (!announced) {
        announced = 1;
        if (attachinfo)
            attachinfo(1, 8);
    }
    // Wipes the page first, since shorter texts would otherwise leave remains of longer ones.
    framedbar(x, y, x + w, y + h, 0xE0E0E0, 0xE0E0E0);
    if (tab == 0)
        paintgeneral(x, y, w);
    else
        paintadvanced(x, y, w);
}

void BHKSTabControl::paintgeneral(int x0, int y0, int W)
{
    pcabutton->Paint();
    copybutton->Paint();
    outtextxyshaded(x0 + 156, y0 + 10, "Data information", 1);

    labelbox(x0 + 10, x0 + 100, y0 + 25, "File", x0 + 14);
    valuebox(x0 + 100, x0 + W - 10, y0 + 25);
    // A positive gspcalling means that the data came from a host program, so a description
    // replaces the file name. Values above 3 have no description and leave the box blank.
    const char* host = gspcalling == 1   ? "GeneSpring external interface [view]"
                       : gspcalling == 2 ? "GeneSpring external interface"
                       : gspcalling == 3 ? "GeneSpring external interface [on classification]"
                                         : nullptr;
    if (gspcalling <= 0 && inst)
        value(x0 + 106, y0 + 25, inst->datafilename.c_str());
    else if (host)
        value(x0 + 106, y0 + 25, host);

    labelbox(x0 + 10, x0 + 100, y0 + 45, "Path", x0 + 14);
    valuebox(x0 + 100, x0 + W - 10, y0 + 45);
    if (gspcalling > 0) {
        value(x0 + 106, y0 + 45, "Not accessible");
    } else if (inst) {
        // A folder path can be longer than its box; the clip covers the box's full height, 45 to
        // 61, and stops 4 pixels before its right edge.
        ClipScope clip(x0 + 100, y0 + 45, x0 + W - 14, y0 + 61);
        value(x0 + 106, y0 + 45, inst->datafolder.c_str());
    }

    labelbox(x0 + 10, x0 + 100, y0 + 65, "Genes used", x0 + 14);
    valuebox(x0 + 100, x0 + W / 2, y0 + 65);
    value(x0 + 136, y0 + 65, number(inst ? long(inst->objcount()) : 0L).c_str());
    labelbox(x0 + 210, x0 + 300, y0 + 65, "Rejected", x0 + 216);
    valuebox(x0 + 300, x0 + W - 10, y0 + 65);
    // Rejected genes stand out in bold and colour. drawbold gets the row's top plus 3 directly, as
    // it bypasses value().
    const long rejected = inst ? long(inst->rejecttotal) : 0L;
    if (rejected > 0) {
        setcolor(0x0000FF);
        drawbold(x0 + W - 70, y0 + 68, number(rejected).c_str());
    } else {
        value(x0 + W - 70, y0 + 65, "None");
    }

    labelbox(x0 + 10, x0 + 100, y0 + 85, "N/A values", x0 + 16);
    // The global is a negative, so it is inverted: YES means that unknown values may occur in the
    // data.
    PaintYesNo(x0 + 130, y0 + 85, nounknownvalues ? 0 : 1);
    labelbox(x0 + 210, x0 + 300, y0 + 85, "Columns", x0 + 216);
    valuebox(x0 + 300, x0 + W - 10, y0 + 85);
    value(x0 + W - 70, y0 + 85, number(long(nbrmeasures)).c_str());

    outtextxyshaded(x0 + 156, y0 + 110, "Parameters used", 1);
    labelbox(x0 + 10, x0 + 100, y0 + 125, "Analysis", x0 + 14);
    // Class marking has no distance, cluster count or normalization rows, so the page ends here.
    // It also leaves shownclusters untouched, as no cluster count was painted.
    if (classmarker) {
        valuebox(x0 + 100, x0 + W / 2, y0 + 125);
        value(x0 + 106, y0 + 125, "Class Marker");
        labelbox(x0 + 210, x0 + 340, y0 + 125, "File Vers.", x0 + 216);
        valuebox(x0 + 300, x0 + W - 10, y0 + 125);
        char v[32];
        snprintf(v, sizeof v, "%.1f", double(maincontrol ? maincontrol->personalversion : 1.0f));
        value(x0 + W - 70, y0 + 125, v);
        return;
    }
    valuebox(x0 + 100, x0 + W - 10, y0 + 125);
    value(x0 + 106, y0 + 125, clusteringcriterion::current().costname());

    labelbox(x0 + 10, x0 + 100, y0 + 145, "Distance", x0 + 14);
    valuebox(x0 + 100, x0 + W - 10, y0 + 145);
    // Both the table of names and a single entry may be null; the box then stays blank.
    if (distname && distname[disttype])
        value(x0 + 106, y0 + 145, distname[disttype]);

    labelbox(x0 + 10, x0 + 100, y0 + 165, "Clusters asked", x0 + 14);
    valuebox(x0 + 100, (x0 + W) / 2, y0 + 165);
    value(x0 + 126, y0 + 165, number(long(nbrofkmeans)).c_str());
    // Records what is now on screen, for the comparison in Paint.
    shownclusters = int32_t(nbrofkmeans);
    labelbox(x0 + 210, x0 + 340, y0 + 165, "Max genes", x0 + 216);
    valuebox(x0 + 340, x0 + W - 10, y0 + 165);
    value(x0 + W - 70, y0 + 165, number(long(maxitems2read)).c_str());

    outtextxyshaded(x0 + 166, y0 + 190, "Normalization", 1);
    labelbox(x0 + 10, x0 + 150, y0 + 205, "Logarithm", x0 + 14);
    // The badge is 40 wide, so W / 2 - 40 ends it at the middle of the page, and W - 50 ends the
    // right-hand ones level with the boxes above.
    PaintYesNo(x0 + W / 2 - 40, y0 + 205, logfirst ? 1 : 0);
    labelbox(x0 + 210, x0 + 340, y0 + 205, "Length one norm.", x0 + 216);
    PaintYesNo(x0 + W - 50, y0 + 205, mean1norm ? 1 : 0);
    labelbox(x0 + 10, x0 + 150, y0 + 225, "Zero-mean norm.", x0 + 14);
    PaintYesNo(x0 + W / 2 - 40, y0 + 225, mean0norm ? 1 : 0);
}

void BHKSTabControl::paintadvanced(int x0, int y0, int W)
{
    outtextxyshaded(x0 + 156, y0 + 10, "Database information", 1);
    char text[96];
    labelbox(x0 + 10, x0 + 150, y0 + 25, "Database size", x0 + 14);
    valuebox(x0 + 150, x0 + W - 10, y0 + 25);
    const int loaded = dbptr ? dbptr->genes : 0;
    snprintf(text, sizeof text, "%d genes (%d/%d)", 0, 0, loaded);
    value(x0 + 186, y0 + 25, text);
    labelbox(x0 + 10, x0 + 150, y0 + 45, "WWW search engines", x0 + 14);
    valuebox(x0 + 150, x0 + W - 10, y0 + 45);
    value(x0 + 186, y0 + 45, "0");

    outtextxyshaded(x0 + 146, y0 + 70, "Genetic Algorithm Status", 1);
    // An all-ones generation marks a population that has not started yet. Age is then shown as 0,
    // while the evaluation count below needs only a population.
    const bool initialising = !pop || pop->generation == 0xFFFFFFFFu;
    labelbox(x0 + 10, x0 + 150, y0 + 85, "Generation", x0 + 14);
    valuebox(x0 + 150, x0 + W - 10, y0 + 85);
    // The temporary string lives until the end of this statement, so its c_str() is valid during
    // the call.
    value(x0 + 186, y0 + 85, initialising ? "Initializing" : number(long(pop->generation)).c_str());
    labelbox(x0 + 10, x0 + 150, y0 + 105, "Age / Max Age", x0 + 14);
    valuebox(x0 + 150, x0 + W - 10, y0 + 105);
    snprintf(text, sizeof text, "%d / %d", initialising ? 0 : int(pop->age), int(getmaxage()));
    value(x0 + 186, y0 + 105, text);
    labelbox(x0 + 10, x0 + 150, y0 + 125, "Evaluations done", x0 + 14);
    valuebox(x0 + 150, x0 + W - 10, y0 + 125);
    value(x0 + 186, y0 + 125, number(pop ? long(pop->nbrevals) : 0L).c_str());

    const long inits = inst ? long(inst->nbrinit) : 0L, mutations = inst ? long(inst->nbrmutate) : 0L,
               crosses = inst ? long(inst->nbrcross) : 0L;
    const char* labels[3] = {"Initializations done", "Mutations done", "Crossovers done"};
    const long counts[3] = {inits, mutations, crosses};
    for (int i = 0; i < 3; ++i) {
        // Rows are 30 apart, at 155, 185 and 215; their middles, 8 lower, are the 163, 193 and 223
        // that the leaders at the end aim for.
        const int yr = y0 + 155 + 30 * i;
        labelbox(x0 + 210, x0 + 330, yr, labels[i], x0 + 216);
        valuebox(x0 + 330, x0 + W - 10, yr);
        value(x0 + W - 60, yr, number(counts[i]).c_str());
    }

    // The whole bar is first painted in the colour of the initializations. Mutations and
    // crossovers are laid over it from the bottom, and what stays uncovered is the
    // initializations' share.
    framedbar(100, y0 + 155, 130, y0 + 231, 0x007F00, 0x007F00);
    shadecolumn(100, 130, y0 + 156, y0 + 229, 0x007F00, 0x500);
    // CheckOneTab tests the click with the same position, width, label and height; change them
    // together.
    drawonebutton(80, 225, 48, "Refresh", ButtonStyle::normal, 16, 0, 0);

    const long total = inits + mutations + crosses;
    // Before any operation has been counted the bar stays in one colour without leaders, and the
    // divisions below are avoided.
    if (total <= 0)
        return;
    const int bottom = y0 + 230;
    // The total spans 75 pixels. With 50 initializations, 30 mutations and 20 crossovers, yc is
    // bottom - 15 and ym is yc - 22 (22.5 cut down), which leaves 38 pixels for the
    // initializations. Rounding losses always go to that top part.
    const int yc = int(bottom - 75 * crosses / total);
    const int ym = int(yc - 75 * mutations / total);
    framedbar(100, yc, 130, bottom, 0xFF0000, 0xFF0000);
    shadecolumn(100, 130, yc + 1, bottom - 1, 0xFF0000, 0x90000);
    framedbar(100, ym, 130, yc, 0x0000FF, 0x0000FF);
    shadecolumn(100, 130, ym + 1, yc - 1, 0x0000FF, 9);
    const int ytop = bottom - 75;
    leader((ytop + ym) / 2, y0 + 163, 0x007F00);
    leader((ym + yc) / 2, y0 + 193, 0x0000FF);
    leader((yc + bottom) / 2, y0 + 223, 0xFF0000);
}

void BHKSTabControl::copyinfo()
{
    // The cast gives null for a best solution of another kind, which is treated like having none.
    chipindi* best = pop ? dynamic_cast<chipindi*>(pop->bestcopy) : nullptr;
    if (!best || !best->valid) {
        message(0, "There is no clustering solution available yet.\nPlease run the clustering process.");
        return;
    }
    BHString text;
    if (best->infotext2clip(&text)) {
        // The clipboard callback is optional, and an empty BHString may have a null buffer, so an
        // empty text is passed instead.
        if (txt2clipboard)
            txt2clipboard(text.intbuf ? text.intbuf : "");
        message(0, "A textual description of the clustering\nprocess is now available in clipboard,\nready to "
                   "be pasted into your document.");
    } else {
        message(0, "Cannot create the text.");
    }
}

char BHKSTabControl::CheckOneTab(int tab, int, int, int, int, int px, int py)
{
    if (tab == 0) {
        if (pcabutton->ProcessClick(px, py)) {
            pcabutton->Paint();
            repaint();
            if (inst) {
                // ShowDialog returns when the window is closed, and the dialog is deleted here. It
                // needs an instance; the population may be null.
                ShowPCAWindow* d = new ShowPCAWindow("PCA Axis", 600, 400, inst, pop);
                d->ShowDialog();
                delete d;
            }
            return 1;
        }
        if (copybutton->ProcessClick(px, py)) {
            copyinfo();
            // copyinfo puts up a message, so the panel's device is selected again before the
            // button is redrawn.
            selectgrdevice(device);
            copybutton->Paint();
            repaint();
            return 1;
        }
        return 0;
    }
    if (checkonebutton(80, 225, 48, px, py, "Refresh", 16, 0)) {
        // Paint itself asks for a complete redraw only when the cluster count differs; setting
        // pending forces one, so that the run's counters are read afresh.
        pending = 1;
        Paint(1);
        repaint();
        return 1;
    }
    return 0;
}

char BHKSTabControl::HandleKeyDownOneTab(int tab, char key, char, int, int)
{
    // R does the same as the Refresh button, and like it works only on the Advanced page.
    if (tab == 1 && (key == 'r' || key == 'R')) {
        pending = 1;
        Paint(1);
        repaint();
        return 1;
    }
    return 0;
}

const char* BHKSTabControl::TitleHint(int tab)
{
    return tab == 0 ? "This tab panel gives you information\nabout the currently loaded file"
                    : "This tab panel gives you information\nabout the algorithm";
}

const char* BHKSTabControl::ProcessHintOneTab(int tab, int px, int py)
{
    if (tab != 0)
        return nullptr;
    // The first button that has a text for the position wins; null means no hint.
    if (const char* h = copybutton->ProcessHint(px, py))
        return h;
    return pcabutton->ProcessHint(px, py);
}
