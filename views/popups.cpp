// The context menus of the cluster window's graph windows: what each region
// offers, and the actions of the entries.
#include "views/popups.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/instance/chipinstance.h"
#include "datasets/annotdb.h"
#include "views/classmarking/display3.h"
#include "views/classmarking/maincontrol.h"
#include "views/panehooks.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/dispatch.h"
#include "views/genesearch.h"
#include "views/genetable.h"
#include "views/graphheader.h"
#include "views/imageexport.h"
#include "views/rawpane.h"
#include "views/solutionview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Carries the gene from the filling of a menu to the choice made in it, which arrive as two
// separate calls. Some actions put it back to -1 once they have used it, so a handler must test it
// before taking it as an index.
int32_t pointclick = -1;
// The scatter views' own hit tests: the gene drawn within 4 pixels, the hull under the press.
long scattergeneat(const chipindi& x, int px, int py) { return genepointat(const_cast<chipindi&>(x), px, py, false); }
long scatterhullat(const chipindi& x, int px, int py) { return hullat(const_cast<chipindi&>(x), px, py); }

namespace {

// The formatted entry of the last gene menu and the menus' entries.
thread_local std::string geneentry;

// The cluster the gene table named as the selected gene's closest one when its menu opened.
long isolatedpartner = -1;
// The last menu of window 0 was the colouring scheme strip's.
bool stripmenu = false;

// Kept in popup3dmode as uint8_t it becomes 255; grpopupcall3D casts it back to signed char, gets
// -1 and ignores the choice.
constexpr signed char kNoKind = -1;

// Writes the entries and a closing null, so items needs one slot more than the list has entries:
// the longest list here, 11 entries, takes 12. Just the pointers are stored, so each text must
// outlive the menu. Literals do; a composed text needs lasting storage such as geneentry.
void fill(char** items, std::initializer_list<const char*> entries)
{
    int i = 0;
    for (const char* e : entries)
        items[i++] = const_cast<char*>(e);
    items[i] = nullptr;
}

// Separators count as entries too, which is why the handlers' choice numbers skip the places where
// a "-" stands.
int count(char** items)
{
    int n = 0;
    while (items[n])
        ++n;
    return n;
}

// A gene's name as a menu entry: no line ends or tabs.
std::string menuname(uint32_t gene)
{
    // No data set, a gene past the slots, an empty slot or a null name all give an empty string,
    // and the entry then reads "Select Item ()".
    std::string s = objdata && gene < objdataslots && objdata[gene] && objdata[gene]->name ? objdata[gene]->name : "";
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return s;
}

const char* kRunning = "The algorithm is currently running,\nit must be stopped before activating\nthis command.";

}  // namespace

// ---- the position text --------------------------------------------------------------------

std::string position3dtext(const chipcore& v)
{
    // Sixteen decimals bring angles and distance of ordinary size back as the same float, while
    // perspec keeps three: 1.23456 returns as 1.235. The shifts lose their fraction in the int
    // cast. The axes pass through uint16_t, so -1 is written as 65535.
    char text[400];
    snprintf(text, sizeof text, "KS3DPOSITION %.16f %.16f %.16f %.16f %u %u %u %d %d %.3f", double(v.teta1),
             double(v.teta2), double(v.teta3), double(v.dscreen), unsigned(uint16_t(v.selectx)),
             unsigned(uint16_t(v.selecty)), unsigned(uint16_t(v.selectz)), int(v.deltax), int(v.deltay),
             double(v.perspec));
    return text;
}

