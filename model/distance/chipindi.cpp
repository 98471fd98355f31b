// The distance-criterion clustering individual: sizing, reset, copy, thread
// binding and the cluster-to-gene values, the new best's renumbering, the
// clusterings made from outside (a stored classification, a population
// rebuilt for another number of clusters) and the small operations.
#include "model/distance/chipindi.h"

#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// Memberships live in the group tables and each cluster's mean in its info record; distances
// follow from the means, read from the thread's line cache or computed directly. Code that
// rewrites memberships or binds to another thread's data therefore has to drop lines that no
// longer match. An individual is sized for an instance first, then borrows thread buffers, then
// takes moves between startbatch and finishbatch. Clusterings from outside end in
// evaluatesolution, which rebuilds means before variances and cost.
unsigned char optavailable = 0;
stamptype bestkmeanstrial;

namespace {
// A line for a forced request of an individual that holds no cache.
float* scratchline(uint32_t n)
{
    // One line per thread that only grows, so a second request on the same thread overwrites the
    // first and may move it.
    thread_local std::vector<float> line;
    if (line.size() < n)
        line.resize(n);
    return line.data();
}

// The lent buffer when it is large enough, else one of this task's own.
template <typename T, int K>
T* lentorown(T* lent, const chipthreaddata* td, uint32_t n, int k)
{
    if (lent && td && td->genes >= n)
        return lent;
    // One set of K buffers per thread and element type, shared by all individuals that fall back
    // on it. Contents stay from the previous use, so a caller must write before it reads.
    thread_local std::vector<T> own[K];
    std::vector<T>& v = own[k];
    // One entry more than asked for: with 100 genes and a lent buffer for 80, the thread's own
    // buffer gets 101 entries, and data() is not null even for n = 0.
    if (v.size() < size_t(n) + 1)
        v.resize(size_t(n) + 1);
    return v.data();
}
} // namespace

uint32_t* chipindi::objbuff(int k)
{
    // k counts from 1 and must be 1 or 2, since k - 1 indexes the fallback buffers.
    uint32_t* lent = threaddata ? (k == 1 ? threaddata->objbuff1 : threaddata->objbuff2) : nullptr;
    return lentorown<uint32_t, 2>(lent, threaddata, nbrobj, k - 1);
}

uint8_t* chipindi::charbuff(int k)
{
    // k must be 1, 2 or 3. The buffer stays null without thread data, which sends lentorown to the
    // thread's own.
    uint8_t* lent = nullptr;
    if (threaddata)
        lent = k == 1 ? threaddata->charbuff1 : k == 2 ? threaddata->charbuff2 : threaddata->charbuff3;
    return lentorown<uint8_t, 3>(lent, threaddata, nbrobj, k - 1);
}

objdisttype2* chipindi::odstbuff()
{
    return lentorown<objdisttype2, 1>(threaddata ? threaddata->odstbuff1 : nullptr, threaddata, nbrobj, 0);
}

objobjdisttype* chipindi::scorebuff()
{
    return lentorown<objobjdisttype, 1>(threaddata ? threaddata->objscore : nullptr, threaddata, nbrobj, 0);
}

chipindi::chipindi()
{
    graphics = true;
    mousedown = 1;
}

void chipindi::arenafree::operator()(char* p) const
{
    // The block comes from kv_calloc, so it has to go back through kv_free rather than delete[].
    kv_free(p);
}

chipindi::~chipindi()
{
    freeit();
}

individual* chipindi::newone()
{
    chipindi* c = new chipindi;
    c->size = sizeof(chipindi);
    return c;
}

void chipindi::cleanit()
{
    // The object must come from new, as in newone and newchipindi, and must not be touched after
    // this call.
    delete this;
}

individual* newchipindi()
{
    chipindi* c = new chipindi;
    c->size = sizeof(chipindi);
    return c;
}

FITTYPE* newchipfitness()
{
    return new DMINfitness;
}

