/*
 * Moves objects between groups while keeping four views in step: the shared order array, each
 * object's group number and position, the ordered list of records, and the statistics. A single
 * move goes through put, which wraps rawput; rawput shifts the order array, corrects the slices in
 * between and leaves closing an emptied source to subtract1. Used groups occupy the front of both
 * the array and the list in the same order, so opening, closing or moving a group has to change
 * both. Positions are relative to a slice's start, so sliding a whole slice leaves them valid.
 */
#include "engine/group.h"

#include "engine/callbacks.h"
#include "engine/groupoide.h"
#include "engine/kvsort.h"
#include "engine/prototypes.h"
#include "engine/report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// ---- groupinfo: the base keeps no statistics --------------------------------

groupinfo* groupinfo::newone()
{
    groupinfo* g = new groupinfo;
    g->infosize = sizeof(groupinfo);
    return g;
}

// Ends the object's own life, so it must have come from new and the caller may not touch it
// afterwards.
void groupinfo::cleanit()
{
    delete this;
}

groupinfo& groupinfo::operator=(const groupinfo&)
{
    return *this;
}

// With no statistics to compare, two base objects count as equal.
bool groupinfo::operator==(const groupinfo&) const
{
    return true;
}

void groupinfo::preput(uint32_t) {}
void groupinfo::putupdate(uint32_t, groupcontents*) {}
void groupinfo::emptyupdate() {}

// The base vetoes nothing: this and the following tests answer true, so only a derived class can
// restrict where groups or objects go.
bool groupinfo::groupok4obj(uint32_t)
{
    return true;
}

bool groupinfo::groupok4cross()
{
    return true;
}

bool groupinfo::groupok4reinsert()
{
    return true;
}

bool groupinfo::gsearchpremisse()
{
    return true;
}

bool groupinfo::savetodisk(int)
{
    return true;
}

bool groupinfo::loadfmdisk(int)
{
    return true;
}

// ---- groupcontents ----------------------------------------------------------

groupcontents::groupcontents()
{
    try {
        info = ginfoproto ? ginfoproto->newone() : new groupinfo;
    } catch (const std::bad_alloc&) {
        info = nullptr;
    }
    // Catches both ways of failing: an exception from new, turned into null above, and a prototype
    // whose newone returns null.
    if (!info) {
        message(0, "Can't allocate info.\n");
        fatalexit(-1);
    }
    // Set directly and not through relink, because group is still null here and relink
    // dereferences it.
    info->contents = this;
}

groupcontents::~groupcontents()
{
    if (info)
        info->cleanit();
}

void groupcontents::relink()
{
    group->contents = this;
    info->contents = this;
}

// A record's address stands for a list place, not for a group. After this call a kept
// groupcontents pointer reaches the other group, while a kept group pointer still finds its own
// record through contents.
void groupcontents::exchange(groupcontents& other)
{
    if (&other == this)
        return;
    std::swap(slice, other.slice);
    std::swap(group, other.group);
    std::swap(info, other.info);
    std::swap(grphash, other.grphash);
    std::swap(grpnumber, other.grpnumber);
    relink();
    other.relink();
}

// ---- group --------------------------------------------------------------

uint32_t grouphash(const uint32_t* members, uint32_t n, uint32_t nbrobj, uint32_t* scratch)
{
    // The shortcut gives what the loop would give for one member, 0 * nbrobj + member, without
    // touching scratch.
    if (n == 1)
        return members[0];
    memcpy(scratch, members, size_t(n) * sizeof *scratch);
    // Sorting makes the result independent of slice order. With nbrobj 10, members 7, 2, 5 become
    // 2, 5, 7 and h runs 2, 25, 257.
    std::sort(scratch, scratch + n);
    uint32_t h = 0;
    for (uint32_t i = 0; i < n; ++i)
        h = h * nbrobj + scratch[i];
    return h;
}

