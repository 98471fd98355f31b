// The cluster list of the tool bar: a cell per cluster with its mini
// profile, size and name; presses show, hide, flash, open and name clusters.
#include "views/clusterlist.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/keys.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/grlink.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/curvesinspector.h"
#include "views/drawhelp.h"
#include "views/graphheader.h"
#include "views/panehooks.h"
#include "views/solutionview.h"
#include "views/viewhooks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int32_t listoldx = 0, listoldy = 0;
uint32_t listtcount = 0;
int32_t firsttime = 0;
uint32_t scenedrawticks = 0;

namespace {

// Pixels between the left edges of neighbouring cells. Cell i starts at 240 + 85 * i - offset, so
// with offset 0 cell 2 starts at 410; PaintTable, CheckTable and RewindTable all count on this
// layout and must change together.
constexpr int kPitch = 85;
constexpr const char* kNamingHelp = "HowTo/HowToNameClusters.htm";

// Null for a null group, for the unassigned genes and for a group without contents, so callers
// test the result first. The cast relies on the info of a regular cluster being a chipinfo.
chipinfo* infoofgroup(const group* g)
{
    return g && !g->isphantom() && g->contents ? static_cast<chipinfo*>(g->contents->info) : nullptr;
}

void redisplay(chipindi* indi)
{
    graphdisplayrequest(indi, 0, 0);
}

// Sets every regular cluster's visible flag through f; whether any changed.
template <class F>
bool setvisible(chipindi& x, F f)
{
    bool changed = false;
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        uint8_t& v = x.infoat(p).visible;
        const uint8_t now = f(v) ? 1 : 0;
        // The flag is brought to 0 or 1 before it is compared, so a stored 2 that becomes 1 also
        // counts as a change.
        changed |= now != v;
        v = now;
    }
    return changed;
}

}  // namespace

// Row p is cluster p of the solution, which lets a row index serve as a list position. The
// pointers refer into x, so the rows must be fetched again once its clusters change. A call also
// refreshes the shared table.
std::vector<group*> listrows(chipindi& x)
{
    std::vector<group*> rows;
    rows.reserve(x.nbrgroups + 1);
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        rows.push_back(&x.groupat(p));
    if (x.phantom().grpsize)
        rows.push_back(&x.phantom());
    // The shared (size, cluster number) table the other views read.
    if (graphgidsize && rows.size() <= x.nbrobj) {
        // Two numbers per row: row 2 fills entries 4 and 5. The table is left as it was when there
        // are more rows than nbrobj.
        auto* pairs = static_cast<uint32_t*>(graphgidsize);
        for (size_t i = 0; i < rows.size(); ++i)
            pairs[2 * i] = rows[i]->grpsize, pairs[2 * i + 1] = rows[i]->grpnumber;
    }
    return rows;
}

void showall(chipindi& x)
{
    // The hull reset and the redraw are skipped when every flag was already 1.
    if (setvisible(x, [](uint8_t) { return true; })) {
        resethull3D();
        redisplay(&x);
    }
}

// The result of setvisible is not needed here, since inverting changes the flag of every cluster
// there is.
void invertvisible(chipindi& x)
{
    setvisible(x, [](uint8_t v) { return !v; });
    resethull3D();
    redisplay(&x);
}

void GraphHeader::HeaderRepaint(int full)
{
    if (full)
        return;
    views::repaintrect(230, 0, width, 110);
}

// Draws from the scroll offset read at the start and gives the bar its new content length only
// after the cells. Without a solution or its instance nothing is painted, not even the background.
void GraphHeader::PaintTable(chipindi* indi, char fast)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci)
        return;
    mode = ci->mode2d;
    MyDrawPlacard(230, 0, width, 110, 0);
    int start = 0, offset = 0, visiblelen = 0;
    listbar.GetViewProperties(&start, &offset, &visiblelen);
    views::framedbar(235, 4, width - 4, 90, 0x555555, 0xFFFFFF);
    {
        ClipScope clip(236, 4, width - 5, 106);
        const std::vector<group*> rows = listrows(*indi);
        for (size_t i = 0; i < rows.size(); ++i) {
            // Cells wholly outside the list are skipped. With offset 170, cell 0 would end at 155
            // and is left out, while cell 1 runs from 155 to 240 and is drawn, cut by the clip at
            // 236.
            const int x = 240 + kPitch * int(i) - offset;
            if (x <= winsizew - 4 && 240 + kPitch * int(i + 1) - offset >= 235)
                PaintOneGroup(indi, rows[i], x, rows[i]->isphantom() ? 1 : 0, fast, 0);
        }
        // The length follows the number of rows, unassigned genes included: 10 rows give 850
        // pixels.
        listbar.SetViewSize(int(rows.size()) * kPitch);
    }
    listbar.Paint();
}

