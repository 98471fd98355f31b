// The distance criterion's cost: the summed within-cluster variances, their
// exact form in gene order and the Calinski-Harabasz index.
#include "model/distance/chipindi.h"

#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

FITTYPE* chipindi::costf()
{
    if (objworth)
        memset(objworth, 0, size_t(nbrobj) * sizeof *objworth);
    // The lines the variances are to read, filled together.
    if (g2obuff && g2obuff->size >= nbrobj) {
        thread_local std::vector<uint32_t> wanted;
        wanted.clear();
        for (uint32_t p = 0; p < nbrgroups; ++p)
            if (groupat(p).grpsize >= 2 && !infoat(p).varvalid)
                wanted.push_back(conttab[p].grpnumber);
        g2obuff->CG2Onicelines(wanted.data(), uint32_t(wanted.size()), this);
    }
    double total = 0.0;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const uint32_t n = groupat(p).grpsize;
        if (n < 2)
            continue;
        chipinfo& c = infoat(p);
        if (!c.varvalid)
            c.getvariance();
        total += double(c.variance) * double(n - 1);
    }
    costfitness.value = total;
    return &costfitness;
}

namespace {

double sqdist(const float* x, const double* m, uint32_t d)
{
    double s = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        const double t = double(x[j]) - m[j];
        s += t * t;
    }
    return s;
}

// The exact cost under the Euclidean distance: means and squares in
// double, every sum in gene order, so that the cost depends on the
// partition alone and tells apart partitions whose costs differ by less
// than the single-precision sums could.
double exacteuclid(const chipindi& x)
{
    const uint32_t d = nbrmeasures;
    thread_local std::vector<double> means;
    thread_local std::vector<uint32_t> place;
    place.assign(size_t(x.groupslots) + 1, NOCLUSTER);
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        place[x.conttab[p].grpnumber] = p;
    means.assign(size_t(x.nbrgroups) * d, 0.0);
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        if (const uint32_t p = place[x.objgroup[o]]; p != NOCLUSTER)
            for (uint32_t j = 0; j < d; ++j)
                means[size_t(p) * d + j] += double(x.wrkdata[o][j]);
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        for (uint32_t j = 0; j < d; ++j)
            means[size_t(p) * d + j] /= double(x.groupat(p).grpsize);
    double total = 0.0;
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        if (const uint32_t p = place[x.objgroup[o]]; p != NOCLUSTER)
            total += sqdist(x.wrkdata[o], &means[size_t(p) * d], d);
    return total;
}

} // namespace

void chipindi::exactfitness()
{
    eval();
    acquirethreaddata();
    if (!NORMALIZEDATA && nounknownvalues && !gmixasin && !sourcegroup) {
        static_cast<Dfitness*>(fitness)->value = exacteuclid(*this);
        return;
    }
    // The variances are summed in single precision in the members' order,
    // which differs with the path that built the clustering. Here each
    // gene's distance to its cluster's mean (which the exact sums make the
    // same for the same members) is taken afresh, the squares summed in
    // double in gene order and the clusters in the order of their first
    // genes: one partition, one cost.
    thread_local std::vector<uint32_t> members;
    thread_local std::vector<std::pair<uint32_t, double>> sums;
    sums.clear();
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const group& g = groupat(p);
        if (g.grpsize < 2)
            continue;
        members.assign(g.slice, g.slice + g.grpsize);
        std::sort(members.begin(), members.end());
        double s = 0.0;
        for (uint32_t o : members) {
            const double d = g2ovalue(g.grpnumber, o);
            s += d * d;
        }
        sums.emplace_back(members[0], s);
    }
    std::sort(sums.begin(), sums.end());
    double total = 0.0;
    for (const auto& c : sums)
        total += c.second;
    static_cast<Dfitness*>(fitness)->value = total;
}

void chipindi::preofflinecostf()
{
    const uint8_t kept = locimp;
    locimp = 1;
    costf();
    locimp = kept;
    static_cast<Dfitness*>(fitness)->value = 0.0;
}

FITTYPE* chipindi::CalinskiHarabasz()
{
    chfitness.value = 0.0;
    if (nbrgroups < 2)
        return &chfitness;
    const double w = static_cast<Dfitness*>(eval())->value;
    if (w == 0.0) {
        chfitness.value = 1.0;
        return &chfitness;
    }
    const double k = nbrgroups, n = nbrobj;
    // Without the data set's mean, or with as many clusters as genes, there
    // is no index to give: 0 rather than a division by zero.
    if (!globalmean || !globalmean->mean || n <= k)
        return &chfitness;
    double b = 0.0;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        float d;
        getdistbody(d, globalmean->mean, infoat(p).mean.mean);
        b += double(d) * double(d);
    }
    chfitness.value = (b / (k - 1.0)) / (w / (n - k));
    return &chfitness;
}
