// Classifying a sample: the weighted vote of the markers, its nearest
// neighbours, the prediction strength of a vote and the re-classification
// of every sample.
#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/cmscore.h"

#include "classmarker/ks3indi.h"
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "engine/runflags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// ---- Scratch -------------------------------------------------------------------------

cmvotework::~cmvotework()
{
    kv_free(sums), kv_free(marked), kv_free(counts), kv_free(paircount), kv_free(pairwinner);
}

// Grows all the tables or none: the new ones are allocated first, and if one fails the old tables
// and classcap stay as they were. Contents are not carried over, so the votes fill whatever they
// use after each call. A smaller request keeps the larger tables; the pair tables are then indexed
// with the caller's class count, not with classcap.
bool cmvotework::reserve(uint32_t classes)
{
    if (classes > classcap) {
        const size_t pairs = size_t(classes) * classes;
        double* s = kv_alloc_array<double>(classes);
        uint8_t* m = kv_alloc_array<uint8_t>(classes);
        uint32_t* c = kv_alloc_array<uint32_t>(classes);
        uint32_t* pc = kv_alloc_array<uint32_t>(pairs);
        int32_t* pw = kv_alloc_array<int32_t>(pairs);
        if (!s || !m || !c || !pc || !pw) {
            kv_free(s), kv_free(m), kv_free(c), kv_free(pc), kv_free(pw);
            return false;
        }
        kv_free(sums), kv_free(marked), kv_free(counts), kv_free(paircount), kv_free(pairwinner);
        sums = s, marked = m, counts = c, paircount = pc, pairwinner = pw;
        classcap = classes;
    }
    return true;
}

// ---- Weights of one marker -------------------------------------------------------------

