// What the mixture hands to the log and the exports: its description, the
// developer menu, the per-gene records and the direct save. Under the
// distance criterion each is the clustering's own, except the developer menu
// and the direct save, which serve both. Its drawing is the views' own
// (views/mixtureview.cpp).
#include "model/mixture/ks2indi.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "model/data/dataset.h"
#include "model/distance/distance.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/mixture/ks2model.h"
#include "model/project/ksgproject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// ---- Description -----------------------------------------------------------------------

void ks2indi::fulltextdisplay()
{
    fulltextdisplay(nullptr);
}

// Builds one log line per cluster and falls back to the clustering's own text under the distance
// criterion. The names array may be null, and so may a single entry; either way the cluster is
// shown as Grp with its number.
void ks2indi::fulltextdisplay(char** names)
{
    if (!gmixcost) {
        chipindi::fulltextdisplay(names);
        return;
    }
    costf();
    if (noisetype)
        cwritef(loglevel::note, "Noise weight %f.\n", noiseweight);
    cwritef(loglevel::note, "Variances (scalefactor %g):\n", scalefactor);
    const uint32_t d = nbrmeasures;
    std::string text;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        ks2info& c = ginfoat(p);
        const group& g = groupat(p);
        // Variances are computed on demand, so a cluster whose varvalid is already set costs
        // nothing here. This must come before the pointers below are read.
        if (!c.varvalid)
            c.getvariance();
        // Names are looked up by cluster number, not by the loop position p, which is only an
        // index into the current clusters.
        const char* name = names ? names[g.grpnumber] : nullptr;
        text = name ? kv_format("  %s of %u, weight %f:", name, g.grpsize, c.weight)
                    : kv_format("  Grp%u of %u, weight %f:", g.grpnumber, g.grpsize, c.weight);
        // Without gmixfast the EM variances are printed; with it, the cluster's own variances.
        // With both gmixfast and gmixcorr the pointer stays null, which leads to the covariance
        // matrix, or to the heading alone if the cluster has none.
        const float* values = !gmixfast ? c.emvariances : !gmixcorr ? c.variances : nullptr;
        if (values) {
            for (uint32_t j = 0; j < d; ++j)
                text += kv_format(" %.4g", double(values[j]));
        } else if (c.covariance) {
            text += "\n";
            for (uint32_t j = 0; j < d; ++j) {
                for (uint32_t k = 0; k < d; ++k)
                    text += kv_format(" %.4g", c.covariance[j][k]);
                text += "\n";
            }
        }
        text += "\n";
        // The text goes through %s because a cluster name may contain a percent sign, which would
        // otherwise be read as a format.
        cwritef(loglevel::note, "%s", text.c_str());
    }
}

// ---- Developer menu --------------------------------------------------------------------

namespace {

// The position of an entry is its choice number in the switch of userfunc, so inserting or
// reordering entries means renumbering the cases and QUITITEM.
const char* const menuitems[] = {
    "Gaussian Mixture variances", "Multiply noise density on next load", "Graph compare with this",
    "Graph do not compare",       "Clip main graph",                     "Unclip main graph",
    "Kestrivale1 user function",  "Quit",
};
constexpr int QUITITEM = 7;

// Sets the clipping rectangle on device 0, then reads it back, so the log shows what the device
// holds rather than what was asked for.
void clipmain(int x1, int y1, int x2, int y2)
{
    selectgrdevice(0);
    setgrclipping(x1, y1, x2, y2);
    int a = 0, b = 0, c = 0, d = 0;
    const int result = getgrclipping(&a, &b, &c, &d);
    cwritef(loglevel::note, "Clipping (%d): %d, %d, %d, %d.\n", result, a, b, c, d);
}

} // namespace

