// Operators of the grouping individual that change or explore one partition:
// random choice of groups, random placement, the elimination mutation,
// inversion of the group list, reinsertion from the population, searches
// and labellings. Every random choice draws from the individual's seed word,
// in the order written here, so runs repeat exactly.
#include "engine/groupoide.h"

#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"

#include <cstring>
#include <utility>

namespace {
bool faststop()
{
    return stoppending();
}
} // namespace

// ---- Random groups -------------------------------------------------------------

int groupoide::randomgrp()
{
    // An empty list is answered before any draw, so the seed word stays as it was.
    if (nbrgroups == 0)
        return -1;
    // The draw picks a list position, and groupat turns it into the group number that callers use
    // as an index into grouptab.
    return int(groupat(rvrandom(seedword(), nbrgroups)).grpnumber);
}

uint32_t groupoide::anyrandomgrp()
{
    const bool phantomused = nbrobj && phantom().grpsize;
    // A non-empty phantom group counts as one more choice: with 4 used groups r runs from 0 to 4,
    // and 4 answers groupslots. With no used group any r passes the test below, so the second draw
    // is not reached with an empty list.
    const uint32_t r = rvrandom(seedword(), nbrgroups + (phantomused ? 1 : 0));
    if (r >= nbrgroups)
        return groupslots;
    return groupat(rvrandom(seedword(), nbrgroups)).grpnumber;
}

long groupoide::randomgrp(uint32_t n, uint32_t* objs, float* weights)
{
    if (n == 0)
        return -1;
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        sum += weights[i];
    // The smaller draw over the larger one gives the fraction of sum to aim at. When both are
    // equal the divisor grows by 1, which also keeps two zero draws from dividing by zero.
    const uint32_t r1 = rvdraw(seedword());
    const uint32_t r2 = rvdraw(seedword());
    float u;
    if (r1 > r2)
        u = sum * (float(r2) / float(r1));
    else
        u = sum * (float(r1) / (r1 == r2 ? float(r2) + 1.0f : float(r2)));
    // The last entry stands when no running sum exceeds u, as happens when all weights are 0 or
    // rounding makes u equal to sum.
    uint32_t chosen = n - 1;
    float running = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        running += weights[i];
        // With weights 1, 2, 1 and u = 2.5 the running sums are 1 and 3, so entry 1 is chosen. The
        // strict comparison passes over an entry of weight 0.
        if (running > u) {
            chosen = i;
            break;
        }
    }
    const long result = long(objs[chosen]);
    if (chosen != n - 1) {
        objs[chosen] = objs[n - 1];
        weights[chosen] = weights[n - 1];
    }
    return result;
}

// ---- Random placement ----------------------------------------------------------

int groupoide::randomgroup4obj(uint32_t obj)
{
    // With no used group every object is in the phantom group, so there is nothing to extract
    // from, and position 0 of the list holds the next free group.
    if (nbrgroups == 0)
        return nbrgroups < groupslots ? int(groupat(0).grpnumber) : -1;
    uint32_t* candidates = wordscratch(1);
    uint32_t count = 0;
    const uint32_t own = objgroup[obj];
    // An object in the phantom group may always be taken; one in a used group needs the consent of
    // extractible.
    if (own != groupslots && !extractible(obj))
        return -1;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        if (conttab[p].grpnumber != own)
            candidates[count++] = conttab[p].grpnumber;
    // Runs once before the groupok4obj calls below, so that an override can work out what they
    // share for this object.
    preparegroupok4obj(obj);
    if (count >= 2)
        for (uint32_t i = 0; i < count; ++i) {
            // Forward shuffle: position i receives one of the count - i candidates not yet placed.
            // The first group in this order that accepts the object wins, so list order gives no
            // advantage.
            const uint32_t j = rvrandom(seedword(), count - i);
            if (j != 0)
                std::swap(candidates[i], candidates[i + j]);
        }
    for (uint32_t i = 0; i < count; ++i)
        if (grouptab[candidates[i]].contents->info->groupok4obj(obj))
            return int(candidates[i]);
    // A new group is opened only after every other used group has refused the object; with all
    // slots in use the answer is -1.
    if (group* g = nextfreegroup())
        return int(g->grpnumber);
    return -1;
}

