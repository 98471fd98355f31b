// The pieces a grouping is built from: one `group` slot per group number,
// one `groupcontents` record per place in the ordered list of groups, and
// the statistics object `groupinfo` that each record owns.
//
// The tables these records point into belong to the grouping individual
// (`groupoide`): `objorder` holds every object once, the slices of the used
// groups in list order and then the phantom group's slice (the objects that
// belong to no group). A record changes place in `conttab` when its group
// opens, closes or moves; the group's and the statistics object's links to
// the record follow it, so a statistics object always reaches its group.
#pragma once

#include <cstdint>

class groupoide;
class group;
struct groupcontents;

// Statistics of one group, kept up to date as objects enter and leave. The
// base keeps none; problems derive their own and install a prototype in
// `ginfoproto` (engine/prototypes.h), from which every record clones its own.
//
// The protocol: an object moving from S to T causes preput(obj) on T's
// object, the move, then (through group::put) putupdate(obj, S's record) on
// T's object, which removes obj from S's statistics and adds it to T's. A
// group losing its last object gets emptyupdate() instead of being told of
// the removal. group::rawput leaves the statistics to its caller.
class groupinfo {
public:
    groupinfo() = default;
    virtual ~groupinfo() = default;
    groupinfo(const groupinfo&) = delete;

    virtual groupinfo* newone();
    virtual void cleanit();
    // Copies the whole state of another object of the same class; the own
    // `contents` link stays. Derived classes copy their fields and call this.
    virtual groupinfo& operator=(const groupinfo& other);
    virtual bool operator==(const groupinfo& other) const;
    virtual void preput(uint32_t obj);
    virtual void putupdate(uint32_t obj, groupcontents* from);
    virtual void emptyupdate();
    // May obj join this group (random placement)?
    virtual bool groupok4obj(uint32_t obj);
    // May the crossover inject this group, and is it intact?
    virtual bool groupok4cross();
    // May the population reinsertion copy this group?
    virtual bool groupok4reinsert();
    // Pre-test of the group searches.
    virtual bool gsearchpremisse();
    virtual bool savetodisk(int fd);
    virtual bool loadfmdisk(int fd);

    uint16_t infosize = sizeof(groupinfo);  // the object's own size, set by newone
    groupcontents* contents = nullptr;      // the record that owns this object
};

// A record of the ordered list of groups. Construction clones `ginfoproto`;
// the record owns that statistics object.
struct groupcontents {
    groupcontents();
    ~groupcontents();
    groupcontents(const groupcontents&) = delete;
    groupcontents& operator=(const groupcontents&) = delete;

    // Trades places with another record of the same list: every field
    // changes hands and the group and statistics links follow.
    void exchange(groupcontents& other);
    // Points the group and the statistics object back at this record.
    void relink();

    uint32_t* slice = nullptr;  // copy of the group's slice
    ::group* group = nullptr;   // the group this record places
    groupinfo* info = nullptr;  // owned
    uint32_t grphash = 0;       // cached hash of the member set; 0 = to be computed
    uint32_t grpnumber = 0;
};

// Three-way comparators of object numbers (sortit) and of the statistics
// objects of two groups (groupoide::gsort).
using objcomparator = int (*)(uint32_t a, uint32_t b);
using infocomparator = int (*)(const groupinfo* a, const groupinfo* b);

// Flags answered by group::put and group::rawput.
enum : uint32_t {
    PUTFROMPHANTOM = 1,  // the object was unassigned
    PUTSOURCEEMPTIED = 2,  // the group it left became empty
    PUTTARGETOPENED = 4,  // the target group opened
};

class group {
public:
    group() = default;
    group(const group&) = delete;
    group& operator=(const group&) = delete;

    // Moves obj into this group and updates the statistics.
    uint32_t put(uint32_t obj);
    // Moves obj into this group without telling the statistics (putupdate).
    uint32_t rawput(uint32_t obj);
    // rawput of each of the n objects in turn. When they all come from the
    // phantom group and this group's slice lies just before the phantom's,
    // the slices are laid out once, in time linear in the phantom's size.
    void rawputmany(const uint32_t* objs, uint32_t n);
    // Moves every object of this ordinary group to the phantom group.
    void emptyit();
    // Moves this used group to list position k: 1 moved, 0 already there,
    // 8 refused (k or the group outside the used list).
    uint32_t contmove(uint32_t k);
    // Puts every object of another group into this one.
    void swallow(groupcontents* othercontents);
    void sortit(objcomparator cmp);
    // Hash of the member set, whatever the order of the slice.
    uint32_t ghash() const;
    // List position of this group.
    uint32_t contsidx() const;
    // After an object left: shrinks the group and closes it when it became
    // an empty ordinary group (answer 2), else 0.
    uint32_t subtract1();
    bool isphantom() const;
    // Sets the slice here and in the record.
    void setslice(uint32_t* start);

    static int objnrascend(uint32_t a, uint32_t b);
    static int objnrdescend(uint32_t a, uint32_t b);

    groupoide* owner = nullptr;
    group* grouptab = nullptr;           // the owner's group table
    groupcontents* contents = nullptr;   // this group's record in the owner's conttab
    uint32_t grpsize = 0;
    uint32_t grpnumber = 0;              // equal to the index in grouptab
    uint32_t* slice = nullptr;           // first object in objorder; none while empty
    uint8_t injected = 0;                // placed whole by groupoide::inject
    uint8_t damaged = 0;                 // lost an object, or unfit for crossover
};

// The hash of a member set: members sorted ascending, h = h * nbrobj + o in
// unsigned 32-bit arithmetic. `scratch` holds n words.
uint32_t grouphash(const uint32_t* members, uint32_t n, uint32_t nbrobj, uint32_t* scratch);