namespace {

// The marker choice without a matrix, which the double-marking vote and the
// stable markers still ask for: it has no matrix to choose from, says so and
// finds none.
uint32_t nomarkers()
{
    message(0, "Obsolete GetMarkers.");
    return 0;
}

// As weigh makes them, at most one of the two is nonzero, and both are 0 on a tie.
struct weights {
    double in, out;
};

// Log-density of x around m, with no distance for a value beyond m on the
// side away from m2.
double onesided(double x, double m, double v, double g, double m2)
{
    // With m 5 and m2 2, x = 7 lies beyond m and counts as no distance at all, while x = 4 gives d
    // = -1. When m equals m2 neither side is cut off.
    const double d = (m > m2 && x > m) || (m < m2 && x < m) ? 0.0 : x - m;
    return -0.5 * d * d / v - std::log(g);
}

double gaussian(double x, double m, double v, double g)
{
    const double d = x - m;
    return -0.5 * d * d / v - std::log(g);
}

// The marker's weight for each side: its score for the side on which the
// sample is the likelier member, 0 for the other. `plain` compares the
// stored sides as plain Gaussians (the vote on the loaded data).
weights weigh(const markertype& mk, double x, bool plain)
{
    // The sample is added to each side in turn, and the likelier joining picks the comparison:
    // that side with the sample in it against the other side as stored. The pull a sample has on a
    // mean and variance thus counts only for the side it joins.
    double mi, vi, mo, vo;
    withtarget(mk.sumin, mk.sumsqin, mk.nin, x, mi, vi);
    withtarget(mk.sumout, mk.sumsqout, mk.nout, x, mo, vo);
    const double gi = sqrtPiPow1 * std::sqrt(vi), go = sqrtPiPow1 * std::sqrt(vo);
    double inlik, outlik;
    if (plain) {
        const double joinin = onesided(x, mi, vi, gi, mo), joinout = onesided(x, mo, vo, go, mi);
        if (joinin >= joinout)
            inlik = joinin, outlik = gaussian(x, mk.meanout, mk.varout, mk.gaussnormout);
        else
            inlik = gaussian(x, mk.meanin, mk.varin, mk.gaussnormin), outlik = joinout;
    } else {
        const double joinin = onesided(x, mi, vi, gi, mk.meanout);
        const double joinout = onesided(x, mo, vo, go, mk.meanin);
        if (joinin >= joinout)
            inlik = joinin, outlik = onesided(x, mk.meanout, mk.varout, mk.gaussnormout, mi);
        else
            inlik = onesided(x, mk.meanin, mk.varin, mk.gaussnormin, mo), outlik = joinout;
    }
    // Both tests are strict, so equal likelihoods give two zeros. Otherwise the side gets the
    // marker's whole score, however narrow the lead.
    return {inlik > outlik ? mk.signoise : 0.0, outlik > inlik ? mk.signoise : 0.0};
}

bool holds(const markertype& mk, uint32_t c)
{
    for (int32_t k : mk.classes)
        if (k >= 0 && uint32_t(k) == c)
            return true;
    return false;
}

bool inrange(int32_t c, uint32_t nclasses)
{
    // The sign is tested first, since -1, which stands for no second class, would become a huge
    // number once unsigned.
    return c >= 0 && uint32_t(c) < nclasses;
}

// Keeps the marker's part in a vote for class A (and B), or for one sample.
void record(markertype& mk, weights w, uint32_t classa, uint32_t classb, uint32_t sample)
{
    // The side that holds class A is the one that should win. For a marker holding A, weights in 2
    // and out 0 add one to goodvotes and, when no sample is given, 2 to votesa.
    const bool ina = classa != NOCLASS && holds(mk, classa);
    if (classa != NOCLASS && (ina ? w.in > w.out : w.out > w.in))
        ++mk.goodvotes;
    if (sample != NOSAMPLE) {
        if (mk.forvotes)
            mk.forvotes[sample] = float(ina ? w.in : w.out);
        if (mk.againstvotes)
            mk.againstvotes[sample] = float(ina ? w.out : w.in);
        // With a sample given, the weights go to that sample's slots and the running sums votesa
        // and votesb are left alone; goodvotes has been counted by then.
        return;
    }
    if (classa != NOCLASS)
        mk.votesa += ina ? w.in : w.out;
    if (classb != NOCLASS)
        mk.votesb += holds(mk, classb) ? w.in : w.out;
}

// The first class with the largest sum; ties are listed in the log.
int32_t firstbest(const double* sums, uint32_t nclasses)
{
    // Needs at least one class, as sums[0] is read unasked; both callers turn away zero classes
    // first. The strict comparison lets the lower class number win a tie: sums 2, 5, 5 give class
    // 1 and log two alternatives.
    uint32_t best = 0;
    for (uint32_t c = 1; c < nclasses; ++c)
        if (sums[c] > sums[best])
            best = c;
    uint32_t same = 0;
    for (uint32_t c = 0; c < nclasses; ++c)
        same += sums[c] == sums[best] ? 1 : 0;
    if (same > 1) {
        cwritef(loglevel::note, "%u alternatives:\n", same);
        for (uint32_t c = 0; c < nclasses; ++c)
            cwritef(loglevel::note, " %f", sums[c]);
        cwritef(loglevel::note, "\n");
    }
    return int32_t(best);
}

// The separators' vote between the classes of a pair: a when a's sum is larger,
// b when smaller, -1 when equal.
int32_t pairvote(const markertype* m, uint32_t n, const float* x, uint32_t a, uint32_t b, double& suma, double& sumb)
{
    // Only separators stored in this direction, a first and b second, take part. Values are read
    // by marker position, so x must have one entry per marker. When no separator votes, both sums
    // stay 0 and the result is -1, the same as for a draw.
    suma = sumb = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const markertype& mk = m[i];
        if (!mk.separator || mk.disabled || mk.signoise < 0.0 || x[i] == MISSINGVALUE ||
            mk.classes[0] != int32_t(a) || mk.classes[1] != int32_t(b))
            continue;
        const weights w = weigh(mk, x[i], false);
        suma += w.in;
        sumb += w.out;
    }
    return suma > sumb ? int32_t(a) : suma < sumb ? int32_t(b) : -1;
}