bool readposition3d(const char* text, chipcore& v, uint32_t measures)
{
    constexpr const char* kMarker = "KS3DPOSITION ";
    // The marker is 13 characters with its blank, so text[13] is the first character of the first
    // number; a bare marker is refused here.
    if (!text || strncmp(text, kMarker, 13) != 0 || !text[13])
        return false;
    const char* field[10];
    field[0] = text + 13;
    for (int f = 1; f < 10; ++f) {
        // Fields after the first begin at the blank before their number, so the search starts one
        // character further on; from the blank itself it would find the same blank again. strtod
        // and strtol skip that blank when they convert.
        const char* space = strchr(field[f - 1] + 1, ' ');
        if (!space)
            return false;
        field[f] = space;
    }
    // Each conversion stops at the next blank by itself, so the fields need no cutting. A field
    // that is no number reads as 0.
    auto real = [&](int f) { return float(strtod(field[f], nullptr)); };
    auto whole = [&](int f) { return strtol(field[f], nullptr, 10); };
    uint16_t axes[3];
    for (int a = 0; a < 3; ++a) {
        // The cast wraps a negative number, -1 to 65535, so the one comparison with measures
        // catches negative axes as well as large ones: with 50 measures both -1 and 70 become 0.
        axes[a] = uint16_t(whole(4 + a));
        if (axes[a] >= measures)
            axes[a] = 0;
    }
    // The first write to the view comes after the last return of false; that order is what leaves
    // the view unchanged when the text is refused.
    v.teta1 = real(0), v.teta2 = real(1), v.teta3 = real(2), v.dscreen = real(3);
    v.selectx = int16_t(axes[0]), v.selecty = int16_t(axes[1]), v.selectz = int16_t(axes[2]);
    v.deltax = float(int32_t(whole(7))), v.deltay = float(int32_t(whole(8)));
    v.perspec = real(9);
    return true;
}

// ---- filling ------------------------------------------------------------------------------

