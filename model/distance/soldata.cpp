// A clustering gene by gene, as the exports read it: each gene's distance
// to its own cluster and to the closest other one, and the clusters' web
// colours.
#include "engine/callbacks.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"

void chipindi::gethtmlgroupcolors()
{
    // The palette's last entry is never used.
    for (uint32_t p = 0; p < nbrgroups; ++p)
        infoat(p).htmlcolor = bgipalette[p % 15];
}

void chipindi::preparegetgenesolutiondata()
{
    acquirethreaddata();
    eval();
    updateclosestdata();
}

void chipindi::getgenesolutiondata(genesoldatatype* rec, unsigned long gene)
{
    const genexptype* g = objdata[gene];
    const float* x = g->data;
    const uint32_t own = objgroup[gene];
    // Distances to the means as they stand, not the cache's entries.
    float in;
    getdistbody(in, x, infoof(own).mean.mean);
    float out = MISSINGVALUE;
    uint32_t closest = NOCLUSTER;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const uint32_t number = groupat(p).grpnumber;
        if (number == own)
            continue;
        float d;
        getdistbody(d, x, infoof(number).mean.mean);
        if (d < out) {
            out = d;
            closest = number;
        }
    }
    rec->name = g->name;
    rec->description = g->description;
    rec->indist = in;
    rec->outdist = out;
    const float sum = in + out;
    rec->fit = sum == 0.0f ? 0.0 : double((out - in) / sum);
    rec->closest = closest;
}
