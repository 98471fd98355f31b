// The cluster-to-gene cache: the value of a cluster for every gene (the
// distance from its mean, or under the fast Gaussian mixture the gene's log
// density), kept by whole lines. A fixed pool of lines is lent to clusters,
// indexed by group number; a line is given back whenever its cluster's
// membership changes. One cache per engine thread, used only by the
// individual bound to that thread's data.
//
// The pool is made once per data set; lending and giving back only move
// pointers and flags, so the clustering never allocates while it runs.
#pragma once

#include <cstddef>
#include <cstdint>

class instance;
class individual;

// Clusters of fewer than 2 members get a pool line only when set (the fast
// Gaussian mixture); 0 under the distance criterion.
extern unsigned char G2Odobuffersingletons;

class G2Obuff {
public:
    G2Obuff() = default;
    ~G2Obuff() = default;
    G2Obuff(const G2Obuff&) = delete;
    G2Obuff& operator=(const G2Obuff&) = delete;

    // Allocates everything for `size` genes and a pool of sizeofgrp2objbuffer
    // lines; *ok = 1 on success, 0 after the message of the first failure.
    void CG2Oalloc(char* ok, unsigned long size, instance* inst);
    // Releases every array that is present.
    void CG2Ofreenull();
    // The lent line's entry for obj, else the value computed directly.
    double CG2Oget(unsigned long g, unsigned long obj, individual* indi);
    // One value without the cache.
    double computeone(unsigned long g, unsigned long obj, individual* indi);
    // Cluster g's filled line, or null (no line free, or a cluster of fewer
    // than 2 members under the distance criterion); with force the scratch
    // line instead of null, valid until the next forced request.
    float* CG2Oniceline(unsigned long g, individual* indi, char force);
    // CG2Oniceline without force for several clusters at once: the lines
    // that are to be filled are filled together, in one pass over the genes.
    void CG2Onicelines(const uint32_t* groups, uint32_t count, individual* indi);
    // Lends g a line without filling it; null when none is free.
    float* CG2Olineset(unsigned long g);
    // Gives g's line back.
    void CG2Oinvalid(unsigned long g);
    // Gives every line back at once (contents untouched).
    void CG2Oinvalidall();
    // Marks the entries of the listed genes for recomputation in every lent line.
    void CG2Oinvalidobjs(const unsigned long* objs, unsigned k);
    void CG2Oinvalidobjs(const uint32_t* objs, unsigned k);

    // The line lent to g, or null.
    float* lineof(unsigned long g) const { return g < size && index ? index[g] : nullptr; }
    // Whether g's lent line needs its marked entries recomputed.
    bool hasmarks(unsigned long g) const { return lineof(g) && hasempties[lineused[g]]; }

    // Remembers which lines are lent now. A solution about to be changed on
    // trial marks them; when the trial is undone (every cluster's mean as it
    // was), a line lent since the mark and never given back still holds
    // exactly the values a refill would give, so only the others go back.
    void CG2Omark();
    // Gives g's line back unless it is lent since the last mark.
    void CG2Okeepmarked(unsigned long g);

    uint32_t size = 0;
    float** buffer = nullptr;
    float* lineblock = nullptr;  // the memory of every line of buffer
    uint8_t** buffervar = nullptr;
    float** index = nullptr;
    uint8_t** indexvar = nullptr;
    float* defaultline = nullptr;
    uint8_t* defaultlinevar = nullptr;
    int32_t* lineused = nullptr;
    uint8_t* used = nullptr;
    instance* inst = nullptr;
    uint8_t variancebuffers = 0;
    uint8_t* donewithvars = nullptr;
    uint8_t* hasempties = nullptr;
    uint32_t poolsize = 0;  // pool lines, fixed when allocated
    uint32_t* lentstamp = nullptr;  // per group number: which lending its line came from
    uint32_t* markstamp = nullptr;  // the same at the last mark (0: none)
    uint32_t lendings = 0;

    // ---- Reference lines ----
    // Beside the lent lines the cache keeps copies of recent full lines,
    // each with the mean it was computed from. A cluster whose mean equals
    // one of them bit for bit finds its values there; one whose mean moved
    // by some distance since knows every gene's distance to within that
    // much, which lets the assignment passes settle most genes without
    // computing anything. They hold plain distances only (see keyof), and
    // are dropped when the key they were computed under changes.
    //
    // The key of the lines the individual's cache is filled with: 0 when
    // they are not plain distances of the working profiles to the means.
    static uint64_t keyof(const individual* indi);
    // Whether references can be used under `key` (all are dropped when it
    // differs from theirs); false when the cache keeps none.
    bool refsusable(uint64_t key);
    // Starts a round whose slots are kept from eviction once touched; ends it.
    void refround() { refpin = reftick() + 1; }
    void refendround() { refpin = 0; }
    // The slot whose mean is `mean` bit for bit, else -1 (touched).
    int32_t reffind(const float* mean);
    // The slot whose mean lies nearest `mean`, with that distance (an
    // upper bound on it) in *drift; -1 when there is none. The slot `hint`
    // (-1: none) is looked at first.
    int32_t refnearest(const float* mean, double* drift, int32_t hint = -1);
    // A slot for the line of `mean`: the one that holds it, else the
    // least recently used one not touched in this round (its old contents
    // gone); -1 when every slot is taken. The caller fills refline.
    int32_t refclaim(const float* mean);
    float* refline(int32_t slot) const { return refblock + size_t(slot) * size; }
    const float* refmean(int32_t slot) const { return refmeans + size_t(slot) * refdims; }
    // Empties a claimed slot that was not filled after all.
    void refforget(int32_t slot) { reftouch[slot] = 0; }
    // Keeps a copy of a full line of `mean`.
    void refkeep(const float* mean, const float* values);
    void refdrop();

    uint32_t refslots = 0;       // reference lines allocated
    uint32_t refactive = 0;      // of which in use at most (a bound on the memory touched)
    uint32_t refdims = 0;        // measures of each kept mean
    float* refblock = nullptr;   // refslots lines of `size` floats
    float* refmeans = nullptr;   // refslots means of refdims floats
    float* reflengths = nullptr; // per slot, its mean's length (roughly)
    uint32_t* reftouch = nullptr;  // per slot, when last used (0: empty)
    uint32_t refclock = 0;         // uses so far
    uint32_t refpin = 0;           // slots used since this count are kept (0: none)
    uint64_t refkey = 0;

private:
    // Lines at most, and the address space they may take.
    static constexpr uint32_t MAXREFLINES = 128, MINREFLINES = 32;
    static constexpr size_t REFBYTES = size_t(1) << 30;
    void allocrefs();
    void freerefs();
    uint32_t reftick();
    template <typename Obj>
    void invalidateobjs(const Obj* objs, unsigned k);
};
