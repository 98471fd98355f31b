// What a result page keeps of its run, against the data a project holds:
// the marker rows in the page's own sample order, the run's filter as the
// file wrote it, and whether those rows are the ones its genes make.
#pragma once

#include "classmarker/cmparams.h"

#include <cstdint>
#include <string>
#include <vector>

class ks3instance;

// A filter threshold as a project file holds it: the value read, and the
// single-precision values whose six-decimal form is the same text (lo and hi
// both the value when the text stands for no other).
struct cmkeptthreshold {
    float value = 0, lo = 0, hi = 0;
};

// The values a threshold's text, read as `value`, may have been written from.
cmkeptthreshold cmthresholdspan(const char* text, float value);

// The values one search for a page's filter looks at, at most.
constexpr uint64_t CMKEPTSEARCHCELLS = 120000000;

// A result page's run as its project keeps it.
struct cmkeptrun {
    cmkeptthreshold floor, ceiling, mindiff, minratio;
    bool log = false, allownas = false;
    std::vector<uint32_t> genes;     // the markers' genes, in marker order
    const float* rows = nullptr;     // one row of nbrmeasures values a marker, in the page's sample order
    std::vector<std::string> names;  // the page's sample names in its order; empty: the data's order
    int32_t validgenes = -1;         // genes that passed the run's filter, -1 when not known
    uint64_t budget = CMKEPTSEARCHCELLS;  // the values each search for its filter may look at
};

// The run's filter as the file wrote it: each threshold the value read.
inline cmfilter cmreadfilter(const cmkeptrun& run)
{
    return {run.floor.value, run.ceiling.value, run.mindiff.value, run.minratio.value, run.log, run.allownas};
}

// The work a check did: filter passes over the whole data set; rows of the
// markers made from the columns' sums, and the values they looked at (the
// readings of the genes that may pass or not, the markers'): each search for
// a filter (a view of the rows, a box of thresholds) stops once it has looked
// at so many.
struct cmkeptwork {
    uint32_t passes = 0, sums = 0;
    uint64_t cells = 0;
    uint64_t budget = CMKEPTSEARCHCELLS;  // the values each search may look at
};

// A page's run against the loaded data.
struct cmkeptfit {
    // -1 when each marker keeps the row its gene makes in the loaded data as
    // the run saw them (its samples in the page's order, found by their names
    // and by their values among samples of one name, and its filter); else
    // the first marker that does not.
    long misfit = -1;
    // The run's filter: where a threshold's text stands for several values,
    // one under which the markers' rows and the count of genes that passed
    // are the run's (the value read where it is one of them).
    cmfilter filter{};
    cmkeptwork work;
};

// A page's run: with markers, whether their rows fit; without, the filter
// within the texts under which the run's count of genes passes.
cmkeptfit cmfitkeptrun(const ks3instance& inst, const cmkeptrun& run);