// Compares instead of subtracting, since an unsigned difference such as 3000000000 - 0 would turn
// negative as an int.
int group::objnrascend(uint32_t a, uint32_t b)
{
    return a > b ? 1 : a < b ? -1 : 0;
}

int group::objnrdescend(uint32_t a, uint32_t b)
{
    return a < b ? 1 : a > b ? -1 : 0;
}

bool group::isphantom() const
{
    return grpnumber == owner->groupslots;
}

uint32_t group::contsidx() const
{
    return uint32_t(contents - owner->conttab);
}

void group::setslice(uint32_t* start)
{
    slice = start;
    contents->slice = start;
}

uint32_t group::put(uint32_t obj)
{
    groupoide& o = *owner;
    if (!isphantom() && grpsize == 0 && contents != &o.conttab[o.nbrgroups])
        cwritef(loglevel::warning, "Creating suboptimal group %u.\n", grpnumber);
    // The source is looked up before rawput overwrites objgroup[obj]. Its contents link is read
    // only afterwards, because closing the source may have moved its record.
    const group& source = grouptab[o.objgroup[obj]];
    const uint32_t flags = rawput(obj);
    contents->info->putupdate(obj, source.contents);
    contents->grphash = 0;
    return flags;
}

uint32_t group::rawput(uint32_t obj)
{
    groupoide& o = *owner;
    // Told before anything moves, and also when obj turns out to be in this group already.
    contents->info->preput(obj);
    const bool targetphantom = isphantom();
    if (!targetphantom && grpsize == 0 && contents != &o.conttab[o.nbrgroups])
        cwritef(loglevel::warning, "RawCreating suboptimal group %u.\n", grpnumber);
    group& s = grouptab[o.objgroup[obj]];
    if (&s == this)
        return 0;

    uint32_t flags = 0;
    if (s.isphantom())
        flags |= PUTFROMPHANTOM;
    else if (s.grpsize == 1)
        s.contents->info->emptyupdate();
    else
        s.contents->grphash = 0;

    uint32_t* const order = o.objorder;
    // Number of objects in used groups, which is also where the phantom slice begins. It is
    // computed from sizes because an empty phantom has no slice: 10 objects with 3 unassigned give
    // 7.
    const uint32_t used = o.nbrobj - o.phantom().grpsize;
    if (!targetphantom && grpsize == 0) {
        // The group opens behind the used groups, its record at the first
        // free position.
        contents->exchange(o.conttab[o.nbrgroups]);
        ++o.nbrgroups;
        flags |= PUTTARGETOPENED;
    }
    // An empty target has a null slice. A group just opened, or an empty phantom, starts right
    // behind the used objects.
    const uint32_t tstart = grpsize ? uint32_t(slice - order) : used;
    const uint32_t from = uint32_t(s.slice - order) + o.objpos[obj];
    const uint32_t to = tstart + grpsize;  // just behind this group's slice
    // Read after the opening exchange above, which may have given the target another record.
    const uint32_t spos = s.contsidx(), tpos = contsidx();
    uint32_t newstart;
    if (from < to) {
        // Everything between the object and the target's end moves one place
        // toward the start: the groups behind S up to T start one earlier.
        memmove(order + from, order + from + 1, size_t(to - 1 - from) * sizeof *order);
        order[to - 1] = obj;
        // Example: S at 0 with 3 objects, B at 3 with 1, T at 4 with 2. Moving the object at 1
        // gives to = 6; B now starts at 2 and T at 3, with its new member at 5.
        for (uint32_t p = spos + 1; p < tpos; ++p)
            if (groupcontents& r = o.conttab[p]; r.group->grpsize)
                r.group->setslice(r.slice - 1);
        newstart = tstart - 1;
    } else {
        memmove(order + to + 1, order + to, size_t(from - to) * sizeof *order);
        order[to] = obj;
        // Here the source is included: the hole closes from the front, so S also starts one later,
        // while the target keeps its start.
        for (uint32_t p = tpos + 1; p <= spos; ++p)
            if (groupcontents& r = o.conttab[p]; r.group->grpsize)
                r.group->setslice(r.slice + 1);
        newstart = tstart;
    }
    // Saved before objpos[obj] is overwritten; the renumbering of S below starts from it.
    const uint32_t oldpos = o.objpos[obj];
    setslice(order + newstart);
    o.objpos[obj] = grpsize;
    o.objgroup[obj] = grpnumber;
    ++grpsize;
    // A group that reopens must not keep the hash of its former members.
    contents->grphash = 0;

    // The objects behind obj in S moved one place toward the slice start.
    for (uint32_t k = oldpos; k + 1 < s.grpsize; ++k)
        o.objpos[s.slice[k]] = k;
    s.damaged = 1;
    // Has to come last: the renumbering loop counts on S's size still including obj, and closing S
    // reorders the records.
    return flags | s.subtract1();
}

