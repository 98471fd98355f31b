// The cluster window's objects as the model's preparation, release and
// solutions call for them: made when a data set is prepared, reset after
// it, freed when it is released; the shown solution and selection follow
// the solutions; the dialogs the model opens.
#include "datasets/projectnotes.h"
#include "datasets/projectpanes.h"
#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/instance/criterion.h"
#include "views/graphheader.h"
#include "views/clusterwindow.h"
#include "views/panehooks.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The replacement is an argument, so it is fully constructed while the old object still exists and
// p still points to it. Deleting null does nothing, so the first use after instancemade needs no
// test.
template <typename T>
void replace(T*& p, T* with)
{
    delete p;
    p = with;
}

// Leaves the pointer null, so a second release deletes nothing and the null tests elsewhere in
// this class tell that the object is gone.
template <typename T>
void release(T*& p)
{
    delete p;
    p = nullptr;
}

// A per-gene display array (contents undefined until the views fill it).
void remake(void*& p, uint32_t genes, size_t bytes)
{
    // The count is raised to at least 1 so that a data set without genes still asks for a real
    // block; makedisplaytables reads a null pointer as a failed allocation.
    kv_free(p);
    p = kv_calloc(genes ? genes : 1, bytes);
}

template <typename T>
void remakearray(T*& p, uint32_t genes)
{
    kv_free(p);
    p = kv_alloc_array<T>(genes);
}

// The counterpart of remake and remakearray: their blocks come from the kv_ allocator and must go
// back through kv_free, whereas objects made with new go through release.
template <typename T>
void releaseblock(T*& p)
{
    kv_free(p);
    p = nullptr;
}

// Holds no data of its own: all state is in the shared window globals, so the order of calls
// matters. makeframe needs the count taken by preparestart, makepanes needs the raw-data window
// made by makeframe, and resetdisplay draws what those steps have built. The free methods leave
// null pointers, which the later tests rely on.
class ClusterWindowObjects : public WindowHooks {
public:
    void instancemade(chipinstance&) override
    {
        delete logtext;
        logtext = new BHTextLog(6, 30, 0, 280, 280);
        // The log gets the address of classmarker, not its present value, so that variable must
        // outlive the log.
        logtext->markermode = &classmarker;
        logtext->view->Attach2Interface();
        // The other objects and display arrays exist only between a
        // preparation and the next release.
        for (TaskCurves*& t : thetaskgraph)
            t = nullptr;
        // These pointers are only cleared and nothing is freed, so freetaskcurves and freewindows
        // must already have run for an earlier data set; whatever was still held here would be
        // lost.
        thehull3D = nullptr;
        thehull = nullptr;
        pts = nullptr;
        thegraphcomperator = nullptr;
        scrollbarleft = nullptr;
        gheader = nullptr;
        gfooter = nullptr;
        genetable = nullptr;
        rawwin = nullptr;
        colscheme = nullptr;
        graphgidsize = graphgidsize2 = ofv = graphgidsizeclo = graphgidsize2clo = outgroups = valcol = valcol2 =
            nullptr;
    }

    void instancegone() override
    {
        delete logtext;
        logtext = nullptr;
    }

    void preparestart(chipinstance&) override
    {
        // The shown solution, the compared one and the selected group belong to the data set being
        // left, so they are dropped before the new one is built.
        grindishown = nullptr;
        graphcomparewiththis = nullptr;
        grgroupshown = nullptr;
        grselgrpsize = 0;
        drawtaskcurves = 0;
        nbrattribtypes = 0;
        // The list of types ends at its first empty entry or at MAXMEASURES. Only rows below
        // MAXATTRIBROWS whose header is shown are counted: with three types, of which the first
        // and third are shown, the result is 2. makeframe builds the raw-data window with this
        // number.
        for (uint32_t i = 0; i < MAXMEASURES && attribtype[i]; ++i)
            if (i < MAXATTRIBROWS && gspheadershown[i])
                ++nbrattribtypes;
    }