void groupoide::randomfill()
{
    const uint32_t start = nbrobj ? phantom().grpsize : 0;
    // The number of rounds is fixed by the phantom group's size at entry, so the loop ends even
    // when objects find no group. The size is read again in each round because put takes objects
    // out of the slice.
    for (uint32_t k = start; k >= 1; --k) {
        if (faststop())
            return;
        group& ph = phantom();
        if (ph.grpsize == 0)
            break;
        // Objects that found no group stay at the phantom slice's end and,
        // as k shrinks, drop out of the draw.
        const uint32_t obj = ph.slice[rvrandom(seedword(), k < ph.grpsize ? k : ph.grpsize)];
        const int g = randomgroup4obj(obj);
        if (g >= 0 && uint32_t(g) < groupslots)
            grouptab[g].put(obj);
        else
            cwritef(loglevel::error, "No grp for obj %u.\n", obj);
    }
    // This computes no cost: it marks all evaluation bits and the hash as out of date, and the
    // next eval() without a mask does the work.
    eval(255);
}

// ---- Elimination mutation ------------------------------------------------------

void groupoide::mutate()
{
    // Must come before the operator, which draws from the seed word and uses the lent scratch
    // arrays.
    acquirethreaddata();
    elimmutate();
    eval(255);
}

void groupoide::elimmutate()
{
    if (nbrgroups == 0)
        return;
    empty4elim();
    // randomfill places the whole phantom group, so objects that were unassigned before the
    // elimination get another try too.
    insert4elim();
}

bool groupoide::empty4elim()
{
    const int g = randomgrp();
    if (g >= 0)
        grouptab[g].emptyit();
    return true;
}

void groupoide::insert4elim()
{
    randomfill();
}

void groupoide::shufflemutate()
{
    elimmutate();
}

// ---- Inversion -------------------------------------------------------------

void groupoide::invert()
{
    if (nbrgroups == 0)
        return;
    acquirethreaddata();
    const uint32_t a = rvrandom(seedword(), nbrgroups);
    const uint32_t b = rvrandom(seedword(), nbrgroups);
    // Only the list order changes and no object changes its group, so unlike mutate this calls no
    // eval. Draws with a > b select a segment that wraps round the end of the list.
    groupsegmentinvert(a, b);
}

uint32_t groupoide::groupsegmentinvert(uint32_t a, uint32_t b)
{
    if (a >= nbrgroups || b >= nbrgroups)
        return 8;
    if (a == b)
        return 0;
    // Reverses the contiguous positions first..last by moving the last
    // group successively to each position from the first.
    auto reverse = [this](uint32_t first, uint32_t last) {
        // For A B C D with first 0 and last 3 the list becomes D A B C, then D C A B, then D C B
        // A.
        for (uint32_t p = first; p < last; ++p)
            groupat(last).contmove(p);
    };
    if (a < b) {
        reverse(a, b);
        return 1;
    }
    const uint32_t n = nbrgroups;
    // With n = 6, a = 4 and b = 1 the segment is positions 4, 5, 0, 1, so seglen is 6 - 4 + 1 + 1
    // = 4.
    const uint32_t seglen = n - a + b + 1;
    auto rotateleft = [this, n](uint32_t times) {
        for (uint32_t t = 0; t < times; ++t)
            groupat(0).contmove(n - 1);
    };
    auto rotateright = [this, n](uint32_t times) {
        for (uint32_t t = 0; t < times; ++t)
            groupat(n - 1).contmove(0);
    };
    // A wrapped segment is rotated until it is contiguous, reversed, and rotated back by the same
    // amount, which returns the groups outside it to their positions. The shorter of its two parts
    // is the one moved round.
    if (b + 1 < n - a) {
        // The segment's head (positions 0..b) goes to the end: the segment
        // then closes the list.
        rotateleft(b + 1);
        reverse(n - seglen, n - 1);
        rotateright(b + 1);
    } else {
        // For A B C D E F with a = 4 and b = 1 the steps give E F A B C D, then B A F E C D, then
        // F E C D B A: C and D are back at positions 2 and 3.
        rotateright(n - a);
        reverse(0, seglen - 1);
        rotateleft(n - a);
    }
    return 1;
}

