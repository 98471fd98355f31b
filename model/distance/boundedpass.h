#pragma once
// The k-means passes' closest clusters from bounds on the distances
// (model/distance/boundedpass.cpp).
#include "model/distance/chipindi.h"

#include <cstdint>
#include <vector>

// The closest cluster of every gene into its record, as a scan of the full
// lines in list order would find it. With `fresh` each record starts as
// (start, the gene's own cluster), else as the caller left it. With
// `movers`, the genes whose record then names another cluster than their
// own, in gene order. False, with nothing done, when the bounds cannot be
// used.
bool boundedpass(chipindi& x, objdisttype2* rec, bool fresh, double start, std::vector<uint32_t>* movers);
