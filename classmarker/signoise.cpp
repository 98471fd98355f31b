// The signal-to-noise score of a gene for a set of classes against the
// others, on the working matrix of a run or on the loaded data set.
#include "classmarker/cmmethod.h"
#include "classmarker/cmscore.h"

#include "classmarker/ks3indi.h"
#include "engine/report.h"

#include <cmath>
#include <cstring>

// Measures how well a gene tells one set of classes from the rest, as the difference of the two
// means over the sum of the two standard deviations. Both getsignoise overloads gather sums per
// class, one from a matrix row, the other from the loaded values and a per-class cache, and pass
// them to snscore. That pools them by class set and leaves in the marker the statistics that the
// vote weighs samples with. The settings here steer scoring, choice and voting.
uint32_t markersperclass = 20;
// Serves twice: as the number of separators an ordered pair may take, and as the floor below which
// refinement lets no class fall.
uint32_t minmarkersperclass = 1;
// Zero keeps every two-class marker, however few its pair holds.
uint32_t minnbr2ndorder0 = 0;
uint8_t allownegs = 0;
// Takes effect only above three classes in the marker choice and above two in the vote on a
// matrix.
uint8_t allowmultis = 1;
uint8_t normvote = 0;
uint8_t dokNN = 0;
uint8_t targetinSNcalc = 1;
uint8_t doublemarking = 0;

// A positive classset entry pools the class inside, zero outside, and a negative one leaves it
// out. Inside values 4 and 6 (mean 5, variance 1) against outside values 1 and 3 (mean 2, variance
// 1) score 3 / 2 = 1.5.
double snscore(const classsums* acc, const signed char* classset, uint32_t nclasses, float t, markertype& st)
{
    uint32_t totin = 0, totout = 0, nin = 0, nout = 0;
    double sumin = 0.0, sumout = 0.0, sumsqin = 0.0, sumsqout = 0.0;
    for (uint32_t c = 0; c < nclasses; ++c) {
        if (classset[c] < 0)
            continue;
        const classsums& a = acc[c];
        if (classset[c] > 0) {
            totin += a.total, nin += a.present;
            sumin += a.sum, sumsqin += a.sumsq;
        } else {
            totout += a.total, nout += a.present;
            sumout += a.sum, sumsqout += a.sumsq;
        }
    }
    st.nin = nin, st.nout = nout;
    // A side without values, or with more than half of them missing.
    if (nin == 0 || nout == 0 || 2 * uint64_t(nin) < totin || 2 * uint64_t(nout) < totout) {
        st.sumin = st.sumout = st.sumsqin = st.sumsqout = 0.0;
        st.varin = st.varout = 0.0;
        return -1.0;
    }
    st.sumin = sumin, st.sumout = sumout, st.sumsqin = sumsqin, st.sumsqout = sumsqout;
    st.meanin = sumin / nin;
    st.varin = sumsqin / nin - st.meanin * st.meanin;
    // A flat side has no spread to divide by, and rounding can even leave its variance just below
    // zero, whose root would be NaN.
    if (st.varin < 1e-20)
        return -1.0;
    st.meanout = sumout / nout;
    st.varout = sumsqout / nout - st.meanout * st.meanout;
    if (st.varout < 1e-20)
        return -1.0;
    const double sdin = std::sqrt(st.varin), sdout = std::sqrt(st.varout);
    st.gaussnormin = sqrtPiPow1 * sdin;
    st.gaussnormout = sqrtPiPow1 * sdout;
    st.negative = 0;
    double s = (st.meanin - st.meanout) / (sdin + sdout);
    // The sample under test on either side; a missing value leaves the plain score.
    if (targetinSNcalc && t != MISSINGVALUE) {
        // The sums in st stay without t, because weigh adds the voting sample to them itself; t
        // changes only the score and its sign.
        double m, v;
        withtarget(sumin, sumsqin, nin, t, m, v);
        const double a = (m - st.meanout) / (std::sqrt(v) + sdout);
        withtarget(sumout, sumsqout, nout, t, m, v);
        const double b = (st.meanin - m) / (sdin + std::sqrt(v));
        s = (allownegs ? std::fabs(a) >= std::fabs(b) : a >= b) ? a : b;
    }
    if (s < 0.0 && allownegs) {
        st.negative = 1;
        return -s;
    }
    return s;
}