    bool makedisplaytables(uint32_t genes) override
    {
        // The last argument is the number of bytes per gene, so 1000 genes give this table 8000
        // bytes and ofv 12000. Code that reads a table through these untyped pointers must agree
        // with the size given here.
        remake(graphgidsize, genes, 8);
        remake(graphgidsize2, genes, 8);
        remake(graphgidsizeclo, genes, 8);
        remake(graphgidsize2clo, genes, 8);
        remake(ofv, genes, 12);
        remake(outgroups, genes, 16);
        remake(valcol, genes, sizeof(long));
        remake(valcol2, genes, sizeof(int));
        remake(pts, genes, 4);
        remakearray(grselgrpobjs, genes);
        remakearray(graphobj2mark, genes);
        const void* const tables[] = {graphgidsize, graphgidsize2, graphgidsizeclo, graphgidsize2clo, ofv,
                                      outgroups,    valcol,        valcol2,         pts,              grselgrpobjs,
                                      graphobj2mark};
        // Every allocation is tried before the test, so false can leave some tables allocated;
        // they stay in their globals, where freewindows releases them.
        return std::all_of(std::begin(tables), std::end(tables), [](const void* t) { return t != nullptr; });
    }

    void makegraphs(chipinstance& ci, population* pop) override
    {
        const uint32_t genes = ci.NBROBJ;
        // The three graphs are assigned without deleting earlier ones, unlike the hulls below, so
        // the slots must have been emptied by instancemade or freetaskcurves.
        thetaskgraph[0] = new TaskCurves(1, 300, 140, 3, 0, 0, 0xC00000, "Cost Function", 0, 0, "", 0);
        thetaskgraph[1] =
            new TaskCurves(3, 300, 140, 3, 0, 140, 0xC000, "Population Best / Average / Worst", 0, 0, "", 0);
        thetaskgraph[2] = new TaskCurves(2, 300, 140, 3, 0, 280, 0xC0, "Current Age / Max", 0, 1, "", 0);

        // The hull is sized for the larger of two group counts: 5 classes and 10 clusters give
        // max(8, 10) = 10, while 20 classes and 10 clusters give 23.
        replace(thehull3D, new ConvexHull3D(int(genes), int(std::max(gspnofclasses + 3, nbrofkmeans)), nullptr, 0));
        replace(thehull, new ConvexHull);

        // The colouring schemes (with the host program's classification).
        schemehooks().Make(ci, pop);
    }

    void makecomparator(uint32_t genes) override
    {
        comparatorhooks().Make(genes);
    }

    void makeframe(chipinstance& ci) override
    {
        const uint32_t genes = ci.NBROBJ;
        winsizewclo = winsizehclo = 300;
        winsizewclcmp = winsizehclcmp = 800;
        // Window sizes: the defaults stand for windows that report none.
        const auto takesize = [](char window, int16_t& width, int16_t& height) {
            int w = 0, h = 0;
            getwinhw(window, &w, &h);
            // Both sizes must be positive before either is taken, so a default width is never
            // paired with a reported height.
            if (w > 0 && h > 0)
                width = int16_t(w), height = int16_t(h);
        };
        winsizeh = 730;
        winsizew = 600;
        takesize(0, winsizew, winsizeh);
        takesize(1, winsizewclo, winsizehclo);
        takesize(4, winsizewclcmp, winsizehclcmp);
        int w = 0, h = 0;
        // Asked again because winsizew and winsizeh may hold defaults by now; here a 0 must stay
        // visible, as it means that a saved fraction has no real window size to apply to.
        getwinhw(0, &w, &h);

        const clusterprefs* prefs = clusterpreferences();
        // The saved position is a fraction of the width: 0.25 of 1000 gives 250. A result under
        // 136, such as 0.1 of 1000, is raised to 136 on the next line.
        horzframepos = prefs && w != 0 ? int32_t(prefs->prclhorzsep * float(w)) : 136;
        horzframepos = std::max(horzframepos, int32_t(136));
        // The middle of the area below the top 120 pixels: a height of 730 gives 305 + 120 = 425.
        const int32_t vdefault = ((int32_t(winsizeh) - 120) >> 1) + 120;
        vertframepos = prefs && h != 0 ? int32_t(prefs->prclvertsep * float(h)) : vdefault;
        // The default is also the minimum, so a saved fraction can only move the split down: at
        // height 730, 0.75 gives 547, but 0.5 gives 365 and is raised to 425.
        vertframepos = std::max(vertframepos, vdefault);
        ci.profilepanelmode = 0;
        ci.profilepaneltop = vertframepos;

        // Header and footer come first because the scroll bar and the gene table are laid out from
        // their heights.
        replace(gheader, new GraphHeader(winsizew));
        replace(gfooter, new GraphFooter(winsizew));
        const int fh = gfooter->GetHeight();
        const int clusterrows = int(clusteringcriterion::current().noisecluster() ? nbrofkmeans + 1 : nbrofkmeans);
        // The bar fills the 16 pixels left of the vertical split. Its content height is 26 per
        // cluster row plus the heat rows and 10 spare: 10 clusters with a noise cluster, 1000
        // genes and a row height of 2 give 286 + 2000 + 10 = 2296.
        replace(scrollbarleft, new BHHScrollBar(horzframepos - 16, gheader->GetHeight(), horzframepos,
                                                winsizeh - fh, clusterrows * 26 + int(genes) * ci.heatrowheight + 10));
        scrollbarleft->SetIncrement(50);
        replace(genetable, new BHKSTable(6, 125, 141, winsizew, winsizeh));
        // The table takes the space right of and below the two splits, 5 pixels clear of each, and
        // stops above the footer.
        genetable->Resize(horzframepos + 5, vertframepos + 5, winsizew - (horzframepos + 5),
                          winsizeh - (vertframepos + 5) - fh);
        replace(rawwin, new RawWindow(int(nbrattribtypes)));
        rawwin->table.SetNofLines(int(nbrmeasures));
    }

