/*
 * Keeps one cluster's Gaussian component in step with its members. getvariance is the way in:
 * outside the fast Gaussian criterion it defers to chipinfo, otherwise it fills either variances
 * and sigmas or covariance and inversecov, together with detsum and lognorm. Deviations are taken
 * from centre(), so the mean has to be current before the variances are computed. putupdate shifts
 * the mean's sums as genes move and clears varvalid to mark the model stale. The work arrays sit
 * in a thread-local scratch shared by the clusters a thread handles, so nothing in them may be
 * relied on from one computation to the next.
 */
#include "model/mixture/ks2info.h"

#include "engine/kvalloc.h"
#include "engine/matrix.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/mixture/ks2model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A D x D matrix of zeroed rows, or null when any part cannot be allocated.
double** newmatrix(uint32_t n)
{
    // One pointer slot is requested even for n = 0, so that a null result can only mean that
    // memory ran out.
    double** m = static_cast<double**>(kv_calloc(n ? n : 1, sizeof(double*)));
    if (!m)
        return nullptr;
    for (uint32_t i = 0; i < n; ++i)
        if (!(m[i] = static_cast<double*>(kv_calloc(n, sizeof(double))))) {
            // Row i failed, so rows 0 to i-1 exist and exactly those i are given back.
            matfree(i, m);
            return nullptr;
        }
    return m;
}

void clearmatrix(uint32_t n, double** m)
{
    // The rows are separate blocks, so the matrix cannot be cleared with a single memset.
    for (uint32_t i = 0; i < n; ++i)
        memset(m[i], 0, n * sizeof(double));
}

template <typename T>
void release(T*& p)
{
    free(p);
    // The pointer is nulled because freemodel runs repeatedly: at the start of allocmodel and
    // again from the destructor.
    p = nullptr;
}

template <typename T>
void copyarray(T* to, const T* from, uint32_t n)
{
    // Either side may lack the array, as its allocation depends on the model; such a copy is
    // skipped and the target stays as it was.
    if (to && from)
        memcpy(to, from, n * sizeof(T));
}

void copymatrix(uint32_t n, double** to, double** from)
{
    if (to && from)
        matcpy(n, to, from);
}

// The work space of the variance computations of one task, grown with D:
// the eigen decomposition's copy, vectors and eigenvalues, the inversion's
// work matrix and the count matrix of missing pairs.
struct varscratch {
    uint32_t n = 0;
    double** a = nullptr;
    double** v = nullptr;
    double** w = nullptr;
    std::vector<double> ev, sums;
    std::vector<uint32_t> misses, pairmisses;

    ~varscratch() { release(); }
    void release()
    {
        // n must still be the size the matrices were made with, since matfree needs their row
        // count; it is reset last.
        matfree(n, a);
        matfree(n, v);
        matfree(n, w);
        a = v = w = nullptr;
        n = 0;
    }
    bool matrices(uint32_t d)
    {
        if (a && n >= d)
            return true;
        release();
        a = newmatrix(d);
        v = newmatrix(d);
        w = newmatrix(d);
        n = d;
        return a && v && w;
    }
    void vectors(uint32_t d)
    {
        // The three vectors grow together, so the size of sums speaks for all of them. Old
        // contents stay in place on reuse, and users clear what they accumulate into. pairmisses
        // is sized by getcormat instead, as it needs D x D entries.
        if (sums.size() < d) {
            ev.resize(d);
            sums.resize(d);
            misses.resize(d);
        }
    }
};

// One per thread, so clusters computed in parallel do not overwrite each other's sums.
thread_local varscratch scratch;

} // namespace

ks2info::~ks2info()
{
    freemodel();
}

groupinfo* ks2info::newone()
{
    ks2info* c = new ks2info;
    c->infosize = sizeof(ks2info);
    return c;
}

void ks2info::cleanit()
{
    delete this;
}

groupinfo* newks2info()
{
    ks2info* c = new ks2info;
    c->infosize = sizeof(ks2info);
    return c;
}

void freeks2info(groupinfo* info)
{
    if (info)
        info->cleanit();
}

bool ks2info::allocmodel(uint32_t d, bool correlated)
{
    // Frees the previous model first, while matrixdim still tells the row count of the old
    // matrices.
    freemodel();
    const size_t n = d ? d : 1;
    variances = static_cast<float*>(kv_calloc(n, sizeof(float)));
    sigmas = static_cast<float*>(kv_calloc(n, sizeof(float)));
    emvariances = static_cast<float*>(kv_calloc(n, sizeof(float)));
    emmeans = static_cast<float*>(kv_calloc(n, sizeof(float)));
    if (!variances || !sigmas || !emvariances || !emmeans)
        return false;
    if (correlated) {
        covariance = newmatrix(d);
        inversecov = newmatrix(d);
        // Stored before the null test, because freemodel needs the row count to release whichever
        // matrix was made.
        matrixdim = d;
        if (!covariance || !inversecov)
            return false;
    }
    return true;
}

