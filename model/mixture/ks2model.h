// The constants of the Gaussian-mixture model, set when the mixture's
// instance is prepared and read by its statistics, densities and solutions.
// D below is nbrmeasures.
#pragma once

#include "model/data/dataset.h"

#include <cmath>
#include <cstdint>

// e^v with the exponent clamped to [-600, 600], as every density of the
// mixture is (no overflow to infinity, no denormals).
inline double clampedexp(double v)
{
    return v > 600.0 ? 1e300 : v < -600.0 ? 0.0 : std::exp(v);
}

// Relative variance floor: the minimum variance of experiment j is
// MINEMVARIANCE x (scalefactor x maxminvaldiffs[j])^2.
extern double MINEMVARIANCE;
// Turns value differences into scaled units (1.0 unless the instance sets it).
extern double scalefactor;
// Per experiment: smallest and largest value over all genes, and their difference.
extern float minvals[MAXMEASURES];
extern float maxvals[MAXMEASURES];
extern float maxminvaldiffs[MAXMEASURES];
// D ln(2 pi), (D / 2) ln(2 pi) and (2 pi)^(D / 2).
extern double log2PiPowD;
extern double logsqrtPiPowD;
extern double sqrtPiPowD;
// Floor of a component's covariance determinant, and its logarithm.
extern double mindetval;
extern double logmindetval;
// The uniform density of the noise cluster, the density given to a lone
// gene's cluster, the prepared values of both (a run's dialog restores
// them) and the factor applied to the next prepared noise density.
extern double noisep;
extern double singletonp;
extern double orgnoisep;
extern double orgsingletonp;
extern double noisepmultiple;
// Densities stored in an opened clustering project; NOPROJECTDENSITY when none.
extern double noisepfromksg;
extern double singletonpfromksg;
constexpr double NOPROJECTDENSITY = 1e30;
// Per gene, its auxiliary profile (null before preparation), and a noise
// density per gene (not used by the clustering).
extern float** instauxdata;
extern double* objnoisep;
// The standard variant's copies have warned that they are obsolete (once
// a preparation).
extern bool obsoletecodeshown;
