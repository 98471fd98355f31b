// The grouping individual: sizing, reset, injection, sorting of groups,
// copy, equality up to renumbering, hash, stamp, snapshot record and text.
#include "engine/groupoide.h"

#include "engine/callbacks.h"
#include "engine/groupinstance.h"
#include "engine/kvalloc.h"
#include "engine/kvsort.h"
#include "engine/population.h"
#include "engine/rawio.h"
#include "engine/report.h"
#include "engine/runflags.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr uint32_t UNMAPPED = 0xFFFFFFFFu;

// Stand-in scratch arrays of a task that lends none (an individual used
// outside the job loop): K arrays of T, grown on demand, never shrunk.
template <class T, int K>
T* fallbackscratch(int k, size_t n)
{
    // The arrays belong to the thread, not to an individual, so two individuals asking for the
    // same k get the same memory. A later, larger request may also move it, which makes an earlier
    // pointer stale.
    thread_local std::vector<T> arrays[K];
    std::vector<T>& v = arrays[k - 1];
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

// Checks a partition given as raw tables: list position p places group
// listnum[p] holding sizes[p] objects, the slices following one another in
// objorder. Answers null when consistent, else what is wrong.
const char* partitionfault(uint32_t nbrobj, uint32_t groupslots, uint32_t nbrgroups, const uint32_t* objorder,
                           const uint32_t* objgroup, const uint32_t* objpos, const uint32_t* listnum,
                           const uint32_t* sizes)
{
    if (nbrgroups > groupslots)
        return "more used groups than slots";
    if (listnum[groupslots] != groupslots)
        return "the phantom group is not last in the list";
    std::vector<uint8_t> seen(size_t(groupslots) + 1, 0);
    uint64_t total = 0;
    for (uint32_t p = 0; p <= groupslots; ++p) {
        if (listnum[p] > groupslots || seen[listnum[p]])
            return "the list does not hold each group once";
        seen[listnum[p]] = 1;
        // Used groups fill the front of the list and free ones follow: with 2 groups in 5 slots,
        // sizes 3 4 0 0 0 pass and 3 0 4 0 0 fail. The phantom at position groupslots is exempt,
        // as it may or may not hold objects.
        if (p < groupslots && (sizes[p] != 0) != (p < nbrgroups))
            return "used and free groups are out of place";
        total += sizes[p];
    }
    // This has to pass before the walk below, which reads objorder up to the sum of the sizes. The
    // 64-bit total keeps huge sizes from wrapping round to the right count.
    if (total != nbrobj)
        return "the group sizes do not add up to the object count";
    std::vector<uint8_t> placed(nbrobj, 0);
    uint32_t offset = 0;
    for (uint32_t p = 0; p <= groupslots; ++p) {
        for (uint32_t k = 0; k < sizes[p]; ++k) {
            const uint32_t obj = objorder[offset + k];
            // The range test must come first because obj indexes placed, and later objgroup and
            // objpos.
            if (obj >= nbrobj || placed[obj])
                return "the object order does not hold each object once";
            placed[obj] = 1;
            if (objgroup[obj] != listnum[p] || objpos[obj] != k)
                return "an object's group or position disagrees with the order";
        }
        offset += sizes[p];
    }
    return nullptr;
}

} // namespace

groupoide::~groupoide()
{
    freetables();
}

individual* groupoide::newone()
{
    return new groupoide;
}

void groupoide::freetables()
{
    // The records were built by placement new in raw memory, so their destructors are called by
    // hand. groupslots must still be the value the tables were made with, or the walk would miss
    // records or run past the end.
    if (conttab) {
        for (uint32_t p = 0; p <= groupslots; ++p)
            conttab[p].~groupcontents();
        kv_free(conttab);
    }
    kv_free(grouptab);
    kv_free(objgroup);
    kv_free(objpos);
    kv_free(objorder);
    conttab = nullptr;
    grouptab = nullptr;
    objgroup = objpos = objorder = nullptr;
}