double ks3indi::getsignoise(cmdtatype* dta, uint32_t gene, uint32_t row, const signed char* classset,
                            markertype& stats, uint32_t nclasses, const uint32_t* sampleclass,
                            const char* samplemask, const float* target)
{
    if (!dta)
        return getsignoise(gene, classset, stats, nclasses, sampleclass, samplemask, target);
    if (row == NOROW) {
        if (dta->modified)
            cwritef(loglevel::error, "Obj search in modified data.\n");
        row = dta->findrow(gene);
    } else if (row >= dta->nbrgenes || dta->genes[row] != gene) {
        // A wrong row is logged and then looked up, so the score still comes from the gene's own
        // row.
        cwritef(loglevel::error, "Bad index lookup in data.\n");
        row = dta->findrow(gene);
    }
    if (row == NOROW)
        return -1.0;
    if (!sampleclass)
        sampleclass = att2class, nclasses = nbrclasses;
    if (!classset || nclasses > MAXVOTECLASSES)
        return -1.0;
    classsums acc[MAXVOTECLASSES];
    memset(acc, 0, sizeof(classsums) * nclasses);
    for (uint32_t m = 0; m < dta->nbrmeas; ++m) {
        const uint32_t c = sampleclass[m];
        if (c < nclasses && classset[c] >= 0 && (!samplemask || samplemask[m]))
            addvalue(acc[c], dta->workvals[m][row]);
    }
    return snscore(acc, classset, nclasses, target ? target[gene] : MISSINGVALUE, stats);
}

double ks3indi::getsignoise(uint32_t gene, const signed char* classset, markertype& stats, uint32_t nclasses,
                            const uint32_t* sampleclass, const char* samplemask, const float* target)
{
    const float* values = cmgeneaccepted(gene) ? cmgenevalues(gene) : nullptr;
    if (!values)
        return -1.0;
    const uint32_t* cls = sampleclass ? sampleclass : att2class;
    if (!sampleclass)
        nclasses = nbrclasses;
    if (!classset || nclasses > MAXVOTECLASSES)
        return -1.0;
    // A class is counted afresh when a sample moved into or out of it or the
    // mask leaves one of its samples out; the others come from the cache.
    uint8_t touched[MAXVOTECLASSES];
    memset(touched, statdata ? 0 : 1, nclasses);
    // The cache covers the loaded classes only, so any class numbered beyond them is counted from
    // the values.
    for (uint32_t c = nbrclasses; c < nclasses; ++c)
        touched[c] = 1;
    auto touch = [&](uint32_t c) {
        if (c < nclasses)
            touched[c] = 1;
    };
    for (uint32_t m = 0; m < nbrmeasures; ++m) {
        // A moved sample spoils two cached sums: going from class 0 to class 2, it makes both
        // count afresh while class 1 still comes from the cache.
        if (cls[m] != att2class[m])
            touch(att2class[m]), touch(cls[m]);
        else if (samplemask && !samplemask[m])
            touch(cls[m]);
    }
    classsums acc[MAXVOTECLASSES];
    memset(acc, 0, sizeof(classsums) * nclasses);
    for (uint32_t m = 0; m < nbrmeasures; ++m) {
        const uint32_t c = cls[m];
        if (c < nclasses && touched[c] && classset[c] >= 0 && (!samplemask || samplemask[m]))
            addvalue(acc[c], values[m]);
    }
    if (statdata) {
        const genestattype* cache = genestats(gene);
        for (uint32_t c = 0; c < nclasses; ++c)
            if (!touched[c])
                acc[c] = {cache[c].sum, cache[c].sumsq, cache[c].nsamples, cache[c].npresent};
    }
    return snscore(acc, classset, nclasses, target ? target[gene] : MISSINGVALUE, stats);
}