void ks2info::freemodel()
{
    release(sigmas);
    release(variances);
    release(emvariances);
    release(emmeans);
    matfree(matrixdim, covariance);
    matfree(matrixdim, inversecov);
    covariance = inversecov = nullptr;
    matrixdim = 0;
}

bool ks2info::gaussian() const
{
    // Tests each link up to the owner before indi() is used, so statistics not attached to a
    // cluster count as not Gaussian.
    return contents && contents->group && contents->group->owner && indi().gmixcost;
}

bool ks2info::fastgaussian() const
{
    return gaussian() && indi().gmixfast;
}

const float* ks2info::centre() const
{
    // The result is compared with rows of wrkdata, so it has to be in the same coordinates: the
    // arc-sine mean under gmixasin if that vector exists, else the plain mean.
    return indi().gmixasin && mean.asinmean ? mean.asinmean : mean.mean;
}

// ---- Copy and membership -----------------------------------------------------------

groupinfo& ks2info::operator=(const groupinfo& other)
{
    if (&other == this)
        return *this;
    chipinfo::operator=(other);
    // The cast is unchecked: other must really be a ks2info.
    const ks2info& o = static_cast<const ks2info&>(other);
    if (gaussian()) {
        const chipindi& x = indi();
        const uint32_t d = nbrmeasures;
        // Both sides must have matrices of exactly D rows, since matcpy is told D for source and
        // target alike.
        const bool matrices = matrixdim == d && o.matrixdim == d;
        copyarray(variances, o.variances, d);
        if (x.gmixfast) {
            lognorm = o.lognorm;
            copyarray(sigmas, o.sigmas, d);
            if (x.gmixcorr && matrices) {
                copymatrix(d, covariance, o.covariance);
                copymatrix(d, inversecov, o.inversecov);
            }
        } else {
            // Said once a preparation: every copy of a standard-variant
            // solution passes here, and a box each time would stop the run.
            if (!obsoletecodeshown) {
                obsoletecodeshown = true;
                message(0, "Obsolete slow code.");
            }
            copyarray(emmeans, o.emmeans, d);
            if (x.gmixcorr) {
                if (matrices)
                    copymatrix(d, covariance, o.covariance);
            } else {
                copyarray(emvariances, o.emvariances, d);
                copyarray(sigmas, o.sigmas, d);
            }
        }
    }
    weight = o.weight;
    crosssize = o.crosssize;
    emvalid = o.emvalid;
    return *this;
}

void ks2info::emptyupdate()
{
    chipinfo::emptyupdate();
    emvalid = 0;
}

void ks2info::putupdate(uint32_t obj, groupcontents* from)
{
    if (!gaussian()) {
        chipinfo::putupdate(obj, from);
        return;
    }
    // As the distance model, except that the moved marks are set, the
    // entered cluster keeps its view flag, a bulk move leaves every mean to
    // its caller, and the arc-sine mean is recomputed with the mean.
    chipindi& x = indi();
    const uint32_t t = number();
    // The outgid record of this gene names the cluster it has just entered, so it no longer points
    // to another cluster and is reset.
    if (x.outgid && x.outgid[obj].grp == t)
        x.resetoutgid(obj);
    moved = 1;
    const group& target = grp();
    if (target.isphantom()) {
        x.resetoutgid(obj);
    } else {
        dropname();
        if (x.g2obuff)
            x.g2obuff->CG2Oinvalid(t);
        changed = 1;
        linevalid = 0;
        varvalid = pcavalid = 0;
        // The exact sums follow every move; the mean waits for a bulk move's end.
        if (target.grpsize == 1) {
            // grpsize already counts the entered gene, so putupdate must follow the change of
            // membership. Size 1 means the cluster was empty before; clearing the sums removes any
            // rounding residue that earlier moves left behind.
            x.resetoutgid(obj);
            meanclear(&mean);
        }
        meanmove(obj, 1);
        if (!x.bulkmove)
            meanfromsums(0, true);
    }
    if (!from)
        return;
    ks2info& si = *static_cast<ks2info*>(from->info);
    si.moved = 1;
    const group& s = *from->group;
    // A cluster that has just lost its last gene has no mean to correct; it keeps the moved mark
    // only.
    if (s.isphantom() || s.grpsize == 0)
        return;
    si.dropname();
    if (x.g2obuff)
        x.g2obuff->CG2Oinvalid(from->grpnumber);
    si.changed = 1;
    si.linevalid = 0;
    // The source has shrunk to a single gene, slice[0], and that remaining gene's outgid record is
    // reset, not the record of the one that left.
    if (s.grpsize == 1)
        x.resetoutgid(s.slice[0]);
    si.meanmove(obj, -1);
    if (!x.bulkmove)
        si.meanfromsums(0, true);
    si.varvalid = si.pcavalid = 0;
}

