/*
 * Keeps one cluster's mean profile, variance and validity flags in step with its membership.
 * Single moves arrive through putupdate and whole sets through add; both adjust the exact sums
 * first and derive the mean from those sums afterwards. During a batch the moves wait in a list,
 * so applypending has to run before anything reads the sums. The variance is merely marked stale
 * by a change and is made again from the cluster's distance line when getvariance is called.
 * Copying, emptying and loading replace the statistics wholesale and mark the cached line as no
 * longer valid.
 */
#include "model/distance/chipinfo.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/rawio.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

void copyfloats(float* to, const float* from)
{
    // An array that either side lacks is skipped, and the destination then keeps what it had.
    if (to && from)
        memcpy(to, from, nbrmeasures * sizeof(float));
}

} // namespace

chipinfo::~chipinfo()
{
    free(name);
}

groupinfo* chipinfo::newone()
{
    chipinfo* c = new chipinfo;
    c->infosize = sizeof(chipinfo);
    return c;
}

void chipinfo::cleanit()
{
    // The object must come from new, and nobody may touch it after this call.
    delete this;
}

groupinfo* newchipinfo()
{
    chipinfo* c = new chipinfo;
    c->infosize = sizeof(chipinfo);
    return c;
}

void freechipinfo(groupinfo* info)
{
    if (info)
        info->cleanit();
}

chipindi& chipinfo::indi() const
{
    // Needs contents to be set; operator= tests that before it comes here.
    return *static_cast<chipindi*>(contents->group->owner);
}

void chipinfo::dropname()
{
    free(name);
    name = nullptr;
}

// ---- Membership hooks ----------------------------------------------------------

const float* chipinfo::meanprofile(uint32_t obj) const
{
    const chipindi& x = indi();
    return x.wrkdata4mean ? x.wrkdata4mean[obj] : nullptr;
}

void chipinfo::meanfromlone(uint32_t obj)
{
    // The sums are rebuilt from the one member below, so a move still waiting would be counted a
    // second time.
    pending.clear();
    // The exact sums of the one member give its profile back, as a fresh
    // computation from the members would.
    if (const float* v = meanprofile(obj); v && mean.mean) {
        meanclear(&mean);
        meanaccumulate(&mean, v, 1);
        meanfinish(&mean, 0, MISSINGVALUE);
    }
    mean.updates = 0;
    sigma = variance = 0.0f;
}

void chipinfo::meanfrommembers(char noasin)
{
    pending.clear();
    const group& g = grp();
    const chipindi& x = indi();
    if (mean.mean && x.wrkdata4mean && g.grpsize)
        getmean(&mean, g.slice, g.grpsize, x.wrkdata4mean, noasin);
}

void chipinfo::meanfromsums(char noasin, bool fresh)
{
    // Waiting moves go in first, or the mean would describe the membership before the batch.
    applypending();
    if (mean.mean)
        meanfinish(&mean, noasin, fresh ? 0.0f : MISSINGVALUE);
}

void chipinfo::meanmove(uint32_t obj, int sign)
{
    // The sums are exact, so they may be taken in any order: a batch's
    // moves wait and are taken together at its end. (The mixture's
    // statistics keep their own ways.)
    const chipindi& x = indi();
    if (x.batching && !x.gmixcost) {
        // The low bit holds the direction: gene 5 entering is stored as 10, gene 5 leaving as 11.
        // Gene numbers must therefore stay below 2^31.
        pending.push_back(obj << 1 | (sign < 0 ? 1u : 0u));
        return;
    }
    if (const float* v = meanprofile(obj); v && mean.mean)
        meanaccumulate(&mean, v, sign);
}

