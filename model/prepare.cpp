// Turning a freshly read data set into a ready clustering problem: unique
// gene names, the run seed, principal axes, scales and extremes for the
// views, the per-gene tables of the distances, the global mean profile and
// every cluster-window object; and the display reset that follows it on the
// main task.
#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "engine/shellhost.h"
#include "model/chipindi.h"
#include "model/chipinstance.h"
#include "model/clusterwindow.h"
#include "model/dataset.h"
#include "model/distance.h"
#include "model/workdata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The argument is built before the call, so the new object exists before the old one is deleted,
// and a constructor that throws leaves p as it was. Deleting a null p is harmless, which covers
// the first preparation.
template <typename T>
void replace(T*& p, T* with)
{
    delete p;
    p = with;
}

// A per-gene display array (contents undefined until the views fill it).
void remake(void*& p, uint32_t genes, size_t bytes)
{
    // The old block goes first, so p dangles until the next line sets it; prepareinstance holds
    // MMIlock around these calls for that reason.
    kv_free(p);
    // At least one element is requested, so that a null result means a failed allocation and not
    // an empty data set.
    p = kv_calloc(genes ? genes : 1, bytes);
}

template <typename T>
void remakearray(T*& p, uint32_t genes)
{
    kv_free(p);
    p = kv_alloc_array<T>(genes);
}

// A linear map of [lo, hi] onto pixels 10 to 590; a range of one value
// maps as a range of 1.
void pixelmap(float lo, float hi, float& scale, float& offset)
{
    // For lo = -2 and hi = 3 the range is 5, the scale 116 and the offset 242: -2 lands on -232 +
    // 242 = 10 and 3 on 348 + 242 = 590.
    const float range = hi - lo;
    // A negative range, which comes from extremes that no value has updated, is also treated as 1.
    scale = 580.0f / (range > 0.0f ? range : 1.0f);
    offset = 10.0f + (-lo) * scale;
}

} // namespace

// ---- Duplicate gene names ---------------------------------------------------------------

void chipinstance::checkduplicatenames()
{
    // Needs at least one gene, because genes - 1 is used as an index straight away;
    // prepareinstance calls it from two genes up.
    const uint32_t genes = NBROBJ;
    cwritef(LOGBLACK, "Checking for duplicate ORF names...\n");
    // The names met so far (later genes first) and the gene that holds each.
    std::unordered_map<std::string_view, uint32_t> seen;
    // The map's keys are views into the genes' own name texts, not copies, so a name must not be
    // freed once it has been entered.
    try {
        seen.reserve(genes);
        seen.emplace(objdata[genes - 1]->name, genes - 1);
        bool reporting = true;
        uint32_t visit = 0;
        // The test decrements o before the body runs, so three genes are visited as 1, then 0. The
        // gene with the highest index keeps its name and the lower ones are renamed.
        for (uint32_t o = genes - 1; o-- > 0;) {
            // A stop request leaves the genes not yet visited unchecked, so duplicates may remain
            // among them.
            if (Fastabortrequested || faststoprequested)
                break;
            if (++visit % 1000 == 0)
                cwritef(LOGBLACK, "\r%u/%u", visit, genes);
            genexptype* g = objdata[o];
            auto found = seen.find(g->name);
            if (found != seen.end()) {
                genexptype* original = objdata[found->second];
                const std::string old = g->name;
                std::string renamed;
                // A suffixed name may be taken already: count on until it is not.
                do {
                    // With dupcount at 0 and three genes named A, gene 2 stays A, gene 1 becomes
                    // A_Dup1 and gene 0 becomes A_Dup2. Had gene 0 been called A_Dup1 instead, it
                    // would match gene 1's new name and become A_Dup1_Dup1.
                    ++original->dupcount;
                    // The holder of the name counts as the first occurrence, hence dupcount + 1 in
                    // the text. Declining ends the questions but not the renaming.
                    if (reporting && !yesno(0,
                                            "Found occurence nr. %u of\n'%s',\nappending '_Dup%u'.\n\nContinue "
                                            "reporting duplicates?",
                                            original->dupcount + 1, old.c_str(), original->dupcount))
                        reporting = false;
                    renamed = kv_format("%s_Dup%u", old.c_str(), original->dupcount);
                } while (seen.count(renamed));
                char* text = kv_strdup(renamed.c_str());
                // Thrown by hand to reach the same handler as a failure inside the map or a
                // string. The old name is still in place at this point.
                if (!text)
                    throw std::bad_alloc();
                // This text is not yet a key, since g is entered only below; the matching key
                // views the name of the original gene.
                releasegenepart(g->name);
                g->name = text;
            }
            seen.emplace(g->name, o);
        }
    } catch (const std::bad_alloc&) {
        // Genes renamed so far keep their new names, the rest keep their old ones, and the caller
        // carries on with the preparation.
        message(0, "Out of memory.");
    }
    cwritef(LOGBLACK, "\rdone.              \n");
}