// The gene-indexed vector of a sample of the prepared data's matrix:
// its own column when the matrix holds every gene in order, else a copy in
// `buffer` (genes it lacks missing).
const float* samplevector(const cmdtatype& d, uint32_t sample, float*& buffer)
{
    if (d.nbrgenes == 0)
        return nullptr;
    // The last gene number is taken as the largest, so the genes must ascend without repeats.
    // Genes 0, 1, 2 span 3 and match three rows, so the column serves directly; genes 0, 2, 5 span
    // 6 and need a copy.
    const uint32_t span = d.genes[d.nbrgenes - 1] + 1;
    if (span == d.nbrgenes)
        return d.workvals[sample];
    // Allocated at first need and used again for further samples of the same matrix. The result
    // may point into the matrix itself, so the caller frees buffer and not the returned pointer.
    if (!buffer && !(buffer = kv_alloc_array<float>(span)))
        return nullptr;
    std::fill(buffer, buffer + span, MISSINGVALUE);
    for (uint32_t r = 0; r < d.nbrgenes; ++r)
        buffer[d.genes[r]] = d.workvals[sample][r];
    return buffer;
}

const char* samplename(uint32_t s)
{
    return s < MAXMEASURES && attribname[s] ? attribname[s] : "";
}

const char* classname(uint32_t c, char* buffer, size_t size)
{
    // An unnamed class is printed into the given buffer, so two names in one log line need two
    // buffers.
    if (c < MAXCLASSES && theclasses[c].name)
        return theclasses[c].name;
    snprintf(buffer, size, "%u", c);
    return buffer;
}

} // namespace

// ---- Weighted vote ---------------------------------------------------------------------