int views::grpopup(chipindi& self, int x, int y, int window, char** items)
{
    // If another object is in grindishown, the request goes to it. The test against &self lets
    // that object handle its own call instead of passing it on again.
    if (grindishown && grindishown != &self)
        return grindishown->grpopup(x, y, window, items);
    if (!items)
        return 0;
    // Closes the list before anything is filled, so that count() finds an end and gives 0 when a
    // pane has nothing to offer.
    items[0] = nullptr;
    chipinstance* ci = self.chipinst();
    if (!ci || !self.nbrobj)
        return 0;
    switch (window) {
    case 0:
        break;
    case 1:
        fill(items, {"Save Image Area"});
        return 1;
    case 2:
        if (rawwin && rawwin->gene != -1)
            fill(items, {"Copy data to clipboard"});
        return count(items);
    case 4:
        return comparatorhooks().PopupFill(x, y, items, &self);
    case 9:
        return searchwin ? searchwin->FillOpts(x, y, window, items) : 0;
    default:
        return 0;
    }

    // What the last menu remembered must go before the new one is worked out. A stripmenu left
    // true would send a choice made on a curve to the scheme strip's actions.
    stripmenu = false;
    isolatedpartner = -1;
    pointclick = -1;
    const int header = frameheaderheight();
    // Under the class marker a press in the top rows is not taken as one on the tool bar; it goes
    // on to the tests below.
    if (!classmarker && y < header) {
        // The tool bar's menu: the cluster list's.
        if (!gheader || !gheader->grpopupfill(&self, x, y, window, const_cast<const char**>(items)))
            return 0;
        return count(items);
    }
    // The colouring scheme's strip (drawn only for a clustering).
    if (const int part = classmarker ? 0 : schemehooks().Part(x, y)) {
        stripmenu = true;
        // Only parts 2, 5 and 6 have entries. A press on another part still ends here with 0, so
        // no curve menu opens through the strip.
        if (part == 2 || part == 5 || part == 6)
            fill(items, {"Rename coloring scheme", "Save coloring scheme"});
        return count(items);
    }
    // The tests follow the order used in grpopupoptcall: tool bar, strip, scatter view, class
    // marker, curve, table line. Change both together, or a choice is read against the entries of
    // a different menu.
    if (ci->mode2d == DISPLAY2D || ci->mode2d == DISPLAY3D)
        return grpopupfill3D(self, x, y, window, items);
    if (classmarker)
        return maincontrol ? maincontrol->RightClick(x, y, items) : 0;
    group* cluster = nullptr;
    unsigned long gene = (unsigned long)-1L;
    checkcurvesgroup2(self, x, y, &cluster, &gene);
    if (gene != (unsigned long)-1L && gene < self.nbrobj) {
        pointclick = int32_t(gene);
        geneentry = "Select Item (" + menuname(uint32_t(gene)) + ")";
        // fill() stores the pointer from c_str(), so geneentry must not change while the menu is
        // open. With separators at 2 and 4, curvepopup acts on 0, 1, 3 and 5.
        fill(items, {geneentry.c_str(), "Show this Cluster in Closest Clusters", "-", "Gene list to Clipboard", "-",
                     "Save Image Area"});
        return count(items);
    }
    unsigned long line = 0;
    if (genetable && genetable->HasFocus(x, y) && genetable->CheckClickOnTable(x, y, &line) == kTableSelection &&
        genetable->GetSimpleSelection() != (unsigned long)-1L) {
        const unsigned long g = genetable->GetSimpleSelection();
        // Opening the menu already selects the gene and redraws the curves. The database entry
        // relies on this, as it queries ci->selectedgene and not pointclick.
        ci->selectedgene = int32_t(g);
        genetable->SetSimpleSelection(g);
        displaycurvesgroup(self, 0);
        repaint();
        // Asked for now and kept, because isolatein3d needs it only when entry 0 is chosen; a
        // negative answer simply adds no second cluster there.
        isolatedpartner = genetable->GetSimpleSelectionClosest();
        pointclick = int32_t(g);
        geneentry = "Isolate Item in 3D (" + menuname(uint32_t(g)) + ")";
        // Separators stand at 1 and 3, so genetablepopup acts on 0, 2, 4 and 5.
        fill(items, {geneentry.c_str(), "-", "Show this Cluster in Closest Clusters", "-", "Gene list to Clipboard",
                     "Query databases for this gene"});
        return count(items);
    }
    // Right of the separator and off the curves, the image entry is all there is. grpopupoptcall
    // repeats this test before it carries out choice 0.
    if (x > horzframepos + 5 && y >= header && y - header < vertframepos) {
        fill(items, {"Save Image Area"});
        return 1;
    }
    return 0;
}