uint32_t* groupoide::wordscratch(int k) const
{
    // k runs from 1 to 4. A lent array serves only when it was made for at least as many entries
    // as there are objects and slots here; an individual sized for a larger problem gets the
    // thread's fallback instead. Either way there is room for index groupslots, the phantom's
    // number.
    uint32_t* lent[4] = {wordscratch1, wordscratch2, wordscratch3, wordscratch4};
    if (lent[k - 1] && scratchobjs >= nbrobj && scratchobjs >= groupslots)
        return lent[k - 1];
    return fallbackscratch<uint32_t, 4>(k, size_t(nbrobj > groupslots ? nbrobj : groupslots) + 1);
}

uint8_t* groupoide::bytescratch(int k) const
{
    uint8_t* lent[3] = {bytescratch1, bytescratch2, bytescratch3};
    if (lent[k - 1] && scratchobjs >= nbrobj && scratchobjs >= groupslots)
        return lent[k - 1];
    return fallbackscratch<uint8_t, 3>(k, size_t(nbrobj > groupslots ? nbrobj : groupslots) + 1);
}

uint32_t& groupoide::seedword() const
{
    return seed ? *seed : ThreadSeedArray[0];
}

// ---- Sizing and reset --------------------------------------------------------

bool groupoide::setinstancedescription(instance* target)
{
    groupinstance* gi = dynamic_cast<groupinstance*>(target);
    const uint32_t n = gi ? gi->NBROBJ : 0;
    uint32_t slots = n;
    if (gi) {
        // A fixed count takes precedence over a maximum. A maximum m gives three slots per group,
        // capped by the object count: m = 10 means 30 slots for 100 objects but 20 slots for 20
        // objects. With neither, there is a slot for each object. The 64-bit m keeps 3 * m from
        // wrapping.
        if (const uint32_t fixed = gi->fixednbrgroups())
            // More slots than objects could never be filled, and the scratch
            // arrays hold one entry per object.
            slots = fixed < n ? fixed : n;
        else if (const uint64_t m = gi->maxnbrgroups())
            slots = uint32_t(3 * m < n ? 3 * m : n);
    }

    // The old tables go while groupslots still has their size. The object count stays 0 until the
    // new tables exist, so a failed sizing leaves an individual with no objects rather than one
    // with missing tables.
    freetables();
    nbrobj = nbrgroups = 0;
    groupslots = slots;
    unsigned progress = 0;
    // One record more than the slots, for the phantom group that holds the unassigned objects.
    const size_t records = size_t(slots) + 1;
    if ((grouptab = static_cast<group*>(kv_calloc(records, sizeof(group))))) {
        for (size_t g = 0; g < records; ++g)
            new (&grouptab[g]) group;
        ++progress;
        if ((conttab = static_cast<groupcontents*>(kv_calloc(records, sizeof(groupcontents))))) {
            for (size_t p = 0; p < records; ++p)
                new (&conttab[p]) groupcontents;
            ++progress;
            if ((objgroup = kv_alloc_array<uint32_t>(n))) {
                ++progress;
                if ((objpos = kv_alloc_array<uint32_t>(n))) {
                    ++progress;
                    if ((objorder = kv_alloc_array<uint32_t>(n)))
                        ++progress;
                }
            }
        }
    }
    if (progress < 5) {
        cwritef(0x2000000, "Can't create indi %u (progress is %u). Far core is %lu, near %u.\n", ID, progress,
                4294967295ul, 65535u);
        // freetables walks the records by groupslots, so the count is cleared after the call, not
        // before.
        freetables();
        groupslots = 0;
        return false;
    }
    nbrobj = n;
    for (uint32_t g = 0; g <= groupslots; ++g) {
        grouptab[g].owner = this;
        grouptab[g].grouptab = grouptab;
    }
    restoreidentity();
    for (uint32_t p = 0; p <= groupslots; ++p)
        conttab[p].grphash = 0;
    if (pop && pop->logfile)
        fprintf(pop->logfile, "Instance set in ID%u.\n", ID);
    return true;
}

void groupoide::greset()
{
    if (!conttab)
        return;
    // Runs before the links are rebuilt and stops short of the phantom, whose statistics a reset
    // leaves as they are.
    for (uint32_t p = 0; p < groupslots; ++p)
        conttab[p].info->emptyupdate();
    restoreidentity();
}