int32_t ks3indi::execvote(cmdtatype* dta, markertype* m, uint32_t n, const float* x, uint32_t nclasses,
                          double* votes, uint32_t classa, uint32_t classb, uint32_t sample, const uint32_t*,
                          uint32_t paira, uint32_t pairb, cmvotework* work)
{
    // The matrix pointer only selects the mode: with it, x holds one value per marker in marker
    // order; without it, x is indexed by gene number. A named pair returns the separators' verdict
    // alone. Naming classa, classb or a sample records into the markers and returns -1 with votes
    // unwritten. Otherwise the class sums are built and the best class is returned.
    const bool matrix = dta != nullptr;
    if (nclasses > MAXVOTECLASSES) {
        if (matrix)
            cwritef(loglevel::error, "Too many classes in vote (%u>%u).\n", nclasses, MAXVOTECLASSES);
        else
            cwritef(loglevel::error, "Too many classes (%u>%u) in vote.\n", nclasses, MAXVOTECLASSES);
        return -1;
    }
    // No marker list counts as an empty one, which ends below as a sample that cannot be
    // classified.
    if (!m)
        n = 0;
    if (matrix && paira != NOCLASS && pairb != NOCLASS) {
        if (paira >= nclasses || pairb >= nclasses || paira == pairb)
            return -1;
        double sa, sb;
        const int32_t w = pairvote(m, n, x, paira, pairb, sa, sb);
        // The two sums are handed out even on a draw, when the returned class is -1.
        if (votes) {
            std::fill(votes, votes + nclasses, 0.0);
            votes[paira] = sa, votes[pairb] = sb;
        }
        return w;
    }
    cmvotework local;
    cmvotework& wk = work ? *work : local;
    if (!wk.reserve(nclasses ? nclasses : 1))
        return -1;
    double* sums = wk.sums;
    std::fill(sums, sums + nclasses, 0.0);

    // Two-class markers are judged by their pair's separators, and every
    // marker's weight is shared among the class markers of its classes.
    const bool tables = matrix && allowmultis && nclasses > 2;
    uint32_t* count = wk.paircount;
    int32_t* winner = wk.pairwinner;
    if (tables) {
        std::fill(count, count + size_t(nclasses) * nclasses, 0u);
        for (uint32_t i = 0; i < n; ++i) {
            const markertype& mk = m[i];
            if (mk.separator || !inrange(mk.classes[0], nclasses))
                continue;
            // Single-class markers are counted on the diagonal, two-class ones at their ordered
            // pair. With 4 classes, a marker of classes 0 and 2 counts at 0 * 4 + 2 = 2; if three
            // markers share that entry, each later votes with a third of its weight.
            const int32_t b = inrange(mk.classes[1], nclasses) ? mk.classes[1] : mk.classes[0];
            ++count[size_t(mk.classes[0]) * nclasses + b];
        }
        for (uint32_t a = 0; a < nclasses; ++a)
            for (uint32_t b = 0; b < nclasses; ++b) {
                double sa, sb;
                const size_t k = size_t(a) * nclasses + b;
                // Only pairs that hold a class marker are put to the separators. All others get
                // -1, the same as a draw, and their two classes are then treated alike.
                winner[k] = a != b && count[k] ? pairvote(m, n, x, a, b, sa, sb) : -1;
            }
    }
    uint8_t* marked = wk.marked;
    // Marks the classes that stand first in some marker. On a matrix the others get no outside
    // weight; they would collect it from every marker and could win without having a marker of
    // their own.
    std::fill(marked, marked + nclasses, uint8_t(0));
    for (uint32_t i = 0; i < n; ++i)
        if (inrange(m[i].classes[0], nclasses))
            marked[m[i].classes[0]] = 1;

    const bool recording = classa != NOCLASS || classb != NOCLASS || sample != NOSAMPLE;
    uint32_t voters = 0;
    for (uint32_t i = 0; i < n; ++i) {
        markertype& mk = m[i];
        if (mk.separator || mk.disabled || mk.signoise < 0.0 || !inrange(mk.classes[0], nclasses))
            continue;
        const float v = matrix ? x[i] : x[mk.thegene];
        if (v == MISSINGVALUE)
            continue;
        weights w = weigh(mk, v, !matrix);
        const int32_t a = mk.classes[0];
        const int32_t b = inrange(mk.classes[1], nclasses) ? mk.classes[1] : -1;
        if (tables) {
            // Never 0, because this marker was itself counted under the same index above.
            const double d = count[size_t(a) * nclasses + (b >= 0 ? b : a)];
            w.in /= d, w.out /= d;
        }
        // A marker whose two weights are both 0 still counts as having taken part.
        ++voters;
        if (recording) {
            record(mk, w, classa, classb, sample);
            continue;
        }
        if (!matrix) {
            // Inside weight to the marker's classes, outside weight to the others.
            for (int32_t c : mk.classes)
                if (inrange(c, nclasses))
                    sums[c] += w.in;
            // Giving the weight to all and then taking it back from the marker's own classes
            // leaves it with the others: with three classes, an outside weight of 2 and a marker
            // of class 1, the sums grow by 2, 0, 2.
            for (uint32_t c = 0; c < nclasses; ++c)
                sums[c] += w.out;
            for (int32_t c : mk.classes)
                if (inrange(c, nclasses))
                    sums[c] -= w.out;
        } else if (b < 0) {
            sums[a] += w.in;
            for (uint32_t c = 0; c < nclasses; ++c)
                if (marked[c])
                    sums[c] += w.out;
            // Class a is marked by this very marker, so it was given the weight in the loop above
            // and has to return it.
            for (int32_t c : mk.classes)
                if (inrange(c, nclasses))
                    sums[c] -= w.out;
        } else if (w.in > w.out) {
            // Inside weight says the sample is in a or b, and the pair's separators say which. The
            // class they choose gets the weight and the other gets w.out, which is 0 in this
            // branch. Without a verdict both get the full weight.
            const int32_t pw = tables ? winner[size_t(a) * nclasses + b] : -1;
            if (pw == a)
                sums[a] += w.in, sums[b] += w.out;
            else if (pw == b)
                sums[b] += w.in, sums[a] += w.out;
            else
                sums[a] += w.in, sums[b] += w.in;
        } else if (w.in < w.out) {
            for (uint32_t c = 0; c < nclasses; ++c)
                if (marked[c])
                    sums[c] += w.out;
            sums[a] -= w.out;
            sums[b] -= w.out;
        }
    }
    if (recording)
        return -1;
    if (votes)
        std::copy(sums, sums + nclasses, votes);
    // Without a single marker taking part the sample cannot be classified.
    if (voters == 0 || nclasses == 0)
        return -1;
    return firstbest(sums, nclasses);
}

// ---- Nearest neighbours -----------------------------------------------------------------