// Sorts the press into one of four kinds and stores kind, gene and cluster in the popup3d fields,
// from which grpopupcall3D works without testing the point again. Kind 0 is a gene in a cluster, 1
// is empty ground, 2 is a hull and 3 is a gene without a cluster.
int views::grpopupfill3D(chipindi& self, int x, int y, int, char** items)
{
    chipinstance* ci = self.chipinst();
    items[0] = nullptr;
    selectgrdevice(0);
    if (!ci || !self.nbrobj)
        return 0;
    if (!classmarker && y < frameheaderheight())
        return 0;
    // The branch for a press off the genes sets the group but not the gene, so without this reset
    // an earlier menu's gene would stay behind.
    ci->popup3dmode = uint8_t(kNoKind);
    ci->popup3dgroup = -1;
    ci->popup3dgene = -1;
    const bool threed = ci->mode2d == DISPLAY3D;
    const long gene = scattergeneat(self, x, y);
    signed char kind;
    // The sign is tested first, since -1 cast to uint64_t would be a huge number. A gene wins over
    // a hull: hulls are tried only when no point is near.
    if (gene < 0 || uint64_t(gene) >= self.nbrobj) {
        const long hull = threed && ci->showhulls ? scatterhullat(self, x, y) : -1;
        kind = hull >= 0 ? 2 : 1;
        ci->popup3dgroup = int32_t(hull);
    } else {
        // A value at or above groupslots means the gene has no cluster, and a missing objgroup
        // counts the same. With 12 slots, 5 gives kind 0 and group 5, while 12 gives kind 3 and
        // group -1.
        const uint32_t g = self.objgroup ? self.objgroup[gene] : self.groupslots;
        kind = g >= self.groupslots ? 3 : 0;
        ci->popup3dgroup = g >= self.groupslots ? -1 : int32_t(g);
        ci->popup3dgene = int32_t(gene);
        pointclick = int32_t(gene);
    }
    ci->popup3dmode = uint8_t(kind);
    switch (kind) {
    case 0:
        // The 2-D list is the 3-D one cut off after Invert Selection, so the entries keep their
        // numbers and one row of the action table serves both.
        if (threed)
            fill(items, {"Select Item", "Hide group (X)", "Best point of view from this cluster",
                         "Show this Cluster in Closest Clusters", "-", "Show All (A)", "Invert Selection (I)", "-",
                         "Copy 3D Cube position", "Paste 3D Cube position", "Reset 3D Cube parameters"});
        else
            fill(items, {"Select Item", "Hide group (X)", "Best point of view from this cluster",
                         "Show this Cluster in Closest Clusters", "-", "Show All (A)", "Invert Selection (I)"});
        break;
    case 1:
        // Here the 2-D list is no mere beginning of the 3-D one: Save Image Area is entry 3 in 2-D
        // but 7 in 3-D. grpopupcall3D therefore translates the 2-D choices separately.
        if (threed)
            fill(items, {"Show All (A)", "Invert Selection (I)", "-", "Copy 3D Cube position", "Paste 3D Cube position",
                         "Reset 3D Cube parameters", "-", "Save Image Area"});
        else
            fill(items, {"Show All (A)", "Invert Selection (I)", "-", "Save Image Area"});
        break;
    case 2:
        // Kind 2 arises only in the 3-D view, so there is no shorter list for 2-D.
        fill(items, {"Hide group (X)", "-", "Show All (A)", "Invert Selection (I)", "-", "Copy 3D Cube position",
                     "Paste 3D Cube position", "Reset 3D Cube parameters"});
        break;
    default:
        if (threed)
            fill(items, {"Select Item", "-", "Show All (A)", "Invert Selection (I)", "-", "Copy 3D Cube position",
                         "Paste 3D Cube position", "Reset 3D Cube parameters"});
        else
            fill(items, {"Select Item", "-", "Show All (A)", "Invert Selection (I)"});
        break;
    }
    return count(items);
}

// ---- choices ------------------------------------------------------------------------------

namespace {

void redrawall(chipindi& x)
{
    x.graphdisplay(0, 0);
}

// Makes a gene's cluster the shown one and refills the gene table with it.
void showclusterof(chipindi& x, uint32_t gene)
{
    // A gene without a cluster leads to the phantom group, so the index into grouptab stays below
    // groupslots.
    const uint32_t g = x.objgroup ? x.objgroup[gene] : x.groupslots;
    showcluster(x, g < x.groupslots ? x.grouptab[g] : x.phantom());
}

}  // namespace