void group::rawputmany(const uint32_t* objs, uint32_t n)
{
    groupoide& o = *owner;
    group& ph = o.phantom();
    bool fromphantom = !isphantom() && grpsize && ph.grpsize && slice + grpsize == ph.slice;
    for (uint32_t i = 0; fromphantom && i < n; ++i)
        fromphantom = o.objgroup[objs[i]] == ph.grpnumber;
    if (!fromphantom) {
        // From anywhere: laid out once, not shifted at every move.
        o.bulkrawput(objs, grpnumber, n);
        return;
    }
    // The same result as one rawput after the other: the objects join the
    // end of this slice in their order (a repeated one stays where it came
    // first), the phantom keeps the rest in its order.
    uint32_t moved = 0;
    // Changing objgroup at once marks the object as taken, so a repeated one is counted once: 4,
    // 7, 4 gives moved = 2, though preput hears of it three times.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t obj = objs[i];
        contents->info->preput(obj);
        if (o.objgroup[obj] == grpnumber)
            continue;
        o.objgroup[obj] = grpnumber;
        ++moved;
    }
    if (!moved)
        return;
    // The remaining phantom objects are copied out first, because the arrivals are written over
    // the start of the phantom slice.
    thread_local std::vector<uint32_t> rest;
    rest.clear();
    for (uint32_t k = 0; k < ph.grpsize; ++k)
        if (o.objgroup[ph.slice[k]] == ph.grpnumber)
            rest.push_back(ph.slice[k]);
    uint32_t* out = slice + grpsize;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t obj = objs[i];
        if (o.objpos[obj] == UINT32_MAX)
            continue;
        // UINT32_MAX marks an object as already written, so its repeats are skipped. The next loop
        // replaces the marks with real positions.
        o.objpos[obj] = UINT32_MAX;
        *out++ = obj;
    }
    for (uint32_t k = 0; k < moved; ++k)
        o.objpos[slice[grpsize + k]] = grpsize + k;
    grpsize += moved;
    contents->grphash = 0;
    ph.grpsize = uint32_t(rest.size());
    // out now points just behind the arrivals, which is the phantom's new start.
    ph.setslice(ph.grpsize ? out : nullptr);
    for (uint32_t k = 0; k < ph.grpsize; ++k) {
        out[k] = rest[k];
        o.objpos[rest[k]] = k;
    }
    ph.damaged = 1;
}

// Expects the object to have left the slice already while grpsize still counts it.
uint32_t group::subtract1()
{
    groupoide& o = *owner;
    if (grpsize == 0)
        return 0;
    --grpsize;
    if (grpsize)
        return 0;
    setslice(nullptr);
    if (isphantom())
        return 0;
    // Closed: the record goes behind the remaining used records.
    for (uint32_t p = contsidx(); p + 1 < o.nbrgroups; ++p)
        o.conttab[p].exchange(o.conttab[p + 1]);
    --o.nbrgroups;
    return PUTSOURCEEMPTIED;
}

