// The clustering's first solutions, its cost and the k-means that brings
// every changed clustering back to a local optimum: Lloyd's alternation of
// assigning each gene to its closest cluster mean (read from the thread's
// cache lines) and recomputing the means of the clusters that changed.
#include "model/distance/chipindi.h"

#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/kvsort.h"
#include "engine/parallel.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {
constexpr unsigned KMEANSLOOPLIMIT = 200;
const char columnorderhelp[] = "HowTo/HowToReorderColumnsByGS.htm";

// The closest of k clusters for the genes [b, e), starting from their
// records. Four genes at a time, cluster after cluster: each gene still
// meets the clusters in list order and keeps the first of equal values.
typedef double fourdoubles __attribute__((vector_size(32)));
typedef float fourfloats __attribute__((vector_size(16)));
typedef long long fourlongs __attribute__((vector_size(32)));

KV_WIDEVECTORS void nearestof(objdisttype2* rec, size_t b, size_t e, const float* const* lines,
                              const uint32_t* groups, uint32_t k)
{
    size_t o = b;
    for (; o + 4 <= e; o += 4) {
        fourdoubles best = {rec[o].dist, rec[o + 1].dist, rec[o + 2].dist, rec[o + 3].dist};
        fourlongs bestgroup = {rec[o].grp, rec[o + 1].grp, rec[o + 2].grp, rec[o + 3].grp};
        for (uint32_t p = 0; p < k; ++p) {
            fourfloats f;
            memcpy(&f, lines[p] + o, sizeof f);
            const fourdoubles v = __builtin_convertvector(f, fourdoubles);
            const fourlongs nearer = v < best;
            best = nearer ? v : best;
            bestgroup = nearer ? (fourlongs{} + (long long)groups[p]) : bestgroup;
        }
        for (int i = 0; i < 4; ++i) {
            rec[o + i].dist = best[i];
            rec[o + i].grp = uint32_t(bestgroup[i]);
        }
    }
    for (; o < e; ++o)
        for (uint32_t p = 0; p < k; ++p) {
            const double v = lines[p][o];
            if (v < rec[o].dist) {
                rec[o].dist = v;
                rec[o].grp = groups[p];
            }
        }
}
} // namespace

// ---- Cost ------------------------------------------------------------------------

FITTYPE* chipindi::costf()
{
    if (objworth)
        memset(objworth, 0, size_t(nbrobj) * sizeof *objworth);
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

// ---- Closest clusters --------------------------------------------------------------

void chipindi::getclosestgroups(objdisttype2* rec, int, char)
{
    // The clusters whose lines are to be filled get them lent first and
    // filled together, which reads the profiles once for all of them; the
    // genes then visit the clusters in list order as before.
    constexpr uint32_t MAXFILL = 256;
    uint32_t pending[MAXFILL];
    float* fill[MAXFILL];
    uint32_t nfill = 0;
    const bool cached = g2obuff && g2obuff->size >= nbrobj;
    for (uint32_t p = 0; cached && p < nbrgroups && nfill < MAXFILL; ++p) {
        const uint32_t g = conttab[p].grpnumber;
        if (g2obuff->lineof(g) || (!G2Odobuffersingletons && groupat(p).grpsize < 2))
            continue;
        if (float* line = g2obuff->CG2Olineset(g)) {
            pending[nfill] = g;
            fill[nfill++] = line;
        }
    }
    if (nfill)
        g2ofillmany(pending, fill, nfill);
    // With a ready line for every cluster, each gene goes through them in
    // one visit (the same comparisons in the same order, one pass over the
    // records instead of one per cluster).
    const float* lines[MAXFILL];
    bool ready = cached && nbrgroups <= MAXFILL;
    for (uint32_t p = 0; ready && p < nbrgroups; ++p) {
        const uint32_t g = conttab[p].grpnumber;
        lines[p] = g2obuff->lineof(g);
        pending[p] = g;
        ready = lines[p] && !g2obuff->hasmarks(g);
    }
    if (ready) {
        // Each gene's record is its own: the genes are shared out.
        const uint32_t k = nbrgroups;
        parallelparts(nbrobj, std::max<size_t>(256, (size_t(1) << 16) / (k ? k : 1)), [&](size_t b, size_t e, size_t) {
            nearestof(rec, b, e, lines, pending, k);
        });
        return;
    }
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const uint32_t g = conttab[p].grpnumber;
        const float* line = clusterline(g, true);
        parallelparts(nbrobj, size_t(1) << 14, [&](size_t b, size_t e, size_t) {
            for (size_t o = b; o < e; ++o) {
                const double v = line[o];
                if (v < rec[o].dist) {
                    rec[o].dist = v;
                    rec[o].grp = g;
                }
            }
        });
    }
}