int ks2indi::userfunc()
{
    // A relaxed load is enough, since the count is only logged and orders no other memory access.
    cwritef(loglevel::note, "%u getdists\n", unsigned(nbrgetdist.load(std::memory_order_relaxed)));
    menulist list = newmenu("Kestrivale2", "User menu");
    if (!list)
        return 0;
    for (uint16_t i = 0; i <= QUITITEM; ++i)
        pushonemenu(list, i, menuitems[i]);
    for (;;) {
        const int choice = menu(list);
        // A negative choice ends the menu just as Quit does. Leaving the loop, rather than
        // returning, lets the list be freed.
        if (choice < 0 || choice >= QUITITEM)
            break;
        switch (choice) {
        case 0:
            if (nbrobj)
                fulltextdisplay();
            break;
        case 1: {
            char answer[64] = {};
            // A cancelled or empty answer, or a typed 0, keeps the present factor. A new one
            // replaces it instead of compounding: entering 2 twice leaves 2, not 4.
            if (gettextcb("Multiplication factor:", answer, sizeof answer) && answer[0]) {
                double factor = 0;
                if (!readtypednumber(answer, &factor))
                    message(0, "Not a valid value");
                else if (factor != 0.0)
                    noisepmultiple = factor;
            }
            break;
        }
        case 2: {
            // The thread's comparison copy (the last spare); without a thread,
            // this solution itself.
            individual* copy = extraindi(extraindisperoperator() - 1);
            // Copying gives the comparison its own solution, apart from this one; the test against
            // this avoids assigning the solution to itself when it is that spare.
            if (copy && copy != this)
                *copy = *this;
            windowhooks().comparewith(copy ? copy : this);
            break;
        }
        case 3: windowhooks().comparewith(nullptr); break;
        case 4: clipmain(100, 100, 400, 400); break;
        case 5: clipmain(0, 0, 0, 0); break;
        case 6: chipindi::userfunc(); break;
        default: break;
        }
    }
    freemenu(list);
    return 0;
}

// ---- Per-gene records ------------------------------------------------------------------

void ks2indi::getgenesolutiondata(genesoldatatype* rec, unsigned long gene)
{
    if (!gmixcost) {
        chipindi::getgenesolutiondata(rec, gene);
        return;
    }
    const genexptype* g = objdata[gene];
    rec->name = g->name;
    rec->description = g->description;
    // No evaluation is started here: these fields show whatever objownp and bestalt last held for
    // the gene.
    rec->indist = objownp[gene];
    rec->outdist = bestalt[gene].dist;
    rec->fit = confidence(uint32_t(gene));
    rec->closest = bestalt[gene].grp;
}

void ks2indi::getallgenesolutiondata(genesoldatatype* recs)
{
    if (!gmixcost) {
        chipindi::getallgenesolutiondata(recs);
        return;
    }
    // The array is indexed by gene and needs room for nbrobj records. The noise cluster has number
    // groupslots, so its genes are skipped and their records keep what the caller put there.
    for (uint32_t i = 0; i < nbrobj; ++i)
        if (objgroup[i] < groupslots)
            getgenesolutiondata(&recs[i], i);
}

// ---- Direct save -----------------------------------------------------------------------

bool ks2indi::savesolutiondirect()
{
    const chipinstance* ci = chipinst();
    // Without a project path nothing is written here, yet the result is true. It is also true
    // after a failed save, so callers cannot take it as proof that a file exists.
    if (!ci || ci->ksgpath.empty()) {
        beforesavesolution();
        return true;
    }
    // The project is written beside the old one, which it replaces only
    // when complete.
    const std::string path = ci->ksgpath;
    SafeFile file;
    FILE* f = file.open(path.c_str());
    // The order matters: nothing is written without an open file, and the old project is replaced
    // only after saveksgsolution returns 0. A failed commit counts as a failed save.
    const bool saved = f && saveksgsolution(path.c_str(), f) == 0 && file.commit();
    if (!saved)
        file.abandon();
    if (saved) {
        // Marked only after the commit, so a failed save does not make the solution count as
        // saved.
        marksaved();
        cwritef(LOGPROJECT, "Data saved as Kestrivale Clustering Project.\n");
        message(0, "Project %s saved", path.c_str());
    }
    else
        message(0, "Error while saving %s", path.c_str());
    return true;
}
