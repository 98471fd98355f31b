// Turning a freshly read data set into a ready clustering problem: unique
// gene names, the run seed, principal axes, scales and extremes for the
// views, the per-gene tables of the distances and the global mean profile,
// with the cluster window's objects made at each step by the window hooks;
// and the display reset that follows it on the main task.
#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/hooks/windowhooks.h"
#include "model/project/ksgproject.h"
#include "model/instance/chipinstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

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
    const float range = hi - lo;
    scale = 580.0f / (range > 0.0f ? range : 1.0f);
    offset = 10.0f + (-lo) * scale;
}

} // namespace

// ---- Duplicate gene names ---------------------------------------------------------------

void chipinstance::checkduplicatenames()
{
    const uint32_t genes = NBROBJ;
    cwritef(loglevel::note, "Checking for duplicate ORF names...\n");
    // The names met so far (later genes first) and the gene that holds each.
    std::unordered_map<std::string_view, uint32_t> seen;
    try {
        seen.reserve(genes);
        seen.emplace(objdata[genes - 1]->name, genes - 1);
        bool reporting = true;
        uint32_t visit = 0;
        for (uint32_t o = genes - 1; o-- > 0;) {
            if (stoppending())
                break;
            if (++visit % 1000 == 0)
                cwritef(loglevel::note, "\r%u/%u", visit, genes);
            genexptype* g = objdata[o];
            auto found = seen.find(g->name);
            if (found != seen.end()) {
                genexptype* original = objdata[found->second];
                const std::string old = g->name;
                std::string renamed;
                // A suffixed name may be taken already: count on until it is not.
                do {
                    ++original->dupcount;
                    if (reporting && !yesno(0,
                                            "Found occurrence nr. %u of\n'%s',\nappending '_Dup%u'.\n\nContinue "
                                            "reporting duplicates?",
                                            original->dupcount + 1, old.c_str(), original->dupcount))
                        reporting = false;
                    renamed = kv_format("%s_Dup%u", old.c_str(), original->dupcount);
                } while (seen.count(renamed));
                char* text = kv_strdup(renamed.c_str());
                if (!text)
                    throw std::bad_alloc();
                releasegenepart(g->name);
                g->name = text;
            }
            seen.emplace(g->name, o);
        }
    } catch (const std::bad_alloc&) {
        // The load goes on with the names checked so far; the caller learns
        // that memory ran out.
        kv_memoryranout = true;
        message(0, "Out of memory.");
    }
    cwritef(loglevel::note, "\rdone.              \n");
}

// ---- Preparation -----------------------------------------------------------------------

