/*
 * Answers questions about the clustering criterion from a few switches, taken either from the
 * run's globals or from one individual, so that callers ask a small value object instead of the
 * switches.
 */
#include "model/instance/criterion.h"

#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/mixture/ks2model.h"

clusteringcriterion clusteringcriterion::current()
{
    return {instgmixcost != 0, instgmixfast != 0, instgmixcorr != 0, noisetype};
}

clusteringcriterion clusteringcriterion::of(const chipindi& x)
{
    return {x.gmixcost != 0, x.gmixfast != 0, x.gmixcorr != 0, noisetype};
}

const char* clusteringcriterion::costname() const
{
    // corr and fast count only together with mix: a plain variance criterion ignores both here and
    // in distanceprefix().
    if (!mix)
        return "Minimum variance";
    return corr ? "Max corelated Gaussian probability with outlier detection"
                : "Maximum Gaussian probability with outlier detection";
}

const char* clusteringcriterion::distanceprefix() const
{
    return mix && fast ? "FastGauss " : "";
}

const float* profilebymeans(chipindi& x, uint32_t o)
{
    // The null test on instauxdata matters: two null pointers would compare equal, and wrkdata[o]
    // would then read through null.
    return x.gmixcost && instauxdata && x.wrkdata == instauxdata ? x.wrkdata[o] : x.getdrawdata(o);
}

void choosemixtureofshares()
{
    clusteringtype = 1;
    logfirst = NORMALIZEDATA = instgmixasin = instgmixcorr = 0;
    mean1norm = mean0norm = arccospearson = 0;
    instgmixfast = instgmixcost = sum1norm = 1;
    noisetype = true;
}