void chipindi::freeit()
{
    // Runs both from the destructor and at the start of each sizing, so the pointers are nulled
    // below to make a repeat harmless. The mean arena is not released here: its owning pointer
    // does that when it is reset or destroyed.
    kv_free(kmseeds);
    kv_free(objworth);
    kv_free(nonborobjworth);
    kv_free(outgid);
    kmseeds = nullptr;
    kmseedcount = 0;
    objworth = nonborobjworth = nullptr;
    outgid = nullptr;
}

chipinstance* chipindi::chipinst() const
{
    // Null when the instance is of another type or absent, so callers have to test the result.
    return dynamic_cast<chipinstance*>(inst);
}

double chipindi::fitvalue() const
{
    // Reads the stored value without evaluating; after a change it is current only once eval has
    // run.
    return static_cast<const Dfitness*>(fitness)->value;
}

bool chipindi::faststop() const
{
    return stoppending();
}

void chipindi::keepalive() const
{
    macApp->PerformEvent(0);
}

// ---- Sizing and reset ----------------------------------------------------------

bool chipindi::setinstancedescription(instance* target)
{
    // The arrays were sized for the previous instance, so they go first; the new sizes are read
    // only after the base call has succeeded.
    freeit();
    if (!groupoide::setinstancedescription(target))
        return false;
    if (!(outgid = kv_alloc_array<outgidtype>(nbrobj))) {
        cwritef(loglevel::error, "Can't allocate outgid.\n");
        return false;
    }
    // Under the distance criterion every gene's worth is 0: no table, a
    // missing one reads as zeros.
    if (gmixcost && !(objworth = kv_alloc_array<double>(nbrobj))) {
        cwritef(loglevel::error, "Can't allocate objworth.\n");
        return false;
    }
    for (uint32_t o = 0; o < nbrobj; ++o)
        resetoutgid(o);
    // Every cluster's mean record in one zeroed block: the pages of slots
    // never used are never touched.
    const size_t each = meantype::bytes(nbrmeasures, gmixasin != 0);
    // One record per slot plus one for slot groupslots, the number carried by genes in no cluster.
    // With 50 slots of 400 bytes each there are 51 records, and the last starts at byte 20000.
    char* arena = static_cast<char*>(kv_calloc(size_t(groupslots) + 1, each));
    if (!arena) {
        cwritef(loglevel::error, "Can't allocate info.\n");
        return false;
    }
    meanarena.reset(arena);
    for (uint32_t p = 0; p <= groupslots; ++p) {
        // The cast also gives null for a slot without any info, so both cases end in the same
        // error.
        chipinfo* info = dynamic_cast<chipinfo*>(conttab[p].info);
        if (!info) {
            cwritef(loglevel::error, "Can't allocate info.\n");
            return false;
        }
        // A line computed from the mean record being replaced no longer describes this slot.
        info->linevalid = 0;
        info->mean.release();
        info->mean.place(arena + size_t(p) * each, nbrmeasures, gmixasin != 0);
    }
    return true;
}

bool chipindi::postprepareinstance(instance*)
{
    // Borrowed pointers to data shared by the individuals; freeit leaves them alone.
    wrkdata = instwrkdata;
    wrkdata4mean = instwrkdata4mean;
    return true;
}

void chipindi::resetoutgid(uint32_t obj)
{
    if (outgid) {
        // NOCLUSTER marks the record as unfilled, which is what getg2ofmstore tests before it
        // searches for a cluster.
        outgid[obj].grp = NOCLUSTER;
        outgid[obj].dist = gmixfast ? 0.0 : double(MISSINGVALUE);
    }
}

void chipindi::resetindi()
{
    acquirethreaddata();
    resetting = 1;
    greset();
    resetting = 0;
    // All slots, not only those in use, so that a cluster opened later in any slot starts visible.
    for (uint32_t p = 0; p < groupslots; ++p)
        infoat(p).visible = 1;
    for (uint32_t o = 0; o < nbrobj; ++o)
        resetoutgid(o);
}

