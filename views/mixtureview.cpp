/*
 * Fills the displays of a mixture solution: gene colours and sizes, the gene table, the hover text
 * and the progress curves. The first three read the same per-gene results, objownp for the gene's
 * own group and bestalt for the best other one, so they agree with each other. The curves are fed
 * from the whole population instead. Callers use gaussianmixture to find out whether a solution
 * qualifies.
 */
#include "views/mixtureview.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/population.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"
#include "model/instance/criterion.h"
#include "model/mixture/ks2indi.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace views {

// Both tests are needed: the object must be a ks2indi and its current criterion must be a mixture
// one. Otherwise the result is null.
ks2indi* gaussianmixture(chipindi& x)
{
    ks2indi* m = dynamic_cast<ks2indi*>(&x);
    return m && clusteringcriterion::of(x).mixture() ? m : nullptr;
}

void mixturevalcolor(ks2indi& self, long* colours, int* sizes)
{
    const bool reference = graphcomparewiththis == &self;
    for (uint32_t o = 0; o < self.nbrobj; ++o) {
        // The reference solution of a comparison gets one neutral colour, mid-ramp, and one size
        // for all its genes.
        if (reference) {
            colours[o] = 0x807F;
            sizes[o] = 32;
            continue;
        }
        // Own 3 against other 1 gives t = 2 * 255 / 4 = 127, so the colour is 0x7F80 and the size
        // (128 >> 3) + 16 = 32. A clear gene (t = 255) is green with size 16, a doubtful one (t =
        // 0) red with size 47. When both densities are zero, t is 0, which avoids a division by
        // zero.
        const double own = self.objownp[o], alt = self.bestalt[o].dist, sum = own + alt;
        // Held to 0..255: a gene better placed elsewhere must stay on the ramp.
        const int t = std::clamp(sum > 0.0 ? int((own - alt) * 255.0 / sum) : 0, 0, 255);
        colours[o] = long(t) * 256 + (255 - t);
        sizes[o] = ((255 - t) >> 3) + 16;
    }
}

void mixturefilltable(ks2indi& self, BHKSTable* table)
{
    if (!table)
        return;
    const group* shown = shownhere(self);
    if (!shown) {
        table->SetNofLines(0);
        return;
    }
    const uint32_t n = shown->grpsize;
    table->SetNofLines(int(n));
    // The rows are about to be replaced, so an old selection would point at another gene.
    table->selected = -1;
    genetableline* lines = table->NewLines(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t o = shown->slice[i];
        genetableline& l = lines[i];
        l.name = objdata[o]->name;
        l.description = objdata[o]->description;
        l.gene = o;
        // Without a valid solution the densities mean nothing: the row keeps its name and gets
        // neutral values on white.
        if (!self.valid) {
            l.in = l.out = 0.0;
            l.fit = 0.0f;
            l.closest = -1;
            l.colour = 0xFFFFFF;
            continue;
        }
        const uint32_t alt = self.bestalt[o].grp;
        l.in = self.objownp[o];
        l.out = self.bestalt[o].dist;
        l.fit = float(self.confidence(o));
        // An index at or past groupslots means there is no other group; it must be tested before
        // grouptab is read.
        l.closest = alt >= self.groupslots ? -1 : int32_t(alt);
        const bool plain = alt >= self.groupslots || self.grouptab[alt].grpsize < 2;
        // Entry 15 is kept for genes whose alternative is absent or has fewer than two members.
        // Real groups cycle through 0 to 14, so group 17 takes colour 2.
        l.colour = bgipalette[plain ? 15 : alt % 15];
    }
}

// Without another solution the text names the gene and its group; with one it compares
// log-likelihoods. The buffer is emptied first, so an unknown gene leaves an empty text.
void mixturemousebanner(ks2indi& self, char* out, unsigned long gene, chipindi* other, size_t size)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    if (gene >= self.nbrobj)
        return;
    const char* name = objdata[gene]->name ? objdata[gene]->name : "";
    const uint32_t g = self.objgroup[gene];
    // Unclassified genes have group number groupslots, so grouptab needs an entry at that index
    // too.
    const group& grp = self.grouptab[g];
    if (!other) {
        if (g == self.groupslots)
            snprintf(out, size, " ORF %s \n UNCLASSIFIED \n (%u in all) ", name, grp.grpsize);
        else
            snprintf(out, size, " ORF %s \n Grp %u (size %u) ", name, g, grp.grpsize);
        return;
    }
    const ks2indi* x = dynamic_cast<const ks2indi*>(other);
    const double mine = self.objloglik ? self.objloglik[gene] : 0.0;
    // Solutions over different numbers of genes can't be compared by index; theirs then counts as
    // 0 and Diff equals Val.
    const double theirs = x && x->objloglik && x->nbrobj == self.nbrobj ? x->objloglik[gene] : 0.0;
    const float* mean = g == self.groupslots ? nullptr : self.ginfo(g).mean.mean;
    const double cx = mean && nbrmeasures > 0 ? mean[0] : 0.0;
    const double cy = mean && nbrmeasures > 1 ? mean[1] : 0.0;
    snprintf(out, size, " Obj %u \n Val %g \n Diff %g \n Grp %u \n Cx=%g \n Cy=%g \n Size %u ", unsigned(gene), mine,
             mine - theirs, g, cx, cy, grp.grpsize);
}

void mixturestatusdisplay(ks2indi& self, int n)
{
    self.individual::graphstatusdisplay(n);
    population* pop = self.pop;
    if (self.faststop() || !pop)
        return;
    if (pop->age < 2) {
        resethull3D();
        if (chipinstance* ci = self.chipinst())
            ci->firstdisplay = 1;
    }
    float own = float(self.fitvalue());
    if (thetaskgraph[0])
        thetaskgraph[0]->AddOneValue(&own);
    uint32_t count = 0;
    // The infinite starting values let the first valid member set both extremes. With no valid
    // member they are reset to 0 below, so no infinity reaches the curves.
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
    const bool higher = clusteringcriterion::of(self).higherisbetter();
    // Which extreme is best depends on the criterion: for values 2, 5 and 8 where lower is better,
    // the curve gets 2, 5, 8, otherwise 8, 5, 2.
    const float best = float(higher ? largest : smallest), worst = float(higher ? smallest : largest);
    float population[3] = {best, mean, worst};
    if (thetaskgraph[1])
        thetaskgraph[1]->AddOneValue(population);
    curvesafterageandredraw(&self);
}

} // namespace views