void chipinfo::pendingrange(uint32_t from, uint32_t to) const
{
    // The list itself is left alone, so separate ranges of measures can be handled by separate
    // calls. Each range may be taken once before the list is cleared, since a second pass would
    // add the same moves again.
    const chipindi& x = indi();
    if (!mean.mean || !x.wrkdata4mean)
        return;
    meantype& m = const_cast<meantype&>(mean);
    const group& g = grp();
    // Takes the cheaper way: with 10 moves waiting and 4 members, 4 profiles are summed from zero
    // instead of 10 being added or removed. This relies on the slice already holding the
    // membership after those moves.
    if (pending.size() > g.grpsize) {
        for (uint32_t d = from; d < to; ++d) {
            m.exact[d] = 0;
            m.counts[d] = 0;
        }
        for (uint32_t k = 0; k < g.grpsize; ++k)
            meanaccumulaterange(&m, x.wrkdata4mean[g.slice[k]], 1, from, to);
        return;
    }
    // Undoes the packing of meanmove: 11 gives gene 5 with sign -1, 10 gives gene 5 with sign 1.
    for (uint32_t e : pending)
        meanaccumulaterange(&m, x.wrkdata4mean[e >> 1], e & 1 ? -1 : 1, from, to);
}

void chipinfo::applypending()
{
    if (pending.empty())
        return;
    pendingrange(0, nbrmeasures);
    pending.clear();
}

void chipinfo::putupdate(uint32_t obj, groupcontents* from)
{
    // Both groups already show the move here: the target counts the gene and the source no longer
    // does.
    chipindi& x = indi();
    const uint32_t t = number();
    // The record names the closest cluster other than the gene's own, and t has just become its
    // own.
    if (x.outgid && x.outgid[obj].grp == t)
        x.resetoutgid(obj);
    const group& target = grp();
    if (target.isphantom()) {
        x.resetoutgid(obj);
    } else {
        dropname();
        // The cached distances were measured to the mean as it was before this gene came.
        if (x.g2obuff)
            x.g2obuff->CG2Oinvalid(t);
        changed = 1;
        linevalid = 0;
        varvalid = pcavalid = viewflag = 0;
        // A lone member's mean is made at once, even within a batch. Starting from cleared sums
        // also discards whatever earlier members left in them.
        if (target.grpsize == 1) {
            x.resetoutgid(obj);
            meanfromlone(obj);
        } else {
            // One pass over the dimensions, whatever the cluster's size.
            meanmove(obj, 1);
            // Within a batch the mean stays behind the membership until the batch is ended.
            if (!x.batching)
                meanfromsums(1, false);
        }
    }
    if (!from)
        return;
    const group& s = *from->group;
    // The phantom group keeps no mean, and a source that has just lost its last gene has none to
    // make; its next first member starts the sums afresh.
    if (s.isphantom() || s.grpsize == 0)
        return;
    chipinfo& si = *static_cast<chipinfo*>(from->info);
    si.dropname();
    if (x.g2obuff)
        x.g2obuff->CG2Oinvalid(from->grpnumber);
    si.changed = 1;
    si.linevalid = 0;
    // The gene left behind is now alone, so its own profile replaces the subtraction.
    if (s.grpsize == 1) {
        x.resetoutgid(s.slice[0]);
        si.meanfromlone(s.slice[0]);
    } else {
        si.meanmove(obj, -1);
        if (!x.batching)
            si.meanfromsums(1, false);
    }
    si.varvalid = si.pcavalid = 0;
}

void chipinfo::emptyupdate()
{
    pending.clear();
    dropname();
    varvalid = pcavalid = linevalid = 0;
    chipindi& x = indi();
    const uint32_t g = number();
    if (x.g2obuff)
        x.g2obuff->CG2Oinvalid(g);
    // While the individual is resetting, the sums and the genes' closest-cluster records are not
    // touched, which spares a pass over all genes for each cluster.
    if (x.resetting)
        return;
    const size_t n = nbrmeasures;
    if (mean.counts)
        memset(mean.counts, 0, n * sizeof(uint32_t));
    for (float* a : {mean.mean, mean.squares, mean.sums})
        if (a)
            memset(a, 0, n * sizeof(float));
    if (mean.exact)
        memset(static_cast<void*>(mean.exact), 0, n * sizeof(exactsum));
    if (x.outgid) {
        // Genes that had this cluster as their closest other one must look for another.
        for (uint32_t o = 0; o < x.nbrobj; ++o)
            if (x.outgid[o].grp == g)
                x.resetoutgid(o);
        const group& grp = *contents->group;
        // The first slot is read although the group is empty, so its value is checked before it
        // serves as an index.
        if (grp.slice && grp.slice[0] < x.nbrobj)
            x.resetoutgid(grp.slice[0]);
    }
}