// Puts the tables in their starting state: list position g holds group g, and the objects lie in
// number order in the phantom's slice. With 3 objects and 3 slots, objorder and objpos become 0 1
// 2 and objgroup 3 3 3. Statistics objects stay with their records and are not emptied here;
// greset does that first.
void groupoide::restoreidentity()
{
    for (uint32_t o = 0; o < nbrobj; ++o) {
        objorder[o] = o;
        objpos[o] = o;
        objgroup[o] = groupslots;
    }
    for (uint32_t g = 0; g <= groupslots; ++g) {
        groupcontents& r = conttab[g];
        group& grp = grouptab[g];
        r.group = &grp;
        r.grpnumber = g;
        grp.grpnumber = g;
        grp.contents = &r;
        r.info->contents = &r;
        grp.injected = grp.damaged = 0;
        grp.grpsize = 0;
        grp.setslice(nullptr);
    }
    // With no objects the phantom keeps a null slice, since an empty group must not have one;
    // checkgroups tests for this.
    if (nbrobj) {
        phantom().grpsize = nbrobj;
        phantom().setslice(objorder);
    }
    nbrgroups = 0;
}

void groupoide::resetindi()
{
    greset();
}

// ---- Injection and sorting of groups -------------------------------------------

uint32_t groupoide::inject(uint32_t pos, uint32_t n, const uint32_t* objs, groupinfo* info)
{
    // A position past the used groups means append: with 4 groups in use, position 9 becomes 4.
    if (pos > nbrgroups) {
        wrkwritef("** Inject at %u/%u", pos, nbrgroups);
        pos = nbrgroups;
    }
    preinject(objs, n, info);
    // The phantom's number stands for "no group opened", here and when the slots run out. It is
    // still a valid index into grouptab, so a caller may look the group up without a test.
    if (n == 0)
        return groupslots;
    group* g = nextfreegroup();
    if (g) {
        g->rawput(objs[0]);
    } else {
        // With no slot free, the group that already holds the first object is taken over, and the
        // remaining objects are added to it.
        g = &grouptab[objgroup[objs[0]]];
        // Every slot is in use and the object is unassigned: no group can
        // be opened, and the phantom group stays last.
        if (g->isphantom())
            return groupslots;
    }
    g->contmove(pos);
    g->injected = 1;
    // Always whole, a stop pending or not: the best copy's sort by size
    // injects every group, and a group cut to its first object would be
    // saved as the solution.
    g->rawputmany(objs + 1, n - 1);
    // The donor's statistics and hash are taken over because the new group has the same objects.
    // Where the donor has no record the hash becomes 0, which rehash reads as "not computed yet".
    if (info) {
        *g->contents->info = *info;
        g->damaged = 0;
        g->contents->grphash = info->contents ? info->contents->grphash : 0;
        // A group reused with a full list may keep members of its own: then
        // neither the donor's statistics nor its hash describe it.
        if (g->grpsize != n) {
            // For instance, a full list whose group {7, 8, 9} is reused to inject {7, 2} ends with
            // 4 objects instead of 2. It is marked damaged for repair, and its hash is left for
            // rehash to work out.
            g->damaged = 1;
            g->contents->grphash = 0;
        }
    }
    // This is the slot number, not the list position; the two differ as soon as groups have been
    // moved.
    return g->grpnumber;
}

int groupoide::gsortgsizeup(const groupinfo* a, const groupinfo* b)
{
    // The sizes are unsigned, so they are compared and not subtracted: 2 - 5 would wrap to a large
    // positive number.
    const uint32_t x = a->contents->group->grpsize, y = b->contents->group->grpsize;
    return x < y ? -1 : x > y ? 1 : 0;
}

int groupoide::gsortgsizedn(const groupinfo* a, const groupinfo* b)
{
    // Swapping the arguments keeps equal sizes at 0, so ties stay in list order in this direction
    // too.
    return gsortgsizeup(b, a);
}

