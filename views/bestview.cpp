// The best point of view of the scatter views: the three experiments along
// which the shown clusters' means lie farthest apart (or, from one cluster,
// farthest from the others).
#include "engine/callbacks.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

#include <cmath>
#include <vector>

namespace {

// The first index with the largest sum, skipping the taken ones; 0 when no sum is positive.
int largest(const std::vector<float>& sum, int skip1, int skip2)
{
    int best = 0;
    float value = 0.0f;
    for (int m = 0; m < int(sum.size()); ++m)
        if (m != skip1 && m != skip2 && sum[size_t(m)] > value)
            best = m, value = sum[size_t(m)];
    return best;
}

void addspread(std::vector<float>& sum, const float* a, const float* b)
{
    if (!a || !b)
        return;
    // A missing mean says nothing about how far apart the clusters lie.
    for (size_t m = 0; m < sum.size(); ++m)
        if (a[m] != MISSINGVALUE && b[m] != MISSINGVALUE)
            sum[m] += std::fabs(a[m] - b[m]);
}

// The axes for the shown solution: from all shown clusters (from < 0) or
// from the cluster at table position `from` against the other shown ones.
void choose(chipindi& x, long from)
{
    chipinstance* ci = x.chipinst();
    if (!ci)
        return;
    resethull3D();
    if (ci->showpca) {
        ci->selectx = 0, ci->selecty = 1, ci->selectz = nbrmeasures > 2 ? 2 : 0;
    } else if (from < long(x.nbrgroups)) {
        std::vector<float> sum(nbrmeasures, 0.0f);
        for (uint32_t a = 0; a < x.nbrgroups; ++a)
            for (uint32_t b = 0; b < x.nbrgroups; ++b) {
                const bool pair = from < 0 ? a != b && x.infoat(a).visible : long(a) == from && b != a;
                if (pair && x.infoat(b).visible)
                    addspread(sum, x.infoat(a).mean.mean, x.infoat(b).mean.mean);
            }
        int ax = largest(sum, -1, -1), ay = largest(sum, ax, -1), az = largest(sum, ax, ay);
        // From all clusters, no spread at all still shows three experiments.
        if (from < 0 && ax == ay && ay == az) {
            if (nbrmeasures > 2)
                ax = 0, ay = 1, az = 2;
            else if (nbrmeasures == 2)
                ax = 0, ay = 1, az = 1;
        }
        ci->selectx = int16_t(ax), ci->selecty = int16_t(ay), ci->selectz = int16_t(az);
    }
    x.graphdisplay(0, 0);
    repaint();
}

}  // namespace

void views::bestpointofview(chipindi& self, char flag)
{
    if (auto* shown = dynamic_cast<chipindi*>(grindishown); shown && shown != &self)
        views::bestpointofview(*shown, flag);
    else
        choose(self, -1);
}

void views::bestpointofviewfromagrp(chipindi& self, unsigned long cluster)
{
    if (auto* shown = dynamic_cast<chipindi*>(grindishown); shown && shown != &self)
        views::bestpointofviewfromagrp(*shown, cluster);
    else
        choose(self, long(cluster));
}