// ---- Reinsertion from the population -------------------------------------------

namespace {
bool allmarked(const group& g, const uint8_t* marks)
{
    for (uint32_t k = 0; k < g.grpsize; ++k)
        if (!marks[g.slice[k]])
            return false;
    return true;
}
} // namespace

long groupoide::indi2reinsert(const uint8_t* marks)
{
    if (!pop)
        return -1;
    const uint32_t half = pop->popsize / 2;
    long best = -1;
    uint32_t bestcount = 0;
    // A tournament of up to three random candidates; when no free donor is left, the best one so
    // far is the answer.
    for (int round = 0; round < 3; ++round) {
        bool anyfree = false;
        for (uint32_t i = 0; i < half && !anyfree; ++i)
            anyfree = !static_cast<groupoide*>(pop->memberat(i))->donormark;
        if (!anyfree)
            return best;
        uint32_t index;
        groupoide* d;
        // Draws again until an individual without donormark comes up. The scan above looks for a
        // free one first, because with all candidates marked this loop would not end.
        do {
            index = pop->noisyorder[rvrandom(seedword(), half)];
            d = static_cast<groupoide*>(pop->indis[index]);
        } while (d->donormark);
        // Counts the donor's groups that could be copied whole: the statistics allow it and each
        // member is still marked.
        uint32_t count = 0;
        for (uint32_t p = 0; p < d->nbrgroups; ++p) {
            const groupcontents& r = d->conttab[p];
            if (r.info->groupok4reinsert() && allmarked(*r.group, marks))
                ++count;
        }
        if (count > bestcount) {
            best = long(index);
            bestcount = count;
        } else if (count == bestcount && (rvdraw(seedword()) & 1u)) {
            best = long(index);
        }
    }
    return best;
}

uint32_t groupoide::popreinsert()
{
    if (!nbrobj)
        return 0;
    // A mark of 1 means that the object is still unassigned; the marks are cleared as groups are
    // copied in.
    uint8_t* marks = bytescratch(1);
    memset(marks, 0, nbrobj);
    group& ph = phantom();
    for (uint32_t k = 0; k < ph.grpsize; ++k)
        marks[ph.slice[k]] = 1;
    uint32_t left = ph.grpsize;
    if (!pop)
        return left;
    const uint32_t half = pop->popsize / 2;
    for (uint32_t i = 0; i < half; ++i)
        static_cast<groupoide*>(pop->memberat(i))->donormark = false;
    // Keeps this individual from being drawn as its own donor.
    donormark = true;

    for (uint32_t round = 0; round < half; ++round) {
        const long d = indi2reinsert(marks);
        if (d < 0)
            break;
        groupoide& donor = *static_cast<groupoide*>(pop->indis[d]);
        const uint32_t dgroups = donor.nbrgroups;
        uint32_t injected = 0;
        bool done = false;
        // The donor's groups are visited cyclically from a random one, so the front of its list is
        // not favoured.
        const uint32_t first = rvrandom(seedword(), dgroups);
        for (uint32_t v = 0; v < dgroups && !done; ++v) {
            const groupcontents& r = donor.conttab[(first + v) % dgroups];
            const group& dg = *r.group;
            if (!allmarked(dg, marks) || !r.info->groupok4reinsert())
                continue;
            const uint32_t g = inject(0, dg.grpsize, dg.slice, r.info);
            if (g >= groupslots)
                continue;
            // Unmarks the placed objects, so that no later group containing one of them can be
            // injected and pull it out again.
            for (uint32_t k = 0; k < dg.grpsize; ++k)
                marks[dg.slice[k]] = 0;
            grouptab[g].injected = 0;
            grouptab[g].damaged = 0;
            ++injected;
            left -= dg.grpsize;
            // The search stops with one object left or none: from 7 unassigned objects, groups of
            // 4 and 2 leave 1 and end it.
            done = left < 2;
        }
        // The donor is credited with the share of its groups that were used: 2 of 8 adds 0.25.
        donor.offspring += float(injected) / float(dgroups ? dgroups : 1);
        if (done)
            break;
        donor.donormark = true;
    }
    return phantom().grpsize;
}