void chipindi::randomfill()
{
    // Only logs: the clustering is left as it is, so no random start comes from here.
    cwritef(loglevel::warning, "RandomFill.\n");
}

// ---- Copy ---------------------------------------------------------------------------

individual& chipindi::operator=(const individual& source)
{
    if (&source == this)
        return *this;
    // The views draw the shown solution under the engine lock.
    if (this == windowhooks().shown()) {
        // The mutex is recursive, so a thread that already holds the engine lock can still copy
        // into the shown solution.
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        groupoide::operator=(source);
    } else {
        // The qualified name calls the base copy; a plain assignment would come back to this
        // operator without end.
        groupoide::operator=(source);
    }
    // The thread's cache lines describe the clusters this individual had.
    if (!keeplines && g2obuff && threaddata && threaddata->ownerID == ID)
        g2obuff->CG2Oinvalidall();
    return *this;
}

groupoide& chipindi::operator=(const groupoide& source)
{
    // The typed overloads go through the version for individual, so the locking and the dropping
    // of cache lines apply whichever static type the caller has.
    operator=(static_cast<const individual&>(source));
    return *this;
}

chipindi& chipindi::operator=(const chipindi& source)
{
    operator=(static_cast<const individual&>(source));
    return *this;
}

void chipindi::localassign(const individual& source)
{
    // For a source of another type the fields of this class stay as they were, but the windows are
    // still told of the change.
    const chipindi* src = dynamic_cast<const chipindi*>(&source);
    if (src) {
        locimp = src->locimp;
        fromclassif = src->fromclassif;
        // The records are copied only between tables of equal length; otherwise the old ones
        // remain.
        if (outgid && src->outgid && nbrobj == src->nbrobj)
            memcpy(outgid, src->outgid, size_t(nbrobj) * sizeof *outgid);
        // A source without seeds leaves this individual's own seeds in place.
        if (src->kmseeds)
            keepseeds(src->kmseeds, src->kmseedcount);
    }
    windowhooks().solutionchanged(*this);
}

unsigned chipindi::extraindisperoperator()
{
    // The extra one is what scratchindi returns. If the base asks for 2, the total is 3 and the
    // scratch individual has index 2, just behind the base's own.
    return groupoide::extraindisperoperator() + 1;
}

void chipindi::keepseeds(const uint32_t* seeds, uint32_t n)
{
    // Reallocates only when the count changes. If that allocation fails the count becomes 0, so
    // kmseeds and kmseedcount agree. The seeds passed in must not be this individual's own array,
    // which may be freed before the copy.
    if (kmseedcount != n) {
        kv_free(kmseeds);
        kmseeds = kv_alloc_array<uint32_t>(n);
        kmseedcount = kmseeds ? n : 0;
    }
    if (kmseeds)
        memcpy(kmseeds, seeds, size_t(n) * sizeof *kmseeds);
}

chipindi* chipindi::scratchindi()
{
    // The first spare beyond the grouping layer's (a derived solution may
    // keep more behind it).
    return static_cast<chipindi*>(extraindi(groupoide::extraindisperoperator()));
}

void chipindi::givebackusedlines()
{
    if (!g2obuff)
        return;
    // Lines are keyed by cluster number, not by the position p in the list of used clusters.
    for (uint32_t p = 0; p < nbrgroups; ++p)
        g2obuff->CG2Oinvalid(conttab[p].grpnumber);
}

void chipindi::restorefrom(chipindi& saved)
{
    // Keeps the assignment from wiping the whole cache, so that the lines can be dealt with one
    // cluster at a time below.
    keeplines = 1;
    *this = saved;
    keeplines = 0;
    if (!g2obuff)
        return;
    // Without keepcleanlines the line of every restored cluster is dropped. With it,
    // CG2Okeepmarked handles them cluster by cluster against the mark set by marklines, which
    // therefore has to be called before the moves that are undone here.
    if (!keepcleanlines) {
        givebackusedlines();
        return;
    }
    for (uint32_t p = 0; p < nbrgroups; ++p)
        g2obuff->CG2Okeepmarked(conttab[p].grpnumber);
}

