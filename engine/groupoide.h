// The candidate solution of a grouping problem: a partition of the
// instance's objects into numbered groups, plus the phantom group of the
// objects that belong to no group.
//
// Layout (all tables allocated once per instance, so moving objects never
// allocates): `objorder` holds every object once, the slices of the used
// groups in list order and then the phantom group's slice; `objpos` gives
// each object's index inside its group's slice and `objgroup` its group
// number (`groupslots` for the phantom group). `grouptab` is indexed by
// group number, `conttab` holds the records in list order: the used groups
// at positions 0 to nbrgroups - 1, the free groups behind them (the first
// of them is the next free group) and the phantom group at position
// `groupslots`. The list order is part of the solution: the crossover takes
// segments of it.
//
// The scratch arrays are lent by the thread record of the task that works
// on the individual (groupthreaddata); the individual never frees them.
#pragma once

#include "engine/group.h"
#include "engine/individual.h"

#include <cstdint>
#include <cstdio>

class groupinstance;

class groupoide : public individual {
public:
    groupoide() = default;
    ~groupoide() override;
    // The same partition as the groups `other` gives each object (numbered
    // apart), with a scratch map of groupslots + 1 words.
    bool samepartition(const uint32_t* other, uint32_t* map) const;
    using individual::postcross;

    // Operations of individual.
    individual* newone() override;
    individual& operator=(const individual& source) override;
    bool operator==(const individual& other) const override;
    bool operator==(const indistamp& stamp) const override;
    void resetindi() override;
    void randomfill() override;
    void crossover(individual& p2, individual& c1, individual& c2) override;
    void mutate() override;
    void invert() override;
    unsigned rehash() override;
    unsigned setstamp(indistamp* stamp) override;
    void indifitdisplay(char flag) override;
    void textdisplay(unsigned position) override;
    void fulltextdisplay() override;
    void graphstatusdisplay(int n) override;
    void logwrite(FILE* stream) override;
    bool savetodisk(int fd) override;
    bool loadfmdisk(int fd) override;
    bool setinstancedescription(instance* inst) override;
    void assignthreaddata(threaddatatype* td) override;
    void copythreaddata(individual* other) override;

    // Operations a grouping problem overrides.
    // Called by inject before the objects move.
    virtual void preinject(const uint32_t* objs, uint32_t n, groupinfo* info);
    virtual groupoide& operator=(const groupoide& source);
    virtual bool setgorder();
    // Number of a random used group, -1 when there is none.
    virtual int randomgrp();
    // May obj leave its group?
    virtual bool extractible(uint32_t obj);
    virtual void preparegroupok4obj(uint32_t obj);
    virtual void preparegroupok4cross(groupoide* other);
    // On the donor parent at the start of a child.
    virtual void injectstats(unsigned long a, unsigned long b);
    // Builds child from receiver with this donor's list segment a..b
    // injected at position pos.
    virtual void onechild(groupoide& receiver, groupoide& child, unsigned long a, unsigned long b, unsigned long pos);
    // onechild, then the population's duplicate test; true.
    virtual bool bestcomplement(groupoide& receiver, groupoide& child, unsigned long a, unsigned long b,
                                unsigned long pos, char direct);
    // Repair of a crossover child: injected groups came from the donor,
    // damaged ones lost objects or were unfit.
    virtual void postcross(groupoide* donor);
    virtual void postcross(groupoide* donor, groupoide* receiver);
    virtual bool empty4elim();
    virtual void insert4elim();
    virtual void elimmutate();
    virtual void shufflemutate();

    // Structure.
    // All objects back in the phantom group, in identity order.
    void greset();
    // Places n objects (taken from wherever they are) as one group at list
    // position pos; with info, the group takes those statistics and their
    // cached hash. Answers the group's number (groupslots when no group
    // could be opened).
    uint32_t inject(uint32_t pos, uint32_t n, const uint32_t* objs, groupinfo* info);
    // Moves objs[i] into group targets[i] for i = 0..n-1 in that order, the
    // statistics told of every move as group::put tells them, the slices laid
    // out once at the end: the same tables as n puts, in one pass over the
    // objects. Each object at most once a call.
    void bulkput(const uint32_t* objs, const uint32_t* targets, uint32_t n);
    // The same with one target for every object.
    void bulkput(const uint32_t* objs, uint32_t target, uint32_t n);
    // The same for n group::rawput calls into one target: the statistics
    // hear only what rawput tells them.
    void bulkrawput(const uint32_t* objs, uint32_t target, uint32_t n);
    // Fewer moves than this are made one put at a time.
    static inline uint32_t bulkminimum = 16;
    // Reorders the used groups by cmp and renumbers them 0, 1, 2, ... in the
    // new order, using dest (same instance) as scratch; map (groupslots
    // words) gets each old number's new one. False when out of memory.
    bool gsort(infocomparator cmp, groupoide& dest, uint32_t* map);
    void printgroups();
    static int gsortgsizeup(const groupinfo* a, const groupinfo* b);
    static int gsortgsizedn(const groupinfo* a, const groupinfo* b);

