// The parts a search for a page's run filter is made of: the kept rows
// scored against the model's, and the steps that move floor and ceiling to
// where the rows put them (keptscore.cpp); a threshold's values cut into
// pieces over which the genes that pass, or the markers' values, do not
// jump (keptsplit.cpp).
#pragma once

#include "classmarker/keptmodel.h"

#include <cstdint>
#include <vector>

// The kept rows against the model's rows under filters of its box: the
// misfits, the closest filter seen, and whether a search has looked at as
// many values as it may.
class keptscore {
public:
    keptscore(const keptcolumns& model, const keptcells& cells, bool pearson, cmkeptwork& work);

    // Each cell's misfit under f (not a number where one side is missing),
    // the genes that pass those of `genesof` when given; false when f is no
    // filter of the model.
    bool misfits(const cmfilter& f, std::vector<double>& out, const cmfilter* genesof = nullptr) const;
    // The largest misfit under f, infinite where a cell is missing on one
    // side only; 0 without markers.
    double worst(const cmfilter& f) const;
    // The sum of the squares of the misfits (a cell missing on one side only
    // counting as very far).
    double squares(const cmfilter& f, const cmfilter* genesof = nullptr) const;
    // Whether every cell fits under f (noted as seen).
    bool fits(const cmfilter& f) { return note(f, worst(f)) <= 1.0; }
    // d, f's largest misfit, noted: the closest filter seen is kept.
    double note(const cmfilter& f, double d);
    // The closest filter seen, or f when none was.
    cmfilter best(const cmfilter& f) const;
    // A search looks at no more than its work's budget of values.
    bool spent() const { return work.cells >= budget; }

    const keptcolumns& model;
    const keptcells& cells;
    const bool pearson;
    cmkeptwork& work;

private:
    const uint64_t budget;
    mutable std::vector<float> made;
    cmfilter closestfilter{};
    double closest;
};

// Floor and ceiling among the thresholds `which` (each within `box`) moved
// by Gauss-Newton steps on the misfits: how each value moves with the
// values of the readings a threshold clips (the rows' slopes), the genes
// that pass held, gives the step that brings the rows closest; the genes
// are judged again at each step, and a step that does not bring them closer
// (under the genes it was taken with) is halved, twice at most.
void keptrefine(keptscore& score, cmfilter& f, const std::vector<int>& which, const keptbox& box);

// A stretch of a threshold's values (float ranks), with the count of genes
// that pass over it.
struct keptstretch {
    uint32_t from, to;
    int64_t passing;
};

// Threshold t's values from a to b (the others as in f) cut where a gene
// starts or stops passing, and at `cuts`: the pieces in order.
std::vector<keptstretch> keptsplit(const keptcolumns& model, const cmfilter& f, int t, uint32_t a, uint32_t b,
                                   const std::vector<uint32_t>& cuts = {});
// Where floor or ceiling t starts to clip each reading of the markers'
// genes: the values at which a marker's value stops moving smoothly.
std::vector<uint32_t> keptmarkercuts(const keptcolumns& model, int t);
// The part of `where` (t's values, the others as in f) over which every
// marker's gene passes (a marker was chosen among the genes that did);
// false when there is none.
bool keptmarkerspass(const keptcolumns& model, const cmfilter& f, int t, keptstretch& where);

// f with threshold t at rank k.
cmfilter keptat(cmfilter f, int t, uint32_t k);