    void makepanes(chipinstance& ci) override
    {
        if (logtext)
            logtext->SetCanPaint(1);
        // Used without a null test, so makeframe must have run before.
        rawwin->table.CalcSeparator(1);
        replace(dbptr, new BHAnnotDB(exefilename.c_str(), int(ci.NBROBJ)));
        replace(treewin, treepanemaker().make(5));
        replace(noteswin, new ProjectNotesWin(7));
        // The application is given the pane's pointer, so it must be told whenever the pane is
        // replaced; freepanes withdraws it before deleting the pane.
        if (thisapplication)
            thisapplication->setnoteswin(noteswin);
        // Must follow the making of treewin, since the callback reads the file's tree into that
        // pane.
        openprojecttree(ci, [](FILE* f) { treewin->ProcessOpenTreeFromFile(f); });
    }

    void resetdisplay(chipinstance&, population* pop) override
    {
        // Stays null when there is no population or its best copy is not a chipindi; the clearing
        // and the closest-clusters drawing are then skipped, but the remaining windows are still
        // sized.
        chipindi* best = pop ? dynamic_cast<chipindi*>(pop->bestcopy) : nullptr;
        for (int w = 0; w <= 4 && best; ++w)
            views::CoolClear(*best, 2000, 2000, w);
        // The closest-clusters viewer says what it will show (it is drawn in full at a selection).
        if (best && !classmarker) {
            selectgrdevice(1);
            views::displayclosestgroupheader(*best);
            views::displayclosestgroupbody(*best, 0);
            repaint();
        }

        selectgrdevice(4);
        comparatorhooks().ResetDisplay(winsizewclcmp, winsizehclcmp);
        int w = 0, h = 0;
        getwinhw(2, &w, &h);
        if (rawwin)
            rawwin->Resize(w, h);
        getwinhw(6, &w, &h);
        if (logtext)
            logtext->Resize(1, 0, w, h);
        repaint();

        getwinhw(3, &w, &h);
        // Testing the first graph is enough, because makegraphs makes all three together and
        // freetaskcurves clears them all.
        if (thetaskgraph[0]) {
            selectgrdevice(3);
            // The graphs are stacked in thirds: a height of 420 puts them at 0, 140 and 280, each
            // 140 high. The first keeps the top position it was made with.
            thetaskgraph[2]->SetPosition(0, 2 * h / 3);
            thetaskgraph[1]->SetPosition(0, h / 3);
            for (TaskCurves* t : thetaskgraph)
                t->ResizeTo(w, h / 3);
            for (TaskCurves* t : thetaskgraph)
                t->PaintAllCurves(0);
            repaint();
        }
    }

    void attachpanels(chipinstance& ci, population* pop) override
    {
        replace(infowin, new BHKSTabControl(8, classmarker ? 1 : 2, 0, 0, 400, 280));
        infowin->AttachInstance(&ci, pop);
        replace(searchwin, new BHKSTabControlSearch(9, 3, 0, 0, 600, 600));
        searchwin->AttachInstance(&ci, pop);
    }

