// Leave-one-out cross-validation of the markers: every sample in turn is
// hidden, the markers are re-made or re-scored without it, and it is
// classified by the vote.
#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"

#include "classmarker/ks3indi.h"
#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "engine/runflags.h"

#include <cstring>
#include <vector>

namespace {

// An index out of range or an unset name gives an empty string, so the log lines' %s is not handed
// a null pointer.
const char* nameof(uint32_t s)
{
    return s < MAXMEASURES && attribname[s] ? attribname[s] : "";
}

// The statistics a re-scoring replaces, from `from`.
void restorestats(markertype& to, const markertype& from)
{
    // Identity (gene, classes, separator), the disabled mark and the vote sums are left alone, so
    // what a copy has gathered in votes outlives the restore at each turn.
    to.signoise = from.signoise;
    to.nin = from.nin, to.nout = from.nout;
    to.sumin = from.sumin, to.sumout = from.sumout;
    to.sumsqin = from.sumsqin, to.sumsqout = from.sumsqout;
    to.meanin = from.meanin, to.meanout = from.meanout;
    to.varin = from.varin, to.varout = from.varout;
    to.gaussnormin = from.gaussnormin, to.gaussnormout = from.gaussnormout;
    to.negative = from.negative;
}

bool samemarker(const markertype& a, const markertype& b)
{
    // The class list is compared byte by byte, so the same classes in another order make another
    // marker. Scores don't count: a marker re-made with a different signoise still matches.
    return a.thegene == b.thegene && a.separator == b.separator && !memcmp(a.classes, b.classes, sizeof a.classes);
}

bool ensurevotes(float*& v)
{
    // An array that exists keeps its contents, so votes go on adding up; a new one starts at zero.
    // At least one element is asked for, so that null can only mean that memory ran out.
    if (!v)
        v = static_cast<float*>(kv_calloc(nbrmeasures ? nbrmeasures : 1, sizeof(float)));
    return v != nullptr;
}

// What a cross-validation was asked for, its defaults filled in.
struct xvalask {
    // 0 makes new markers for each fold, 1 scores a copy of the given ones again, 2 does the same
    // but keeps their given signoise; with other values the given markers vote as they are.
    char mode;
    markertype* m;
    uint32_t n, nclasses;
    const uint32_t* cls;
    char* success;
    char verbose;
    // Null means that all samples are used.
    const char* used;
    char accumulate;
    double* ps;
    uint32_t* winners;
    cmdtatype* dta;
};

// The markers a fold votes with, the matrix whose rows they read and the
// hidden sample's values there.
struct foldmarkers {
    markertype* m;
    uint32_t n;
    cmdtatype* data;
    const float* x;
};

// One leave-one-out run: the folds in turn, and what they add up.
class xvalrun : xvalask {
public:
    // Only the plain marker vote is weighted. With kNN or double marking no strengths are summed
    // and no votes are recorded, so the score is the bare count of right samples.
    xvalrun(ks3indi& indi, const xvalask& ask, cmvotework& wk)
        : xvalask(ask), indi(indi), wk(wk), ns(nbrmeasures), weighted(!dokNN && !doublemarking)
    {}
    // Needed for a run that ends without finish(), which sets the pointer to null after its own
    // delete.
    ~xvalrun() { delete[] copy; }
    xvalrun(const xvalrun&) = delete;
    xvalrun& operator=(const xvalrun&) = delete;

    // False when memory runs out.
    bool start();
    // Whether the user stops the run before sample i.
    bool stopsbefore(uint32_t i);
    void fold(uint32_t i);
    double finish(uint32_t nused);

private:
    foldmarkers remade(uint32_t i, const float* full);
    void rescore(const float* full);
    int32_t vote(uint32_t i, const foldmarkers& f);
    void judge(uint32_t i, uint32_t w, const foldmarkers& f);
    void recordvotes(uint32_t i, uint32_t a, uint32_t b, const foldmarkers& f);
    void addfoldvotes(const foldmarkers& f);

