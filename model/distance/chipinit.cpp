// A clustering's first solution, and the removal of outliers and small
// clusters.
#include "model/distance/chipindi.h"

#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/kvsort.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "model/data/dataset.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// Produces the first partition of a clustering and later trims it. initindi chooses among three
// sources: numbers in the gene texts, an imported GeneSpring classification, or k-means from drawn
// seeds; an import that is refused falls through to k-means. wipeoutliers sends badly placed genes
// through the phantom group, which holds genes without a cluster, and ends by giving them clusters
// of their own. flock instead dissolves small clusters into the large ones. Both rely on the
// stored cluster means and on the lines of gene-to-cluster values derived from them, and
// checkmeans compares those means with freshly computed ones.
const char columnorderhelp[] = "HowTo/HowToReorderColumnsByGS.htm";
} // namespace

bool chipindi::preinitindi()
{
    // The run clock stands still during kmeanstability(), so the time spent there does not count
    // as running time.
    if (pop && pop->runclock) {
        pop->runclock->suspend();
        kmeanstability();
        pop->runclock->resume();
    }
    if (classmarker)
        return true;
    const chipinstance* ci = chipinst();
    if (!ci || ci->ksgpath.empty())
        showgrwinsnow();
    // Set even when no window was opened above, so a later initindi() with a positive mode does
    // not open one either.
    GUIenabled = 1;
    if (gspcalling) {
        if (gspcolxlatok)
            message(columnorderhelp,
                    "Your GeneSpring data have now been\nloaded with the column order used the\nlast time on the same "
                    "Experiment.\n\nIf necessary, you can always readjust the\norder to match GeneSpring's (see "
                    "Help).");
        else
            message(columnorderhelp,
                    "This is the first time you are running Kestrivale on this GeneSpring Experiment.\nYour "
                    "GeneSpring data have now been loaded and will be shown in the graphic windows.\nPlease check "
                    "your data columns and, if necessary, adjust them to match GeneSpring's\n(click Help to see how "
                    "to easily do that).");
    }
    return true;
}

bool chipindi::initindi(int mode)
{
    chipinstance* ci = chipinst();
    // A positive mode shows the windows before the work starts; mode 0 shows them once there is a
    // solution.
    if (mode > 0 && !GUIenabled) {
        showgrwinsnow();
        graphdisplayrequest(this, 0, 0);
        GUIenabled = 1;
    }
    if (ci)
        countinjob(ci->nbrinit);
    acquirethreaddata();
    resetindi();

    // Mode 0 only, and an import takes precedence. The value 1 reads the gene names, any other
    // nonzero value the descriptions; the flag is cleared below, so the next call takes another
    // route.
    if (loadname2id && mode == 0 && nbrgsp == 0) {
        // Consecutive genes with the same number share a cluster.
        startbatch();
        group* current = nullptr;
        int previous = 0;
        for (uint32_t o = 0; o < nbrobj; ++o) {
            const genexptype* g = objdata[o];
            const char* text = loadname2id == 1 ? g->name : g->description;
            // A missing text, or one that does not start with a number, counts as 0.
            const int number = atoi(text ? text : "");
            // The first gene needs its own test, since its number may be 0, the starting value of
            // previous. Only neighbours are compared: the numbers 3, 3, 5, 3 give three clusters,
            // not two.
            if (o == 0 || number != previous)
                current = nextfreegroup();
            previous = number;
            if (current)
                current->put(o);
        }
        finishbatch(false, 1);
        *fitness = *costf();
        loadname2id = 0;
        evalmask = 0;
        showgrwinsnow();
        graphdisplayrequest(this, 0, 0);
        GUIenabled = 1;
        return true;
    }

    if (nbrgsp && mode == 0) {
        bool refused = false;
        // Only this calling mode without the mixture criterion insists that each item has a class;
        // one -1 is enough to refuse the import.
        if (gspcalling == 3 && !gmixcost)
            for (uint32_t i = 0; i < nbrobj && i < nbrgsp && !refused; ++i)
                refused = gspclassif[i].classnr == -1;
        if (refused) {
            message(0, "The imported classification contains unclassified items,\nwhich is incompatible with the "
                       "selected clustering\ncriterion - the clustering defined by that classification\ncannot be "
                       "created in the population.\nTo view the clustering defined by the imported\nclassification, "
                       "select 'Kestrivale View' in GeneSpring.");
        } else {
            loadname2id = 0;
            if (gspcalling == 1 && ci)
                ci->showcenters = 1;
            const uint32_t n = nbrobj < nbrgsp ? nbrobj : nbrgsp;
            std::vector<gspclasstype> tmp(n);
            const auto byclass = [](const gspclasstype& a, const gspclasstype& b) {
                return gspclassclassnrup(&a, &b) < 0;
            };
            // Sorting by class makes each class one run, so a change of classnr is enough to open
            // a new cluster.
            kv_mergesort(gspclassif, tmp.data(), n, byclass);
            startbatch();
            group* current = nullptr;
            for (uint32_t i = 0; i < n; ++i) {
                const gspclasstype& r = gspclassif[i];
                if (r.classnr == -1)
                    continue;
                // At i = 0 current is still null, which keeps the index i - 1 from being evaluated
                // there.
                if (!current || r.classnr != gspclassif[i - 1].classnr)
                    current = nextfreegroup();
                // Indices outside the data set are skipped, as the import may name genes that are
                // not loaded.
                if (current && r.geneindex >= 0 && uint32_t(r.geneindex) < nbrobj)
                    current->put(uint32_t(r.geneindex));
            }
            finishbatch(false, 1);
            // Back to gene order, which the lookup of class names below profits from.
            kv_mergesort(gspclassif, tmp.data(), n,
                         [](const gspclasstype& a, const gspclasstype& b) { return gspclassobjup(&a, &b) < 0; });
            givebackusedlines();
            evaluatesolution(false);
            for (uint32_t p = 0; p < nbrgroups; ++p) {
                const uint32_t first = groupat(p).slice[0];
                const gspclasstype* r = nullptr;
                // When the import covers the genes without gaps, the record of gene 7 is at
                // position 7 and is found at once; otherwise the loop below searches for it.
                if (first < n && gspclassif[first].geneindex == int32_t(first))
                    r = &gspclassif[first];
                for (uint32_t i = 0; !r && i < n; ++i)
                    if (gspclassif[i].geneindex == int32_t(first))
                        r = &gspclassif[i];
                if (r && r->classname) {
                    chipinfo& c = infoat(p);
                    c.dropname();
                    c.name = kv_strdup(r->classname);
                }
            }
            fromclassif = 1;
            showgrwinsnow();
            graphdisplayrequest(this, 0, 0);
            return true;
        }
    }

    // After resetindi() there are no clusters, so k-means draws its own seeds. The last argument
    // makes it record those seeds, except for mode -1, which postcross() uses when a crossover
    // child has lost all its clusters.
    dokmeans(nbrofkmeans, 0, 0, 0, 0, 0, 0, mode != -1 ? 1 : 0);
    *fitness = *costf();
    evalmask = 0;
    uncleang2o();
    // Genes in the phantom group do not count: 3001 genes with one of them unassigned make 3000,
    // which is not above the limit.
    if (ci && nbrobj - phantom().grpsize > 3000 && mode == 0 && !ci->drawallgenes && pop &&
        pop->generation == 0xFFFFFFFFu && ID == 1)
        ci->drawallgenes = 1;
    if (mode == 0) {
        showgrwinsnow();
        graphdisplayrequest(this, 0, 0);
        GUIenabled = 1;
    }
    return true;
}