namespace {

// The principal axes, and the extremes of the values and of the
// coordinates with their pixel maps; whether the axes were computed.
bool dataranges(chipinstance& ci, uint32_t genes, uint32_t d)
{
    float vmax = -3.4028234663852886e38f, vmin = 1e30f;
    float pmax = -3.4028234663852886e38f, pmin = 1e30f;
    bool pcaok = false;
    if (!classmarker) {
        pcaok = ci.calculatePCA(nullptr) != 0;
        ci.showpca = pcaok ? 1 : 0;
        for (uint32_t o = 0; o < genes; ++o) {
            const genexptype* g = objdata[o];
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
        ci.showpca = 0;
    }
    ci.datamax = vmax, ci.datamin = vmin;
    ci.pcamax = pmax, ci.pcamin = pmin;
    pixelmap(ci.datamin, ci.datamax, ci.datascalex, ci.dataoffsetx);
    pixelmap(ci.pcamin, ci.pcamax, ci.pcascalex, ci.pcaoffsetx);
    return pcaok;
}

// Colour scales; data that are all 0 saturate at 1.
void colourscales(chipinstance& ci)
{
    float amax = ci.datamax >= std::fabs(ci.datamin) ? ci.datamax : std::fabs(ci.datamin);
    if (!(amax > 0.0f) || amax >= 1e30f)
        amax = 1.0f;
    ci.heatmaxvalue = 0.5f * 6.5f * amax;
    ci.maxvalue = 1.0f / (amax + 0.05f * amax);
    ci.locmaxvalue = ci.chomaxvalue = ci.maxvalue;
}

// Whether any value is missing, said in the log.
void findunknownvalues(uint32_t genes, uint32_t d)
{
    nounknownvalues = 1;
    for (uint32_t o = 0; o < genes && nounknownvalues; ++o) {
        const genexptype* g = objdata[o];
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
        cwritef(loglevel::error, "N/A value(s) present in the data.\n");
}

// The extremes of the values as read when the first gene has them; the
// extremes start at the first present value.
void reportextremes(uint32_t genes, uint32_t d)
{
    const bool asread = objdata[0]->origdata != nullptr;
    bool any = false;
    float lo = 0.0f, hi = 0.0f;
    for (uint32_t o = 0; o < genes; ++o) {
        const float* v = asread ? objdata[o]->origdata : objdata[o]->data;
        for (uint32_t j = 0; v && j < d; ++j) {
            if (v[j] == MISSINGVALUE)
                continue;
            lo = any ? std::min(lo, v[j]) : v[j];
            hi = any ? std::max(hi, v[j]) : v[j];
            any = true;
        }
    }
    cwritef(loglevel::note, "Extreme original data are %g and %g.\n", double(lo), double(hi));
}

// The views' settings of a newly prepared data set, then the user's
// preferences over them.
void viewdefaults(chipinstance& ci, uint32_t genes, uint32_t d, bool pcaok)
{
    ci.modeclo = 1;
    ci.index1clo = -1;
    ci.index2clo = 1;
    ci.nofshownclo = 1;
    ci.selobjclo = -1;
    ci.heatrowheight = classmarker ? 9 : 3;
    ci.showpoints = ci.showhulls = ci.showclustersize = ci.firstdisplay = 1;
    // The axes are offered only when they were computed for every gene.
    bool allcoordinates = true;
    for (uint32_t o = 0; o < genes && allcoordinates; ++o)
        allcoordinates = objdata[o]->pcadata != nullptr;
    ci.showpca = !classmarker && pcaok && allcoordinates ? 1 : 0;
    ci.showunass = 1;
    ci.showlines = ci.showcenters = ci.showvariances = ci.showvalactivities = 0;
    ci.selectx = 0;
    ci.selecty = 1;
    ci.selectz = d > 2 ? 2 : 1;
    ci.mode2d = DISPLAYHEAT;
    ci.dscreen = 600.0f;
    ci.perspec = 1.0f;
    ci.deltax = ci.deltay = 0.0f;
    ci.teta1 = 3.1415927f;
    ci.teta2 = ci.teta3 = 0.0f;
    // What the user chose in the preferences outlives the defaults above.
    preferencehooks().applyto(ci);
    ci.stripmovevisible = 0;
    ci.stripdragmode = ci.stripdragged = 0;
    ci.biggraphmode = SCALENORM;
}

} // namespace

void chipinstance::prepareinstance(population* pop, char reloading)
{
    const uint32_t genes = NBROBJ, d = nbrmeasures;
    namedclustersok = 0;
    WindowHooks& windows = windowhooks();
    windows.preparestart(*this);
    cwritef(loglevel::note, "Preparing the data...");

    stampsize = 4 * genes + 8;
    freealltemps();

    // A re-preparation replaces arrays the views may be drawing from.
    std::unique_lock<std::recursive_mutex> drawing(MMIlock);
    // The views index these by gene: without them the data cannot be shown.
    const bool tables = windows.makedisplaytables(genes);
    remakearray(genescreenpos, genes);
    if (!tables || !genescreenpos) {
        message(0, "Can't allocate the display tables of %u genes.", genes);
        preparationrefused = true;
        return;
    }
    drawing.unlock();
    selectedgene = -1;

    if (genes >= 2)
        checkduplicatenames();

    if (dosetrunseed) {
        dosetrunseed = 0;
        lsrand2(long(runseed2set));
    }
    runseed = randseed2();
    if (pop)
        pop->runseed = int32_t(runseed);

    const bool pcaok = dataranges(*this, genes, d);

    colorbyvalue = 0;
    simplepoints = 1;

    colourscales(*this);

    listisup = 0;
    drawallgenes = genes < 3000 ? 1 : 0;
    if (!dataweighted)
        for (uint32_t o = 0; o < genes; ++o)
            objdata[o]->weight = 1.0f;

    cwritef(loglevel::note, "\n");
    paramdescription();
    cwritef(loglevel::note, "\n");
    windows.makegraphs(*this, pop);
    schemesections().prepared(genes);

    cwritef(LOGEMPHASIS, "%u items.\n", genes);
    GENEGRWID = d < 5 ? 10 : d < 10 ? 7 : d < 20 ? 4 : d < 50 ? 3 : d < 100 ? 2 : 1;
    GENEGRHEI = genes < 400 ? 3 : genes < 1200 ? 2 : 1;

    findunknownvalues(genes, d);

    if (reloading == 0 && genes >= 2)
        reportextremes(genes, d);

    // No gene-to-gene distance matrix is held.
    if (!makeinstwrkdata(genes)) {
        preparationrefused = true;
        return;
    }
    nbrgetdist = 0;
    PRTALLGENS = 1;
    windows.makecomparator(genes);
    comparatorsections().prepared(genes);

    const std::pair<int, uint32_t> colours[] = {{0, 0x0080FF},  {1, 0xC04080},  {2, 0x007F00},
                                                 {3, 0xB0B000},  {5, 0xA00000},  {10, 0x00D000},
                                                 {11, 0x12F590}, {13, 0xF08045}, {14, 0xAD0051}};
    for (const auto& [entry, colour] : colours)
        bgipalette[entry] = colour;

    viewdefaults(*this, genes, d, pcaok);

    {
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        windows.makeframe(*this);
        if (classmarker)
            freeglobalmean();
        else
            makeglobalmean(genes);
        cwritef(loglevel::note, "Data ready.\n");
    }

    windows.makepanes(*this);

    prereloadlogfirst = logfirst;
    prereloadmean0norm = mean0norm;
    prereloadmean1norm = mean1norm;

    if (thisapplication)
        thisapplication->checknewnetversion();
    macApp->EndOfPrepareInstance();
}

// ---- Display reset ----------------------------------------------------------------------

bool chipinstance::MMIreset(char flag, population* pop)
{
    if (!flag)
        return true;
    windowhooks().resetdisplay(*this, pop);
    nbrinit = nbrmutate = nbrcross = 0;
    windowhooks().attachpanels(*this, pop);
    return true;
}