// Paints one cell from the back to the front: highlight, cluster colour, frame, axes, profile,
// then the texts and the check box. With publishing set, the name is drawn without a clip and the
// check box is left out.
void GraphHeader::PaintOneGroup(chipindi* indi, const group* g, int x, char outliers, char fast, char publishing)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci || !g)
        return;
    const int w = GetGroupWidth();
    // The 15 colours repeat by cluster number, so clusters 2 and 17 share entry 2.
    const unsigned colour = outliers ? 0x0000FFu : bgipalette[g->grpnumber % 15];
    float xs[MAXMEASURES];
    const int n = int(nbrmeasures);
    // Spreads the measures over the inside of the cell, from x + 1 to x + w - 1. With w = 82 and 5
    // measures the steps are 20 pixels: x + 1, x + 21 and so on up to x + 81. A single measure
    // goes to the middle, which also avoids dividing by zero. nbrmeasures must not exceed
    // MAXMEASURES.
    for (int k = 0; k < n; ++k)
        xs[k] = n > 1 ? float(x + 1 + k * (w - 2) / (n - 1)) : float(x + w / 2);
    const bool shown = g == grgroupshown;
    if (shown)
        views::fillbar(x - 5, 5, x + w + 5, 89, 0xA06060);
    setfillstyle(1, colour);
    setcolor(colour);
    bar(x, 7, x + w, 87);
    // This bar is one pixel larger than the cell on each side and covers the one just drawn; the
    // frame that follows starts at x + 1, which leaves a border in this colour.
    if (shown) {
        setcolor(0xFF0000);
        setfillstyle(1, 0xFF0000);
        bar(x - 1, 6, x + w + 1, 88);
    }
    views::framedbar(x + 1, 8, x + w - 1, 86, colour, 0xE0E0E0);
    setcolor(colour);
    line(x + 1, 47, x + w - 1, 47);
    line(x + w / 2, 7, x + w / 2, 86);
    chipinfo* info = infoofgroup(g);
    if (!outliers && info)
        views::drawprofileline2(info->mean.mean, xs, colour, 0, x + 1, 8, w - 2, 78, ci->maxvalue, 0,
                                   fast ? 0 : 1);
    std::string size = kv_format("%d", int(g->grpsize));
    // With an in/out scheme on, the number of members whose mark is above 0 follows the size, as
    // in "120  (14)". Without marks, or when no member has one, the size stands alone.
    if (schemehooks().IsOn() && viewhooks().SchemeIsInOut()) {
        const int32_t* marks = schemehooks().Groups();
        uint32_t m = 0;
        for (uint32_t k = 0; marks && k < g->grpsize; ++k)
            m += marks[g->slice[k]] > 0 ? 1 : 0;
        if (m > 0)
            size = kv_format("%d  (%d)", int(g->grpsize), int(m));
    }
    setcolor(0);
    views::drawbold(x + 6, 12, size.c_str());
    if (outliers) {
        views::drawbold(x + 6, 22, "Outliers");
    } else if (info && info->name) {
        // A name wider than the box goes on over a second line, shortened with ".." past it.
        const std::vector<std::string> lines = fittedlines(info->name, w - 12, 2);
        if (publishing) {
            for (size_t i = 0; i < lines.size(); ++i)
                views::drawtext(x + 6, 22 + 10 * int(i), lines[i].c_str());
        } else {
            // Keeps the name inside both the cell and the visible list. A cell scrolled almost out
            // on the left has no room: x = 155 with w = 80 gives left 238 and right 229, and the
            // name is skipped.
            const int left = std::max(x, 235) + 3, right = std::min(x + w - 6, width - 5);
            if (left < right) {
                ClipScope clip(left, 8, right, 86);
                for (size_t i = 0; i < lines.size(); ++i)
                    views::drawtext(x + 6, 22 + 10 * int(i), lines[i].c_str());
            }
        }
    } else {
        views::drawbold(x + 6, 22, kv_format("ID %d", int(g->grpnumber)).c_str());
    }
    // The one showbox member is moved from cell to cell. Its state stays 0 and the cross is drawn
    // by hand from the visible flag. CheckTable tests presses against the same x + 3, so the two
    // places must agree.
    if (!outliers && !publishing && info) {
        showbox.x = x + 3, showbox.y = 67;
        showbox.state = 0;
        showbox.Paint();
        if (info->visible) {
            setcolor(0);
            antiline(x + 6, 72, x + 14, 80, 2);
            antiline(x + 14, 72, x + 6, 80, 2);
        }
    }
}