// ---- Outliers and small clusters --------------------------------------------------

unsigned chipindi::wipeoutliers(G2Obuff*, char*, float limit, char skipinjected)
{
    // The values compared below come from these lines, so outdated ones are refilled first. A stop
    // here returns before any gene has moved.
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        if (faststop())
            return 0;
        chipinfo& c = infoat(p);
        if (!c.linevalid) {
            updategdata(&groupat(p), 0);
            c.linevalid = 1;
        }
    }
    uint8_t* marked = charbuff(1);
    memset(marked, 0, nbrobj);
    for (uint32_t o = 0; o < nbrobj; ++o) {
        const group& g = grouptab[objgroup[o]];
        // Unassigned genes and single members are no candidates for the search by worth.
        if (g.isphantom() || g.grpsize == 1)
            marked[o] = 1;
    }
    *fitness = *costf();
    evalmask = 0;
    wrkwritef("Wipe <- %g", fitvalue());

    unsigned moved = 0;
    // Every round moves at least one gene into the phantom group, so the
    // rounds end; the rest of the genes is then given clusters of their own.
    for (;;) {
        uint32_t chosen = NOCLUSTER;
        // Starting from limit, a gene qualifies only with a worth strictly below it; the lowest
        // worth wins, and the first gene on ties.
        double best = limit;
        for (uint32_t o = 0; o < nbrobj; ++o) {
            const group& g = grouptab[objgroup[o]];
            if (marked[o] || g.isphantom() || (skipinjected && g.injected))
                continue;
            const double worth = worthof(o);
            if (worth < best) {
                best = worth;
                chosen = o;
            }
        }
        // Only when no worth is below limit does distance decide: the gene with the largest value
        // for its own cluster goes, if that exceeds maxdeviation. This search does not look at the
        // marks or at skipinjected.
        if (chosen == NOCLUSTER) {
            double largest = maxdeviation;
            for (uint32_t o = 0; o < nbrobj; ++o) {
                const uint32_t g = objgroup[o];
                if (g == groupslots)
                    continue;
                const double v = clustervalue(g, o);
                if (v > largest) {
                    largest = v;
                    chosen = o;
                }
            }
        }
        if (chosen == NOCLUSTER) {
            // Each put takes a gene out of the phantom group, so slice[0] is a new gene every
            // time. Genes that were unassigned before the call get clusters here too, but are not
            // counted in moved.
            while (phantom().grpsize) {
                group* g = nextfreegroup();
                // Without a free group the remaining genes stay unassigned.
                if (!g)
                    break;
                g->put(phantom().slice[0]);
                updategdata(g, 0);
            }
            eval(255);
            return moved;
        }
        group& g = grouptab[objgroup[chosen]];
        // Taking one gene from a pair would leave a single member, so both go and moved grows by
        // 2. A cluster of three loses just the chosen gene and has its line refilled for the new
        // mean.
        if (g.grpsize < 3) {
            for (uint32_t k = 0; k < g.grpsize; ++k)
                marked[g.slice[k]] = 1;
            // Counted before the loop, which brings grpsize down to 0.
            moved += g.grpsize;
            while (g.grpsize)
                phantom().put(g.slice[0]);
        } else {
            marked[chosen] = 1;
            phantom().put(chosen);
            ++moved;
            updategdata(&g, 0);
        }
        eval(255);
        byeval();
    }
}