    ks3indi& indi;
    cmvotework& wk;
    const uint32_t ns;
    const bool weighted;
    markertype* copy = nullptr;
    // Classes as the vote sees them: NOCLASS for samples outside `used` and, during its own fold,
    // for the hidden one.
    std::vector<uint32_t> classcopy;
    std::vector<char> mask;
    std::vector<double> votes;
    std::vector<signed char> classset;
    // The matrix of the current fold's re-made markers. foldmarkers points into it, so those
    // pointers hold only until the next call of remade().
    cmdtatype turn;
    uint32_t right = 0;
    double P = 0.0, Q = 0.0;
};

bool xvalrun::start()
{
    // Modes 1 and 2 work on a copy; every turn starts from the given statistics.
    if ((mode == 1 || mode == 2) && n) {
        copy = new (std::nothrow) markertype[n];
        if (!copy)
            return false;
        for (uint32_t j = 0; j < n; ++j)
            copy[j] = m[j];
    }
    // The sums start from zero because recordvotes() adds to them sample after sample.
    if (accumulate) {
        for (uint32_t j = 0; j < n; ++j) {
            m[j].votesa = m[j].votesb = 0.0;
            if (copy)
                copy[j].votesa = copy[j].votesb = 0.0;
        }
    }
    classcopy.resize(ns);
    for (uint32_t s = 0; s < ns; ++s)
        classcopy[s] = !used || used[s] ? cls[s] : NOCLASS;
    mask.resize(ns);
    votes.resize(nclasses);
    classset.resize(nclasses);
    // The markers kept for display by an earlier run are released here, before fold() may put new
    // ones in their place.
    freemarkers(markers2display, nbrmarkers2display);
    return true;
}

bool xvalrun::stopsbefore(uint32_t i)
{
    const auto stop = [&]() {
        indi.lastxval.stopped = true;
        // Counts only the used samples before i, those whose folds are complete; sample i itself
        // has not been started.
        for (uint32_t s = 0; s < i; ++s)
            indi.lastxval.done += !used || used[s] ? 1 : 0;
        return true;
    };
    if (stoppending())
        return stop();
    if (abortrequested) {
        const bool asked = yesno(0, "O.k. to stop the cross-validation\nbefore completion?") != 0;
        // Cleared whatever the answer, so that a "no" doesn't bring the question back at the next
        // sample.
        abortrequested = 0;
        if (asked)
            return stop();
    }
    return false;
}

// Sample i hidden: its class gone from the class array and the mask, the
// markers made or re-scored without it, its vote judged.
void xvalrun::fold(uint32_t i)
{
    const bool outside = used && !used[i];
    // A skipped sample reports success and NOCLASS without a vote, and its place in ps is not
    // written. Without nokeepmarks, samples outside `used` are still hidden and classified like
    // the others.
    if (nokeepmarks && outside) {
        if (success)
            success[i] = 1;
        if (winners)
            winners[i] = NOCLASS;
        return;
    }
    if (verbose)
        cwritef(loglevel::note, "\r%u/%u  ", i + 1, ns);
    runthreadprogress(int(i + 1), int(ns), 1, "Cross-validation");
    // classcopy lives through all folds, so the class must be put back after the vote; the mask is
    // simply rebuilt each time.
    const uint32_t own = classcopy[i];
    classcopy[i] = NOCLASS;
    for (uint32_t s = 0; s < ns; ++s)
        mask[s] = !used || used[s] ? 1 : 0;
    mask[i] = 0;
    const float* full = instcmdta && instcmdta->nbrmeas > i ? instcmdta->workvals[i] : nullptr;

    foldmarkers f{m, n, dta, dta ? dta->workvals[i] : full};
    if (mode == 0) {
        f = remade(i, full);
    } else if (mode == 1 || mode == 2) {
        rescore(full);
        // Only the marker pointer changes: the copy runs parallel to the given markers, so their
        // count, matrix and sample values still fit.
        f.m = copy;
    }
    const int32_t w = vote(i, f);
    classcopy[i] = own;
    if (!nokeepmarks && outside)
        cwritef(0x017F007F, "Masked %s classified as %d.\n", nameof(i), w);
    // Stored before the test for failure, so a vote of -1 arrives here as the largest uint32_t.
    if (winners)
        winners[i] = uint32_t(w);
    cwritef(loglevel::note, "Xval %s -> %u\n", nameof(i), uint32_t(w));
    // An unclassified sample adds to neither P nor Q, yet it counts among those not right when the
    // score is averaged.
    if (w < 0) {
        cwritef(loglevel::error, "%s: cannot classify.\n", nameof(i));
        if (success)
            success[i] = 0;
        if (ps)
            ps[i] = 0.0;
    } else {
        judge(i, uint32_t(w), f);
    }
    // Only mode 0 creates markers per fold. They are released last, since judging and
    // addfoldvotes() still read them; those of sample2display pass to markers2display instead and
    // must not be freed here.
    if (mode == 0) {
        if (accumulate && weighted)
            addfoldvotes(f);
        if (i == sample2display && f.m) {
            markers2display = f.m;
            nbrmarkers2display = f.n;
        } else {
            freemarkers(f.m, f.n);
        }
    }
}

// The fold's own markers; its matrix is made of their rows only.
foldmarkers xvalrun::remade(uint32_t i, const float* full)
{
    markertype* wm = nullptr;
    const uint32_t wn = indi.getmarkers(instcmdta, &turn, &wm, nclasses, cls, mask.data(), full);
    for (uint32_t j = 0; j < wn; ++j) {
        wm[j].votesa = wm[j].votesb = 0.0;
        if (accumulate && weighted) {
            ensurevotes(wm[j].forvotes);
            ensurevotes(wm[j].againstvotes);
        }
    }
    // Without markers the matrix has no row to read, so the values are null and the plain vote
    // gives -1.
    return {wm, wn, &turn, wn ? turn.workvals[i] : nullptr};
}

// The copy's markers scored again without the hidden sample; mode 2 keeps
// the given scores.
void xvalrun::rescore(const float* full)
{
    for (uint32_t j = 0; j < n; ++j) {
        markertype& mk = copy[j];
        // Each turn must start from the given statistics, not from those the previous hidden
        // sample left behind.
        restorestats(mk, m[j]);
        if (mk.disabled)
            continue;
        if (mk.separator) {
            // A separator sets just two classes against each other: the first gets 1, the second
            // 0, and the rest stay at -1. With four classes and the pair 2, 0 the set becomes 0,
            // -1, 1, -1.
            std::fill(classset.begin(), classset.end(), -1);
            if (mk.classes[0] >= 0 && uint32_t(mk.classes[0]) < nclasses)
                classset[mk.classes[0]] = 1;
            if (mk.classes[1] >= 0 && uint32_t(mk.classes[1]) < nclasses)
                classset[mk.classes[1]] = 0;
        } else {
            std::fill(classset.begin(), classset.end(), 0);
            for (int32_t c : mk.classes)
                if (c >= 0 && uint32_t(c) < nclasses)
                    classset[c] = 1;
        }
        // The marker keeps its given direction, whatever the scoring without the hidden sample
        // sets.
        const uint8_t negative = mk.negative;
        const double score =
            dta ? indi.getsignoise(dta, mk.thegene, j, classset.data(), mk, nclasses, cls, mask.data(), full)
                : indi.getsignoise(mk.thegene, classset.data(), mk, nclasses, cls, mask.data(), full);
        mk.negative = negative;
        // In mode 1 any negative score becomes exactly -1, so -0.3 is stored as -1.0.
        mk.signoise = mode == 2 ? m[j].signoise : score < 0.0 ? -1.0 : score;
    }
}

int32_t xvalrun::vote(uint32_t i, const foldmarkers& f)
{
    // kNN goes before double marking when both are set, and reads the full matrix when the fold
    // has none of its own. Double marking uses none of the fold's markers.
    if (dokNN)
        return f.n ? indi.kNNvote(f.data ? f.data : instcmdta, f.m, f.n, i, nclasses, classcopy.data(), mask.data(),
                                  votes.data(), &wk)
                   : -1;
    if (doublemarking)
        return indi.doublemarkvote(i, nclasses, classcopy.data(), mask.data(), votes.data());
    if (f.n && f.x)
        return indi.execvote(f.data, f.m, f.n, f.x, nclasses, votes.data(), NOCLASS, NOCLASS, NOSAMPLE,
                             classcopy.data(), NOCLASS, NOCLASS, &wk);
    return -1;
}

// A sample classified as w: right or wrong, its strength into the score.
void xvalrun::judge(uint32_t i, uint32_t w, const foldmarkers& f)
{
    double strength = 0.0;
    uint32_t other = NOCLASS;
    getPS(strength, votes.data(), nclasses, w, other);
    if (ps)
        ps[i] = strength;
    const bool ok = w == cls[i];
    if (ok)
        ++right;
    if (success)
        success[i] = ok ? 1 : 0;
    if (!weighted)
        return;
    (ok ? P : Q) += strength;
    // The first class is the true one and the second its rival. For true class 2 voted as 0 the
    // pair is 2, 0; voted rightly with 1 as `other` it is 2, 1.
    if (accumulate && f.n)
        recordvotes(i, ok ? w : cls[i], ok ? other : w, f);
}

// The markers' vote sums for the classes a and b of sample i, added to the
// given markers.
void xvalrun::recordvotes(uint32_t i, uint32_t a, uint32_t b, const foldmarkers& f)
{
    // When the fold votes with the given markers themselves, execvote works on them directly, and
    // clearing or copying would lose or double their sums.
    const bool own = f.m != m;
    // Each sample adds its own vote sums only.
    if (own)
        for (uint32_t j = 0; j < f.n; ++j)
            f.m[j].votesa = f.m[j].votesb = 0.0;
    indi.execvote(f.data, f.m, f.n, f.x, nclasses, nullptr, a, NOCLASS, NOSAMPLE, classcopy.data(), NOCLASS, NOCLASS,
                  &wk);
    // Re-made markers may come in any number and order, so they are matched by identity, and one
    // with no counterpart is dropped. Copies match by index.
    if (own)
        for (uint32_t j = 0; j < f.n; ++j)
            for (uint32_t k = 0; k < n; ++k)
                if (mode == 0 ? samemarker(f.m[j], m[k]) : k == j) {
                    m[k].votesa += f.m[j].votesa;
                    m[k].votesb += f.m[j].votesb;
                    break;
                }
    // Runs after the sums were carried over, so in a fold with its own markers nothing this call
    // does to votesa or votesb reaches the given ones.
    indi.execvote(f.data, f.m, f.n, f.x, nclasses, nullptr, a, b, i, classcopy.data(), NOCLASS, NOCLASS, &wk);
}

// A fold's per-sample votes added to the given marker each of its own is.
void xvalrun::addfoldvotes(const foldmarkers& f)
{
    for (uint32_t j = 0; j < f.n; ++j)
        for (uint32_t k = 0; k < n; ++k)
            if (samemarker(f.m[j], m[k])) {
                // All four arrays must exist, as any allocation may have failed; otherwise the
                // marker goes without this fold's votes.
                if (ensurevotes(m[k].forvotes) && ensurevotes(m[k].againstvotes) && f.m[j].forvotes &&
                    f.m[j].againstvotes)
                    for (uint32_t s = 0; s < ns; ++s) {
                        m[k].forvotes[s] += f.m[j].forvotes[s];
                        m[k].againstvotes[s] += f.m[j].againstvotes[s];
                    }
                break;
            }
}

double xvalrun::finish(uint32_t nused)
{
    abortrequested = 0;
    if (verbose)
        cwritef(LOGEMPHASIS, "Cross-validation success rate: %u/%u.\n", right, nused);
    // Modes 1 and 2 gather per-sample votes in the one copy through all folds, so they are carried
    // over once, before the copy is deleted. Mode 0 has no copy and added its votes fold by fold.
    if (copy && accumulate && weighted)
        for (uint32_t j = 0; j < n; ++j) {
            if (copy[j].forvotes && ensurevotes(m[j].forvotes))
                memcpy(m[j].forvotes, copy[j].forvotes, sizeof(float) * ns);
            if (copy[j].againstvotes && ensurevotes(m[j].againstvotes))
                memcpy(m[j].againstvotes, copy[j].againstvotes, sizeof(float) * ns);
        }
    delete[] copy;
    copy = nullptr;
    return crossvalscore(right, nused, P, Q);
}

} // namespace