void chipindi::assign2closestgroups(objdisttype2* rec, uint32_t* counts)
{
    startbatch();
    bulkmove = 1;
    thread_local std::vector<uint32_t> movers, targets, live;
    bool changed = true;
    while (changed && !faststop()) {
        keepalive();
        changed = false;
        // The pass's moves, decided in gene order on the sizes as they
        // change, then made together (the same moves, statistics and order
        // as one put after the other).
        movers.clear();
        targets.clear();
        live.resize(size_t(groupslots) + 1);
        for (uint32_t g = 0; g <= groupslots; ++g)
            live[g] = grouptab[g].grpsize;
        for (uint32_t o = 0; o < nbrobj; ++o) {
            const uint32_t g = objgroup[o], t = rec[o].grp;
            if (t == g)
                continue;
            changed = true;
            // The last member stays while others are to join its cluster.
            if (counts[g] != 0 && live[g] < 2)
                continue;
            --live[g];
            ++live[t];
            movers.push_back(o);
            targets.push_back(t);
        }
        // A pass that could move nobody would be repeated for ever.
        if (movers.empty())
            break;
        if (bulkassign)
            bulkput(movers.data(), targets.data(), uint32_t(movers.size()));
        else
            for (size_t i = 0; i < movers.size(); ++i)
                grouptab[targets[i]].put(movers[i]);
    }
    bulkmove = 0;
    finishbatch(true, NORMALIZEDATA ? 0 : 1);
}

void chipindi::updateclosestdata()
{
    uint8_t* todo = charbuff(1);
    bool any = false;
    for (uint32_t o = 0; o < nbrobj; ++o) {
        todo[o] = outgid[o].grp == NOCLUSTER && grouptab[objgroup[o]].grpsize >= 2;
        any = any || todo[o];
    }
    if (!any)
        return;
    // Cluster by cluster in list order: the first of equal values wins, as
    // when each gene visits the clusters in that order.
    visitothergroups(*this, todo, false, [this](uint32_t o, uint32_t g, double v) {
        if (v < outgid[o].dist)
            outgid[o] = {v, g};
    });
}

void chipindi::updategdata(group* g, char nofill)
{
    chipinfo& c = *static_cast<chipinfo*>(g->contents->info);
    if (!nofill && g2obuff && g->grpsize)
        if (float* line = g2obuff->CG2Olineset(g->grpnumber)) {
            uint32_t stride = 0;
            const float* columns = workcolumns(wrkdata, &stride);
            getdistline(line, c.mean.mean, wrkdata, nbrobj, columns, stride);
        }
    c.linevalid = 1;
}

// ---- k-means ---------------------------------------------------------------------------

unsigned chipindi::dokmeans(unsigned long k, char, char, char central, char, char seedsgiven, char keepsingletons,
                            char keepseeds)
{
    keepalive();
    acquirethreaddata();
    uint32_t& s = seedword();
    if (!keepsingletons)
        for (uint32_t p = nbrgroups; p-- > 0;)
            if (groupat(p).grpsize == 1)
                groupat(p).emptyit();
    while (nbrgroups > nbrofkmeans)
        groupat(rvrandom(s, nbrgroups)).emptyit();

    if (central && nbrgroups) {
        // Each cluster shrinks to the most central of six members drawn.
        startbatch();
        bulkmove = 1;
        // The members leave in slice order, cluster after cluster, all in
        // one layout (the same moves as one put after the other).
        thread_local std::vector<uint32_t> leaving, to;
        leaving.clear();
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            group& g = groupat(p);
            const float* line = clusterline(g.grpnumber, true);
            uint32_t keep = g.slice[rvrandom(s, g.grpsize)];
            for (int t = 0; t < 5; ++t) {
                const uint32_t c = g.slice[rvrandom(s, g.grpsize)];
                if (line[c] < line[keep])
                    keep = c;
            }
            for (uint32_t i = 0; i < g.grpsize; ++i)
                if (g.slice[i] != keep)
                    leaving.push_back(g.slice[i]);
        }
        to.assign(leaving.size(), groupslots);
        bulkput(leaving.data(), to.data(), uint32_t(leaving.size()));
        bulkmove = 0;
        finishbatch(true, NORMALIZEDATA ? 0 : 1);
    }

    uint32_t* w = wordscratch(4);
    if (nbrgroups < nbrofkmeans && nbrobj) {
        uint32_t m = nbrofkmeans - nbrgroups;
        if (!seedsgiven) {
            if (nbrgroups == 0 && farthestkmseeds)
                cwritef(LOGRED, "Data too large for farthest cluster seeds (no SMAT).\n");
            memcpy(w, objorder, size_t(nbrobj) * sizeof *w);
            if (m > nbrobj)
                m = nbrobj;
            for (uint32_t i = 0; i < m; ++i)
                std::swap(w[i], w[i + rvrandom(s, nbrobj - i)]);
        } else if (k < m) {
            wrkwritef("*** SoSo new means ***");
            for (uint32_t i = uint32_t(k); i < m; ++i)
                w[i] = rvrandom(s, nbrobj);
        }
        for (uint32_t i = 0; i < m; ++i) {
            group* g = nextfreegroup();
            if (!g)
                break;
            g->put(w[i]);
        }
        if (keepseeds && nbrofkmeans)
            chipindi::keepseeds(w, nbrofkmeans < nbrobj ? nbrofkmeans : nbrobj);
    }

    objdisttype2* rec = odstbuff();
    uint32_t* counts = w;
    const double start = gmixfast ? 0.0 : double(MISSINGVALUE);
    const uint32_t source = sourcegroup ? sourcegroup->contents->grpnumber : NOCLUSTER;
    unsigned moved = 0;
    while (moved < KMEANSLOOPLIMIT && !faststop()) {
        // A gene that no cluster comes nearer to than 1e30 keeps its own.
        for (uint32_t o = 0; o < nbrobj; ++o) {
            rec[o].dist = start;
            rec[o].grp = objgroup[o];
        }
        getclosestgroups(rec, 0, 0);
        if (source != NOCLUSTER)
            for (uint32_t o = 0; o < nbrobj; ++o)
                if (objgroup[o] != groupslots && objgroup[o] != source)
                    rec[o].grp = objgroup[o];
        for (uint32_t p = 0; p < nbrgroups; ++p)
            counts[conttab[p].grpnumber] = 0;
        counts[groupslots] = 0;
        bool differs = false;
        for (uint32_t o = 0; o < nbrobj; ++o) {
            ++counts[rec[o].grp];
            differs = differs || rec[o].grp != objgroup[o];
        }
        if (!differs)
            break;
        assign2closestgroups(rec, counts);
        ++moved;
        if (faststop())
            return nbrgroups;
    }
    if (moved >= KMEANSLOOPLIMIT)
        wrkwritef("Looplimit");
    else
        wrkwritef("KM %u", moved);
    return nbrgroups;
}

