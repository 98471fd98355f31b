/*
 * Defines a small grouping problem: split random numbers into groups so that the squared distances
 * to the group means add up to as little as possible. The instance draws the numbers around hidden
 * centres and keeps the cost of that hidden grouping as the target at which a solution may stop.
 * Each group carries count, sum and sum of squares, adjusted as objects move, so the cost needs no
 * pass over the members. Unassigned objects sit in the phantom group, from which insert4elim
 * places them.
 */
#include "engine/toygrouping.h"

#include "engine/population.h"
#include "engine/rawio.h"
#include "engine/report.h"
#include "engine/rvrandom.h"

#include <cmath>
#include <cstring>

// Set from "-r" by the bootstrap; the instance preparation applies it.
extern uint32_t runseed2set;
extern char dosetrunseed;

namespace {
const toygroupinstance* toyof(const groupoide* x)
{
    return x ? dynamic_cast<const toygroupinstance*>(x->inst) : nullptr;
}

double ssefrom(uint32_t count, int64_t sum, int64_t sumsq)
{
    // For the numbers 1, 2 and 3 this is 14 - 6 * 6 / 3 = 2, the squared distances to their mean
    // 2. An empty group costs 0, which also avoids dividing by zero.
    return count ? double(sumsq) - double(sum) * double(sum) / double(count) : 0.0;
}
} // namespace

// ---- Statistics of one group --------------------------------------------------

groupinfo* toygroupinfo::newone()
{
    toygroupinfo* g = new toygroupinfo;
    g->infosize = sizeof(toygroupinfo);
    return g;
}

groupinfo& toygroupinfo::operator=(const groupinfo& other)
{
    // The base part is copied whatever the other type is; the totals only when the source is a
    // toygroupinfo too.
    groupinfo::operator=(other);
    if (const toygroupinfo* o = dynamic_cast<const toygroupinfo*>(&other)) {
        count = o->count;
        sum = o->sum;
        sumsq = o->sumsq;
    }
    return *this;
}

int32_t toygroupinfo::value(uint32_t obj) const
{
    const toygroupinstance* t = toyof(contents->group->owner);
    return t && obj < TOYGROUPOBJECTS ? t->values[obj] : 0;
}

void toygroupinfo::putupdate(uint32_t obj, groupcontents* from)
{
    if (from == contents)
        return;
    const int64_t v = value(obj);
    // A group that lost its last object was told so by emptyupdate.
    if (from && from->group->grpsize) {
        toygroupinfo* s = static_cast<toygroupinfo*>(from->info);
        --s->count;
        s->sum -= v;
        s->sumsq -= v * v;
    }
    ++count;
    sum += v;
    sumsq += v * v;
}

void toygroupinfo::emptyupdate()
{
    count = 0;
    sum = sumsq = 0;
}

bool toygroupinfo::groupok4obj(uint32_t)
{
    return count < TOYGROUPCAPACITY;
}

bool toygroupinfo::savetodisk(int fd)
{
    // loadfmdisk must read these in the same order; both stop at the first failure.
    return writeraw(fd, count) && writeraw(fd, sum) && writeraw(fd, sumsq);
}

bool toygroupinfo::loadfmdisk(int fd)
{
    return readraw(fd, count) && readraw(fd, sum) && readraw(fd, sumsq);
}

void toygroupinfo::recompute()
{
    emptyupdate();
    const group& g = *contents->group;
    for (uint32_t k = 0; k < g.grpsize; ++k) {
        const int64_t v = value(g.slice[k]);
        ++count;
        sum += v;
        sumsq += v * v;
    }
}

double toygroupinfo::sse() const
{
    return ssefrom(count, sum, sumsq);
}

groupinfo* newtoygroupinfo()
{
    // The temporary serves only to reach newone, which sets infosize.
    return toygroupinfo().newone();
}

void freetoygroupinfo(groupinfo* info)
{
    if (info)
        info->cleanit();
}

// ---- The instance --------------------------------------------------------------

instance* toygroupinstance::newone()
{
    return new toygroupinstance;
}

unsigned toygroupinstance::fixednbrgroups()
{
    return TOYGROUPS;
}

bool toygroupinstance::randinstance(unsigned char, population*)
{
    int32_t centre[TOYGROUPS];
    for (int32_t& c : centre)
        c = int32_t(rvrandom(Seed2, 1000));
    uint32_t count[TOYGROUPS] = {};
    int64_t sum[TOYGROUPS] = {}, sumsq[TOYGROUPS] = {};
    for (unsigned o = 0; o < TOYGROUPOBJECTS; ++o) {
        // Object o is dealt to hidden group o % TOYGROUPS, and its value is scattered around that
        // group's centre.
        const unsigned c = o % TOYGROUPS;
        const int64_t v = centre[c] + int32_t(rvrandom(Seed2, 101)) - 50;
        values[o] = int32_t(v);
        ++count[c];
        sum[c] += v;
        sumsq[c] += v * v;
    }
    hiddencost = 0.0;
    for (unsigned c = 0; c < TOYGROUPS; ++c)
        hiddencost += ssefrom(count[c], sum[c], sumsq[c]);
    NBROBJ = TOYGROUPOBJECTS;
    ready = true;
    return true;
}

