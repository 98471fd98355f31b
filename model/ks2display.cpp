// What the mixture hands to the log, the cluster window and the exports: its
// description, the developer menu, the per-gene records, the direct save,
// the gene colours, the gene table, the hover text and the progress curves.
// Under the distance criterion each is the clustering's own, except the
// developer menu, the direct save and the progress curves, which serve both.
#include "model/ks2indi.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/clocale.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "model/chipinstance.h"
#include "model/clusterwindow.h"
#include "model/dataset.h"
#include "model/distance.h"
#include "model/ks2model.h"
#include "model/ksgproject.h"
#include "views/clusterframe.h"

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

// Logs each cluster's size, weight and variances. names is indexed by grpnumber, not by the loop's
// position; without it, or where its entry is null, the cluster appears as Grp and its number.
void ks2indi::fulltextdisplay(char** names)
{
    if (!gmixcost) {
        chipindi::fulltextdisplay(names);
        return;
    }
    costf();
    if (noisetype == 1)
        cwritef(LOGBLACK, "Noise weight %f.\n", noiseweight);
    cwritef(LOGBLACK, "Variances (scalefactor %g):\n", scalefactor);
    const uint32_t d = nbrmeasures;
    std::string text;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        ks2info& c = ginfoat(p);
        const group& g = groupat(p);
        // Variances are computed on demand: a cluster whose varvalid is clear gets them here,
        // before its arrays are read.
        if (!c.varvalid)
            c.getvariance();
        const char* name = names ? names[g.grpnumber] : nullptr;
        text = name ? kv_format("  %s of %u, weight %f:", name, g.grpsize, c.weight)
                    : kv_format("  Grp%u of %u, weight %f:", g.grpnumber, g.grpsize, c.weight);
        // Without gmixfast the line shows emvariances; with it, variances, unless gmixcorr is set
        // too. That last case leaves values null and prints the covariance matrix, one row of d
        // numbers per line, if the cluster has one.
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
        // Passed through %s because a cluster name may hold a percent sign, which would otherwise
        // be read as a format.
        cwritef(LOGBLACK, "%s", text.c_str());
    }
}

// ---- Developer menu --------------------------------------------------------------------

namespace {

const char* const menuitems[] = {
    "Gaussian Mixture variances", "Multiply noise density on next load", "Graph compare with this",
    "Graph do not compare",       "Clip main graph",                     "Unclip main graph",
    "Kestrivale1 user function",  "Quit",
};
// The index of the last entry of menuitems. The loop that fills the menu and the test that leaves
// it both use it, so a new item needs the array, this constant and the switch changed together.
constexpr int QUITITEM = 7;

void clipmain(int x1, int y1, int x2, int y2)
{
    selectgrdevice(0);
    setgrclipping(x1, y1, x2, y2);
    int a = 0, b = 0, c = 0, d = 0;
    const int result = getgrclipping(&a, &b, &c, &d);
    cwritef(LOGBLACK, "Clipping (%d): %d, %d, %d, %d.\n", result, a, b, c, d);
}

} // namespace