// ---- Preparation -----------------------------------------------------------------------

void chipinstance::prepareinstance(population* pop, char reloading)
{
    // Two exits set preparationrefused and skip everything after them: one when a display table
    // cannot be allocated, one when makeinstwrkdata fails.
    const uint32_t genes = NBROBJ, d = nbrmeasures;
    namedclustersok = 0;
    grindishown = nullptr;
    cwritef(LOGBLACK, "Preparing the data...");

    nbrattribtypes = 0;
    // The list of types ends at the first zero entry. The row limit is tested before
    // gspheadershown is read, and the count later sizes the raw data window.
    for (uint32_t i = 0; i < MAXMEASURES && attribtype[i]; ++i)
        if (i < MAXATTRIBROWS && gspheadershown[i])
            ++nbrattribtypes;

    stampsize = 4 * genes + 8;
    freealltemps();

    // A re-preparation replaces arrays the views may be drawing from.
    std::unique_lock<std::recursive_mutex> drawing(MMIlock);
    remake(graphgidsize, genes, 8);
    remake(graphgidsize2, genes, 8);
    remake(graphgidsizeclo, genes, 8);
    remake(graphgidsize2clo, genes, 8);
    remake(ofv, genes, 12);
    remake(outgroups, genes, 16);
    remake(valcol, genes, sizeof(long));
    remake(valcol2, genes, sizeof(int));
    remake(pts, genes, 4);
    remakearray(genescreenpos, genes);
    remakearray(grselgrpobjs, genes);
    remakearray(graphobj2mark, genes);
    // The views index these by gene: without them the data cannot be shown.
    const void* const tables[] = {graphgidsize, graphgidsize2, graphgidsizeclo, graphgidsize2clo, ofv, outgroups,
                                  valcol, valcol2, pts, genescreenpos, grselgrpobjs, graphobj2mark};
    // The earlier tables are already freed here, so a refusal cannot fall back on them. Returning
    // also releases the lock through its destructor.
    for (const void* t : tables)
        if (!t) {
            message(0, "Can't allocate the display tables of %u genes.", genes);
            preparationrefused = true;
            return;
        }
    // Released before the duplicate check and the principal axes, so drawing is not held up while
    // a question waits for its answer.
    drawing.unlock();
    selectedgene = -1;

    if (genes >= 2)
        checkduplicatenames();

    // A requested seed is used once: the flag is cleared so that a later preparation does not
    // restart the same random sequence.
    if (dosetrunseed) {
        dosetrunseed = 0;
        lsrand2(long(runseed2set));
    }
    // Must follow the reseeding above, so that the seed recorded here and in the population
    // belongs to this run.
    runseed = randseed2();
    if (pop)
        pop->runseed = int32_t(runseed);

    // Principal axes and the extremes of the values and coordinates.
    float vmax = -3.4028234663852886e38f, vmin = 1e30f;
    float pmax = -3.4028234663852886e38f, pmin = 1e30f;
    bool pcaok = false;
    if (!classmarker) {
        // Has to run before the loop below, which reads the coordinates it leaves in pcadata.
        pcaok = calculatePCA(nullptr) != 0;
        showpca = pcaok ? 1 : 0;
        for (uint32_t o = 0; o < genes; ++o) {
            const genexptype* g = objdata[o];
            // A gene without data adds nothing to the extremes, and missing values are left out
            // because the marker would otherwise count as a measurement.
            for (uint32_t j = 0; j < d && g->data; ++j)
                if (g->data[j] != MISSINGVALUE) {
                    vmax = std::max(vmax, g->data[j]);
                    vmin = std::min(vmin, g->data[j]);
                }
            for (uint32_t j = 0; pcaok && j < d && g->pcadata; ++j) {
                pmax = std::max(pmax, g->pcadata[j]);
                pmin = std::min(pmin, g->pcadata[j]);
            }
        }
    } else {
        showpca = 0;
    }
    datamax = vmax, datamin = vmin;
    pcamax = pmax, pcamin = pmin;
    pixelmap(datamin, datamax, datascalex, dataoffsetx);
    pixelmap(pcamin, pcamax, pcascalex, pcaoffsetx);

    colorbyvalue = 0;
    graphcomparewiththis = nullptr;
    simplepoints = 1;

    // Colour scales; data that are all 0 saturate at 1.
    float amax = datamax >= std::fabs(datamin) ? datamax : std::fabs(datamin);
    // When no value was seen, datamin is still 1e30 and amax becomes 1e30, so the second test
    // brings that case to 1 as well.
    if (!(amax > 0.0f) || amax >= 1e30f)
        amax = 1.0f;
    heatmaxvalue = 0.5f * 6.5f * amax;
    // The 5 percent margin keeps scaled values below 1: for amax = 4 the factor is 1 / 4.2, and 4
    // maps to about 0.95.
    maxvalue = 1.0f / (amax + 0.05f * amax);
    locmaxvalue = chomaxvalue = maxvalue;

    listisup = 0;
    grgroupshown = nullptr;
    drawallgenes = genes < 3000 ? 1 : 0;
    // Weights that came with the data are kept; otherwise each gene counts equally.
    if (!dataweighted)
        for (uint32_t o = 0; o < genes; ++o)
            objdata[o]->weight = 1.0f;

    cwritef(LOGBLACK, "\n");
    paramdescription();
    cwritef(LOGBLACK, "\n");
    grselgrpsize = 0;
    drawtaskcurves = 0;

    thetaskgraph[0] = new TaskCurves(1, 300, 140, 3, 0, 0, 0xC00000, "Cost Function", 0, 0, "", 0);
    thetaskgraph[1] = new TaskCurves(3, 300, 140, 3, 0, 140, 0xC000, "Population Best / Average / Worst", 0, 0, "", 0);
    thetaskgraph[2] = new TaskCurves(2, 300, 140, 3, 0, 280, 0xC0, "Current Age / Max", 0, 1, "", 0);

    replace(thehull3D, new ConvexHull3D(int(genes), int(std::max(gspnofclasses + 3, nbrofkmeans)), nullptr, 0));
    replace(thehull, new ConvexHull);

    replace(colscheme, new ColorScheme(this, pop));
    if (nbrgsp > 0) {
        // Genes that no classification row mentions stay at -1. If several rows name the same
        // gene, the last one read wins.
        std::vector<int32_t> classes(genes ? genes : 1, -1);
        for (uint32_t r = 0; r < nbrgsp && r < MAXOBJDATA; ++r) {
            const gspclasstype& c = gspclassif[r];
            // The sign is tested before the conversion, since a negative index would turn into a
            // huge unsigned one.
            if (c.geneindex >= 0 && uint32_t(c.geneindex) < genes)
                classes[uint32_t(c.geneindex)] = c.classnr;
        }
        colscheme->AddOneColorScheme(classes.data(), genes, "GeneSpring", gspgnames, 0);
    }

    cwritef(LOGEMPHASIS, "%u items.\n", genes);
    // Sizes shrink as the data grow but stay at least 1: 12 measures give a width of 4 and 100
    // give 1, while 400 genes give a height of 2.
    GENEGRWID = d < 5 ? 10 : d < 10 ? 7 : d < 20 ? 4 : d < 50 ? 3 : d < 100 ? 2 : 1;
    GENEGRHEI = genes < 400 ? 3 : genes < 1200 ? 2 : 1;

    nounknownvalues = 1;
    for (uint32_t o = 0; o < genes && nounknownvalues; ++o) {
        const genexptype* g = objdata[o];
        // Values as read are preferred, with the working data as fallback, and the search ends at
        // the first missing value.
        const float* v = g->origdata ? g->origdata : g->data;
        for (uint32_t j = 0; v && j < d; ++j)
            if (v[j] == MISSINGVALUE) {
                nounknownvalues = 0;
                break;
            }
    }
    if (nounknownvalues)
        cwritef(LOGDARKGREEN, "No N/A value in the data.\n");
    else
        cwritef(0x10000FF, "N/A value(s) present in the data.\n");

    if (reloading == 0 && genes >= 2) {
        // Values as read when the first gene has them; the extremes start
        // at the first present value.
        const bool asread = objdata[0]->origdata != nullptr;
        bool any = false;
        float lo = 0.0f, hi = 0.0f;
        for (uint32_t o = 0; o < genes; ++o) {
            const float* v = asread ? objdata[o]->origdata : objdata[o]->data;
            for (uint32_t j = 0; v && j < d; ++j) {
                if (v[j] == MISSINGVALUE)
                    continue;
                // The flag lets the first present value set both ends, so the starting zeros do
                // not count as data. With no value at all, 0 and 0 are reported.
                lo = any ? std::min(lo, v[j]) : v[j];
                hi = any ? std::max(hi, v[j]) : v[j];
                any = true;
            }
        }
        cwritef(LOGBLACK, "Extreme original data are %g and %g.\n", double(lo), double(hi));
    }

    // No gene-to-gene distance matrix is held.
    if (!makeinstwrkdata(genes)) {
        preparationrefused = true;
        return;
    }
    nbrgetdist = 0;
    PRTALLGENS = 1;
    if (!thegraphcomperator)
        thegraphcomperator = new GraphComperator(int(genes));

    const std::pair<int, uint32_t> colours[] = {{0, 0x0080FF},  {1, 0xC04080},  {2, 0x007F00},
                                                 {3, 0xB0B000},  {5, 0xA00000},  {10, 0x00D000},
                                                 {11, 0x12F590}, {13, 0xF08045}, {14, 0xAD0051}};
    for (const auto& [entry, colour] : colours)
        bgipalette[entry] = colour;

    // Defaults that takesize overwrites further down, so they have to be set before it runs.
    winsizewclo = winsizehclo = 300;
    winsizewclcmp = winsizehclcmp = 800;

    modeclo = 1;
    index1clo = -1;
    index2clo = 1;
    nofshownclo = 1;
    selobjclo = -1;
    // Also enters the scroll range of scrollbarleft below, so it must be set before that bar is
    // built.
    heatrowheight = classmarker ? 9 : 3;
    showpoints = showhulls = showclustersize = firstdisplay = 1;
    // The axes are offered only when they were computed for every gene.
    bool allcoordinates = true;
    for (uint32_t o = 0; o < genes && allcoordinates; ++o)
        allcoordinates = objdata[o]->pcadata != nullptr;
    // Replaces the earlier setting of showpca, which depended on the result of calculatePCA alone.
    showpca = !classmarker && pcaok && allcoordinates ? 1 : 0;
    showunass = 1;
    showlines = showcenters = showvariances = showvalactivities = 0;
    selectx = 0;
    selecty = 1;
    // With two measures there is no third column to show, so the z axis repeats index 1.
    selectz = d > 2 ? 2 : 1;
    mode2d = 0;
    dscreen = 600.0f;
    perspec = 1.0f;
    deltax = deltay = 0.0f;
    teta1 = 3.1415927f;
    teta2 = teta3 = 0.0f;
    stripmovevisible = 0;
    stripdragmode = stripdragged = 0;
    biggraphmode = 1;

    {
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        // Window sizes: the defaults stand for windows that report none.
        const auto takesize = [](char window, int16_t& width, int16_t& height) {
            int w = 0, h = 0;
            // Both sizes start at 0, so a window that fills in nothing leaves its default
            // untouched.
            getwinhw(window, &w, &h);
            if (w > 0 && h > 0)
                width = int16_t(w), height = int16_t(h);
        };
        winsizeh = 730;
        winsizew = 600;
        takesize(0, winsizew, winsizeh);
        takesize(1, winsizewclo, winsizehclo);
        takesize(4, winsizewclcmp, winsizehclcmp);
        int w = 0, h = 0;
        // Read again without defaults: a width or height of 0 here means that a stored fraction
        // has nothing to apply to.
        getwinhw(0, &w, &h);

        const clusterprefs* prefs = kspreferences ? kspreferences() : nullptr;
        // The preference is a fraction of the window width: 0.25 of 1000 gives 250, while 0.1
        // gives 100 and is raised to the minimum of 136.
        horzframepos = prefs && w != 0 ? int32_t(prefs->prclhorzsep * float(w)) : 136;
        horzframepos = std::max(horzframepos, int32_t(136));
        // Half of the height below the top 120 pixels: 730 gives 305 + 120 = 425. It serves as
        // both default and minimum.
        const int32_t vdefault = ((int32_t(winsizeh) - 120) >> 1) + 120;
        vertframepos = prefs && h != 0 ? int32_t(prefs->prclvertsep * float(h)) : vdefault;
        vertframepos = std::max(vertframepos, vdefault);
        profilepanelmode = 0;
        profilepaneltop = vertframepos;

        // Header and footer come first because the scroll bar and the table below are laid out
        // from their heights.
        replace(gheader, new GraphHeader(winsizew));
        replace(gfooter, new GraphFooter(winsizew));
        const int fh = gfooter->GetHeight();
        const int clusterrows = int(noisetype ? nbrofkmeans + 1 : nbrofkmeans);
        // The range covers 26 pixels per cluster row plus the gene rows: 10 clusters and 1000
        // genes of height 3 give 260 + 3000 + 10 = 3270.
        replace(scrollbarleft, new BHHScrollBar(horzframepos - 16, gheader->GetHeight(), horzframepos,
                                                winsizeh - fh, clusterrows * 26 + int(genes) * heatrowheight + 10));
        scrollbarleft->SetIncrement(50);
        replace(genetable, new BHKSTable(6, 125, 141, winsizew, winsizeh));
        // Fills the area right of and below the two separators, with a gap of 5 pixels, and stops
        // above the footer.
        genetable->Resize(horzframepos + 5, vertframepos + 5, winsizew - (horzframepos + 5),
                          winsizeh - (vertframepos + 5) - fh);
        replace(rawwin, new RawWindow(int(nbrattribtypes)));
        rawwin->table.SetNofLines(int(d));
        // Class marker data have no mean profile, so one left from an earlier data set is dropped.
        if (classmarker)
            freeglobalmean();
        else
            makeglobalmean(genes);
        cwritef(LOGBLACK, "Data ready.\n");
    }

    if (logtext)
        logtext->SetCanPaint(1);
    rawwin->table.CalcSeparator(1);
    replace(dbptr, new BHAnnotDB(exefilename.c_str(), int(genes)));
    replace(treewin, new ExpTreeWindow(5));
    replace(noteswin, new ProjectNotesWin(7));
    // The previous notes window was deleted by replace, so the application must be given the new
    // pointer.
    if (thisapplication)
        thisapplication->setnoteswin(noteswin);

    // ksgpath takes precedence over ksppath; with both empty no tree is opened.
    const std::string& project = !ksgpath.empty() ? ksgpath : ksppath;
    if (!project.empty()) {
        cwritef(0x100007F, "Opening Tree %s\n", project.c_str());
        // The file is opened and closed here, and the tree window only reads from it. A failed
        // open is reported without refusing the preparation.
        if (FILE* f = fopen(project.c_str(), "r")) {
            treewin->ProcessOpenTreeFromFile(f);
            fclose(f);
        } else {
            message(0, "Can't open the experiment tree of\n%s.", project.c_str());
        }
    }

    prereloadlogfirst = logfirst;
    prereloadmean0norm = mean0norm;
    prereloadmean1norm = mean1norm;

    if (thisapplication)
        thisapplication->checknewnetversion();
    // Reached only when neither refusal exit was taken.
    macApp->EndOfPrepareInstance();
}