void toygroupinstance::prepareinstance(population* pop, char mode)
{
    // Without a drawn instance, preparation only raises the refusal flag and touches neither seed
    // nor population.
    if (!ready) {
        preparationrefused = true;
        return;
    }
    groupinstance::prepareinstance(pop, mode);
    if (dosetrunseed) {
        lsrand2(long(runseed2set));
        // Cleared after use, so a given seed applies to one preparation; later ones carry on with
        // the running generator. The seed is set before runseed is recorded below.
        dosetrunseed = 0;
    }
    if (pop)
        pop->runseed = int32_t(randseed2());
}

void toygroupinstance::logwrite(FILE* stream)
{
    fprintf(stream, "Toy grouping of %u numbers into %u groups\n", TOYGROUPOBJECTS, TOYGROUPS);
}

// ---- The solution ----------------------------------------------------------------

toygroupindi::toygroupindi() : costvalue(fitproto ? fitproto->newone() : new DMINfitness) {}

toygroupindi::~toygroupindi()
{
    costvalue->cleanit();
}

individual* toygroupindi::newone()
{
    return new toygroupindi;
}

double toygroupindi::cost() const
{
    double c = 0.0;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        c += static_cast<const toygroupinfo*>(conttab[p].info)->sse();
    // An unassigned object is worse than any grouping.
    if (nbrobj)
        c += 1e12 * double(phantom().grpsize);
    return c;
}

FITTYPE* toygroupindi::costf()
{
    // The cast is unchecked: fitproto, when set, must produce a Dfitness.
    static_cast<Dfitness*>(costvalue)->value = cost();
    return costvalue;
}

bool toygroupindi::stopfunc()
{
    const toygroupinstance* t = toyof(this);
    // Evaluated first, because the test below reads the stored fitness. The 1e-6 absorbs rounding
    // when the hidden grouping itself is found.
    eval();
    return t && static_cast<Dfitness*>(fitness)->value <= t->hiddencost + 1e-6;
}

// The groups that lost objects to the injected ones still describe their
// former members.
void toygroupindi::postcross(groupoide*)
{
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        group& g = groupat(p);
        if (g.damaged) {
            static_cast<toygroupinfo*>(g.contents->info)->recompute();
            g.damaged = 0;
        }
    }
}

// Opens at most one new group, seeded with the unassigned object farthest from the existing means,
// then puts each remaining object into the group with the nearest mean. With means 100 and 500,
// objects 110 and 300 lie 10 and 200 away, so 300 becomes the seed.
void toygroupindi::insert4elim()
{
    const toygroupinstance* t = toyof(this);
    group& ph = phantom();
    if (!t || ph.grpsize == 0)
        return;
    // Distance of a number to the nearest group mean, and that group.
    auto nearest = [this, t](uint32_t obj, group** to) {
        // Negative means no group seen yet, so the first group is taken whatever its distance.
        // With no groups, -1 comes back and the seed stays the first unassigned object.
        double best = -1.0;
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            const toygroupinfo* s = static_cast<const toygroupinfo*>(conttab[p].info);
            // An empty group has no mean and counts as distance 0, which makes it attractive.
            const double d = s->count ? std::fabs(t->values[obj] - double(s->sum) / s->count) : 0.0;
            if (best < 0.0 || d < best) {
                best = d;
                *to = conttab[p].group;
            }
        }
        return best;
    };
    if (group* fresh = nextfreegroup()) {
        uint32_t seedobj = ph.slice[0];
        double farthest = -1.0;
        group* unused = nullptr;
        for (uint32_t k = 0; k < ph.grpsize; ++k)
            if (const double d = nearest(ph.slice[k], &unused); d > farthest) {
                farthest = d;
                seedobj = ph.slice[k];
            }
        fresh->put(seedobj);
    }
    // Each put is to take the object out of the phantom group, so slice[0] is read afresh and the
    // loop ends when none is left.
    while (ph.grpsize) {
        group* to = nullptr;
        nearest(ph.slice[0], &to);
        to->put(ph.slice[0]);
    }
}

bool toygroupindi::savesolution(FILE* stream)
{
    const toygroupinstance* t = toyof(this);
    bool ok = true;
    for (uint32_t p = 0; p < nbrgroups && ok; ++p) {
        const group& g = groupat(p);
        // Any failed write clears ok, which stops both loops and makes the result false.
        ok = fprintf(stream, "Group %u:", p) > 0;
        for (uint32_t k = 0; k < g.grpsize && ok; ++k)
            ok = fprintf(stream, " %d", t ? t->values[g.slice[k]] : 0) > 0;
        ok = ok && fprintf(stream, "\n") > 0;
    }
    return ok && fprintf(stream, "Cost %.1f\n", cost()) > 0;
}
