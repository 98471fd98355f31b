// Mean profile of a cluster, kept with the per-dimension sums and counts it
// is made from, so that members with missing values (1e30) are averaged
// over the members present in each dimension.
//
// The sums are kept exactly, as fixed-point integers: the order in which
// members come and go cannot change them, so a mean updated one member at
// a time is bit for bit the mean computed afresh from the members, and a
// move costs one pass over the dimensions whatever the cluster's size.
#pragma once

#include <cstddef>
#include <cstdint>

// An exact sum of profile values: each value is taken as an integer count of
// 2^-meanfixshift (exact for every value the data hold, see setmeanscale).
using exactsum = __int128;
// The fixed-point scale of the exact sums.
extern int meanfixshift;
// Chooses the scale for `genes` profiles of the current nbrmeasures values
// in either table (`more` may be null): the finest one at which the sum of
// all of them cannot overflow. Set once the profiles are made, before any
// mean is kept.
void setmeanscale(float* const* profiles, float* const* more, uint32_t genes);

struct meantype {
    float* mean = nullptr;        // 1e30 where no member is present; unit length under NORMALIZEDATA
    float* asinmean = nullptr;    // arc sine of mean, or null (Gaussian mixture's arc-sine transform)
    float* sums = nullptr;        // per dimension, sum of the members' present values
    float* squares = nullptr;     // per dimension, mean component squared, 0 where mean is 1e30
    uint32_t* counts = nullptr;   // per dimension, members present
    float* extra1 = nullptr;      // the mean's coordinates on the principal axes
    float* extra2 = nullptr;
    float* extra3 = nullptr;
    uint32_t updates = 0;         // incremental updates since the last full computation
    exactsum* exact = nullptr;    // per dimension, the members' present values summed exactly
    void* block = nullptr;        // the one allocation alloc made for all the arrays, or null
    bool borrowed = false;        // the arrays lie in memory that place was given

    meantype() = default;
    meantype(const meantype&) = delete;
    meantype& operator=(const meantype&) = delete;
    ~meantype();

    // Releases every array (each pointer becomes null).
    void release();

    // Allocates every array for n dimensions (asinmean only with withasin),
    // all in one block; false when out of memory.
    bool alloc(uint32_t n, bool withasin);
    // The bytes every array for n dimensions takes in one block (a multiple
    // of 64), and the arrays laid in such a zeroed block owned by the caller,
    // which must outlive the record's use of it.
    static size_t bytes(uint32_t n, bool withasin);
    void place(void* memory, uint32_t n, bool withasin);
    // Equal within 0.001 per mean component (and per sum under NORMALIZEDATA).
    bool operator==(const meantype& other) const;
};

// The mean of the k objects listed, each a row of profiles.
void getmean(meantype* m, const unsigned long* objs, unsigned long k, float* const* profiles, char noasin);
// The same over a group's slice of 32-bit object numbers.
void getmean(meantype* m, const uint32_t* objs, uint32_t k, float* const* profiles, char noasin);
// The weighted form; with w null it is getmean.
void getweimean(meantype* m, const unsigned long* objs, unsigned long k, float* const* profiles, char noasin,
                const double* w);
// One object in or out, with the mean recomputed from sums and counts.
void addmean(meantype* m, unsigned long obj, float* const* profiles, char noasin);
void submean(meantype* m, unsigned long obj, float* const* profiles, char noasin);

// The parts of those operations, for moves made in a row: a profile added
// to (sign 1) or taken from (sign -1) the exact sums and the counts, without
// the mean; the mean, its squares, the float sums and the arc sine made
// from the exact sums and counts (a dimension without members gets the sum
// `emptysum`); no member at all.
void meanaccumulate(meantype* m, const float* profile, int sign);
// The same for the measures [from, to) alone.
void meanaccumulaterange(meantype* m, const float* profile, int sign, uint32_t from, uint32_t to);
void meanfinish(meantype* m, char noasin, float emptysum);
void meanclear(meantype* m);
// Adds (sign 1) or takes away (sign -1) another record's exact sums and counts.
void meanmerge(meantype* m, const meantype& other, int sign);
// Copies the exact sums and counts of another record.
void meancopysums(meantype* m, const meantype& other);