namespace views {

// A choice in the menu of a pane other than the cluster window's body.
static void otherpanepopup(chipindi& self, int x, int y, int window, int choice)
{
    // The numbers must agree with the entries grpopup fills for the same window.
    switch (window) {
    case 1:
        if (choice == 0)
            views::publishclosest(self);
        break;
    case 2:
        // The gene is tested again because the pane's state is read afresh at the choice, not kept
        // from the filling. An empty text leaves the clipboard as it was.
        if (choice == 0 && rawwin && rawwin->gene != -1) {
            const std::string text = rawdatatext(uint32_t(rawwin->gene));
            if (!text.empty())
                txt2clipboard(text.c_str());
        }
        break;
    case 4:
        if (y >= 64)
            comparatorhooks().PopupCall(choice, &self);
        break;
    case 9:
        if (searchwin)
            searchwin->HandleOpts(x, y, window, choice);
        break;
    default:
        break;
    }
}

// A choice in the menu of a profile curve (of a gene of `cluster`).
static void curvepopup(chipindi& self, chipinstance* ci, group* cluster, int choice)
{
    // Works on two results: pointclick, kept since the menu was filled, for entries 0 and 3, and
    // `cluster`, found anew at the choice, for entry 1.
    switch (choice) {
    case 0:
        if (pointclick >= 0) {
            ci->selectedgene = pointclick;
            showclusterof(self, uint32_t(pointclick));
            pointclick = -1;
            if (genetable) {
                // The cluster is pushed first and the gene selected second, so that the selection
                // applies to the new list.
                genetable->PushOneGroup(&self, 1);
                genetable->SetSimpleSelection((unsigned long)(long)ci->selectedgene);
            }
            repaint();
            redrawall(self);
        }
        break;
    case 1:
        if (!cluster || cluster->isphantom())
            message(0, "Not applicable to unclassified genes.");
        else
            sendonegroup2closest(self, cluster->grpnumber, (unsigned long)-1L);
        break;
    case 3:
        if (pointclick >= 0) {
            const uint32_t g = uint32_t(pointclick);
            showclusterof(self, g);
            if (genetable) {
                genetable->PushOneGroup(&self, 1);
                genetable->SetSimpleSelection((unsigned long)-1L);
            }
            repaint();
            redrawall(self);
            // showclusterof has just changed grgroupshown, so this copies the cluster of the
            // clicked gene. For a gene without a cluster nothing is copied and no message appears.
            if (grgroupshown && !grgroupshown->isphantom() && grgroupshown->contents)
                views::copy2clipboard(*static_cast<chipinfo*>(grgroupshown->contents->info));
            pointclick = -1;
        }
        break;
    case 5:
        // The hook pointer may be null, and then the image is saved without asking whether a run
        // is going on.
        if (ggastate && ggastate())
            message(0, "%s", kRunning);
        else
            saveheatmapimage(&self);
        break;
    default:
        break;
    }
}

// The 3-D view of the shown cluster alone (with the partner isolated with
// it), or of the unassigned genes.
static void isolatein3d(chipindi& self, chipinstance* ci)
{
    if (!grgroupshown) {
        message(0, "Cluster has been modified\rRetry operation");
        return;
    }
    // Hides every cluster first; the one or two wanted are switched on again below, before the
    // redraw.
    for (uint32_t p = 0; p < self.nbrgroups; ++p)
        self.infoat(p).visible = 0;
    resethull3D();
    ci->mode2d = DISPLAY3D;
    ci->showpoints = 1;
    ci->showhulls = 0;
    // Decides between the two views. For an unassigned gene no cluster is switched on, just the
    // unassigned points; a pointclick of -1 takes the cluster branch.
    const bool unassigned = pointclick >= 0 && self.objgroup && self.objgroup[pointclick] >= self.groupslots;
    if (unassigned) {
        ci->showunass = 1;
    } else {
        if (!grgroupshown->isphantom() && grgroupshown->contents)
            static_cast<chipinfo*>(grgroupshown->contents->info)->visible = 1;
        // The partner was found when the menu opened, so its slot and contents are tested again
        // now. The test for a negative value must precede the widening to uint64_t.
        if (isolatedpartner >= 0 && uint64_t(isolatedpartner) < self.groupslots &&
            self.grouptab[isolatedpartner].contents && !self.grouptab[isolatedpartner].isphantom())
            static_cast<chipinfo*>(self.grouptab[isolatedpartner].contents->info)->visible = 1;
    }
    redrawall(self);
    selectgrdevice(0);
    repaint();
}

// A choice in the menu of the gene table's line.
static void genetablepopup(chipindi& self, chipinstance* ci, int choice)
{
    switch (choice) {
    case 0:
        isolatein3d(self, ci);
        break;
    case 2:
        // genetable is used without a test because grpopupoptcall has already made one. The
        // selected gene goes along with the cluster, where curvepopup passes -1.
        if (!grgroupshown || grgroupshown->isphantom())
            message(0, "Not applicable to unclassified genes.");
        else
            sendonegroup2closest(self, grgroupshown->grpnumber, genetable->GetSimpleSelection());
        selectgrdevice(0);
        break;
    case 4:
        if (pointclick >= 0) {
            // Looks the cluster up from the clicked gene and does not rely on which cluster is
            // shown.
            const uint32_t g = self.objgroup ? self.objgroup[pointclick] : self.groupslots;
            if (g < self.groupslots && self.grouptab[g].contents && !self.grouptab[g].isphantom())
                views::copy2clipboard(*static_cast<chipinfo*>(self.grouptab[g].contents->info));
            pointclick = -1;
        }
        break;
    case 5:
        if (dbptr) {
            dbptr->SelectCurEngine();
            dbptr->CurQueryDataBaseWith(ci->selectedgene);
        }
        break;
    default:
        break;
    }
}

} // namespace views

