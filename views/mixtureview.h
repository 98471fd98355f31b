// The Gaussian mixture's own display slots: under its criterion the gene
// colours, the gene table and the hover text show each gene's density in its
// own component against the best other; its progress curves follow the
// log-likelihood. The views' entry points (views/solutionview.h) hand a
// mixture solution to these.
#pragma once

#include <cstddef>

class BHKSTable;
class chipindi;
class ks2indi;

namespace views {

// The solution as a mixture under the Gaussian criterion, or null.
ks2indi* gaussianmixture(chipindi& x);

void mixturevalcolor(ks2indi& self, long* colours, int* sizes);
void mixturefilltable(ks2indi& self, BHKSTable* table);
void mixturemousebanner(ks2indi& self, char* out, unsigned long gene, chipindi* other, size_t size);
// Every mixture solution's progress curves, whatever its criterion.
void mixturestatusdisplay(ks2indi& self, int n);

} // namespace views