void chipindi::marklines()
{
    if (g2obuff)
        g2obuff->CG2Omark();
}

// ---- Thread data and the cache ------------------------------------------------------

void chipindi::assignthreaddata(threaddatatype* td)
{
    // Null, or thread data of another type, unbinds both the buffers and the cache; the accessors
    // then fall back on the thread's own buffers.
    threaddata = dynamic_cast<chipthreaddata*>(td);
    groupoide::assignthreaddata(td);
    g2obuff = threaddata ? threaddata->g2o : nullptr;
}

void chipindi::copythreaddata(individual* other)
{
    // Both individuals then use the same scratch buffers and cache, so what one leaves there can
    // be overwritten by the other.
    const chipindi* o = dynamic_cast<const chipindi*>(other);
    threaddata = o ? o->threaddata : nullptr;
    g2obuff = o ? o->g2obuff : nullptr;
    groupoide::copythreaddata(other);
}

void chipindi::doacquirethreaddata()
{
    // The newly bound cache may hold lines computed for another individual's clusters under the
    // same numbers.
    uncleang2o();
}

void chipindi::unassignthreaddata()
{
    groupoide::unassignthreaddata();
    uncleang2o();
}

void chipindi::uncleang2o()
{
    // The tables may not exist yet, hence the test of conttab. Validity is noted both in the info
    // records and in the cache, so both are cleared.
    for (uint32_t p = 0; conttab && p < groupslots; ++p)
        infoat(p).linevalid = 0;
    if (g2obuff)
        g2obuff->CG2Oinvalidall();
}

double chipindi::g2ovalue(uint32_t g, uint32_t obj)
{
    const chipinfo& c = infoof(g);
    // The same choice of mean as in g2ofill; the two must stay in step, or a single value and the
    // matching line entry would measure from different centres.
    const float* m = gmixasin && c.mean.asinmean ? c.mean.asinmean : c.mean.mean;
    float d;
    getdistbody(d, m, wrkdata[obj]);
    return d;
}

void chipindi::g2ofill(uint32_t g, float* line, bool onlymarked)
{
    const chipinfo& c = infoof(g);
    const float* m = gmixasin && c.mean.asinmean ? c.mean.asinmean : c.mean.mean;
    // Only entries holding MISSINGVALUE are computed; the others are kept, so the caller must have
    // marked each gene whose distance is out of date.
    if (onlymarked) {
        for (uint32_t o = 0; o < nbrobj; ++o)
            if (line[o] == MISSINGVALUE)
                getdistbody(line[o], m, wrkdata[o]);
        return;
    }
    uint32_t stride = 0;
    const float* columns = workcolumns(wrkdata, &stride);
    getdistline(line, m, wrkdata, nbrobj, columns, stride);
}

void chipindi::g2ofillmany(const uint32_t* groups, float* const* lines, uint32_t count)
{
    // The joint pass below reads the plain means only, so with gmixasin each line goes through
    // g2ofill, which can pick the asin mean.
    if (gmixasin) {
        for (uint32_t i = 0; i < count; ++i)
            g2ofill(groups[i], lines[i], false);
        return;
    }
    // Up to 16 lines in one pass over the genes.
    const float* means[16];
    uint32_t stride = 0;
    const float* columns = workcolumns(wrkdata, &stride);
    for (uint32_t i0 = 0; i0 < count; i0 += 16) {
        // The last pass takes what is left: 40 lines go as 16, 16 and 8, which keeps the index
        // into means below 16.
        const uint32_t n = count - i0 < 16 ? count - i0 : 16;
        for (uint32_t i = 0; i < n; ++i)
            means[i] = infoof(groups[i0 + i]).mean.mean;
        getdistlines(lines + i0, means, n, wrkdata, nbrobj, columns, stride);
    }
}