// Finds the place of the press again from x and y and hands the choice to that place's handler.
// What the filling learned comes through stripmenu, pointclick, isolatedpartner and the popup3d
// fields, so grpopup must have run for the same press before.
void views::grpopupoptcall(chipindi& self, int x, int y, int window, int choice)
{
    if (grindishown && grindishown != &self) {
        grindishown->grpopupoptcall(x, y, window, choice);
        return;
    }
    chipinstance* ci = self.chipinst();
    if (!ci || !self.nbrobj)
        return;
    if (window != 0) {
        otherpanepopup(self, x, y, window, choice);
        return;
    }
    const int header = frameheaderheight();
    if (!classmarker && y < header) {
        if (gheader)
            gheader->grpopupoptcall(&self, x, y, window, choice);
        return;
    }
    // The flag from the filling decides here; the strip is not asked again which part lies under
    // the point.
    if (stripmenu) {
        if (choice == 0)
            schemehooks().RenameSelected();
        else if (choice == 1)
            schemehooks().SaveSelected();
        return;
    }
    if (ci->mode2d == DISPLAY2D || ci->mode2d == DISPLAY3D) {
        grpopupcall3D(self, x, y, window, choice);
        return;
    }
    if (classmarker) {
        if (maincontrol)
            maincontrol->RightClickCall(x, y, choice);
        return;
    }
    group* cluster = nullptr;
    unsigned long gene = (unsigned long)-1L;
    checkcurvesgroup2(self, x, y, &cluster, &gene);
    if (gene != (unsigned long)-1L && gene < self.nbrobj) {
        curvepopup(self, ci, cluster, choice);
        return;
    }
    // The table's line under the point, tested without pressing it again.
    if (genetable && genetable->HasFocus(x, y) && genetable->GetClickedLine(y) >= 0) {
        genetablepopup(self, ci, choice);
        return;
    }
    if (x > horzframepos + 5 && y >= header && y - header < vertframepos && choice == 0)
        views::publishcurves(self);
}

