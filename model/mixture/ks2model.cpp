/*
 * Gives the mixture's shared constants one definition each, with starting values that stand until
 * an instance is prepared: unit factors, zero bounds, null tables and NOPROJECTDENSITY for both
 * project densities.
 */
#include "model/mixture/ks2model.h"

double MINEMVARIANCE = 1e-5;
double scalefactor = 1.0;
float minvals[MAXMEASURES];
float maxvals[MAXMEASURES];
float maxminvaldiffs[MAXMEASURES];
double log2PiPowD = 0.0;
double logsqrtPiPowD = 0.0;
double sqrtPiPowD = 1.0;
double mindetval = 0.0;
double logmindetval = 0.0;
double noisep = 0.0;
double singletonp = 0.0;
double orgnoisep = 0.0;
double orgsingletonp = 0.0;
double noisepmultiple = 1.0;
double noisepfromksg = NOPROJECTDENSITY;
double singletonpfromksg = NOPROJECTDENSITY;
float** instauxdata = nullptr;
double* objnoisep = nullptr;
bool obsoletecodeshown = false;