float* chipindi::clusterline(uint32_t g, bool force)
{
    // A cache sized for fewer genes is passed over, as its lines would be too short. Without force
    // the result may be null and the caller must cope; with force there is always a line, but one
    // from scratchline lasts only until the next such request on this thread.
    float* line = g2obuff && g2obuff->size >= nbrobj ? g2obuff->CG2Oniceline(g, this, force ? 1 : 0) : nullptr;
    if (line || !force)
        return line;
    // No cache (or a group number beyond it): a line of this task's own.
    line = scratchline(nbrobj);
    g2ofill(g, line, false);
    return line;
}

double chipindi::clustervalue(uint32_t g, uint32_t obj)
{
    // Uses a line only if the cache already has it and never fills one, as a single value does not
    // repay a pass over all genes.
    if (g2obuff)
        if (const float* line = g2obuff->lineof(g))
            return line[obj];
    return g2ovalue(g, obj);
}

const float* chipindi::getdrawdata(unsigned long obj)
{
    return objdata[obj]->data;
}

bool chipindi::setwrkdata4variants()
{
    return true;
}

bool chipindi::setgenevariants(unsigned)
{
    return false;
}

void chipindi::getg2ofmstore(G2Obuff*, char fill)
{
    // The buffer argument is not used; cached lines are reached through clustervalue. With fill at
    // zero the records stay untouched.
    if (!fill)
        return;
    for (uint32_t o = 0; o < nbrobj; ++o) {
        if (outgid[o].grp != NOCLUSTER)
            continue;
        const uint32_t own = objgroup[o];
        // A gene in no cluster, or alone in its cluster, gets an empty record instead of a nearest
        // other cluster.
        if (own == groupslots || grouptab[own].grpsize < 2) {
            resetoutgid(o);
            continue;
        }
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            const group& g = groupat(p);
            if (g.grpnumber == own || g.grpsize < 2)
                continue;
            // The strict comparison below lets the earlier cluster in list order win a tie:
            // distances 2.0, 1.5 and 1.5 leave the second cluster in the record.
            const double v = clustervalue(g.grpnumber, o);
            if (v < outgid[o].dist)
                outgid[o] = {v, g.grpnumber};
        }
    }
}

// ---- Batches of moves ---------------------------------------------------------------

void chipindi::startbatch()
{
    // finishbatch recomputes only clusters with this flag up, so flags left from earlier moves
    // would cost needless work.
    for (uint32_t p = 0; p < nbrgroups; ++p)
        infoat(p).changed = 0;
    batching = batchmeans ? 1 : 0;
}

void chipindi::finishbatch(bool recompute, char noasin)
{
    batching = 0;
    // The exact sums of the batch's moves, cluster by cluster and a few
    // measures at a time, shared out (each part writes its own sums).
    thread_local std::vector<chipinfo*> waitingbuffer;
    std::vector<chipinfo*>& waiting = waitingbuffer;
    waiting.clear();
    size_t work = 0;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        if (!infoat(p).pending.empty()) {
            waiting.push_back(&infoat(p));
            // The estimate counts a cluster at no more than its size, however many moves are
            // waiting for it.
            work += std::min<size_t>(infoat(p).pending.size(), groupat(p).grpsize);
        }
    if (!waiting.empty()) {
        // Rounds up so that a short last block is included: 40 measures give 3 blocks, 0-16, 16-32
        // and 32-40. Item i = 7 is then cluster 7 / 3 = 2, block 7 % 3 = 1, starting at measure
        // 16.
        const uint32_t d = nbrmeasures, step = 16, blocks = (d + step - 1) / step;
        // Small batches stay on this thread.
        const size_t grain = work * d < (size_t(1) << 14) ? waiting.size() * blocks : 1;
        // Every block of a cluster reads the same pending list, so the lists may be emptied only
        // after this call has returned.
        parallelparts(waiting.size() * blocks, grain, [&](size_t b, size_t e, size_t) {
            for (size_t i = b; i < e; ++i) {
                const uint32_t from = uint32_t(i % blocks) * step;
                waiting[i / blocks]->pendingrange(from, std::min(d, from + step));
            }
        });
        // (Lists of a large batch give their memory back.)
        for (chipinfo* c : waiting)
            if (c->pending.capacity() > 4096)
                std::vector<uint32_t>().swap(c->pending);
            else
                c->pending.clear();
    }
    // The moves kept the exact sums: each changed cluster's mean comes from
    // them, bit for bit the mean of its members.
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        chipinfo& c = infoat(p);
        if (!c.changed)
            continue;
        // Without recompute the noasin argument plays no part, and a changed cluster of fewer than
        // two members keeps the mean it has.
        if (recompute)
            c.meanfromsums(noasin, true);
        else if (groupat(p).grpsize >= 2)
            c.meanfromsums(1, false);
    }
}

