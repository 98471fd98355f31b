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

private:
    template <typename Obj>
    void invalidateobjs(const Obj* objs, unsigned k);
};