bool groupoide::gsort(infocomparator cmp, groupoide& dest, uint32_t* map)
{
    if (nbrgroups == 0)
        return true;
    const uint32_t n = nbrgroups;
    // Twice the number of groups, because the upper half is the merge sort's work space.
    groupinfo** entries = kv_alloc_array<groupinfo*>(2 * size_t(n));
    if (!entries)
        return false;
    for (uint32_t p = 0; p < n; ++p)
        entries[p] = conttab[p].info;
    // Equal groups keep their list order.
    kv_mergesort(entries, entries + n, n, [cmp](const groupinfo* a, const groupinfo* b) { return cmp(a, b) < 0; });
    // The map leads from a group's old slot number to its new list position, with UNMAPPED for
    // free slots. If slots 4, 1, 2 come out of the sort as 1, 2, 4, then map[1] = 0, map[2] = 1
    // and map[4] = 2. It needs groupslots entries, and is filled while the entries still point at
    // the old numbering.
    if (map) {
        for (uint32_t g = 0; g < groupslots; ++g)
            map[g] = UNMAPPED;
        for (uint32_t i = 0; i < n; ++i)
            map[entries[i]->contents->grpnumber] = i;
    }
    // The copy gives dest the same sizing, and the reset then unassigns its objects so that the
    // groups can be injected one by one in sorted order. dest must be a different individual:
    // entries and the slices read below belong to this one, and the reset would wipe them.
    dest = *this;
    dest.resetindi();
    for (uint32_t i = 0; i < n; ++i) {
        const group& g = *entries[i]->contents->group;
        // Position i equals the number of groups injected so far, so this appends. Passing the
        // statistics along keeps the groups from having to be computed again.
        dest.inject(i, g.grpsize, g.slice, entries[i]);
    }
    *dest.phantom().contents->info = *phantom().contents->info;
    kv_free(entries);
    *this = dest;
    eval(255);
    return true;
}

// ---- Copy, equality, hash and stamp ------------------------------------------

groupoide& groupoide::operator=(const groupoide& source)
{
    // Without this overload the default copy assignment would copy the table pointers, and two
    // individuals would end up sharing and freeing the same tables.
    operator=(static_cast<const individual&>(source));
    return *this;
}

individual& groupoide::operator=(const individual& source)
{
    if (&source == this)
        return *this;
    individual::operator=(source);
    const groupoide& src = static_cast<const groupoide&>(source);
    // A copy between differently sized individuals first rebuilds this one's tables from the
    // source's instance. If the sizes still differ, or either side has no tables, the inherited
    // part has been copied but the grouping is left alone, since the memcpy lengths below rely on
    // equal sizes.
    if ((src.nbrobj != nbrobj || src.groupslots != groupslots) && src.inst)
        setinstancedescription(src.inst);
    if (src.nbrobj != nbrobj || src.groupslots != groupslots || !conttab || !src.conttab)
        return *this;
    const size_t bytes = size_t(nbrobj) * sizeof *objorder;
    memcpy(objorder, src.objorder, bytes);
    memcpy(objpos, src.objpos, bytes);
    memcpy(objgroup, src.objgroup, bytes);
    nbrgroups = src.nbrgroups;
    for (uint32_t p = 0; p <= groupslots; ++p) {
        const groupcontents& sr = src.conttab[p];
        const group& sg = *sr.group;
        groupcontents& r = conttab[p];
        // Slot numbers are kept as they are in the source, so the copied objgroup stays valid
        // without translation.
        group& g = grouptab[sr.grpnumber];
        r.group = &g;
        r.grpnumber = sr.grpnumber;
        g.contents = &r;
        const bool phantomslot = p == groupslots;
        if (sg.grpsize) {
            g.grpsize = sg.grpsize;
            // A slice is a pointer into its owner's objorder, so it is carried over as an offset:
            // a source slice starting at entry 7 becomes entry 7 of this individual's own array.
            g.setslice(objorder + (sg.slice - src.objorder));
            r.grphash = sr.grphash;
            if (!phantomslot) {
                g.injected = sg.injected;
                g.damaged = sg.damaged;
            }
        } else {
            g.grpsize = 0;
            g.setslice(nullptr);
            r.grphash = 0;
        }
        // The phantom's statistics are copied only when it holds objects; a caller that wants them
        // regardless copies them itself, as gsort does.
        if (sg.grpsize || !phantomslot)
            *r.info = *sr.info;
    }
    return *this;
}