// Handles a press: a plain one selects the cluster under the mouse, one on the check box also
// toggles its visibility, and a Shift press flashes it. Returns 0 for a press outside the list and
// 1 inside it, even when no cell was hit.
char GraphHeader::CheckTable(chipindi* indi, int x, int y)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci || y < 4 || y > 90 || x < 235 || x > width - 5) {
        listoldx = x, listoldy = y;
        return 0;
    }
    const std::vector<group*> rows = listrows(*indi);
    int start = 0, offset = 0, visiblelen = 0;
    listbar.GetViewProperties(&start, &offset, &visiblelen);
    int hit = -1;
    for (size_t i = 0; i < rows.size() && hit < 0; ++i)
        if (240 + kPitch * int(i) - offset < x && x < 240 + kPitch * int(i + 1) - offset)
            hit = int(i);
    // Taken before the redraws and the flash, so that their duration does not count in the
    // interval between two presses.
    const uint32_t now = grapplink().TickCount();
    if (hit >= 0) {
        group* g = rows[size_t(hit)];
        const bool regular = !g->isphantom();
        const bool flash = macApp->GetModificator(1) == MODSHIFT && ci->mode2d != DISPLAYHEAT && regular;
        if (!flash) {
            views::selectnewgroup(*indi, g);
            const int bx = 243 + kPitch * hit - offset;
            bool toggled = false;
            if (regular && x >= bx && x <= bx + 10 && y >= 72 && y <= 83) {
                // Moves the remembered position away from the mouse, so that two quick presses on
                // a check box toggle twice and are not taken for a double press below.
                listoldx = listoldy = 0;
                chipinfo* info = infoofgroup(g);
                if (info)
                    info->visible = info->visible ? 0 : 1;
                resethull3D();
                toggled = true;
            }
            // Outside the heat map a mere selection repaints only the list; a toggled flag or the
            // heat map needs the whole display.
            if (ci->mode2d != DISPLAYHEAT && !toggled) {
                PaintTable(indi, 0);
                repaint();
            } else {
                redisplay(indi);
            }
        } else {
            // One flag per cluster, however many clusters the solution holds.
            std::vector<uint8_t> kept(indi->nbrgroups);
            // The flash hides every cluster but the pressed one, redraws, waits, and then puts the
            // saved flags back. The selection is not changed.
            for (uint32_t p = 0; p < indi->nbrgroups; ++p) {
                kept[p] = indi->infoat(p).visible;
                indi->infoat(p).visible = 0;
            }
            if (chipinfo* info = infoofgroup(g))
                info->visible = 1;
            resethull3D();
            redisplay(indi);
            if (scenedrawticks < 50) {
                // The drawing time counts towards the 50 ticks: a scene drawn in 12 ticks is held
                // for 38 more. The test above keeps the unsigned difference from wrapping. Events
                // are still served during the wait.
                const uint32_t wait = 50 - scenedrawticks, begin = grapplink().TickCount();
                while (grapplink().TickCount() - begin < wait)
                    for (int k = 0; k < 3; ++k)
                        macApp->PerformEvent(1);
            }
            // Events handled during the wait could change the number of clusters, hence the second
            // bound.
            for (uint32_t p = 0; p < indi->nbrgroups && p < kept.size(); ++p)
                indi->infoat(p).visible = kept[p];
            resethull3D();
            redisplay(indi);
        }
        // A double press: less than 30 ticks and less than 2 pixels from the last one. The
        // unsigned difference stays right when the tick count wraps: from 4294967290 to 5 it is
        // 11.
        if (now - listtcount < 30 && std::abs(x - listoldx) < 2 && std::abs(y - listoldy) < 2) {
            if (regular)
                viewhooks().SendOneGroup2Closest(indi, g->grpnumber, -1);
            else
                message(0, "Not applicable to unclassified genes.");
        }
    }
    listtcount = now, listoldx = x, listoldy = y;
    return 1;
}