// ---- The population's best copy -----------------------------------------------------

void chipindi::setnewbest(individual* source)
{
    *this = *source;
    // Without a spare individual to sort in, or with no clusters, the plain copy stands with its
    // numbering unchanged.
    chipindi* scratch = scratchindi();
    if (!scratch || scratch == this || nbrgroups == 0)
        return;
    // The sort rebuilds the clustering in the scratch individual and copies
    // it back, records and all; the records are kept aside meanwhile.
    objdisttype2* kept = odstbuff();
    for (uint32_t o = 0; o < nbrobj; ++o) {
        kept[o].dist = outgid[o].dist;
        kept[o].grp = outgid[o].grp;
    }
    // Filled by gsort with the new number of each old cluster. If the sort fails, the records
    // still fit the old numbering and are left alone.
    uint32_t* map = wordscratch(4);
    if (!gsort(gsortgsizedn, *scratch, map))
        return;
    for (uint32_t o = 0; o < nbrobj; ++o) {
        const uint32_t g = kept[o].grp;
        // NOCLUSTER and groupslots name no cluster and pass through unmapped. If map[7] is 0, a
        // record that named cluster 7 names 0 afterwards.
        outgid[o] = {kept[o].dist, g != NOCLUSTER && g != groupslots ? map[g] : g};
    }
}

bool chipindi::betterold(individual* old)
{
    if (old) {
        individual* best = pop ? pop->bestcopy : nullptr;
        if (best) {
            // The best copy and this individual are both evaluated before the comparison, so that
            // no outdated fitness decides it. A tie counts as not better.
            pop->evalhere(best, this);
            eval();
            if (!(*fitness > *best->fitness)) {
                *old->fitness = *fitness;
                return false;
            }
        }
        if (windowhooks().forget(old))
            graphdisplayrequest(this, 0, 0);
    }
    return true;
}

// ---- Clusterings made from outside ---------------------------------------------------

bool chipindi::getsolutionfromo2grp()
{
    acquirethreaddata();
    givebackusedlines();
    // The positions run downwards so that a cluster leaving the list when emptied cannot make the
    // loop skip another.
    if (gmixcost)
        for (uint32_t p = nbrgroups; p-- > 0;)
            if (groupat(p).grpsize == 1)
                groupat(p).emptyit();
    // On failure valid keeps its former value; only a completed evaluation sets it.
    if (!evaluatesolution(true))
        return false;
    valid = true;
    return true;
}

bool chipindi::evaluatesolution(bool markmixture)
{
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        chipinfo& c = infoat(p);
        // The mean is rebuilt from the members first, because the variance is taken around it.
        c.meanfrommembers(0);
        if (!c.varvalid)
            c.getvariance();
    }
    if (!gmixcost) {
        eval(255);
        byeval();
        return true;
    }
    // Too many clusters for the k-means step: the fitness is set to 0 and the caller gets false,
    // with the means already rebuilt.
    if (nbrgroups > maxnbrkmgroups) {
        static_cast<Dfitness*>(fitness)->value = 0.0;
        return false;
    }
    inkmeans = 1;
    dokmeans(nbrgroups, 0, 0, 0, 0, 0, 1, 0);
    inkmeans = 0;
    eval(255);
    // Raised for this one evaluation only and put back to 0, not to its earlier value.
    evalflag = markmixture;
    eval();
    evalflag = 0;
    return true;
}