// Each own group is tied to the other side's group of its first object, and later objects must
// agree: 0 0 1 matches 5 5 3. The map runs one way, so 0 0 1 against 2 2 2 would pass as well;
// callers must therefore compare the group counts first. map needs groupslots + 1 entries.
bool groupoide::samepartition(const uint32_t* other, uint32_t* map) const
{
    for (uint32_t g = 0; g <= groupslots; ++g)
        map[g] = UNMAPPED;
    for (uint32_t o = 0; o < nbrobj; ++o) {
        const uint32_t g = objgroup[o], h = other[o];
        // An unassigned object must be unassigned in both.
        if ((g == groupslots) != (h == groupslots))
            return false;
        if (map[g] == UNMAPPED)
            map[g] = h;
        else if (map[g] != h)
            return false;
    }
    return true;
}

bool groupoide::operator==(const individual& other) const
{
    const groupoide& b = static_cast<const groupoide&>(other);
    if (nbrgroups != b.nbrgroups || nbrobj != b.nbrobj || groupslots != b.groupslots)
        return false;
    // Cheap test before the walk over the objects. The phantom is looked at only when there are
    // objects, as an individual without tables has none.
    if (nbrobj && phantom().grpsize != b.phantom().grpsize)
        return false;
    return samepartition(b.objgroup);
}

// The stamp must come from setstamp on an individual with the same object and slot counts.
// Otherwise the walk would read past its words, or take the number for unassigned objects for an
// ordinary group.
bool groupoide::operator==(const indistamp& stamp) const
{
    const uint32_t* words = reinterpret_cast<const uint32_t*>(&stamp);
    if (words[0] != nbrgroups)
        return false;
    return samepartition(words + 1);
}

unsigned groupoide::setstamp(indistamp* stamp)
{
    uint32_t* words = reinterpret_cast<uint32_t*>(stamp);
    // Three objects in groups 0, 1, 0 give the words 2 0 1 0. The buffer must hold nbrobj + 1
    // words.
    words[0] = nbrgroups;
    memcpy(words + 1, objgroup, size_t(nbrobj) * sizeof *objgroup);
    return 1;
}

unsigned groupoide::rehash()
{
    // XOR makes the result independent of list order, so renumbered but equal groupings can share
    // a hash. Stored group hashes are reused, and 0 means "compute"; code that changes a group's
    // objects must therefore reset its grphash. Unassigned objects do not enter the hash.
    uint32_t h = 0;
    uint32_t* scratch = nbrgroups ? wordscratch(2) : nullptr;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        groupcontents& r = conttab[p];
        if (r.grphash == 0)
            r.grphash = grouphash(r.slice, r.group->grpsize, nbrobj, scratch);
        h ^= r.grphash;
    }
    hash = h;
    return h;
}

// ---- Snapshot record -----------------------------------------------------

bool groupoide::savetodisk(int fd)
{
    if (!individual::savetodisk(fd))
        return false;
    if (!writeraw(fd, nbrgroups) || !writearray(fd, objorder, nbrobj) || !writearray(fd, objgroup, nbrobj) ||
        !writearray(fd, objpos, nbrobj))
        return false;
    // The phantom's number and size are written too, as the loader needs them to account for the
    // unassigned objects. Statistics follow for the used groups and the phantom, not for free
    // slots. loadfmdisk reads in exactly this order, so the two must change together.
    for (uint32_t p = 0; p <= groupslots; ++p)
        if (!writeraw(fd, conttab[p].grpnumber) || !writeraw(fd, conttab[p].group->grpsize))
            return false;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        if (!conttab[p].info->savetodisk(fd))
            return false;
    return phantom().contents->info->savetodisk(fd);
}

