// The per-gene profile tables that the clustering's distances and means
// read, made when an instance is prepared, and the data set's mean profile.
//
// Beside the tables it keeps a column-major copy of the distance profiles,
// so that a cluster's distances to every gene are computed a measure at a
// time over contiguous floats. The copy is cut into panels of COLUMNPANEL
// genes, each panel a row of its genes per measure, so that a block of
// genes reads one compact stretch of memory rather than a distant row per
// measure. The copy is made and dropped together with the tables: code that
// changes the working values after preparation must make the tables again.
#pragma once

#include "model/distance/means.h"

#include <cstddef>
#include <cstdint>

// Genes in a panel of the column copy.
constexpr uint32_t COLUMNPANEL = 256;

// Where a run of genes from o0 on begins in a column copy of panels of
// `stride` genes with d measures: measure j of gene o0 + i is at
// run[j * stride + i], for a run that stays inside o0's panel.
inline const float* columnrun(const float* columns, uint32_t stride, uint32_t d, size_t o0)
{
    return columns + (o0 / stride) * stride * d + o0 % stride;
}
// The genes from o0 on, at most `most`, that stay inside o0's panel.
inline uint32_t runinpanel(uint32_t stride, size_t o0, size_t most)
{
    const size_t left = stride - o0 % stride;
    return uint32_t(left < most ? left : most);
}

// Per gene, the profile used in distances and the one used in means; null
// when no data set is prepared.
extern float** instwrkdata;
extern float** instwrkdata4mean;
// Bumped whenever the tables or the column copy are made or dropped, so that
// values kept from them can tell they are out of date.
extern uint32_t workdataversion;
// Mean profile of all genes (null in class-marker mode or before preparation).
extern meantype* globalmean;

// Makes both tables for the genes of objdata (each pointing at the gene's
// working values) and the column copy; false after the message box when a
// table cannot be allocated (the column copy is optional).
bool makeinstwrkdata(uint32_t genes);
// Releases the tables and the column copy.
void freeinstwrkdata();
// Makes the column copy again from the current entries of instwrkdata
// (after a preparation pointed them at other profiles).
void refreshworkcolumns(uint32_t genes);
// Computes globalmean over all genes (unweighted, from instwrkdata4mean);
// false after the log lines of a failed allocation.
bool makeglobalmean(uint32_t genes);
void freeglobalmean();

// The column copy of `profiles` when it was made from that table, with its
// panels' width in `stride` (see columnrun), else null.
const float* workcolumns(float* const* profiles, uint32_t* stride);
// The genes of a column copy's table that miss a value, in gene order,
// with their own profiles and column copy (the same layout, their genes
// alone); `known` false for a pointer that is no column copy. Beside the
// column copy, the same with 0 for each missing value (`zeroed`), and each
// gene's missing measures in order: those of gap gene i are
// missing[missfrom[i]] up to missing[missfrom[i + 1]].
struct columngaps {
    const uint32_t* genes = nullptr;
    uint32_t count = 0;
    bool known = false;
    float* const* rows = nullptr;
    const float* columns = nullptr;
    uint32_t stride = 0;
    const float* zeroed = nullptr;
    const uint32_t* missfrom = nullptr;
    const uint32_t* missing = nullptr;
};
columngaps gapsof(const float* columns);
// Makes the column copy of a second table (the mixture's auxiliary
// profiles), or drops it (null).
void setauxcolumns(float* const* profiles, uint32_t genes);
