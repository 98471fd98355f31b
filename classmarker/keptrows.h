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
// A threshold as a project writes it: six decimals when they read back as the
// same value, else as many digits as it takes.
std::string cmthresholdtext(float value);

// A result page's run as its project keeps it.
struct cmkeptrun {
    cmkeptthreshold floor, ceiling, mindiff, minratio;
    bool log = false, allownas = false;
    std::vector<uint32_t> genes;     // the markers' genes, in marker order
    const float* rows = nullptr;     // one row of nbrmeasures values a marker, in the page's sample order
    std::vector<std::string> names;  // the page's sample names in its order; empty: the data's order
    int32_t validgenes = -1;         // genes that passed the run's filter, -1 when not known
};

// -1 when each marker keeps the row its gene makes in the loaded data as the
// page's run saw them: its samples in the page's order (found by their names,
// and by their values among samples of one name) and its filter, or one that
// writes the same text; else the first marker that does not.
long cmmisfitmarker(const ks3instance& inst, const cmkeptrun& run);