// ---- Display reset ----------------------------------------------------------------------

bool chipinstance::MMIreset(char flag, population* pop)
{
    if (!flag)
        return true;
    // Null without a population, or when its best copy is of another type; the loop condition then
    // skips the clearing.
    chipindi* best = pop ? dynamic_cast<chipindi*>(pop->bestcopy) : nullptr;
    for (int w = 0; w <= 4 && best; ++w)
        best->CoolClear(2000, 2000, w);

    selectgrdevice(4);
    if (thegraphcomperator) {
        thegraphcomperator->ResizeFrameTo(winsizewclcmp, winsizehclcmp, 0);
        thegraphcomperator->repaint = 1;
    }
    int w = 0, h = 0;
    getwinhw(2, &w, &h);
    if (rawwin)
        rawwin->Resize(w, h);
    getwinhw(6, &w, &h);
    if (logtext)
        logtext->Resize(1, 0, w, h);
    repaint();

    getwinhw(3, &w, &h);
    // The first pointer stands for all three, which prepareinstance creates together.
    if (thetaskgraph[0]) {
        selectgrdevice(3);
        // Stacks the graphs in thirds: a height of 420 puts them at 0, 140 and 280, each 140 high.
        thetaskgraph[2]->SetPosition(0, 2 * h / 3);
        thetaskgraph[1]->SetPosition(0, h / 3);
        for (TaskCurves* t : thetaskgraph)
            t->ResizeTo(w, h / 3);
        // Painting waits until each graph has its new place and size.
        for (TaskCurves* t : thetaskgraph)
            t->PaintAllCurves(0);
        repaint();
    }
    nbrinit = nbrmutate = nbrcross = 0;

    replace(infowin, new BHKSTabControl(8, classmarker ? 1 : 2, 0, 0, 400, 280));
    // The control is new, so it has to be attached to the instance and population again; the same
    // holds for the search window.
    infowin->AttachInstance(this, pop);
    replace(searchwin, new BHKSTabControlSearch(9, 3, 0, 0, 600, 600));
    searchwin->AttachInstance(this, pop);
    return true;
}