int32_t ks3indi::kNNvote(cmdtatype* dta, const markertype*, uint32_t n, uint32_t sample, uint32_t nclasses,
                         const uint32_t* sampleclass, const char* samplemask, double* votes, cmvotework* work)
{
    if (!dta || sample >= dta->nbrmeas)
        return -1;
    if (!sampleclass)
        sampleclass = att2class, nclasses = nbrclasses;
    if (nclasses > MAXVOTECLASSES) {
        cwritef(loglevel::error, "Too many classes in vote (%u>%u).\n", nclasses, MAXVOTECLASSES);
        return -1;
    }
    // The markers themselves are not consulted, since the matrix rows are taken as their values. A
    // differing count is only logged; the smaller one is used, so no column is read past its end.
    if (n != dta->nbrgenes)
        cwritef(loglevel::error, "Data size mismatch: %u -> %u\n", dta->nbrgenes, n);
    const uint32_t rows = std::min(n, dta->nbrgenes);
    cmvotework local;
    cmvotework& wk = work ? *work : local;
    if (!wk.reserve(nclasses ? nclasses : 1))
        return -1;

    // Distances between the profiles scaled to unit length, over the values
    // both samples have; a sample without such values is not ranked.
    constexpr uint32_t K = 5;
    // Ascending by distance. Only the first `ranked` entries hold anything, so nothing beyond them
    // may be read.
    struct neighbour {
        double d;
        uint32_t sample;
    } rank[K];
    const float* t = dta->workvals[sample];
    uint32_t ranked = 0;
    for (uint32_t s = 0; s < dta->nbrmeas; ++s) {
        // Nothing here skips the sample itself: unless samplemask leaves it out, it ranks as its
        // own neighbour at distance 0. Dropping samples with a class out of range keeps the later
        // indexing of counts and sums within bounds.
        if ((samplemask && !samplemask[s]) || sampleclass[s] >= nclasses)
            continue;
        const float* o = dta->workvals[s];
        double tt = 0.0, oo = 0.0;
        for (uint32_t r = 0; r < rows; ++r)
            if (t[r] != MISSINGVALUE && o[r] != MISSINGVALUE) {
                tt += double(t[r]) * t[r];
                oo += double(o[r]) * o[r];
            }
        // A length of 0 would divide by zero in the scaling below.
        if (tt <= 0.0 || oo <= 0.0)
            continue;
        // The lengths cover just the values this pair shares, so they are worked out anew for each
        // neighbour. Profiles (3, 4) and (6, 8) both scale to (0.6, 0.8) and lie at distance 0:
        // the shape counts, not the level.
        const double nt = std::sqrt(tt), no = std::sqrt(oo);
        double d2 = 0.0;
        for (uint32_t r = 0; r < rows; ++r)
            if (t[r] != MISSINGVALUE && o[r] != MISSINGVALUE) {
                const double e = t[r] / nt - o[r] / no;
                d2 += e * e;
            }
        // The K nearest, nearer first; equal distances in sample order.
        const double d = std::sqrt(d2);
        if (ranked == K && d >= rank[K - 1].d)
            continue;
        // Insertion from the far end; once the list is full the last entry is overwritten. With
        // distances 1, 2, 3, 4, 5 held, a new 2.5 pushes out the 5, moves 4 and 3 along one place
        // and lands in slot 2.
        uint32_t k = ranked < K ? ranked++ : K - 1;
        while (k > 0 && rank[k - 1].d > d) {
            rank[k] = rank[k - 1];
            --k;
        }
        rank[k] = {d, s};
    }
    double* sums = wk.sums;
    uint32_t* counts = wk.counts;
    std::fill(sums, sums + nclasses, 0.0);
    std::fill(counts, counts + nclasses, 0u);
    for (uint32_t k = 0; k < ranked; ++k) {
        const uint32_t c = sampleclass[rank[k].sample];
        ++counts[c];
        // Closeness is the inverse distance, held at 1e10 for profiles that coincide so that no
        // infinity enters the sums.
        sums[c] += rank[k].d < 1e-10 ? 1e10 : 1.0 / rank[k].d;
    }
    if (votes)
        std::copy(sums, sums + nclasses, votes);
    int32_t best = -1;
    // The number of neighbours decides first, then their summed closeness, then the lower class
    // number, so three distant neighbours beat two near ones. The votes handed out are the
    // closeness sums, whose largest entry need not be the returned class. Without any ranked
    // neighbour the result is -1.
    for (uint32_t c = 0; c < nclasses; ++c)
        if (counts[c] && (best < 0 || counts[c] > counts[best] || (counts[c] == counts[best] && sums[c] > sums[best])))
            best = int32_t(c);
    return best;
}