// Scrolls the list so that the shown cluster's cell comes first, for example to 255 for row 3.
// Nothing moves when scroll is 0 or the shown group is not among the rows.
char GraphHeader::RewindTable(chipindi* indi, char scroll)
{
    if (!indi)
        return 1;
    const std::vector<group*> rows = listrows(*indi);
    const auto at = std::find(rows.begin(), rows.end(), grgroupshown);
    if (at != rows.end() && scroll)
        listbar.SetThValue(float(kPitch * (at - rows.begin())));
    return 1;
}

// Treats the menu press as a press in the list, so CheckTable selects the cluster first and the
// menu then fits it. The positions of the entries, separators included, are the item numbers of
// grpopupoptcall. items needs room for 16 pointers: up to 15 entries and the closing null.
char GraphHeader::grpopupfill(chipindi* indi, int x, int y, int, const char** items)
{
    items[0] = nullptr;
    if (!CheckTable(indi, x, y))
        return 0;
    int n = 0;
    for (const char* e : {"Gene list to Clipboard", "Inspect gene list", "Inspect profiles"})
        items[n++] = e;
    if (indi->nbrgroups) {
        for (const char* e : {"-", "Show All (A)", "Invert Selection (I)", "-"})
            items[n++] = e;
        const bool full = !classmarker && grgroupshown && !grgroupshown->isphantom();
        if (full) {
            for (const char* e : {"Set as coloring scheme", "-", "Send to closest cluster", "-", "Show experiment tree",
                                  "Set as clustering tree", "-", "Set cluster name"})
                items[n++] = e;
        } else {
            items[n++] = "Show experiment tree";
        }
    }
    items[n] = nullptr;
    return 1;
}

namespace {

// The members of the shown cluster, or empty.
std::vector<uint32_t> shownmembers()
{
    if (!grgroupshown)
        return {};
    return std::vector<uint32_t>(grgroupshown->slice, grgroupshown->slice + grgroupshown->grpsize);
}

// Sends the shown genes with all measures, in their own order 0 to nbrmeasures - 1, then brings up
// window 5.
void experimenttree()
{
    cwritef(loglevel::note, "Send to experiment tree\n");
    if (!grgroupshown)
        return;
    const std::vector<uint32_t> genes = shownmembers();
    std::vector<uint32_t> experiments(nbrmeasures);
    for (uint32_t j = 0; j < nbrmeasures; ++j)
        experiments[j] = j;
    viewhooks().TreeFromGenes(genes.data(), uint32_t(genes.size()), experiments.data(), nbrmeasures);
    setwinstate(5, 1, 1);
}

// Builds the scheme as text: a line ">>" with the cluster's name, then one line per gene. An
// unnamed cluster 3 of 2 genes starts with ">>Grp 3 Size 2". The unassigned genes are not written.
void setcolorscheme(chipindi* indi)
{
    if (ggastate()) {
        message(0, "Algorithm is running\rStop before performing this operation.");
        return;
    }
    if (!indi->nbrgroups) {
        message(0, "Unable to set as coloring scheme because there are no clusters yet.");
        return;
    }
    if (schemehooks().Count() >= MAXCOLORSCHEMES) {
        message(0, "There are no coloring schemes left.\nRemove some before performing this command.");
        return;
    }
    std::string text;
    for (uint32_t p = 0; p < indi->nbrgroups; ++p) {
        const group& g = indi->groupat(p);
        const chipinfo& info = indi->infoat(p);
        if (info.name)
            text += std::string(">>") + info.name + "\n";
        else
            text += kv_format(">>Grp %d Size %d\n", int(g.grpnumber), int(g.grpsize));
        for (uint32_t k = 0; k < g.grpsize; ++k) {
            // A gene without a name still gets its line, left empty, so a cluster has as many
            // lines as genes.
            const genexptype* gene = objdata ? objdata[g.slice[k]] : nullptr;
            text += std::string(gene && gene->name ? gene->name : "") + "\n";
        }
    }
    const std::string title =
        kv_format("Gen %d Age %d", indi->pop ? int(indi->pop->generation) : 0, indi->pop ? int(indi->pop->age) : 0);
    viewhooks().CreateSchemeFromMemory(text, title);
    viewhooks().SetSchemeEnabled(1);
    redisplay(indi);
}

}  // namespace