// ---- Variances ---------------------------------------------------------------------

void ks2info::getvariance()
{
    if (!fastgaussian()) {
        chipinfo::getvariance();
        return;
    }
    chipindi& x = indi();
    x.acquirethreaddata();
    const uint32_t n = grp().grpsize;
    if (!x.gmixcorr) {
        if (variances && sigmas)
            diagonalvariance(n);
    } else if (covariance && inversecov) {
        correlatedvariance(n);
    }
    varvalid = 1;
}

namespace {

// One gene's squared scaled deviations added to the per-measure sums; the
// sums are independent, so the wider vectors give the same bits (no fused
// multiply-add in either version).
KV_WIDEVECTORS void addsquares(double* sum, const float* v, const float* c, uint32_t d, double s)
{
    for (uint32_t j = 0; j < d; ++j) {
        // Both values are widened before the subtraction, so the difference is not rounded to
        // float.
        const double e = (double(v[j]) - double(c[j])) * s;
        sum[j] += e * e;
    }
}

} // namespace

void ks2info::diagonalvariance(uint32_t n)
{
    const chipindi& x = indi();
    const uint32_t d = nbrmeasures;
    const double s = scalefactor;
    // The variance floor of a measure in scaled units: with MINEMVARIANCE 0.01, scale 0.5 and
    // range 4, t is 2 and the floor is 0.04.
    const auto vmin = [s](uint32_t j) {
        const double t = s * double(maxminvaldiffs[j]);
        return MINEMVARIANCE * t * t;
    };
    double logdet = 0.0;
    if (n < 2) {
        for (uint32_t j = 0; j < d; ++j) {
            variances[j] = float(vmin(j));
            // The logarithm is taken of the stored float, so that lognorm agrees with the
            // variances later readers see.
            logdet += std::log(double(variances[j]));
        }
    } else {
        scratch.vectors(d);
        double* sum = scratch.sums.data();
        uint32_t* miss = scratch.misses.data();
        for (uint32_t j = 0; j < d; ++j) {
            sum[j] = 0.0;
            miss[j] = 0;
        }
        const float* c = centre();
        const group& g = grp();
        // Complete data can skip the missing-value tests and the miss counts, and then share the
        // divisor n - 1.
        const bool complete = nounknownvalues;
        for (uint32_t k = 0; k < n; ++k) {
            const float* v = x.wrkdata[g.slice[k]];
            if (complete) {
                addsquares(sum, v, c, d, s);
            } else {
                for (uint32_t j = 0; j < d; ++j) {
                    // A missing centre makes the measure miss for all n genes, which leads to the
                    // floor below.
                    if (v[j] == MISSINGVALUE || c[j] == MISSINGVALUE) {
                        ++miss[j];
                        continue;
                    }
                    const double e = (double(v[j]) - double(c[j])) * s;
                    sum[j] += e * e;
                }
            }
        }
        if (!complete)
            for (uint32_t j = 0; j < d; ++j) {
                const double r = maxminvaldiffs[j];
                // The divisor is the number of known values less one: 10 genes with 3 missing
                // divide by 6. With 9 or 10 missing, at most one value is left and no spread can
                // be estimated.
                if (miss[j] == 0)
                    sum[j] /= double(n - 1);
                else if (miss[j] < n - 1)
                    sum[j] /= double(n - miss[j] - 1);
                else
                    sum[j] = MINEMVARIANCE * r * r;
            }
        // Each variance at least 1% of the largest.
        double largest = 0.0;
        for (uint32_t j = 0; j < d; ++j)
            largest = sum[j] > largest ? sum[j] : largest;
        for (uint32_t j = 0; j < d; ++j) {
            // Complete sums are still undivided here; a common divisor does not change the 1%
            // comparison. With unknown values the divisors differ by measure, so that division had
            // to come first. For example, complete sums 50 and 0.2 with n = 11 become 50 and 0.5,
            // then variances 5 and 0.05.
            double v = sum[j] < 0.01 * largest ? 0.01 * largest : sum[j];
            if (complete)
                v /= double(n - 1);
            variances[j] = float(v);
        }
        // The determinant guard: a vanishing or too small determinant puts
        // every variance at least at its floor.
        bool degenerate = false;
        for (uint32_t j = 0; j < d && !degenerate; ++j) {
            // Written as a negated comparison so that a NaN also counts as degenerate, and no
            // logarithm of zero is taken.
            if (!(variances[j] > 0.0f))
                degenerate = true;
            else
                logdet += std::log(double(variances[j]));
        }
        // logmindetval lies slightly below the log determinant of a cluster with all variances at
        // their floors. The sum restarts from zero, as the loop above may have stopped halfway.
        if (degenerate || logdet <= logmindetval) {
            logdet = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                const float m = float(vmin(j));
                if (!(variances[j] >= m))
                    variances[j] = m;
                logdet += std::log(double(variances[j]));
            }
        }
    }
    detsum = logdet;
    // This is minus the logarithm of the density at the centre, so a log density is -lognorm less
    // half the squared standardised distance.
    lognorm = 0.5 * logdet + logsqrtPiPowD;
    for (uint32_t j = 0; j < d; ++j)
        sigmas[j] = std::sqrt(variances[j]);
}