bool groupoide::loadfmdisk(int fd)
{
    if (!individual::loadfmdisk(fd))
        return false;
    if (!conttab) {
        eval(0xFF);
        return false;
    }
    // Everything is read and checked against this individual's sizing
    // before any table changes.
    uint32_t groups = 0;
    std::vector<uint32_t> order(nbrobj), grp(nbrobj), pos(nbrobj), listnum(size_t(groupslots) + 1),
        sizes(size_t(groupslots) + 1);
    bool ok = readraw(fd, groups) && readarray(fd, order.data(), nbrobj) && readarray(fd, grp.data(), nbrobj) &&
              readarray(fd, pos.data(), nbrobj);
    for (uint32_t p = 0; ok && p <= groupslots; ++p)
        ok = readraw(fd, listnum[p]) && readraw(fd, sizes[p]);
    const char* fault = ok ? partitionfault(nbrobj, groupslots, groups, order.data(), grp.data(), pos.data(),
                                            listnum.data(), sizes.data())
                           : "it ends early";
    // Up to here the data sits in local vectors, so on refusal the tables still describe the
    // previous grouping.
    if (fault) {
        cwritef(loglevel::error, "*** Error : The saved grouping does not fit this problem (%s).\n", fault);
        eval(0xFF);
        return false;
    }
    const size_t bytes = size_t(nbrobj) * sizeof *objorder;
    memcpy(objorder, order.data(), bytes);
    memcpy(objgroup, grp.data(), bytes);
    memcpy(objpos, pos.data(), bytes);
    nbrgroups = groups;
    // Slices are addresses and are not in the record; they are rebuilt by adding up the sizes.
    // Sizes 3 and 2 give slices at entries 0 and 3, with the phantom's starting at 5.
    uint32_t offset = 0;
    for (uint32_t p = 0; p <= groupslots; ++p) {
        groupcontents& r = conttab[p];
        group& g = grouptab[listnum[p]];
        r.group = &g;
        r.grpnumber = listnum[p];
        r.grphash = 0;
        g.contents = &r;
        g.grpsize = sizes[p];
        g.setslice(sizes[p] ? objorder + offset : nullptr);
        offset += sizes[p];
    }
    // The statistics are read into records that have just been linked to their groups, so the
    // tables already hold the new grouping at this point.
    for (uint32_t p = 0; p < nbrgroups; ++p)
        if (!conttab[p].info->loadfmdisk(fd))
            return false;
    return phantom().contents->info->loadfmdisk(fd);
}

bool groupoide::checkgroups(const char** why) const
{
    const char* fault = nullptr;
    if (!conttab) {
        fault = nbrobj ? "no tables" : nullptr;
    } else {
        std::vector<uint32_t> listnum(size_t(groupslots) + 1), sizes(size_t(groupslots) + 1);
        for (uint32_t p = 0; p <= groupslots && !fault; ++p) {
            const groupcontents& r = conttab[p];
            const group& g = *r.group;
            listnum[p] = r.grpnumber;
            sizes[p] = g.grpsize;
            // Addresses are compared, not just numbers: the record at position p, its group and
            // its statistics must lead back to one another, and the group must sit in the slot its
            // number names.
            if (g.contents != &r || r.info->contents != &r || &grouptab[g.grpnumber] != &g ||
                r.grpnumber != g.grpnumber)
                fault = "a record and its group are not linked both ways";
            else if (r.slice != g.slice)
                fault = "a record's slice differs from its group's";
            else if ((g.slice == nullptr) != (g.grpsize == 0))
                fault = "an empty group has a slice or a used one none";
        }
        // Skipped after a link fault, because the loop above stops early and leaves listnum and
        // sizes partly filled.
        if (!fault)
            fault = partitionfault(nbrobj, groupslots, nbrgroups, objorder, objgroup, objpos, listnum.data(),
                                   sizes.data());
        uint32_t offset = 0;
        for (uint32_t p = 0; p <= groupslots && !fault; ++p) {
            const group& g = *conttab[p].group;
            // Used groups must lie in objorder without gaps, in list order: after a group of 3,
            // the next slice starts at entry 3. Empty groups have a null slice and are passed
            // over.
            if (g.grpsize && g.slice != objorder + offset)
                fault = "the slices do not follow the list order";
            offset += g.grpsize;
        }
    }
    if (why)
        *why = fault;
    return fault == nullptr;
}

// ---- Thread data ---------------------------------------------------------------

void groupoide::assignthreaddata(threaddatatype* td)
{
    individual::assignthreaddata(td);
    // The arrays are borrowed and are not freed by the individual. A record of another type clears
    // the pointers and the size, which sends the scratch accessors to the thread's fallback
    // arrays.
    const groupthreaddata* g = dynamic_cast<const groupthreaddata*>(td);
    wordscratch1 = g ? g->wordscratch1 : nullptr;
    wordscratch2 = g ? g->wordscratch2 : nullptr;
    wordscratch3 = g ? g->wordscratch3 : nullptr;
    wordscratch4 = g ? g->wordscratch4 : nullptr;
    recscratchA = g ? g->recscratchA : nullptr;
    recscratchB = g ? g->recscratchB : nullptr;
    bytescratch1 = g ? g->bytescratch1 : nullptr;
    bytescratch2 = g ? g->bytescratch2 : nullptr;
    bytescratch3 = g ? g->bytescratch3 : nullptr;
    scratchobjs = g ? g->scratchobjs : 0;
}