    void keepframe() override
    {
        if (!thisapplication)
            return;
        if (clusterprefs* prefs = clusterpreferences()) {
            int w = 0, h = 0;
            // The inverse of makeframe: a split at 250 in a window 1000 wide is kept as 0.25. A
            // size of 0 leaves the earlier preference alone and avoids a division by zero.
            getwinhw(0, &w, &h);
            if (w != 0)
                prefs->prclhorzsep = float(horzframepos) / float(w);
            if (h != 0)
                prefs->prclvertsep = float(vertframepos) / float(h);
        }
    }

    void freetaskcurves() override
    {
        for (TaskCurves*& t : thetaskgraph)
            release(t);
    }

    // Pointers are cleared before their objects are released.
    void freewindows() override
    {
        // The schemes and the comparator are freed through the same hooks that made them, not
        // deleted here. The text log is left alone, as it lives until instancegone.
        schemehooks().Free();
        release(thehull3D);
        release(thehull);
        releaseblock(pts);
        comparatorhooks().Free();
        release(scrollbarleft);
        release(genetable);
        release(rawwin);
        release(gheader);
        release(gfooter);
        releaseblock(grselgrpobjs);
        releaseblock(graphobj2mark);
        releaseblock(graphgidsize);
        releaseblock(graphgidsize2);
        releaseblock(ofv);
        releaseblock(graphgidsizeclo);
        releaseblock(graphgidsize2clo);
        releaseblock(outgroups);
        releaseblock(valcol);
        releaseblock(valcol2);
    }

    void freepanes() override
    {
        release(infowin);
        release(searchwin);
        release(treewin);
        // The application must let go of the pane before it is deleted, or it would keep a
        // dangling pointer.
        if (noteswin && thisapplication)
            thisapplication->setnoteswin(nullptr);
        release(noteswin);
        release(dbptr);
    }

    bool allocviewbuffers(chipthreaddata& td, uint32_t n) override
    {
        struct step {
            void** slot;
            size_t count, size;
            const char* failure;
        };
        // The buffers differ only in slot, count and message, so one loop serves them all.
        // zbuffpts2 has one element more than the others, n + 1.
        const step steps[] = {
            {reinterpret_cast<void**>(&td.zbufferlabels), ZBUFFERLABELBYTES, 1, "Cannot allocate zbufferlabels."},
            {reinterpret_cast<void**>(&td.zbuff), n, sizeof(zbuffertype), "Cannot allocate zbuff."},
            {reinterpret_cast<void**>(&td.zbuffpts), n, sizeof(zbufferpts), "Cannot allocate zbuffpts."},
            {reinterpret_cast<void**>(&td.zbuffpts2), size_t(n) + 1, sizeof(zbufferpts), "Cannot allocate zbuffpts2."},
        };
        // A count of 0 becomes 1, so null means failure alone. The first failure ends the loop:
        // earlier buffers stay in td for freeviewbuffers, and later slots are not touched, so they
        // must hold null or a valid block beforehand.
        for (const step& s : steps)
            if (!(*s.slot = kv_calloc(s.count ? s.count : 1, s.size))) {
                message(0, "%s", s.failure);
                return false;
            }
        return true;
    }

    void freeviewbuffers(chipthreaddata& td) override
    {
        releaseblock(td.zbufferlabels);
        releaseblock(td.zbuffpts2);
        releaseblock(td.zbuffpts);
        releaseblock(td.zbuff);
    }

    individual* shown() override { return grindishown; }

    void solutionchanged(individual& x) override
    {
        // Solutions are compared by address; a change to one that is not on screen must not
        // disturb the hull or the selection, which describe the shown one's clusters.
        if (&x != grindishown)
            return;
        resethull3D();
        grgroupshown = nullptr;
        grselgrpsize = grdev2use = 0;
    }

    bool forget(individual* old) override
    {
        // Null is refused first, because with nothing shown it would equal grindishown and be
        // reported as forgotten. True tells the caller that the shown solution was dropped.
        if (!old || old != grindishown)
            return false;
        resethull3D();
        grindishown = nullptr;
        grgroupshown = nullptr;
        return true;
    }

    void newbest(chipindi& x) override
    {
        // The old selection refers to groups of the previous best, so it is cleared before the
        // gene table is given group 0 of the new one.
        grselgrpsize = 0;
        grgroupshown = nullptr;
        if (genetable)
            genetable->PushOneGroup(&x, 0);
    }