void ks2info::minimalmodel()
{
    const uint32_t d = nbrmeasures;
    const double s = scalefactor;
    // An abandoned computation may have left off-diagonal entries in both matrices, so they are
    // cleared before the diagonals are set.
    clearmatrix(d, covariance);
    clearmatrix(d, inversecov);
    double logdet = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        const double t = s * double(maxminvaldiffs[j]);
        const double v = MINEMVARIANCE * t * t;
        covariance[j][j] = v;
        inversecov[j][j] = 1.0 / v;
        // The logarithm of the product as a sum: no underflow in many dimensions.
        logdet += std::log(v);
    }
    detsum = logdet;
    lognorm = 0.5 * logdet + logsqrtPiPowD;
}

void ks2info::correlatedvariance(uint32_t n)
{
    const uint32_t d = nbrmeasures;
    // One gene gives no covariance; failing to get work space ends in the same diagonal model
    // rather than in an error.
    if (n <= 1 || !scratch.matrices(d)) {
        minimalmodel();
        return;
    }
    scratch.vectors(d);
    getcormat(0, nullptr, 0);
    double** a = scratch.a;
    double** v = scratch.v;
    double* ev = scratch.ev.data();
    // The decomposition works on a copy, because covariance itself is kept and inverted when no
    // eigenvalue needs raising.
    matcpy(d, a, covariance);
    jacobi(a, int(d), ev, v);
    double largest = 0.0;
    for (uint32_t i = 0; i < d; ++i)
        largest = ev[i] > largest ? ev[i] : largest;
    // largest started at zero, so this also catches a matrix with no positive eigenvalue at all.
    if (largest == 0.0) {
        minimalmodel();
        return;
    }
    bool raised = false;
    for (uint32_t i = 0; i < d; ++i)
        if (ev[i] < 0.01 * largest) {
            // Limits the ratio of the axes' variances to 100: eigenvalues 4, 1 and 0.01 become 4,
            // 1 and 0.04. Without it a nearly flat cluster would have a huge inverse.
            ev[i] = 0.01 * largest;
            raised = true;
        }
    if (raised) {
        // C = V diag(ev) V^-1; the eigenvectors are orthonormal, so V^-1 is
        // V transposed (an elimination without pivoting could meet a zero
        // pivot in an orthogonal matrix).
        for (uint32_t i = 0; i < d; ++i)
            for (uint32_t k = 0; k < d; ++k) {
                double c = 0.0;
                for (uint32_t m = 0; m < d; ++m)
                    c += v[i][m] * ev[m] * v[k][m];
                covariance[i][k] = c;
            }
    }
    const double det = matinvert(d, covariance, inversecov, scratch.w);
    // A determinant that is zero, negative, infinite or NaN has no usable logarithm or inverse, so
    // the diagonal model replaces both matrices.
    if (det > 0.0 && std::isfinite(det)) {
        detsum = std::log(det);
        lognorm = 0.5 * detsum + logsqrtPiPowD;
        return;
    }
    minimalmodel();
}