// Turns the stored menu kind and the entry's position into an action, then runs it on the stored
// gene and cluster. The point itself plays no part.
void views::grpopupcall3D(chipindi& self, int, int, int, int choice)
{
    chipinstance* ci = self.chipinst();
    selectgrdevice(0);
    if (!ci)
        return;
    enum action { none, select, hide, best, closest, showall, invert, copy, paste, reset, save };
    // Rows are the menu kinds 0 to 3 and columns the entry positions, with none for separators and
    // unused ends. A list changed in grpopupfill3D needs the same change here: in kind 2, entry 5
    // is Copy 3D Cube position and kinds[2][5] is copy.
    static const action kinds[4][11] = {
        {select, hide, best, closest, none, showall, invert, none, copy, paste, reset},
        {showall, invert, none, copy, paste, reset, none, save, none, none, none},
        {hide, none, showall, invert, none, copy, paste, reset, none, none, none},
        {select, none, showall, invert, none, copy, paste, reset, none, none, none},
    };
    const auto kind = static_cast<signed char>(ci->popup3dmode);
    // Stops the -1 of "no menu" and any choice outside the 11 columns before they are used as
    // indices.
    if (kind < 0 || kind > 3 || choice < 0 || choice > 10)
        return;
    action a = kinds[kind][choice];
    // Without this, entry 3 of the 2-D ground menu, Save Image Area, would find copy in the table.
    if (kind == 1 && ci->mode2d != DISPLAY3D)
        a = choice == 0 ? showall : choice == 1 ? invert : choice == 3 ? save : none;
    const int32_t gene = ci->popup3dgene, cl = ci->popup3dgroup;
    // Checks the stored cluster number against the present slots before its contents are touched.
    // When it fails, info stays null and hiding does nothing.
    const bool cluster = cl >= 0 && uint32_t(cl) < self.groupslots && self.grouptab[cl].contents &&
                         !self.grouptab[cl].isphantom();
    chipinfo* info = cluster ? static_cast<chipinfo*>(self.grouptab[cl].contents->info) : nullptr;
    switch (a) {
    case select:
        if (gene >= 0) {
            ci->selectedgene = gene;
            if (genetable)
                genetable->SetSimpleSelection((unsigned long)gene);
            updaterawlist(self, (unsigned long)gene, 0);
            redrawall(self);
        }
        break;
    case hide:
        if (info && info->visible) {
            resethull3D();
            info->visible = 0;
            redrawall(self);
        }
        break;
    case best:
        if (cl >= 0 && uint32_t(cl) < self.groupslots)
            views::bestpointofviewfromagrp(self, (unsigned long)cl);
        break;
    case closest:
        if (cl >= 0)
            sendonegroup2closest(self, (unsigned long)cl, (unsigned long)(long)gene);
        break;
    case showall: {
        bool changed = false;
        for (uint32_t p = 0; p < self.nbrgroups; ++p)
            if (!self.infoat(p).visible)
                self.infoat(p).visible = 1, changed = true;
        // When every cluster is visible already, the hull reset and the redraw are spared.
        if (changed) {
            resethull3D();
            redrawall(self);
        }
        break;
    }
    case invert:
        for (uint32_t p = 0; p < self.nbrgroups; ++p)
            self.infoat(p).visible = self.infoat(p).visible ? 0 : 1;
        resethull3D();
        redrawall(self);
        break;
    case copy:
        txt2clipboard(position3dtext(*ci).c_str());
        break;
    case paste: {
        char text[256] = "";
        const long got = clipboard2txt ? clipboard2txt(text, sizeof text) : 0;
        // A text that fills the buffer, 255 characters or more, counts as cut short and is refused
        // before it is parsed. A failed parse has changed nothing, so the else branch has nothing
        // to undo.
        if (got > 0 && got < long(sizeof text) - 1 && readposition3d(text, *ci, nbrmeasures)) {
            resethull3D();
            redrawall(self);
        } else {
            message(0, "The clipboard holds no 3D cube position\n(a line that begins with KS3DPOSITION).");
        }
        break;
    }
    case reset:
        // Puts back angles, perspective, shift and distance, with teta1 at pi and not 0. The three
        // chosen axes stay as they are.
        ci->teta1 = 3.1415927f;
        ci->teta2 = ci->teta3 = 0.0f;
        ci->perspec = 1.0f;
        ci->deltax = ci->deltay = 0.0f;
        ci->dscreen = 600.0f;
        resethull3D();
        redrawall(self);
        break;
    case save:
        if (ci->mode2d == DISPLAY3D)
            publish3DorHtml(self);
        else
            publish2D(self);
        break;
    default:
        break;
    }
}