    // Random choices and search.
    // A used group or the phantom group.
    uint32_t anyrandomgrp();
    // Weighted choice among n entries; the chosen entry's place takes the
    // last entry so that the caller can shorten both lists. -1 when n is 0.
    long randomgrp(uint32_t n, uint32_t* objs, float* weights);
    // A group that accepts obj, or -1.
    int randomgroup4obj(uint32_t obj);
    // Reverses list positions a..b (wrapping when a > b): 1, 0 when a = b,
    // 8 when a position is outside the used list.
    uint32_t groupsegmentinvert(uint32_t a, uint32_t b);
    // Places the phantom group's objects by copying whole groups from good
    // members of the population; answers how many stay unassigned.
    uint32_t popreinsert();
    long indi2reinsert(const uint8_t* marks);
    group* gsearch(uint32_t n, const uint8_t* marks);
    group* gpopsearch(uint32_t n, const uint8_t* marks);
    // Labels per object: groups numbered in the order of their lowest object.
    void canonize(uint32_t* labels);
    void objs2contidxs(uint32_t* labels);
    void objs2contidxsph(uint32_t* labels);
    uint32_t* obj2address(uint32_t obj);

    // Helpers.
    // The slices after bulkput's moves: start and size per group number
    // before them, and the moves (object, target) in order.
    void layoutbulk(const uint32_t* start, const uint32_t* size, const uint32_t* movedobj, const uint32_t* movedto,
                    uint32_t moves);
    // bulkput (tell) or bulkrawput: targets[i], or target for every object
    // when targets is null.
    void movemany(const uint32_t* objs, const uint32_t* targets, uint32_t target, uint32_t n, bool tell);
    group& phantom() const { return grouptab[groupslots]; }
    // The group at a list position.
    group& groupat(uint32_t pos) const { return *conttab[pos].group; }
    // The next free group, or null when every ordinary slot is used.
    group* nextfreegroup() const { return nbrgroups < groupslots ? conttab[nbrgroups].group : nullptr; }
    // The lent scratch arrays (k = 1..4, 1..3); a thread-local stand-in
    // while no large enough thread record is lent.
    uint32_t* wordscratch(int k) const;
    uint8_t* bytescratch(int k) const;
    // The seed word the operators draw from.
    uint32_t& seedword() const;
    // Checks every invariant of the tables; on failure the reason is
    // written to `why` when given.
    bool checkgroups(const char** why = nullptr) const;

    bool donormark = false;
    void* recscratchA = nullptr;
    void* recscratchB = nullptr;
    uint8_t* bytescratch1 = nullptr;
    uint8_t* bytescratch2 = nullptr;
    uint8_t* bytescratch3 = nullptr;
    uint32_t* objorder = nullptr;
    uint32_t* objpos = nullptr;
    uint32_t groupslots = 0;
    uint32_t* wordscratch1 = nullptr;
    uint32_t* wordscratch2 = nullptr;
    uint32_t* wordscratch3 = nullptr;
    uint32_t* wordscratch4 = nullptr;
    uint32_t scratchobjs = 0;  // object capacity of the lent arrays
    uint32_t nbrobj = 0;
    uint32_t nbrgroups = 0;
    group* grouptab = nullptr;
    groupcontents* conttab = nullptr;
    uint32_t* objgroup = nullptr;

private:
    void freetables();
    // Every object unassigned in identity order, record g placing group g.
    void restoreidentity();
    // Same member sets (up to renumbering) as the group numbers in `other`.
    bool samepartition(const uint32_t* other) const { return samepartition(other, wordscratch(2)); }
};
