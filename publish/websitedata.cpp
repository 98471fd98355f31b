/*
 * Turns a live clustering into the plain description from which the site's pages are written. It
 * copies the settings first, then fills arrays of In, Out and closest group, taking them from the
 * mixture's stored results when there is one and otherwise from distances to the cluster means. A
 * lambda then builds one entry per group from those arrays, the listed clusters before the
 * unclassified group. The arrays are indexed by gene number and the cells by place in the group;
 * each group's slice translates between the two.
 */
#include "publish/websitedata.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/version.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/distance/distance.h"
#include "model/instance/criterion.h"
#include "model/instance/params.h"
#include "views/mixtureview.h"
#include "model/mixture/ks2indi.h"

#include <cstdio>
#include <ctime>

namespace publish {

namespace {

// The group's own name wins if it is present and not empty; otherwise n is printed through
// fallback, which must hold exactly one %ld. The info pointer is cast to chipinfo unchecked, so
// the groups must carry that type.
std::string clustername(const chipindi& self, uint32_t number, const char* fallback, long n)
{
    if (number < self.groupslots) {
        const group& g = self.grouptab[number];
        if (g.contents && g.contents->info) {
            const char* name = static_cast<const chipinfo*>(g.contents->info)->name;
            if (name && *name)
                return name;
        }
    }
    char text[48];
    std::snprintf(text, sizeof text, fallback, n);
    return text;
}

// For non-negative inputs the result lies between -1 and 1: 3 and 1 give (3 - 1) / 4 = 0.5. A zero
// sum gives -1 instead of a division by zero.
float fitof(double a, double b) { return a + b == 0 ? -1.0f : float((a - b) / (a + b)); }

} // namespace

SiteData websitedata(chipindi& self, int sortcolumn, bool inverted)
{
    SiteData site;
    site.sortcolumn = sortcolumn;
    site.inverted = inverted;
    site.unclassifiednumber = self.groupslots;
    site.gaussian = clusteringcriterion::current().mixture();
    site.distance = distname && distname[disttype] ? distname[disttype] : "";
    site.logfirst = logfirst != 0;
    site.profiles = int(self.nbrobj);
    site.samples = int(nbrmeasures);
    site.release = kCitedVersion;
    site.detail = releasename() ? releasename() : "";

    const uint32_t n = self.nbrobj;
    // Every gene's In, Out and closest group, once for all pages.
    std::vector<float> in(n, 0.0f);
    std::vector<double> out(n, 1e30);
    // Real group numbers lie below groupslots, so this start value means that no cluster has been
    // found.
    std::vector<uint32_t> closest(n, self.groupslots);
    std::vector<char> hasin(n, 0);
    ks2indi* mixture = views::gaussianmixture(self);
    if (!self.valid) {
        std::fill(out.begin(), out.end(), 0.0);
    } else if (mixture) {
        for (uint32_t o = 0; o < n; ++o) {
            in[o] = float(mixture->objownp[o]);
            out[o] = mixture->bestalt[o].dist;
            closest[o] = mixture->bestalt[o].grp;
            hasin[o] = 1;
        }
    } else {
        for (uint32_t k = 0; k < self.nbrgroups; ++k) {
            const uint32_t number = self.groupat(k).grpnumber;
            const float* mean = self.infoat(k).mean.mean;
            for (uint32_t o = 0; o < n; ++o) {
                float d;
                getdistbody(d, objdata[o]->data, mean);
                // An unclassified gene matches none of the listed clusters, so hasin stays 0 while
                // all of them compete for its Out.
                if (self.objgroup[o] == number) {
                    in[o] = d;
                    hasin[o] = 1;
                } else if (double(d) < out[o]) {  // of equal distances the earlier cluster stays
                    out[o] = d;
                    closest[o] = number;
                }
            }
        }
    }

    const auto addgroup = [&](const group& g, const std::string& name, uint32_t colour) {
        SiteCluster c;
        c.name = name;
        c.colour = colour;
        c.number = g.grpnumber;
        c.cells.resize(g.grpsize);
        for (uint32_t i = 0; i < g.grpsize; ++i) {
            const uint32_t o = g.slice[i];
            TableCell& cell = c.cells[i];
            // With distances, groupslots here means there is no other cluster to name; with a
            // mixture the same value stands for the unclassified group.
            const bool nocluster = !mixture && closest[o] >= self.groupslots;
            const std::string text =
                nocluster ? std::string()
                : closest[o] >= self.groupslots ? std::string("Unclassified")
                                                : clustername(self, closest[o], "Cluster %ld", long(closest[o]));
            // The arguments swap because a small distance is good but a large mixture value is:
            // distances In 1 and Out 3 give 0.5, and so do mixture values In 3 and Out 1.
            const float fit = !self.valid ? -1.0f : mixture ? fitof(in[o], out[o]) : fitof(out[o], in[o]);
            FillTableCell(&cell, int(i), objdata[o]->name, objdata[o]->description, in[o], float(out[o]), fit,
                          nocluster ? nullptr : text.c_str(), closest[o]);
            // Left open elsewhere: an unclassified gene has no In under the
            // distance criterion, and a gene with no other cluster no Out.
            cell.noin = !hasin[o];
            cell.noout = nocluster || !self.valid;
        }
        site.clusters.push_back(std::move(c));
    };
    for (uint32_t k = 0; k < self.nbrgroups; ++k) {
        const group& g = self.groupat(k);
        // Clusters of fewer than two genes share entry 15; the others cycle through entries 0 to
        // 14, so group 17 gets entry 2.
        addgroup(g, clustername(self, g.grpnumber, "Cluster %ld", long(k)),
                 g.grpsize < 2 ? bgipalette[15] : bgipalette[g.grpnumber % 15]);
    }
    if (self.phantom().grpsize > 0) {
        site.hasunclassified = true;
        addgroup(self.phantom(), "Unclassified", 255u);
    }
    return site;
}

} // namespace publish
