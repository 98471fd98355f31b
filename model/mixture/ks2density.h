// Log-densities of one gene profile under one mixture component, and the
// surface of the unit sphere that sizes the noise cluster of the arc-sine
// variant. They read the model constants (scalefactor, MINEMVARIANCE,
// nounknownvalues, nbrmeasures) and keep no state; results are stored in
// single precision. A missing value is 1e30.
#pragma once

#include <cstdint>

// Surface of the unit sphere in n dimensions (1.0 below 2 dimensions).
double unitnspheresurface(unsigned int n);

// Diagonal covariance: out := ln N(x; mean, diag(var)) with differences
// scaled by scalefactor; lognorm is ln((2 pi)^(D/2) sqrt(det)), replaced by
// the normaliser of the present experiments when some are missing.
void getgaussproba(float& out, const float* mean, double lognorm, const float* var, const float* x);
// Full covariance (cov and its inverse inv, D x D); the last pointer is not used.
void getgaussproba(float& out, const float* mean, double lognorm, double** cov, double** inv, const float* x,
                   const float*);
// Poisson log-probability of a sum-normalised profile x whose total is f.
void getpoissonproba(float& out, const float* mean, double f, const float*, const float* x);

// The diagonal density of genes 0..n-1 (profiles[o]) into out[o], the same
// values getgaussproba gives one by one; with onlymarked, only the entries
// that hold 1e30. `columns`, when given, holds the same profiles a measure
// at a time (in panels of `stride` genes, see columnrun): without
// missing values the work then runs over contiguous floats many genes at once.
void getgaussline(float* out, const float* mean, double lognorm, const float* var, float* const* profiles,
                  uint32_t n, const float* columns, uint32_t stride, bool onlymarked);
// `count` lines at once (out[i] from means[i], lognorms[i], vars[i]), every
// gene computed, from the column copy of profiles without missing values:
// the same values as getgaussline gives line by line, in one shared loop.
void getgausslines(float* const* out, const float* const* means, const double* lognorms, const float* const* vars,
                   uint32_t count, uint32_t n, const float* columns, uint32_t stride);