// ---- Initialisation -------------------------------------------------------------

bool chipindi::preinitindi()
{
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
    if (mode > 0 && !GUIenabled) {
        showgrwinsnow();
        graphdisplayrequest(this, 0, 0);
        GUIenabled = 1;
    }
    if (ci)
        ++ci->nbrinit;
    acquirethreaddata();
    resetindi();

    if (loadname2id && mode == 0 && nbrgsp == 0) {
        // Consecutive genes with the same number share a cluster.
        startbatch();
        group* current = nullptr;
        int previous = 0;
        for (uint32_t o = 0; o < nbrobj; ++o) {
            const genexptype* g = objdata[o];
            const char* text = loadname2id == 1 ? g->name : g->description;
            const int number = atoi(text ? text : "");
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
            kv_mergesort(gspclassif, tmp.data(), n, byclass);
            startbatch();
            group* current = nullptr;
            for (uint32_t i = 0; i < n; ++i) {
                const gspclasstype& r = gspclassif[i];
                if (r.classnr == -1)
                    continue;
                if (!current || r.classnr != gspclassif[i - 1].classnr)
                    current = nextfreegroup();
                if (current && r.geneindex >= 0 && uint32_t(r.geneindex) < nbrobj)
                    current->put(uint32_t(r.geneindex));
            }
            finishbatch(false, 1);
            kv_mergesort(gspclassif, tmp.data(), n,
                         [](const gspclasstype& a, const gspclasstype& b) { return gspclassobjup(&a, &b) < 0; });
            givebackusedlines();
            evaluatesolution(false);
            for (uint32_t p = 0; p < nbrgroups; ++p) {
                const uint32_t first = groupat(p).slice[0];
                const gspclasstype* r = nullptr;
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

    dokmeans(nbrofkmeans, 0, 0, 0, 0, 0, 0, mode != -1 ? 1 : 0);
    *fitness = *costf();
    evalmask = 0;
    uncleang2o();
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
        if (g.grpsize < 3) {
            for (uint32_t k = 0; k < g.grpsize; ++k)
                marked[g.slice[k]] = 1;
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
    if (minsize == 0)
        minsize = 1;
    uint32_t large = 0;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        if (groupat(p).grpsize >= minsize)
            ++large;
    if (large < 2)
        return false;
    uint32_t* target = objbuff(1);
    for (uint32_t o = 0; o < nbrobj; ++o) {
        target[o] = NOCLUSTER;
        const group& own = grouptab[objgroup[o]];
        if (own.isphantom() || own.grpsize >= minsize)
            continue;
        const uint32_t known = outgid[o].grp;
        if (known != NOCLUSTER && known < groupslots && grouptab[known].grpsize >= minsize) {
            target[o] = known;
            continue;
        }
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
        if (other)
            if (float* to = other->CG2Olineset(g))
                memcpy(to, clusterline(g, true), size_t(nbrobj) * sizeof *to);
        chipinfo& c = *static_cast<chipinfo*>(grp.contents->info);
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
            cwritef(LOGRED, "Warning: checkmeans() unusable in concurrent access.\n");
    }
    thread_local meantype check;
    thread_local uint32_t checkdims = 0;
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
            if (a != b && std::fabs(2.0 * (double(a) - double(b)) / (double(a) + double(b))) > 1e-5) {
                cwritef(LOGRED, "Bad mean (%f >< %f) grp %u\n", double(a), double(b), g.grpnumber);
                break;
            }
        }
    }
}