bool chipinfo::groupok4obj(uint32_t)
{
    message(0, "Error: Ok4obj called.");
    return true;
}

bool chipinfo::groupok4cross()
{
    return ok4cross != 0;
}

groupinfo& chipinfo::operator=(const groupinfo& other)
{
    // Without this test a self-copy would free the name and then find nothing to duplicate.
    if (&other == this)
        return *this;
    pending.clear();
    // (A copy takes sums whole: a batch still open on the other side is
    // closed there first.)
    const_cast<chipinfo&>(static_cast<const chipinfo&>(other)).applypending();
    groupinfo::operator=(other);
    const chipinfo& o = static_cast<const chipinfo&>(other);
    dropname();
    name = o.name ? kv_strdup(o.name) : nullptr;
    visible = o.visible;
    // An empty cluster's mean is made afresh when it next takes a member.
    if (!o.contents || o.contents->group->grpsize) {
        copyfloats(mean.mean, o.mean.mean);
        copyfloats(mean.extra1, o.mean.extra1);
        copyfloats(mean.sums, o.mean.sums);
        if (NORMALIZEDATA)
            copyfloats(mean.squares, o.mean.squares);
        meancopysums(&mean, o.mean);
        copyfloats(mean.asinmean, o.mean.asinmean);
    }
    mean.updates = o.mean.updates;
    // The cached line belongs to the receiving individual and still reflects the mean it had
    // before the copy.
    linevalid = 0;
    if (contents && o.contents) {
        chipindi& x = indi();
        const chipindi& y = o.indi();
        const group& g = grp();
        // The worth is stored per gene for the whole individual, so just the entries of this
        // cluster's members are copied; the group must already hold its copied members.
        if (&x != &y && x.objworth && y.objworth)
            for (uint32_t k = 0; k < g.grpsize; ++k) {
                const uint32_t m = g.slice[k];
                x.objworth[m] = y.objworth[m];
                if (x.nonborobjworth && y.nonborobjworth)
                    x.nonborobjworth[m] = y.nonborobjworth[m];
            }
    }
    pcavalid = o.pcavalid;
    varvalid = o.varvalid;
    // With a stale source the old figures stay here, and the cleared varvalid says not to use
    // them.
    if (varvalid) {
        variance = o.variance;
        sigma = o.sigma;
    }
    return *this;
}

// ---- Variance ----------------------------------------------------------------

void chipinfo::getvariance()
{
    chipindi& x = indi();
    x.acquirethreaddata();
    const group& g = grp();
    if (g.grpsize >= 2) {
        // Forcing guarantees a line even when none is cached, so the loop can index it without a
        // test.
        const float* line = x.clusterline(number(), true);
        float s = 0.0f;
        for (uint32_t k = 0; k < g.grpsize; ++k) {
            const float v = line[g.slice[k]];
            s += v * v;
        }
        // The line holds distances to the mean, so this is their sum of squares over n - 1:
        // distances 1, 2 and 2 give 9 / 2 = 4.5.
        variance = s / float(g.grpsize - 1);
    } else {
        variance = 0.0f;
    }
    sigma = std::sqrt(variance);
    varvalid = 1;
}

void chipinfo::checkvariance()
{
    if (!varvalid)
        return;
    // The comparison is exact; on a difference the log shows the recomputed sigma first and the
    // kept one second, and the kept one is put back.
    const float kept = sigma;
    getvariance();
    if (sigma != kept) {
        cwritef(loglevel::warning, "SIGMA ID%u,G%u %f->%f\n", indi().ID, number(), double(sigma), double(kept));
        sigma = kept;
    }
}

