// The rows a page's markers get under any filter whose thresholds lie in a
// box of values (those a project's texts stand for), made from the sums of
// the data's columns taken once, not from a pass over every gene: only the
// readings that the box's floors and ceilings may clip, and the few genes
// that may pass or not within it, are looked at again.
#pragma once

#include "classmarker/keptrows.h"

#include <cmath>
#include <cstdint>
#include <vector>

// A filter's thresholds by number.
enum keptthreshold { keptfloor, keptceiling, keptmindiff, keptminratio, keptthresholds };
float& thresholdof(cmfilter& f, int t);
float thresholdof(const cmfilter& f, int t);

// Floats in their order as unsigned numbers (all of one sign, or across 0).
uint32_t floatrank(float x);
float rankfloat(uint32_t k);

// The values each threshold may take. Over the floor's values the floor
// that readings are raised to (cmfilter::lowest) must be the floor itself
// or one value: a logarithm's floors at or below 0 and above 0 are two boxes.
struct keptbox {
    float lo[keptthresholds], hi[keptthresholds];
};

// How far a kept value is from the one the data make, in units of what
// fits (the rounding of a file of five decimals, another build's last bits),
// signed: positive where the made value is the larger; not a number where
// one of them is missing and the other not.
double keptmisfit(float kept, float made);
// The unit of that misfit at a made value.
inline double keptunit(float made) { return 1e-5 + 1e-5 * std::fabs(double(made)); }

class keptcolumns {
public:
    keptcolumns(const ks3instance& inst, const cmkeptrun& run, const keptbox& box, cmkeptwork& work);
    // False when the box's floors may lie above its ceilings.
    bool usable() const { return ordered; }
    const keptbox& box() const { return range; }
    bool logged() const { return log; }
    const std::vector<uint32_t>& genes() const { return markers; }
    // Genes that pass filter f (within the box).
    int64_t passing(const cmfilter& f) const;
    // Genes whose passing changes within the box, and whether one passes f.
    const std::vector<uint32_t>& border() const { return borders; }
    bool passes(uint32_t gene, const cmfilter& f) const;
    // The markers' rows as the views draw them under f, one of nbrmeasures
    // values a marker in the data's sample order; false when f's floor lies
    // above its ceiling. With `genesof`, the genes that pass are those that
    // pass it, the readings clipped by f. With `slopes`, how each value moves
    // with the value the floor's readings take (its logarithm when asked),
    // then with the ceiling's, those genes held: two rows of values each.
    bool rows(const cmfilter& f, bool pearson, std::vector<float>& out, const cmfilter* genesof = nullptr,
              std::vector<double>* slopes = nullptr) const;

private:
    // One column's readings of the genes that pass everywhere in the box.
    struct column {
        uint32_t below = 0, above = 0, present = 0;  // clipped at every floor / ceiling; all present
        double sum = 0, sumsq = 0;                  // of those no threshold of the box clips
        // Readings that some floors or some ceilings of the box clip (two
        // bands, or one where they meet), in order, with the sums of their
        // values (logged when asked) below each.
        struct band {
            std::vector<float> values;
            std::vector<double> sum{0.0}, sumsq{0.0};
        } bands[2];
    };
    void take(const float* v);
    void finish();
    // A column's scale under a filter, and how it moves with the floor's
    // value and the ceiling's.
    struct scale {
        double mean = 0, sd = 0, dmean[2] = {}, dsd[2] = {};
        bool used = false;
    };
    bool scales(const cmfilter& f, const cmfilter& genesof, std::vector<scale>& out) const;

    const uint32_t M;
    const bool log, allownas;
    const keptbox range;
    const std::vector<uint32_t>& markers;
    bool ordered = true;
    float bandlo[2] = {}, bandhi[2] = {};  // the readings of each band
    std::vector<column> columns;
    std::vector<uint8_t> state;  // per gene: 0 passes nowhere, 1 everywhere, 2 depends
    std::vector<uint32_t> borders;
    // Of each gene whose passing depends on the filter: its present readings
    // in order (what the filter's tests look at), and whether one is missing.
    struct sorted {
        std::vector<float> values;
        bool missing = false;
    };
    std::vector<sorted> judged;
    std::vector<int32_t> judgedat;  // per gene, its place in `judged`, -1 for none
    int64_t always = 0;
    cmkeptwork& work;
};

// The kept rows against rows made in the data's sample order: the data
// sample each page position is taken to be.
struct keptcells {
    const float* kept = nullptr;
    size_t K = 0;
    uint32_t M = 0;
    std::vector<uint32_t> sample;
};

// The filter in the model's box, from `start`, whose rows come closest to
// the kept ones in the view asked for and under which the run's count of
// genes passes (when known): each threshold sought in turn, the others held.
cmfilter keptsearch(const keptcolumns& model, const keptcells& cells, const cmfilter& start, bool pearson,
                    int32_t validgenes, cmkeptwork& work);

// How far the model's rows in the view asked for, under `start` taken into
// the model's box, are from the kept ones: the sum of the squares of the
// misfits (a cell missing on one side only counting as very far).
double keptdistance(const keptcolumns& model, const keptcells& cells, const cmfilter& start, bool pearson,
                    cmkeptwork& work);