void ks2info::getcormat(char full, const uint32_t* members, unsigned long count)
{
    if (!covariance)
        return;
    const chipindi& x = indi();
    const uint32_t d = nbrmeasures;
    const group& g = grp();
    if (!members || count == 0) {
        members = g.slice;
        count = g.grpsize;
    }
    // Cleared even when only the diagonal is to be computed, so the off-diagonal entries are then
    // zero.
    clearmatrix(d, covariance);
    if (count < 2 || !members) {
        for (uint32_t j = 0; j < d; ++j)
            covariance[j][j] = MINEMVARIANCE;
        return;
    }
    const float* c = centre();
    const double s = x.gmixasin ? 1.0 : scalefactor;
    // When false, the inner loops end at j + 1 and just the diagonal is accumulated.
    const bool wide = x.gmixcorr || full;
    scratch.vectors(d);
    double* e = scratch.sums.data();
    const bool complete = nounknownvalues;
    std::vector<uint32_t>& pairs = scratch.pairmisses;
    // Reset on each call, since the counts of the previous cluster would otherwise add to these.
    if (!complete)
        pairs.assign(size_t(d) * d, 0u);
    for (unsigned long m = 0; m < count; ++m) {
        const float* v = x.wrkdata[members[m]];
        for (uint32_t j = 0; j < d; ++j)
            e[j] = !complete && (v[j] == MISSINGVALUE || c[j] == MISSINGVALUE)
                       ? double(MISSINGVALUE)
                       : (double(v[j]) - double(c[j])) * s;
        // The upper triangle; the lower one is its mirror image.
        for (uint32_t j = 0; j < d; ++j) {
            const uint32_t end = wide ? d : j + 1;
            double* row = covariance[j];
            if (complete) {
                for (uint32_t k = j; k < end; ++k)
                    row[k] += e[j] * e[k];
                continue;
            }
            for (uint32_t k = j; k < end; ++k) {
                // A pair is lost if either of its two values is missing, so each entry of the
                // matrix has its own count.
                if (e[j] == double(MISSINGVALUE) || e[k] == double(MISSINGVALUE))
                    ++pairs[size_t(j) * d + k];
                else
                    row[k] += e[j] * e[k];
            }
        }
    }
    // Each entry is divided by its known pairs less one. With 10 genes, 8 missing pairs leave the
    // divisor 1, while 9 reach the limit 8.99 and take the fallback built from the two ranges.
    const double n = double(count);
    for (uint32_t j = 0; j < d; ++j) {
        const uint32_t end = wide ? d : j + 1;
        for (uint32_t k = j; k < end; ++k) {
            double& cjk = covariance[j][k];
            const double missing = complete ? 0.0 : double(pairs[size_t(j) * d + k]);
            if (complete)
                cjk *= 1.0 / (n - 1.0);
            else if (missing == 0.0)
                cjk /= n - 1.0;
            else if (missing >= n - 1.01)
                cjk = MINEMVARIANCE * double(maxminvaldiffs[j]) * double(maxminvaldiffs[k]);
            else
                cjk /= n - missing - 1.0;
            // The inversion and the decomposition are given the full symmetric matrix; on the
            // diagonal this assigns an entry to itself.
            covariance[k][j] = cjk;
        }
    }
}

// ---- Display coordinates ----------------------------------------------------------

void ks2info::mahalancoord(float* out, unsigned long obj)
{
    if (!gaussian() || !sigmas) {
        chipinfo::mahalancoord(out, obj);
        return;
    }
    const chipindi& x = indi();
    const uint32_t d = nbrmeasures;
    const float* c = centre();
    const float* v = x.wrkdata[obj];
    double q = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        if (v[j] == MISSINGVALUE || c[j] == MISSINGVALUE) {
            out[j] = MISSINGVALUE;
            continue;
        }
        // The deviation is measured in standard deviations and put back around the centre: centre
        // 2, value 5 and sigma 1.5 give 4. A sigma of zero gives 0 instead of a division by zero.
        out[j] = sigmas[j] == 0.0f ? 0.0f : c[j] + (v[j] - c[j]) / sigmas[j];
        q += double(out[j]) * out[j];
    }
    // For unit-length data the result is scaled to length 1 over its known coordinates; missing
    // ones keep their marker.
    if (mean1norm && q > 0.0) {
        const float len = float(std::sqrt(q));
        for (uint32_t j = 0; j < d; ++j)
            if (out[j] != MISSINGVALUE)
                out[j] /= len;
    }
}

double ks2info::GetVarianceInd(int j)
{
    // The sign is tested before the cast, as a negative index would turn into a large unsigned
    // one.
    if (!variances || j < 0 || uint32_t(j) >= nbrmeasures)
        return 0.0;
    // Variances are held in scaled units, so the root is divided by the scale: variance 0.25 at
    // scale 0.5 gives 1.
    return float(std::sqrt(double(variances[j])) / scalefactor);
}