void chipinfo::mahalancoord(float* out, unsigned long obj)
{
    const chipindi& x = indi();
    // For a gene without a profile, out is left as the caller passed it.
    if (x.wrkdata && x.wrkdata[obj])
        memcpy(out, x.wrkdata[obj], nbrmeasures * sizeof(float));
}

double chipinfo::GetVarianceInd(int)
{
    return 0.0;
}

// ---- Snapshot --------------------------------------------------------------------

bool chipinfo::savetodisk(int fd)
{
    const size_t n = nbrmeasures;
    // loadfmdisk reads the same fields in the same order, so a change here needs its twin there.
    // The chain stops at the first write that fails.
    return mean.mean && writearray(fd, mean.mean, n) && writearray(fd, mean.sums, n) &&
           writearray(fd, mean.counts, n) && writearray(fd, mean.squares, n) && writeraw(fd, mean.updates) &&
           writeraw(fd, variance) && writeraw(fd, sigma) && writeraw(fd, varvalid);
}

bool chipinfo::loadfmdisk(int fd)
{
    const size_t n = nbrmeasures;
    linevalid = 0;
    return mean.mean && readarray(fd, mean.mean, n) && readarray(fd, mean.sums, n) &&
           readarray(fd, mean.counts, n) && readarray(fd, mean.squares, n) && readraw(fd, mean.updates) &&
           readraw(fd, variance) && readraw(fd, sigma) && readraw(fd, varvalid);
}

// ---- Bulk moves ----------------------------------------------------------------

void chipinfo::add(const uint32_t* objs, unsigned long k, char nomean, chipinfo* source)
{
    chipindi& x = indi();
    // The sums of both clusters must be complete before they are merged or adjusted.
    applypending();
    if (source)
        source->applypending();
    const uint32_t me = number();
    linevalid = 0;
    contents->grphash = 0;
    if (x.outgid)
        for (unsigned long i = 0; i < k; ++i)
            if (x.outgid[objs[i]].grp == me)
                x.resetoutgid(objs[i]);
    // The exact sums follow every member, with or without the mean.
    const bool fresh = grp().grpsize == 0;
    // An empty cluster may still carry the sums of earlier members.
    if (fresh && mean.mean)
        meanclear(&mean);
    // One merge stands in for adding every profile, which holds because objs are then all of
    // source's members.
    if (source && source->mean.exact && mean.exact)
        meanmerge(&mean, source->mean, 1);
    if (source) {
        source->linevalid = 0;
        if (x.g2obuff)
            x.g2obuff->CG2Oinvalid(source->number());
        source->varvalid = source->pcavalid = 0;
    }
    for (unsigned long i = 0; i < k; ++i) {
        const uint32_t obj = objs[i];
        chipinfo* from = nullptr;
        if (!source) {
            // objgroup must still name the old cluster here, which is why the gene is put into
            // this one only after the sums are adjusted.
            const group& g = x.grouptab[x.objgroup[obj]];
            from = &x.infoof(x.objgroup[obj]);
            from->linevalid = from->varvalid = from->pcavalid = 0;
            if (x.g2obuff)
                x.g2obuff->CG2Oinvalid(x.objgroup[obj]);
            if (&g == &grp())
                from = nullptr;
            else if (g.isphantom())
                from = nullptr;
            else
                from->meanmove(obj, -1);
            meanmove(obj, 1);
        }
        grp().rawput(obj);
        // Tested after the put: a cluster that this gene left empty gets no mean.
        if (from && from->grp().grpsize)
            from->meanfromsums(1, false);
    }
    // With nomean the sums are still kept up, and making the mean is left to the caller.
    if (!nomean && mean.mean)
        meanfinish(&mean, 1, MISSINGVALUE);
}

void chipinfo::add(group* g, char nomean)
{
    chipindi& x = indi();
    uint32_t* list = x.objbuff(1);
    // The members are copied out first because g's slice changes as they leave. The scratch buffer
    // is overwritten, so a caller must not keep data of its own in it.
    memcpy(list, g->slice, size_t(g->grpsize) * sizeof *list);
    add(list, g->grpsize, nomean, static_cast<chipinfo*>(g->contents->info));
}