// ---- Prediction strength -----------------------------------------------------------------

double getPS(double& ps, const double* votes, uint32_t n, uint32_t target, uint32_t& best)
{
    best = NOCLASS;
    ps = 0.0;
    if (!votes || target >= n)
        return ps;
    // Low enough for any ordinary vote to replace it. With a single class there is no rival: best
    // stays NOCLASS and a positive target vote gives strength 1.
    double b = -3.4028234663852886e38;
    for (uint32_t c = 0; c < n; ++c)
        if (c != target && votes[c] > b) {
            b = votes[c];
            best = c;
        }
    const double t = votes[target];
    // Target 3 against rival 1 gives (3 - 1) / (3 + 1) = 0.5, and 1 against 3 gives -0.5. A rival
    // at or below 0 counts as no opposition and gives 1, which also keeps the divisor positive.
    if (t > 0.0)
        ps = b <= 0.0 ? 1.0 : (t - b) / (t + b);
    else
        ps = b < 0.0 ? (b - t) / (t + b) : 0.0;
    return ps;
}

// ---- Double marking -----------------------------------------------------------------------

int32_t ks3indi::doublemarkvote(uint32_t sample, uint32_t nclasses, const uint32_t* sampleclass, char* samplemask,
                                double* votes)
{
    if (!instcmdta || sample >= instcmdta->nbrmeas)
        return -1;
    const uint32_t* cls = sampleclass ? sampleclass : att2class;
    if (!sampleclass)
        nclasses = nbrclasses;
    if (nclasses == 0 || nclasses > MAXVOTECLASSES) {
        if (nclasses)
            cwritef(loglevel::error, "Too many classes (%u>%u) in vote.\n", nclasses, MAXVOTECLASSES);
        return -1;
    }
    float* buffer = nullptr;
    const float* x = samplevector(*instcmdta, sample, buffer);
    if (!x)
        return -1;
    uint32_t classcopy[MAXMEASURES];
    // The loop relabels the sample for each class it tries, so it works on a copy and the caller's
    // labels stay as they are.
    memcpy(classcopy, cls, sizeof(uint32_t) * instcmdta->nbrmeas);
    char wasin = 0;
    // The caller's mask itself is changed here and put back after the loop, so no return may be
    // added in between.
    if (samplemask)
        wasin = samplemask[sample], samplemask[sample] = 1;
    double v[MAXVOTECLASSES], kept[MAXVOTECLASSES] = {}, bestp = -1e30;
    bool any = false;
    cmvotework work;
    // The sample given each class in turn; the vote that wins most clearly is kept.
    for (uint32_t k = 0; k < nclasses; ++k) {
        classcopy[sample] = k;
        const uint32_t n = nomarkers();
        const int32_t w = execvote(nullptr, nullptr, n, x, nclasses, v, NOCLASS, NOCLASS, NOSAMPLE, classcopy, NOCLASS,
                                   NOCLASS, &work);
        // A trial counts only if the vote returns the class that was assumed for the sample.
        if (w != int32_t(k)) {
            cwritef(loglevel::note, "%s: %u -> %u\n", samplename(sample), k, unsigned(w));
            continue;
        }
        double o = -3.4028234663852886e38;
        for (uint32_t c = 0; c < nclasses; ++c)
            if (c != k)
                o = std::max(o, v[c]);
        const double p = 1.0 / (1.0 + std::exp(v[k] - o));
        if (p > bestp) {
            bestp = p;
            std::copy(v, v + nclasses, kept);
            any = true;
        }
    }
    if (samplemask)
        samplemask[sample] = wasin;
    kv_free(buffer);
    if (votes)
        std::copy(kept, kept + nclasses, votes);
    return any ? firstbest(kept, nclasses) : -1;
}

// ---- Re-classification ------------------------------------------------------------------------