void group::emptyit()
{
    groupoide& o = *owner;
    if (isphantom() || grpsize == 0)
        return;
    // Called while the group still has its members and its slice.
    contents->info->emptyupdate();
    contmove(o.nbrgroups - 1);
    // Now the last used group: its slice lies just before the phantom's, so
    // its objects lead the phantom slice without moving.
    group& ph = o.phantom();
    const uint32_t n = grpsize;
    // The phantom's old members move back by n within the longer slice, although their places in
    // the order array stay the same.
    for (uint32_t k = 0; k < ph.grpsize; ++k)
        o.objpos[ph.slice[k]] += n;
    for (uint32_t k = 0; k < n; ++k) {
        o.objgroup[slice[k]] = o.groupslots;
        o.objpos[slice[k]] = k;
    }
    ph.grpsize += n;
    // The phantom takes over this slice's start before it is cleared below. The record is already
    // last in the used list, so lowering nbrgroups is enough to close the group.
    ph.setslice(slice);
    grpsize = 0;
    setslice(nullptr);
    --o.nbrgroups;
}

uint32_t group::contmove(uint32_t k)
{
    groupoide& o = *owner;
    if (k >= o.nbrgroups)
        return 8;
    const uint32_t p = contsidx();
    if (p == k)
        return 0;
    if (p >= o.nbrgroups)
        return 8;
    const uint32_t n = grpsize;
    // The group's objects are set aside because the memmove below overwrites their place. Object
    // positions need no update, as whole slices move.
    uint32_t* held = o.wordscratch(1);
    memcpy(held, slice, size_t(n) * sizeof *held);
    // Example: sizes 2, 3, 4 and moving position 2 to 0. Five objects shift by 4, the first two
    // slices start at 4 and 6, and the moved group starts at 0.
    if (k < p) {
        uint32_t* dest = o.conttab[k].slice;
        memmove(dest + n, dest, size_t(slice - dest) * sizeof *dest);
        memcpy(dest, held, size_t(n) * sizeof *dest);
        for (uint32_t q = k; q < p; ++q)
            o.conttab[q].group->setslice(o.conttab[q].slice + n);
        setslice(dest);
        for (uint32_t q = p; q > k; --q)
            o.conttab[q].exchange(o.conttab[q - 1]);
    } else {
        const group& last = *o.conttab[k].group;
        uint32_t* const end = last.slice + last.grpsize;
        uint32_t* const after = slice + n;
        memmove(slice, after, size_t(end - after) * sizeof *slice);
        for (uint32_t q = p + 1; q <= k; ++q)
            o.conttab[q].group->setslice(o.conttab[q].slice - n);
        setslice(end - n);
        memcpy(slice, held, size_t(n) * sizeof *slice);
        for (uint32_t q = p; q < k; ++q)
            o.conttab[q].exchange(o.conttab[q + 1]);
    }
    return 1;
}

void group::swallow(groupcontents* othercontents)
{
    if (othercontents == contents)
        return;
    // Holds the group and not the record, since records change places when the other group closes.
    const group* other = othercontents->group;
    // Each put takes the first member, and the next one then becomes slice[0], so the members
    // arrive in their old order.
    for (uint32_t n = other->grpsize; n > 0 && other->grpsize; --n)
        put(other->slice[0]);
}

void group::sortit(objcomparator cmp)
{
    if (grpsize < 2)
        return;
    kv_mergesort(slice, owner->wordscratch(4), grpsize, [cmp](uint32_t a, uint32_t b) { return cmp(a, b) < 0; });
    // Sorting changes places inside the slice, so the positions are rebuilt; the cached hash stays
    // valid because it ignores order.
    for (uint32_t k = 0; k < grpsize; ++k)
        owner->objpos[slice[k]] = k;
}

// Computes afresh and neither reads nor fills the cached grphash. It overwrites the owner's
// scratch area 4, which sortit uses too.
uint32_t group::ghash() const
{
    if (grpsize == 0)
        return 0;
    return grouphash(slice, grpsize, owner->nbrobj, owner->wordscratch(4));
}
