// The one distance between two expression profiles, under the switches that
// the distance type and the data preparation set.
#pragma once

#include <atomic>
#include <cstdint>

// Wider vectors where the processor has them, for loops over many genes:
// the same operations on each gene in the same order (no fused
// multiply-add), so the same bits. Clang cannot clone templates for targets
// (the fuzz build).
// ThreadSanitizer cannot start a program whose resolvers run before it does.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(__clang__)
#define KV_WIDEVECTORS __attribute__((target_clones("avx2", "default")))
#else
#define KV_WIDEVECTORS
#endif
// The vectors those loops work on.
typedef float fourfloats __attribute__((vector_size(16)));
typedef double fourdoubles __attribute__((vector_size(32)));
typedef long long fourlongs __attribute__((vector_size(32)));
typedef float eightfloats __attribute__((vector_size(32)));
typedef int eightints __attribute__((vector_size(32)));

// Non-zero: the working profiles have unit length and the distance is a
// correlation distance; zero: Euclidean. Each read of a data set sets it.
extern unsigned char NORMALIZEDATA;
// Non-zero: no value of the data set is missing (loops without tests).
extern unsigned char nounknownvalues;
// Non-zero: a correlation distance is arccos(r) / pi; zero: (1 - r) / 2.
// The data set's setting: changed only between runs.
extern unsigned char arccospearson;

// The correlation form of the distances this thread computes (and the work
// it shares out): arccospearson unless an arccosform holds it.
bool arccosnow();
// Holds the form for the distances of one piece of work on this thread (the
// mixture's starting k-means takes the arc cosine under every correlation),
// while other jobs go on with the data set's.
class arccosform {
public:
    explicit arccosform(bool on);
    ~arccosform();
    arccosform(const arccosform&) = delete;
    arccosform& operator=(const arccosform&) = delete;

private:
    uint32_t saved;
};
// Count of distance computations (a statistic: increments may be lost
// between tasks, never torn).
extern std::atomic<uint32_t> nbrgetdist;

// Distance between the profiles a and b (nbrmeasures values each, 1e30 =
// missing): Euclidean, or 1e30 when no dimension has both values present;
// correlation distance in [0, 1], 1.0 when the profiles share no present value.
void getdistbody(float& result, const float* a, const float* b);

// The distances from profile m to the profiles of genes 0..n-1 (out[o] =
// getdistbody(m, profiles[o])), bit for bit the same values. When `columns`
// is given it holds the same profiles a measure at a time, in panels of
// `stride` genes (the layout of workcolumns, see columnrun), which lets the
// work run over contiguous floats many genes at once.
void getdistline(float* out, const float* m, float* const* profiles, uint32_t n, const float* columns = nullptr,
                 uint32_t stride = 0);
// The same for several means at once (out[l][o] for mean l), reading the
// column copy once for all of them.
void getdistlines(float* const* outs, const float* const* means, uint32_t lines, float* const* profiles, uint32_t n,
                  const float* columns = nullptr, uint32_t stride = 0);
// The same for the first `count` genes that miss a value of a column copy
// (columngaps, in model/data/workdata.h: out[l][i] for its gene i), from
// their own column copy; counts nothing in nbrgetdist.
struct columngaps;
void getgaplines(float* const* outs, const float* const* means, uint32_t lines, const columngaps& gaps,
                 uint32_t count);

// The distances of single pairs: out[i] = getdistbody(means[meanof[i]],
// profiles[genes[i]]), bit for bit, shared out over the work threads.
void getdistpairs(float* out, const float* const* means, const uint32_t* meanof, const uint32_t* genes, size_t count,
                  float* const* profiles);

// The same on the calling thread, not counted in nbrgetdist: out[i] =
// getdistbody(means[i], profiles[genes[i]]).
void getdistpairsfrom(float* out, const float* const* means, const uint32_t* genes, size_t count,
                      float* const* profiles);

// How far computed distances without missing values may lie from exact ones.
// Euclidean (getdistbody, no missing values): within D * (1 +- relative) +-
// absolute of the exact distance D. Angular (a correlation distance taken as
// arccos(r) / pi, no missing values): the dot product r within relative x
// |a| |b| of the exact one, then the value rounded from arccos(r) / pi.
struct distanceerror {
    enum { NONE, EUCLIDEAN, ANGULAR } kind = NONE;
    double relative = 0.0;
    double absolute = 0.0;
};
distanceerror distanceerrors();