double ks3indi::evalmarkers(markertype* m, uint32_t n, const uint32_t* sampleclass, char* success, char verbose,
                            char crossval, double* ps)
{
    const uint32_t* cls = sampleclass ? sampleclass : att2class;
    uint32_t nclasses = 0;
    // The class count is one above the highest label in use, so an empty class below it still
    // takes part.
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        if (cls[s] != NOCLASS)
            nclasses = std::max(nclasses, cls[s] + 1);
    if (crossval)
        return crossvalidate(1, m, n, 0, nclasses, cls, success, verbose, nullptr, 0, ps, nullptr, nullptr);
    // Samples are looked up by the same number in the loaded data and in the matrix, so the matrix
    // needs a column for every loaded sample.
    if (!instcmdta || instcmdta->nbrmeas < nbrmeasures || nclasses == 0)
        return 0.0;
    if (verbose)
        cwritef(CMLOGHEAD, "ClassMarker (re-)classification:\n");
    cmvotework work;
    // If this fails the loop below does not run at all, and the result is 0 with nothing counted.
    double* votes = kv_alloc_array<double>(nclasses);
    float* buffer = nullptr;
    uint32_t right = 0, counted = 0;
    double accuracy = 0.0;
    char a[16], b[16];
    for (uint32_t s = 0; s < nbrmeasures && votes; ++s) {
        const uint32_t c = cls[s];
        if (c >= nclasses)
            continue;
        ++counted;
        const float* x = samplevector(*instcmdta, s, buffer);
        const int32_t w = x ? execvote(nullptr, m, n, x, nclasses, votes, NOCLASS, NOCLASS, NOSAMPLE, cls, NOCLASS,
                                       NOCLASS, &work)
                            : -1;
        if (w < 0) {
            // Such a sample has already been counted, so it lowers the reported rate like a wrong
            // answer.
            cwritef(loglevel::error, "%s: cannot classify.\n", samplename(s));
            if (success)
                success[s] = 0;
            if (ps)
                ps[s] = 0.0;
            continue;
        }
        uint32_t other;
        // The strength is measured for the class that won, not for the sample's own class.
        if (ps)
            getPS(ps[s], votes, nclasses, uint32_t(w), other);
        const bool ok = uint32_t(w) == c;
        if (ok) {
            ++right;
            double total = 0.0;
            for (uint32_t k = 0; k < nclasses; ++k)
                total += votes[k];
            // Adds the squared shares of the votes: 1 when one class holds them all, 0.5 for an
            // even split between two. A total near 0 would make the shares meaningless and is
            // passed over.
            if (total > 1e-10)
                for (uint32_t k = 0; k < nclasses; ++k)
                    accuracy += (votes[k] / total) * (votes[k] / total);
        }
        if (success)
            success[s] = ok ? 1 : 0;
        if (verbose)
            cwritef(ok ? CMLOGRIGHT : CMLOGWRONG, "%s: %s -> %s\n", samplename(s), classname(c, a, sizeof a),
                    classname(uint32_t(w), b, sizeof b));
    }
    kv_free(votes);
    kv_free(buffer);
    // The number of right answers leads, and the mean sharpness of the votes separates marker sets
    // that get equally many right. Eight right out of ten, each with an even split between two
    // classes, give 8 + 4 / 10 = 8.4.
    const double result = right + (counted ? accuracy / counted : 0.0);
    cwritef(CMLOGRESULT, "Re-classification accuracy: %u/%u (%g).\n", right, counted, result);
    return result;
}

// ---- Refinement -------------------------------------------------------------------------------

namespace {

const char* genename(uint32_t gene)
{
    const genexptype* g = objdata && gene < MAXOBJDATA ? objdata[gene] : nullptr;
    return g && g->name ? g->name : "";
}

bool refinestop()
{
    return abortrequested || stoppending();
}

} // namespace