bool chipindi::flock(unsigned long minsize, G2Obuff* other, char* touched, char update)
{
    // With 0, empty clusters would pass as large ones.
    if (minsize == 0)
        minsize = 1;
    uint32_t large = 0;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        if (groupat(p).grpsize >= minsize)
            ++large;
    // With fewer than two large clusters nothing is changed and the caller gets false.
    if (large < 2)
        return false;
    // All destinations are settled before any cluster changes, so they do not depend on the order
    // in which the clusters are filled.
    uint32_t* target = objbuff(1);
    for (uint32_t o = 0; o < nbrobj; ++o) {
        target[o] = NOCLUSTER;
        const group& own = grouptab[objgroup[o]];
        if (own.isphantom() || own.grpsize >= minsize)
            continue;
        // The recorded closest other cluster saves the search, provided it is still large enough
        // to receive genes.
        const uint32_t known = outgid[o].grp;
        if (known != NOCLUSTER && known < groupslots && grouptab[known].grpsize >= minsize) {
            target[o] = known;
            continue;
        }
        // A gene with no value below MISSINGVALUE keeps NOCLUSTER as its target and stays where it
        // is.
        double best = MISSINGVALUE;
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            const group& g = groupat(p);
            if (g.grpsize < minsize)
                continue;
            const double v = clustervalue(g.grpnumber, o);
            if (v < best) {
                best = v;
                target[o] = g.grpnumber;
            }
        }
    }
    // The caller's array needs groupslots + 1 bytes.
    if (touched)
        memset(touched, 0, size_t(groupslots) + 1);
    uint32_t* arriving = objbuff(2);
    for (uint32_t g = 0; g < groupslots; ++g) {
        group& grp = grouptab[g];
        if (grp.grpsize < minsize || grp.grpsize == 0)
            continue;
        uint32_t n = 0;
        for (uint32_t o = 0; o < nbrobj; ++o)
            if (target[o] == g)
                arriving[n++] = o;
        if (n == 0)
            continue;
        if (touched)
            touched[g] = 1;
        // Copied before the members arrive, so other receives the values that belong to the old
        // mean.
        if (other)
            if (float* to = other->CG2Olineset(g))
                memcpy(to, clusterline(g, true), size_t(nbrobj) * sizeof *to);
        chipinfo& c = *static_cast<chipinfo*>(grp.contents->info);
        // With 10 members, 4 arrivals (8 < 10) take the short way, while 5 (10 is not below 10)
        // have the mean recomputed from all members.
        if (2 * n < grp.grpsize) {
            c.add(arriving, n, 0, nullptr);
        } else {
            c.add(arriving, n, 1, nullptr);
            c.meanfrommembers(NORMALIZEDATA ? 0 : 1);
        }
        if (update)
            updategdata(&grp, 0);
    }
    eval(255);
    return true;
}

void chipindi::checkmeans()
{
    static bool warned = false;
    if (!warned) {
        warned = true;
        if (pop && pop->nbrthreads > 0)
            cwritef(loglevel::warning, "*** Warning : checkmeans() unusable in concurrent access.\n");
    }
    thread_local meantype check;
    thread_local uint32_t checkdims = 0;
    // The buffer is kept per thread between calls and replaced only when the number of measures
    // changes.
    if (checkdims != nbrmeasures) {
        check.release();
        if (!check.alloc(nbrmeasures, false))
            return;
        checkdims = nbrmeasures;
    }
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const group& g = groupat(p);
        const chipinfo& c = infoat(p);
        getmean(&check, g.slice, g.grpsize, wrkdata4mean, 1);
        for (uint32_t d = 0; d < nbrmeasures; ++d) {
            const float a = check.mean[d], b = c.mean.mean[d];
            // The difference is taken relative to the average of the two: 1.0001 against 1 gives
            // about 1e-4 and is reported. Testing a != b first avoids 0/0 when both are zero.
            if (a != b && std::fabs(2.0 * (double(a) - double(b)) / (double(a) + double(b))) > 1e-5) {
                cwritef(loglevel::error, "Bad mean (%f >< %f) grp %u\n", double(a), double(b), g.grpnumber);
                // One message per cluster is enough; the remaining measures are skipped.
                break;
            }
        }
    }
}
