// The merge computation of the experiment tree: agglomerative clustering of
// profiles under the tree's own three distance measures, two closest roots
// merged at a time into a node whose profile is the mean of theirs.
//
// Each pair distance is summed in single precision by fused multiply-add in
// gene order; the sums of one new node against every root are made together,
// one root per vector lane. Of each root the merger keeps its nearest root
// (ties to the latest), so a merge rescans only the roots that pointed at
// the merged pair; the merges are those of a scan of every pair of roots in
// identity order in which the last closest pair wins.
#pragma once

#include "model/project/exptreedata.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Distance measure codes of the tree (dialog, footer, file, preferences).
constexpr uint8_t TREEEUCLIDEAN = 0, TREEPEARSON = 1, TREECORRELATION = 2;


// The merged profile's value of one gene: the mean of two present values,
// the present one of two, missing when neither is.
inline float treemergedvalue(float a, float b)
{
    if (a == TREEMISSING)
        return b;
    if (b == TREEMISSING)
        return a;
    return (a + b) * 0.5f;
}

// The distance of two profiles of n values, computed plainly (no vectors):
// Euclidean the root mean square over the genes present in both;
// Pearson and Correlation one minus the correlation of the two profiles,
// each centred on the mean of its own present values and scaled by its own
// spread (Pearson in double precision, Correlation in single). 1e30 when
// no pair of values is present (Euclidean) or a profile is constant.
float treedistance(const float* a, const float* b, uint32_t n, uint8_t measure);

// A column of the merger's panels written gene by gene while a kernel
// streams them (each gene before its values are read): from[g * step]
// into to[g * 8].
struct treecolumnwrite {
    float* to;
    const float* from;
    uint32_t step;
};

class treemerger {
public:
    treemerger() = default;
    treemerger(const treemerger&) = delete;
    treemerger& operator=(const treemerger&) = delete;

    // The memory the merge of `leaves` profiles of `genes` values needs, in bytes.
    static size_t memoryneed(uint32_t leaves, uint32_t genes);
    // Takes `count` root profiles of `genes` values with their identities
    // (ascending); the node made by a merge gets the identity `nextid`, then
    // nextid + 1... The profiles are read, never written, and must stay
    // until the merging ends. False when the memory cannot be had or the
    // measure is unknown.
    bool start(const float* const* profiles, const int32_t* ids, uint32_t count, uint32_t genes, uint8_t measure,
               int32_t nextid);
    // The distances of every pair of roots; `go` is asked between rows and
    // stops it by answering false (then false).
    bool fill(const std::function<bool()>& go);
    // The next merge: the identities of the pair (lower first), its
    // distance and, into `merged` (room for `genes` values, kept as the
    // profiles are), the new node's profile; false when one root is left or
    // no pair qualifies.
    bool next(int32_t& first, int32_t& second, float& distance, float* merged);
    // Pair distances read again, and computed.
    uint64_t hits = 0, misses = 0;

    // Whether the vector kernels run: the processor has them and they are
    // allowed (tests run the plain kernels too).
    static bool vectorised();
    static inline bool allowvectors = true;

private:
    // Roots live in slots 0 to roots - 1 (the last slot fills a merged
    // pair's hole). Their kernel values stand in panels of 8 slots, gene
    // after gene (one vector a gene), their profiles in rows.
    float* panelof(uint32_t slot) { return panel.get() + size_t(slot >> 3) * genes * 8 + (slot & 7); }
    // The sums of the kernel values `ref` against slots [from, to), the
    // columns written on the way.
    void sums(const float* ref, uint32_t from, uint32_t to, const treecolumnwrite* writes, int nwrites);
    // Slot s's kernel values from its profile (contiguous: the profile
    // itself or the centred values), and its spread.
    const float* kernelvalues(uint32_t s);
    void rescan(uint32_t s);
    // The records of a root moved to another slot (not its panel column).
    void moveslot(uint32_t from, uint32_t to);
    float pairdistance(float sum, float count, uint32_t a, uint32_t b) const;

    uint8_t measure = 0;
    bool missing = false;        // some value is missing (Euclidean counts the pairs present)
    uint32_t genes = 0, slots = 0, roots = 0;
    int32_t nextid = 0;
    struct freed {
        void operator()(float* p) const;
    };
    using table = std::unique_ptr<float[], freed>;
    table panel;                      // kernel values (centred for the correlations)
    std::vector<const float*> row;    // per slot: the root's profile
    std::vector<float> current;       // centred values of the node just made
    std::vector<float> spread;        // per slot: sum of squares of the centred present values
    std::vector<int32_t> id;          // per slot
    std::vector<int32_t> nearid;      // per slot: identity of the nearest root, -1 none
    std::vector<float> neard;
    std::vector<int32_t> slotof;      // per identity
    // Pair distances by distance index: a node made by a merge takes its
    // first root's index, which never moves; the second's index dies.
    uint32_t indices = 0;
    table dist;                       // [index][index]
    std::vector<uint32_t> indexof;    // per slot
    std::vector<int32_t> idat;        // per index: the identity there, -1 dead
    std::vector<float> sum, count;
};