void groupoide::copythreaddata(individual* other)
{
    individual::copythreaddata(other);
    const groupoide* g = dynamic_cast<const groupoide*>(other);
    if (!g)
        return;
    // Both individuals now use the same arrays, so neither may expect scratch contents to survive
    // the other's use of the same one.
    wordscratch1 = g->wordscratch1;
    wordscratch2 = g->wordscratch2;
    wordscratch3 = g->wordscratch3;
    wordscratch4 = g->wordscratch4;
    recscratchA = g->recscratchA;
    recscratchB = g->recscratchB;
    bytescratch1 = g->bytescratch1;
    bytescratch2 = g->bytescratch2;
    bytescratch3 = g->bytescratch3;
    scratchobjs = g->scratchobjs;
}

// ---- Text --------------------------------------------------------------------

void groupoide::printgroups()
{
    cwritef(0xFFFF, "%u groups: ", nbrgroups);
    std::string objs;
    // The returned text lives in objs and is overwritten by the next call, so it has to be printed
    // before another group is asked for. number has room for a blank, ten digits and the
    // terminator.
    auto members = [&objs](const group& g) {
        objs.clear();
        char number[16];
        for (uint32_t k = 0; k < g.grpsize; ++k) {
            snprintf(number, sizeof number, " %u", g.slice[k]);
            objs += number;
        }
        return objs.c_str();
    };
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const group& g = groupat(p);
        if (p)
            cwritef(loglevel::note, " ");
        cwritef(0xFFFF00, "G%u(id%u):", p, g.grpnumber);
        cwritef(loglevel::note, "%s", members(g));
    }
    cwritef(0xFFFF00, " G%u(Phantom):", groupslots);
    if (conttab)
        cwritef(loglevel::note, "%s", members(phantom()));
    cwritef(loglevel::note, "\n");
}

void groupoide::logwrite(FILE* stream)
{
    // Groups appear in list order, each closed by a full stop, so {0, 2} and {1} give "Stmp: 0 2.
    // 1. ". Unassigned objects are not written.
    fprintf(stream, "Stmp:");
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const group& g = groupat(p);
        for (uint32_t k = 0; k < g.grpsize; ++k)
            fprintf(stream, " %u", g.slice[k]);
        fprintf(stream, ". ");
    }
    fprintf(stream, "\n");
}

void groupoide::textdisplay(unsigned)
{
    fitness->fitdisplay();
    cwritef(loglevel::note, " (%u)", nbrgroups);
}

void groupoide::indifitdisplay(char)
{
    textdisplay(0);
}

void groupoide::fulltextdisplay()
{
    printgroups();
}

void groupoide::graphstatusdisplay(int n)
{
    if (stoppending() || !pop)
        return;
    char text[96];
    // Read as a signed 32-bit value, so a counter holding 0xFFFFFFFF is shown as -1.
    const long gen = long(int32_t(pop->generation));
    if (n == 0)
        snprintf(text, sizeof text, "Gen %ld. Age %u. %7lu evals. %u groups.", gen, pop->age,
                 (unsigned long)pop->nbrevals, nbrgroups);
    else
        snprintf(text, sizeof text, "Gen %ld. Individual %u. %u groups.", gen, unsigned(n), nbrgroups);
    grwinstatus(text);
}

// ---- Hooks with nothing to do here ------------------------------------------

void groupoide::preinject(const uint32_t*, uint32_t, groupinfo*) {}

bool groupoide::setgorder()
{
    return true;
}

bool groupoide::extractible(uint32_t)
{
    return true;
}

void groupoide::preparegroupok4obj(uint32_t) {}
void groupoide::preparegroupok4cross(groupoide*) {}
void groupoide::injectstats(unsigned long, unsigned long) {}
void groupoide::postcross(groupoide*) {}

void groupoide::postcross(groupoide* donor, groupoide*)
{
    // The crossover calls the form with both parents. This default drops the receiver, so a
    // problem that needs just the donor can supply the shorter form alone.
    postcross(donor);
}