    void clustercountchanged(chipindi& x, bool full) override
    {
        // The hull depends on the number of clusters and is rebuilt even when full is false; only
        // the scroll bar's size is subject to the test below.
        replacehull3D(x.nbrobj, nbrofkmeans);
        const chipinstance* ci = x.chipinst();
        if (!full || !scrollbarleft || !x.pop || !ci)
            return;
        const groupoide* best = static_cast<const groupoide*>(x.pop->bestcopy);
        const int unassigned = best && best->nbrobj && best->phantom().grpsize ? 1 : 0;
        scrollbarleft->SetViewSize(int(26 * nbrofkmeans) + unassigned + int(x.nbrobj) * ci->heatrowheight + 10);
    }

    void selectionreset() override
    {
        grgroupshown = nullptr;
        grselgrpsize = 0;
    }

    void comparewith(individual* x) override { graphcomparewiththis = x; }

    uint8_t* markedgenes() override { return graphobj2mark; }

    bool chooseparameters(chipinstance& ci, uint8_t nonoise, std::string& text, int& noise) override
    {
        // With nonoise at 1 the dialog is 136 high instead of 120, 16 pixels more.
        ChooseParameters* dialog = new ChooseParameters("Clustering parameters", 250, 120 + 16 * nonoise, &ci,
                                                        "Dialogs/ChooseNumberClust.htm", char(clusteringcriterion::current().offersnoise()),
                                                        char(nonoise));
        const bool confirmed = dialog->ShowDialog() != 0;
        // On cancel, text and noise keep the caller's values. Otherwise noise is 1 or 0 for the
        // box, or -1 when the choice was not offered, which callers must not read as a tick.
        if (confirmed) {
            text = dialog->GetText();
            noise = dialog->NoiseChoiceOffered() ? (dialog->noisebox.state ? 1 : 0) : -1;
        }
        delete dialog;
        return confirmed;
    }

    void choosesave(chipindi& x) override
    {
        publishhooks().savedialog(x);
    }

    int beforeloadclip() override
    {
        BeforeLoadClip* dialog = new BeforeLoadClip("Get Data From Clipboard", 500, 260);
        const int go = dialog->ShowDialog();
        delete dialog;
        return go;
    }

    bool haspane(ProjectPane pane) override
    {
        switch (pane) {
        case ProjectPane::tree: return treewin != nullptr;
        case ProjectPane::notes: return noteswin != nullptr;
        case ProjectPane::header: return gheader != nullptr;
        }
        return false;
    }

    bool projectnotes(std::string& text) override
    {
        // False means there is no notes pane, while true with an empty text means a pane in which
        // nothing has been written; callers can tell the two apart.
        if (!noteswin)
            return false;
        // The placeholder the window starts with is no one's notes.
        text = noteswin->text();
        if (!noteswritten(text))
            text.clear();
        return true;
    }

    void setprojectnotes(const std::string& text) override
    {
        if (noteswin)
            noteswin->LoadNotes(text);
    }

    void projectread() override { afterprojectload(); }

    void viewsettingsread(chipinstance& ci) override
    {
        if (gheader)
            gheader->mode = ci.mode2d;
    }

    // Class marking may have given them its own.
    void clusteringrestored() override
    {
        setwinprop(4, -1, -1, -1, -1, 0, 0, "Interface/ClassCompWin.htm");
        setwinprop(1, -1, -1, -1, -1, 0, 8, "Interface/InterClosestClusterWin.htm");
        setwinprop(3, -1, -1, -1, -1, 0, 0, "Interface/ProgressWin.htm");
        setwinprop(8, 399, 279, 399, 279, 0, 0, "Interface/InterInfoWinGeneral.htm");
    }

    const comparatorclass* comparedclass(int i) override
    {
        // Null also stands for there being no comparator, so the stored classes are not asked for
        // before it is made or after it is freed.
        return thegraphcomperator ? comparatorhooks().StoredClass(i) : nullptr;
    }
};

// A static object, so the address handed to setwindowhooks stays valid while the program runs and
// nobody has to delete it.
ClusterWindowObjects windowobjects;

} // namespace

void views::installwindowobjects()
{
    setwindowhooks(&windowobjects);
}
