// Mean profile of a cluster, kept with the per-dimension sums and counts it
// is made from, so that members with missing values (1e30) are averaged
// over the members present in each dimension.
#pragma once

#include <cstdint>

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

    meantype() = default;
    meantype(const meantype&) = delete;
    meantype& operator=(const meantype&) = delete;
    ~meantype();

    // Releases every array (each pointer becomes null).
    void release();

    // Allocates every array for n dimensions (asinmean only with withasin);
    // false when out of memory (what was allocated stays for the destructor).
    bool alloc(uint32_t n, bool withasin);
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