// Runs the menu until Quit is chosen or menu returns a negative number, so several items can be
// used in one visit.
int ks2indi::userfunc()
{
    cwritef(LOGBLACK, "%u getdists\n", unsigned(nbrgetdist.load(std::memory_order_relaxed)));
    menulist list = newmenu("Kestrivale2", "User menu");
    if (!list)
        return 0;
    for (uint16_t i = 0; i <= QUITITEM; ++i)
        pushonemenu(list, i, menuitems[i]);
    for (;;) {
        const int choice = menu(list);
        if (choice < 0 || choice >= QUITITEM)
            break;
        switch (choice) {
        case 0:
            if (nbrobj)
                fulltextdisplay();
            break;
        case 1: {
            char answer[64] = {};
            if (gettextcb("Multiplication factor:", answer, sizeof answer) && answer[0]) {
                const double factor = c_strtod(answer, nullptr);
                // A factor of 0 is ignored and leaves noisepmultiple as it was.
                if (factor != 0.0)
                    noisepmultiple = factor;
            }
            break;
        }
        case 2: {
            // The thread's comparison copy (the last spare); without a thread,
            // this solution itself.
            individual* copy = extraindi(extraindisperoperator() - 1);
            if (copy && copy != this)
                *copy = *this;
            // setvalcolor compares this pointer with its own address, so the reference solution is
            // recognised by identity, not by content.
            graphcomparewiththis = copy ? copy : this;
            break;
        }
        case 3: graphcomparewiththis = nullptr; break;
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
    // The same pair of distances that filltable shows and setvalcolor turns into a colour. gene
    // indexes the arrays unchecked, so it must be below nbrobj.
    rec->indist = objownp[gene];
    rec->outdist = bestalt[gene].dist;
    rec->fit = confidence(uint32_t(gene));
    rec->closest = bestalt[gene].grp;
}

// ---- Direct save -----------------------------------------------------------------------

bool ks2indi::savesolutiondirect()
{
    // Without an instance or a project path there is no file to replace, and beforesavesolution
    // takes over. The result is true on all paths; the outcome of the write is told by the
    // message.
    const chipinstance* ci = chipinst();
    if (!ci || ci->ksgpath.empty()) {
        beforesavesolution();
        return true;
    }
    // The project is written beside the old one, which it replaces only
    // when complete.
    const std::string path = ci->ksgpath;
    SafeFile file;
    FILE* f = file.open(path.c_str());
    // The order matters: the chain writes only to an opened file and commits only after
    // saveksgsolution returned 0. A failure at any step leads to abandon.
    const bool saved = f && saveksgsolution(path.c_str(), f) == 0 && file.commit();
    if (!saved)
        file.abandon();
    if (saved) {
        cwritef(LOGPROJECT, "Data saved as Kestrivale Clustering Project.\n");
        message(0, "Project %s saved", path.c_str());
    }
    else
        message(0, "Error while saving %s", path.c_str());
    return true;
}

// ---- Views -----------------------------------------------------------------------------

void ks2indi::setvalcolor(long* colours, int* sizes)
{
    if (!gmixcost) {
        chipindi::setvalcolor(colours, sizes);
        return;
    }
    // The reference solution gets one colour for all its genes: 0x807F is what the ramp below
    // gives at t = 128.
    const bool reference = graphcomparewiththis == this;
    for (uint32_t o = 0; o < nbrobj; ++o) {
        if (reference) {
            colours[o] = 0x807F;
            sizes[o] = 32;
            continue;
        }
        // t grows as the own distance exceeds the alternative's. With own 3 and alt 1 it is 2 *
        // 255 / 4, cut to 127; with own 1 and alt 3 the quotient is negative and held to 0. A sum
        // that is not positive gives 0 without dividing.
        const double own = objownp[o], alt = bestalt[o].dist, sum = own + alt;
        // Held to 0..255: a gene better placed elsewhere must stay on the ramp.
        const int t = std::clamp(sum > 0.0 ? int((own - alt) * 255.0 / sum) : 0, 0, 255);
        colours[o] = long(t) * 256 + (255 - t);
        sizes[o] = ((255 - t) >> 3) + 16;
    }
}

void ks2indi::filltable(BHKSTable* table)
{
    if (!gmixcost) {
        chipindi::filltable(table);
        return;
    }
    if (!table)
        return;
    const group* shown = shownhere();
    if (!shown) {
        table->SetNofLines(0);
        return;
    }
    const uint32_t n = shown->grpsize;
    table->SetNofLines(int(n));
    table->selected = -1;
    genetableline* lines = table->NewLines(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t o = shown->slice[i];
        genetableline& l = lines[i];
        l.name = objdata[o]->name;
        l.description = objdata[o]->description;
        l.gene = o;
        // Without a valid solution the row keeps just the gene's identity, with zero distances, no
        // closest cluster and white.
        if (!valid) {
            l.in = l.out = 0.0;
            l.fit = 0.0f;
            l.closest = -1;
            l.colour = 0xFFFFFF;
            continue;
        }
        const uint32_t alt = bestalt[o].grp;
        l.in = objownp[o];
        l.out = bestalt[o].dist;
        l.fit = float(confidence(o));
        // Slot groupslots holds the unclassified genes, so an alternative at or past it is
        // reported as no cluster.
        l.closest = alt >= groupslots ? -1 : int32_t(alt);
        // Clusters take palette entries 0 to 14 in turn, so cluster 17 gets entry 2. Entry 15 is
        // kept for genes whose alternative is no cluster or has fewer than two members.
        const bool plain = alt >= groupslots || grouptab[alt].grpsize < 2;
        l.colour = bgipalette[plain ? 15 : alt % 15];
    }
}

void ks2indi::fillmousebanner(char* out, unsigned long gene, chipindi* other, size_t size)
{
    if (!gmixcost) {
        chipindi::fillmousebanner(out, gene, other, size);
        return;
    }
    if (!out || size == 0)
        return;
    // Emptied first, so a gene number out of range leaves an empty text.
    out[0] = 0;
    if (gene >= nbrobj)
        return;
    const char* name = objdata[gene]->name ? objdata[gene]->name : "";
    const uint32_t g = objgroup[gene];
    const group& grp = grouptab[g];
    if (!other) {
        if (g == groupslots)
            snprintf(out, size, " ORF %s \n UNCLASSIFIED \n (%u in all) ", name, grp.grpsize);
        else
            snprintf(out, size, " ORF %s \n Grp %u (size %u) ", name, g, grp.grpsize);
        return;
    }
    const ks2indi* x = dynamic_cast<const ks2indi*>(other);
    const double mine = objloglik ? objloglik[gene] : 0.0;
    // The other solution's value counts only when it is a mixture with likelihoods over the same
    // number of genes, which keeps gene in range there. Otherwise it is 0 and Diff repeats Val.
    const double theirs = x && x->objloglik && x->nbrobj == nbrobj ? x->objloglik[gene] : 0.0;
    const float* mean = g == groupslots ? nullptr : ginfo(g).mean.mean;
    const double cx = mean && nbrmeasures > 0 ? mean[0] : 0.0;
    const double cy = mean && nbrmeasures > 1 ? mean[1] : 0.0;
    snprintf(out, size, " Obj %u \n Val %g \n Diff %g \n Grp %u \n Cx=%g \n Cy=%g \n Size %u ", unsigned(gene), mine,
             mine - theirs, g, cx, cy, grp.grpsize);
}

void ks2indi::graphstatusdisplay(int n)
{
    individual::graphstatusdisplay(n);
    if (faststop() || !pop)
        return;
    if (pop->age < 2) {
        resethull3D();
        if (chipinstance* ci = chipinst())
            ci->firstdisplay = 1;
    }
    float own = float(fitvalue());
    if (thetaskgraph[0])
        thetaskgraph[0]->AddOneValue(&own);
    uint32_t count = 0;
    // The extremes start at the infinities so that the first valid member replaces both; with no
    // valid member they are reset to 0 after the loop, before they reach the graphs.
    double sum = 0.0, largest = -HUGE_VAL, smallest = HUGE_VAL;
    for (uint32_t i = 0; i < pop->popsize; ++i) {
        const individual* m = pop->indis[i];
        if (!m || !m->valid)
            continue;
        const double v = static_cast<const Dfitness*>(m->fitness)->value;
        ++count;
        sum += v;
        largest = v > largest ? v : largest;
        smallest = v < smallest ? v : smallest;
    }
    if (!count)
        largest = smallest = 0.0;
    const float mean = count ? float(sum / count) : 0.0f;
    float values[3] = {float(largest), mean, float(smallest)};
    macApp->TileAnimationQuickdraw(1, 180, int(pop->age), int(getmaxage()), int(pop->generation), values);
    // Best, mean and worst member.
    const float best = float(gmixcost ? largest : smallest), worst = float(gmixcost ? smallest : largest);
    // Members at 2, 5 and 11 have mean 6. The mixture, where larger is better, plots 11, 6, 2 and
    // the distance criterion 2, 6, 11; TileAnimationQuickdraw above gets 11, 6, 2 under both.
    float population[3] = {best, mean, worst};
    if (thetaskgraph[1])
        thetaskgraph[1]->AddOneValue(population);
    curvesafterageandredraw(this);
}