// Removes markers greedily, one a turn: the set is scored by cross-validation, then markers are
// disabled on trial until one removal does not lower the score. On return the enabled markers
// stand first in m, their number is the result, and the removed ones follow, still in the caller's
// array. success, ps and winners are written only when a removal stands; if none does, they keep
// what the caller put there.
uint32_t ks3indi::refinemarkers(markertype* m, uint32_t n, uint32_t nclasses, const uint32_t* sampleclass,
                                char* used, char* success, double* ps, uint32_t* winners)
{
    cwritef(CMLOGREFINE, "Refining the marker set...\n");
    const uint32_t ns = nbrmeasures;
    uint32_t* perclass = kv_alloc_array<uint32_t>(MAXVOTECLASSES);
    if (!perclass) {
        message(0, "Out of memory in refine.");
        return n;
    }
    std::fill(perclass, perclass + MAXVOTECLASSES, 0u);
    // Counts the enabled markers by their first class. The count drops with each removal, because
    // the floor test below relies on it.
    for (uint32_t j = 0; j < n; ++j)
        if (!m[j].disabled && m[j].classes[0] >= 0 && m[j].classes[0] < int32_t(MAXVOTECLASSES))
            ++perclass[m[j].classes[0]];
    uint32_t inuse = 0;
    // Without a mask every sample counts as used.
    for (uint32_t s = 0; s < ns; ++s)
        inuse += !used || used[s] ? 1 : 0;
    // A trial's outcome reaches the caller only when its removal stands.
    std::vector<char> trysuccess(ns);
    std::vector<double> tryps(ns);
    std::vector<uint32_t> trywinners(ns);
    std::vector<uint32_t> order(n);
    bool removed = n != 0;
    while (removed && !refinestop()) {
        removed = false;
        const double p = crossvalidate(1, m, n, 0, nclasses, sampleclass, nullptr, 0, used, 1, nullptr, nullptr,
                                       nullptr);
        // If asked to, the search stops once the score reaches the number of samples in use.
        if (stoprefineonok && p >= inuse)
            break;
        for (uint32_t j = 0; j < n; ++j)
            order[j] = j;
        // The markers whose votesa exceeds votesb the least are tried first, as the likeliest to
        // be dispensable: differences 0.4, -1 and 0.1 are tried in the order 1, 2, 0.
        std::stable_sort(order.begin(), order.end(), [m](uint32_t a, uint32_t b) {
            return m[a].votesa - m[a].votesb < m[b].votesa - m[b].votesb;
        });
        for (uint32_t j : order) {
            // Asked before each trial, since one trial is a whole cross-validation. Stopping here
            // leaves the set as the last accepted removal made it.
            if (refinestop())
                break;
            markertype& mk = m[j];
            const int32_t c = mk.classes[0];
            if (mk.disabled || c < 0 || c >= int32_t(MAXVOTECLASSES) || perclass[c] <= minmarkersperclass)
                continue;
            mk.disabled = 1;
            const double q = crossvalidate(1, m, n, 0, nclasses, sampleclass, trysuccess.data(), 0, used, 0,
                                           tryps.data(), trywinners.data(), nullptr);
            // Only a lower score undoes the trial; an equal one lets the removal stand, so the
            // smaller set is preferred.
            if (q < p) {
                mk.disabled = 0;
                continue;
            }
            cwritef(loglevel::note, "Elim %s (%f): precision %f -> %f.\n", genename(mk.thegene), mk.votesa - mk.votesb, p, q);
            --perclass[c];
            if (success)
                std::copy(trysuccess.begin(), trysuccess.end(), success);
            if (ps)
                std::copy(tryps.begin(), tryps.end(), ps);
            if (winners)
                std::copy(trywinners.begin(), trywinners.end(), winners);
            removed = true;
            // The base score and the order belong to the set before this removal, so the next turn
            // works both out again.
            break;
        }
        if (!removed)
            break;
        // The enabled markers first, so that the next turns vote with them alone.
        std::stable_partition(m, m + n, [](const markertype& k) { return !k.disabled; });
        uint32_t enabled = 0;
        for (uint32_t j = 0; j < n; ++j) {
            if (m[j].disabled)
                continue;
            if (enabled != j)
                cwritef(loglevel::error, "Used after unused.\n");
            ++enabled;
        }
        // The removed markers now lie beyond n and take no part in later turns.
        n = enabled;
    }
    // Clears the request, so that one abort does not also stop the next refinement.
    abortrequested = 0;
    kv_free(perclass);
    return n;
}

// ---- Stable markers -------------------------------------------------------------------------------

uint32_t ks3indi::getstablemarkers(markertype** out, uint32_t, const uint32_t*, char*, const float*)
{
    if (out)
        *out = nullptr;
    wrkwritef("StableMs...");
    // Each sample left out in turn would count how often each gene's marker
    // voted right, but the marker choice without a matrix finds none.
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        nomarkers();
    // The count is 0, which agrees with the null list already handed out.
    const uint32_t n = nomarkers();
    wrkwritef("%u StableMs", n);
    return n;
}