void GraphHeader::grpopupoptcall(chipindi* indi, int, int, int, int item)
{
    if (!indi)
        return;
    const bool outliers = grgroupshown && grgroupshown->isphantom();
    const bool full = !classmarker && !outliers;
    switch (item) {
    // The numbers are positions in the menu filled by grpopupfill; 3, 6, 8, 10 and 13 are its
    // separators. An entry added or moved there has to be renumbered here.
    case 0:
        if (chipinfo* info = infoofgroup(grgroupshown))
            views::copy2clipboard(*info);
        break;
    case 1:
    case 2: {
        if (!grgroupshown)
            break;
        const std::vector<uint32_t> genes = shownmembers();
        chipinfo* info = infoofgroup(grgroupshown);
        const char* name = outliers ? "Unclassified" : info ? info->name : nullptr;
        if (item == 1) {
            // Clusters of fewer than 2 genes get entry 15, which lies outside the 15 repeating
            // cluster colours.
            const uint32_t colour = outliers ? 0x0000FFu
                                    : grgroupshown->grpsize < 2 ? bgipalette[15]
                                                                : bgipalette[grgroupshown->grpnumber % 15];
            viewhooks().ListInspector("Inspect Gene List", 500, 260, genes.data(), uint32_t(genes.size()), name,
                                      colour, info);
        } else {
            inspectprofiles("Profiles Inspector", genes.data(), uint32_t(genes.size()), name);
        }
        break;
    }
    case 4: showall(*indi); break;
    case 5: invertvisible(*indi); break;
    case 7:
        // Position 7 has two meanings: the coloring scheme in the long menu, the experiment tree
        // in the short one for the unassigned genes or while classmarker is set.
        if (full)
            setcolorscheme(indi);
        else
            experimenttree();
        break;
    case 9:
        if (outliers)
            message(0, "Not applicable to unclassified genes.");
        else if (grgroupshown)
            viewhooks().SendOneGroup2Closest(indi, grgroupshown->grpnumber, -1);
        break;
    case 11: experimenttree(); break;
    case 12:
        if (treewin) {
            // Only Shift and Alt together, with no other modifier, pass 1.
            viewhooks().TreeFromClustering(indi, macApp->GetModificator(1) == (MODSHIFT | MODALT) ? 1 : 0);
            setwinstate(5, 1, 1);
        }
        break;
    case 14: SetTheClusterName(indi); break;
    default: break;
    }
}

// Cancelling changes nothing, while confirming an empty text removes the name. Refused while the
// algorithm runs and for the unassigned genes.
void GraphHeader::SetTheClusterName(chipindi* indi)
{
    if (ggastate()) {
        message(0, "Algorithm is running\rStop it before editing cluster name.");
        return;
    }
    if (!grgroupshown || grgroupshown->isphantom()) {
        message(0, "Not applicable to unclassified genes.");
        return;
    }
    chipinfo* info = infoofgroup(grgroupshown);
    if (!info)
        return;
    char answer[512];
    // The edit starts from the present name, cut to 511 characters.
    snprintf(answer, sizeof answer, "%s", info->name ? info->name : "");
    if (!gettextcb("New cluster name:", answer, sizeof answer))
        return;
    if (answer[0]) {
        for (uint32_t p = 0; p < indi->nbrgroups; ++p) {
            const chipinfo& other = indi->infoat(p);
            // The cluster itself is left out of the comparison, so its own name can be confirmed
            // again. Upper and lower case count as different.
            if (&other != info && other.name && strcmp(other.name, answer) == 0) {
                message(kNamingHelp, "Sorry, this name is already used for an other cluster.");
                return;
            }
        }
        chipinstance* ci = indi->chipinst();
        // Asked only for a cluster that had no name, while the centers are hidden and before the
        // first name given in this session.
        if (!info->name && ci && !ci->showcenters && firsttime == 0 &&
            winyn("In order to view cluster names in the\n2D and 3D views, the cluster centers\nmust be shown.\n\n"
                  "Do you want to show them now ?",
                  kNamingHelp))
            ci->showcenters = 1;
        info->dropname();
        // The cluster holds its own copy, since answer ends with this call. The old name is
        // dropped first because the pointer is overwritten here.
        info->name = kv_strdup(answer);
        ++firsttime;
    } else {
        info->dropname();
    }
    markunsaved();
    redisplay(indi);
}