// ---- Group search ----------------------------------------------------------

namespace {
// The group of the lowest-numbered marked object, or null when none is marked.
group* firstmarkedgroup(const groupoide& x, const uint8_t* marks)
{
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        if (marks[o])
            return &x.grouptab[x.objgroup[o]];
    return nullptr;
}
} // namespace

group* groupoide::gsearch(uint32_t n, const uint8_t* marks)
{
    // An object is in exactly one group, so only the group of the first marked object can match.
    // With n marks set, equal size and all members marked mean equal sets.
    group* g = firstmarkedgroup(*this, marks);
    if (!g || g->isphantom() || g->grpsize != n || !g->contents->info->gsearchpremisse())
        return nullptr;
    return allmarked(*g, marks) ? g : nullptr;
}

group* groupoide::gpopsearch(uint32_t n, const uint8_t* marks)
{
    if (!pop)
        return nullptr;
    for (uint32_t i = 0; i < pop->popsize; ++i) {
        groupoide* m = static_cast<groupoide*>(pop->indis[i]);
        if (m == this)
            continue;
        group* g = firstmarkedgroup(*m, marks);
        // All members partition the same objects, so when nothing is marked no other member can
        // match either.
        if (!g)
            return nullptr;
        if (g->contents->info->gsearchpremisse() && g->grpsize == n && allmarked(*g, marks))
            return g;
    }
    return nullptr;
}

// ---- Labellings ----------------------------------------------------------------

void groupoide::canonize(uint32_t* labels)
{
    // A group gets its label when its lowest object comes up, and all its
    // objects get it at once; byte scratch 1 marks the groups seen.
    uint8_t* seen = bytescratch(1);
    memset(seen, 0, size_t(groupslots) + 1);
    uint32_t next = 0;
    for (uint32_t o = 0; o < nbrobj; ++o) {
        const uint32_t g = objgroup[o];
        if (seen[g])
            continue;
        seen[g] = 1;
        const group& grp = grouptab[g];
        // Group numbers 5, 2, 5, 0 for objects 0 to 3 give the labels 0, 1, 0, 2. Phantom objects
        // share one label like any other group.
        for (uint32_t k = 0; k < grp.grpsize; ++k)
            labels[grp.slice[k]] = next;
        ++next;
    }
}

void groupoide::objs2contidxs(uint32_t* labels)
{
    for (uint32_t o = 0; o < nbrobj; ++o)
        labels[o] = grouptab[objgroup[o]].contsidx();
}

void groupoide::objs2contidxsph(uint32_t* labels)
{
    objs2contidxs(labels);
    // Must follow the call above, whose common label for the phantom objects is overwritten. With
    // 3 used groups they get 3, 4, 5 and so on, as if each were a group of its own.
    const group& ph = phantom();
    for (uint32_t k = 0; k < ph.grpsize; ++k)
        labels[ph.slice[k]] = nbrgroups + k;
}

uint32_t* groupoide::obj2address(uint32_t obj)
{
    // The address is good only until objects move, since moves lay the slices out anew.
    return grouptab[objgroup[obj]].slice + objpos[obj];
}