chipindi& chipindi::operator=(const classstr& c)
{
    acquirethreaddata();
    resetindi();
    // The reset has already happened, so a classification without items or with another gene count
    // leaves an empty clustering, not the old one.
    if (!c.items || c.nbritems != nbrobj)
        return *this;
    gidobjtype* pairs = lentorown<gidobjtype, 1>(threaddata ? threaddata->sizid : nullptr, threaddata, nbrobj, 0);
    for (uint32_t o = 0; o < nbrobj; ++o)
        pairs[o] = {c.items[o].outlier ? groupslots : c.items[o].cluster, c.items[o].gene};
    // Sorting brings each cluster's genes together, with the outliers, numbered groupslots, at the
    // end. With 50 slots, (0,3) (0,8) (1,2) (50,5) opens one cluster for genes 3 and 8, another
    // for gene 2, and stops at 50.
    std::sort(pairs, pairs + nbrobj, [](const gidobjtype& a, const gidobjtype& b) { return gidsizeup(&a, &b) < 0; });
    startbatch();
    group* current = nullptr;
    for (uint32_t i = 0; i < nbrobj; ++i) {
        if (i == 0 || pairs[i].gid != pairs[i - 1].gid) {
            if (pairs[i].gid == groupslots)
                break;
            current = nextfreegroup();
        }
        // Genes are skipped when no free cluster was left or when their number is out of range.
        if (current && pairs[i].obj < nbrobj)
            current->put(pairs[i].obj);
    }
    finishbatch(false, 1);
    givebackusedlines();
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        // Any member can identify the source cluster, so the first will do. Its item is searched
        // for by gene number, since the items need not be in gene order.
        const uint32_t first = groupat(p).slice[0];
        for (uint32_t i = 0; i < nbrobj; ++i)
            if (c.items[i].gene == first) {
                const uint32_t k = c.items[i].cluster;
                if (k < c.nbrgroups && k < MAXCLASSCELLS && c.names[k]) {
                    chipinfo& info = infoat(p);
                    info.dropname();
                    // A copy of its own, so the name does not depend on how long the
                    // classification lives.
                    info.name = kv_strdup(c.names[k]);
                }
                break;
            }
    }
    // Names survive the recomputation: only moves drop them.
    evaluatesolution(true);
    return *this;
}

bool chipindi::prepare4createnewpop(void* data, unsigned mode)
{
    chipinstance* ci = chipinst();
    if (!data || !ci || mode > 1)
        return false;
    // In mode 1 the data is a bare cluster count, in mode 0 a whole classification, whose outlier
    // group is not counted: 6 groups with one of outliers give 5. The count waits in the instance
    // until finishcreatenewpop takes it.
    if (mode == 1) {
        ci->pendingnbrgroups = int32_t(*static_cast<const uint32_t*>(data));
    } else {
        const classstr& c = *static_cast<const classstr*>(data);
        ci->pendingnbrgroups = int32_t(c.nbrgroups) - (c.hasoutliergroup ? 1 : 0);
    }
    return true;
}

bool chipindi::finishcreatenewpop(void* data, unsigned mode)
{
    chipinstance* ci = chipinst();
    if (!ci)
        return false;
    // -1 means that no count is waiting. It is set again below, so a count is used once and a
    // later call leaves nbrofkmeans alone.
    if (ci->pendingnbrgroups != -1)
        nbrofkmeans = uint32_t(ci->pendingnbrgroups);
    ci->pendingnbrgroups = -1;
    if (mode == 1) {
        // Only the number of clusters has changed and no clustering was supplied, so the
        // individual is not valid yet.
        valid = false;
        windowhooks().clustercountchanged(*this, false);
        return true;
    }
    if (mode != 0 || !data)
        return false;
    *this = *static_cast<const classstr*>(data);
    valid = true;
    eval(255);
    eval();
    windowhooks().clustercountchanged(*this, true);
    return true;
}

