// A clustering gene by gene, as the exports read it: each gene's distance
// to its own cluster and to the closest other one, and the clusters' web
// colours.
#include "engine/callbacks.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"

#include <vector>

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

namespace {

// A gene's record from its distance to its own cluster's mean and those to
// the others' (dist(p) for the p-th listed cluster, numbered number(p)).
template <class Dist, class Number>
void generecord(genesoldatatype* rec, const genexptype* g, uint32_t own, float in, uint32_t groups, Dist dist,
                Number number)
{
    float out = MISSINGVALUE;
    uint32_t closest = NOCLUSTER;
    for (uint32_t p = 0; p < groups; ++p) {
        if (number(p) == own)
            continue;
        const float d = dist(p);
        if (d < out) {
            out = d;
            closest = number(p);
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

} // namespace

void chipindi::getgenesolutiondata(genesoldatatype* rec, unsigned long gene)
{
    const genexptype* g = objdata[gene];
    const float* x = g->data;
    const uint32_t own = objgroup[gene];
    // Distances to the means as they stand, not the cache's entries.
    float in;
    getdistbody(in, x, infoof(own).mean.mean);
    generecord(
        rec, g, own, in, nbrgroups,
        [&](uint32_t p) {
            float d;
            getdistbody(d, x, infoof(groupat(p).grpnumber).mean.mean);
            return d;
        },
        [&](uint32_t p) { return groupat(p).grpnumber; });
}

void chipindi::getallgenesolutiondata(genesoldatatype* recs)
{
    // Every gene's distance to every listed mean, a line per mean, through
    // the kernels that give getdistbody's bits (the distances are symmetric).
    const uint32_t k = nbrgroups, n = nbrobj;
    std::vector<uint32_t> numbers(k);
    std::vector<const float*> means(k);
    std::vector<float> distances(size_t(k) * n);
    std::vector<float*> lines(k);
    std::vector<int32_t> listed(groupslots, -1);
    for (uint32_t p = 0; p < k; ++p) {
        numbers[p] = groupat(p).grpnumber;
        means[p] = infoof(numbers[p]).mean.mean;
        lines[p] = distances.data() + size_t(p) * n;
        if (numbers[p] < groupslots)
            listed[numbers[p]] = int32_t(p);
    }
    std::vector<float*> profiles(n);
    bool working = wrkdata != nullptr;  // the work data's column copy serves
    for (uint32_t o = 0; o < n; ++o) {
        profiles[o] = objdata[o]->data;
        working = working && wrkdata[o] == profiles[o];
    }
    uint32_t stride = 0;
    const float* columns = working ? workcolumns(wrkdata, &stride) : nullptr;
    getdistlines(lines.data(), means.data(), k, profiles.data(), n, columns, stride);
    for (uint32_t o = 0; o < n; ++o) {
        const uint32_t own = objgroup[o];
        if (own >= groupslots)
            continue;
        float in;
        if (listed[own] >= 0)
            in = lines[size_t(listed[own])][o];
        else
            getdistbody(in, profiles[o], infoof(own).mean.mean);
        generecord(
            &recs[o], objdata[o], own, in, k, [&](uint32_t p) { return lines[p][o]; },
            [&](uint32_t p) { return numbers[p]; });
    }
}