// The count of right samples, moved up by their mean strength and down by the mean strength of the
// rest. With 8 of 10 right, P = 6 and Q = 1 the score is 8 + 0.75 - 0.5 = 8.25.
double crossvalscore(uint32_t right, uint32_t used, double P, double Q)
{
    if (right == 0)
        return 0.0;
    // With no wrong samples the last term would divide by zero, or wrap around in unsigned
    // arithmetic if right exceeded used.
    if (right >= used)
        return right + P / right;
    return right + P / right - Q / (used - right);
}

double ks3indi::crossvalidate(char mode, markertype* m, uint32_t n, char, uint32_t nclasses,
                              const uint32_t* sampleclass, char* success, char verbose, const char* used,
                              char accumulate, double* ps, uint32_t* winners, cmdtatype* dta, cmvotework* work)
{
    // Under nokeepmarks the markers are made anew for each fold, whatever mode was asked for.
    if (nokeepmarks)
        mode = 0;
    if (!m) {
        m = markers;
        n = nbrmarkers;
    }
    // Classes and their number belong together: without sampleclass the nclasses passed in is
    // replaced as well.
    const uint32_t* cls = sampleclass ? sampleclass : att2class;
    if (!sampleclass)
        nclasses = nbrclasses;
    const uint32_t ns = nbrmeasures;
    if (nclasses < 2) {
        message(0, "Can't cross-validate on a single class.");
        return 0.0;
    }
    lastxval = {};
    uint32_t nused = 0;
    for (uint32_t s = 0; s < ns; ++s)
        nused += !used || used[s] ? 1 : 0;
    if (nused < 2) {
        message(0, "Can't cross-validate on less than 2 samples.");
        return 0.0;
    }
    if (mode == 0 && !instcmdta)
        return 0.0;
    if (verbose)
        cwritef(CMLOGHEAD, "ClassMarker cross-validation:\n");

    // Declared before the run, which keeps a reference to it, so it is destroyed after it.
    cmvotework local;
    xvalrun run(*this, {mode, m, n, nclasses, cls, success, verbose, used, accumulate, ps, winners, dta},
                work ? *work : local);
    if (!run.start())
        return 0.0;
    lastxval.used = nused;
    for (uint32_t i = 0; i < ns; ++i) {
        // A stop takes effect between folds only, and finish() still runs after it, to carry over
        // the copy's votes and clear the abort request.
        if (run.stopsbefore(i))
            break;
        run.fold(i);
    }
    return run.finish(nused);
}