// ---- Identity with a k-means trial ----------------------------------------------------

bool chipindi::operator==(const stamptype& s) const
{
    if (nbrgroups != s.count || s.cluster.size() < nbrobj)
        return false;
    // Holds, for each own cluster, the trial's cluster seen at its first gene; later genes must
    // agree. Numbers themselves do not matter: 0,0,1 matches 5,5,2, while against 5,2,2 it fails
    // at the second gene.
    uint32_t* map = wordscratch(2);
    for (uint32_t g = 0; g <= groupslots; ++g)
        map[g] = NOCLUSTER;
    for (uint32_t o = 0; o < nbrobj; ++o) {
        const uint32_t g = objgroup[o], h = s.cluster[o];
        if (map[g] == NOCLUSTER)
            map[g] = h;
        else if (map[g] != h)
            return false;
    }
    return true;
}

void chipindi::savestampsinbin(const char* file, const stamptype* stamps, unsigned count)
{
    SafeFile out;
    FILE* f = out.open(file, true);
    if (!f) {
        cwritef(loglevel::error, "Can't open %s for writing.\n", file);
        return;
    }
    // Without a current instance n is 0 and the gene and cluster parts come out empty. The order
    // written is n, two floats per gene, the number of stamps, then one byte per gene for each
    // stamp.
    const uint32_t n = currentinstance ? dynamic_cast<groupinstance*>(currentinstance)->NBROBJ : 0;
    bool ok = fwrite(&n, 4, 1, f) == 1;
    for (uint32_t o = 0; o < n && ok; ++o) {
        const float* v = objdata[o]->origdata;
        // A missing coordinate is written as 0, so each gene takes exactly 8 bytes.
        const float xy[2] = {v && nbrmeasures > 0 ? v[0] : 0.0f, v && nbrmeasures > 1 ? v[1] : 0.0f};
        ok = fwrite(xy, 4, 2, f) == 2;
    }
    ok = ok && fwrite(&count, 4, 1, f) == 1;
    for (unsigned s = 0; s < count && ok; ++s)
        for (uint32_t o = 0; o < n && ok; ++o) {
            const uint8_t b = o < stamps[s].cluster.size() ? uint8_t(stamps[s].cluster[o]) : 0;
            ok = fputc(b, f) != EOF;
        }
    // Committed only if every write succeeded, since the test stops at the first failure.
    if (!ok || !out.commit())
        cwritef(loglevel::error, "Can't open %s for writing.\n", file);
}

// ---- Small operations ---------------------------------------------------------------

bool chipindi::loadfmdisk(int fd)
{
    acquirethreaddata();
    const bool ok = groupoide::loadfmdisk(fd);
    graphics = true;
    if (ok) {
        // The snapshot holds the means, not their exact sums.
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            chipinfo& c = infoat(p);
            const group& g = groupat(p);
            if (!c.mean.mean)
                continue;
            // The sums are cleared and each member added again, because later moves and
            // finishbatch build on them.
            meanclear(&c.mean);
            for (uint32_t k = 0; k < g.grpsize; ++k)
                c.meanmove(g.slice[k], 1);
        }
        // Runs last, as the variances behind the cost need the rebuilt clusters.
        costf();
    }
    return ok;
}

void chipindi::textdisplay(unsigned)
{
    indifitdisplay(-1);
}

void chipindi::postpopinitmessage()
{
    cwritef(loglevel::note, "Initial best:               ");
    indifitdisplay(1);
    cwritef(loglevel::note, "\n");
}

bool chipindi::grshowwinsatstart()
{
    return false;
}

