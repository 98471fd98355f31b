// The per-gene profile tables that the clustering's distances and means
// read, made when an instance is prepared, and the data set's mean profile.
//
// Beside the tables it keeps a column-major copy of the distance profiles
// (one contiguous row of genes per measure), so that a cluster's distances
// to every gene are computed a measure at a time over contiguous floats. The
// copy is made and dropped together with the tables: code that changes the
// working values after preparation must make the tables again.
#pragma once

#include "model/means.h"

#include <cstdint>

// Per gene, the profile used in distances and the one used in means; null
// when no data set is prepared.
extern float** instwrkdata;
extern float** instwrkdata4mean;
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

// The column copy of `profiles` when it was made from that table: genes in
// a row per measure (a row of `stride` floats), else null.
const float* workcolumns(float* const* profiles, uint32_t* stride);
