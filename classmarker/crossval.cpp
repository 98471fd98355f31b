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

const char* nameof(uint32_t s)
{
    return s < MAXMEASURES && attribname[s] ? attribname[s] : "";
}

// The statistics a re-scoring replaces, from `from`.
void restorestats(markertype& to, const markertype& from)
{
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
    return a.thegene == b.thegene && a.separator == b.separator && !memcmp(a.classes, b.classes, sizeof a.classes);
}

bool ensurevotes(float*& v)
{
    if (!v)
        v = static_cast<float*>(kv_calloc(nbrmeasures ? nbrmeasures : 1, sizeof(float)));
    return v != nullptr;
}

} // namespace

double crossvalscore(uint32_t right, uint32_t used, double P, double Q)
{
    if (right == 0)
        return 0.0;
    if (right >= used)
        return right + P / right;
    return right + P / right - Q / (used - right);
}

double ks3indi::crossvalidate(char mode, markertype* m, uint32_t n, char, uint32_t nclasses,
                              const uint32_t* sampleclass, char* success, char verbose, const char* used,
                              char accumulate, double* ps, uint32_t* winners, cmdtatype* dta, cmvotework* work)
{
    if (nokeepmarks)
        mode = 0;
    if (!m) {
        m = markers;
        n = nbrmarkers;
    }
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

    cmvotework local;
    cmvotework& wk = work ? *work : local;
    const bool weighted = !dokNN && !doublemarking;
    // Modes 1 and 2 work on a copy; every turn starts from the given statistics.
    markertype* copy = nullptr;
    if ((mode == 1 || mode == 2) && n) {
        copy = new (std::nothrow) markertype[n];
        if (!copy)
            return 0.0;
        for (uint32_t j = 0; j < n; ++j)
            copy[j] = m[j];
    }
    if (accumulate) {
        for (uint32_t j = 0; j < n; ++j) {
            m[j].votesa = m[j].votesb = 0.0;
            if (copy)
                copy[j].votesa = copy[j].votesb = 0.0;
        }
    }
    std::vector<uint32_t> classcopy(ns);
    for (uint32_t s = 0; s < ns; ++s)
        classcopy[s] = !used || used[s] ? cls[s] : NOCLASS;
    std::vector<char> mask(ns);
    std::vector<double> votes(nclasses);
    std::vector<signed char> classset(nclasses);
    freemarkers(markers2display, nbrmarkers2display);
    cmdtatype turn;

    uint32_t right = 0;
    double P = 0.0, Q = 0.0;
    lastxval.used = nused;
    const auto stopbefore = [&](uint32_t i) {
        lastxval.stopped = true;
        for (uint32_t s = 0; s < i; ++s)
            lastxval.done += !used || used[s] ? 1 : 0;
    };
    for (uint32_t i = 0; i < ns; ++i) {
        if (Fastabortrequested || faststoprequested) {
            stopbefore(i);
            break;
        }
        if (abortrequested) {
            const bool stop = yesno(0, "O.k. to stop the cross-validation\nbefore completion?") != 0;
            abortrequested = 0;
            if (stop) {
                stopbefore(i);
                break;
            }
        }
        const bool outside = used && !used[i];
        if (nokeepmarks && outside) {
            if (success)
                success[i] = 1;
            if (winners)
                winners[i] = NOCLASS;
            continue;
        }
        if (verbose)
            cwritef(0, "\r%u/%u  ", i + 1, ns);
        runthreadprogress(int(i + 1), int(ns), 1, "Cross-validation");
        const uint32_t own = classcopy[i];
        classcopy[i] = NOCLASS;
        for (uint32_t s = 0; s < ns; ++s)
            mask[s] = !used || used[s] ? 1 : 0;
        mask[i] = 0;
        const float* full = instcmdta && instcmdta->nbrmeas > i ? instcmdta->workvals[i] : nullptr;

        markertype* wm = nullptr;
        uint32_t wn = 0;
        cmdtatype* vd = dta;
        const float* x = dta ? dta->workvals[i] : full;
        if (mode == 0) {
            // The fold's matrix is made of its markers' rows only.
            wn = getmarkers(instcmdta, &turn, &wm, nclasses, cls, mask.data(), full);
            vd = &turn;
            x = wn ? turn.workvals[i] : nullptr;
            for (uint32_t j = 0; j < wn; ++j) {
                wm[j].votesa = wm[j].votesb = 0.0;
                if (accumulate && weighted) {
                    ensurevotes(wm[j].forvotes);
                    ensurevotes(wm[j].againstvotes);
                }
            }
        } else if (mode == 1 || mode == 2) {
            wm = copy;
            wn = n;
            for (uint32_t j = 0; j < n; ++j) {
                markertype& mk = wm[j];
                restorestats(mk, m[j]);
                if (mk.disabled)
                    continue;
                if (mk.separator) {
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
                const uint8_t negative = mk.negative;
                const double score = dta ? getsignoise(dta, mk.thegene, j, classset.data(), mk, nclasses, cls,
                                                       mask.data(), full)
                                         : getsignoise(mk.thegene, classset.data(), mk, nclasses, cls, mask.data(),
                                                       full);
                mk.negative = negative;
                mk.signoise = mode == 2 ? m[j].signoise : score < 0.0 ? -1.0 : score;
            }
        } else {
            wm = m;
            wn = n;
        }

        int32_t w = -1;
        if (dokNN)
            w = wn ? kNNvote(vd ? vd : instcmdta, wm, wn, i, nclasses, classcopy.data(), mask.data(), votes.data(),
                             &wk)
                   : -1;
        else if (doublemarking)
            w = doublemarkvote(i, nclasses, classcopy.data(), mask.data(), votes.data());
        else if (wn && x)
            w = execvote(vd, wm, wn, x, nclasses, votes.data(), NOCLASS, NOCLASS, NOSAMPLE, classcopy.data(), NOCLASS,
                         NOCLASS, &wk);
        classcopy[i] = own;
        if (!nokeepmarks && outside)
            cwritef(0x017F007F, "Masked %s classified as %d.\n", nameof(i), w);
        if (winners)
            winners[i] = uint32_t(w);
        cwritef(0, "Xval %s -> %u\n", nameof(i), uint32_t(w));
        if (w < 0) {
            cwritef(CMLOGERROR, "%s: cannot classify.\n", nameof(i));
            if (success)
                success[i] = 0;
            if (ps)
                ps[i] = 0.0;
        } else {
            double strength = 0.0;
            uint32_t other = NOCLASS;
            getPS(strength, votes.data(), nclasses, uint32_t(w), other);
            if (ps)
                ps[i] = strength;
            const bool ok = uint32_t(w) == cls[i];
            if (ok)
                ++right;
            if (success)
                success[i] = ok ? 1 : 0;
            if (weighted) {
                (ok ? P : Q) += strength;
                if (accumulate && wn) {
                    const uint32_t a = ok ? uint32_t(w) : cls[i];
                    const uint32_t b = ok ? other : uint32_t(w);
                    // Each sample adds its own vote sums only.
                    if (wm != m)
                        for (uint32_t j = 0; j < wn; ++j)
                            wm[j].votesa = wm[j].votesb = 0.0;
                    execvote(vd, wm, wn, x, nclasses, nullptr, a, NOCLASS, NOSAMPLE, classcopy.data(), NOCLASS,
                             NOCLASS, &wk);
                    if (wm != m)
                        for (uint32_t j = 0; j < wn; ++j)
                            for (uint32_t k = 0; k < n; ++k)
                                if (mode == 0 ? samemarker(wm[j], m[k]) : k == j) {
                                    m[k].votesa += wm[j].votesa;
                                    m[k].votesb += wm[j].votesb;
                                    break;
                                }
                    execvote(vd, wm, wn, x, nclasses, nullptr, a, b, i, classcopy.data(), NOCLASS, NOCLASS, &wk);
                }
            }
        }
        if (mode == 0) {
            if (accumulate && weighted)
                for (uint32_t j = 0; j < wn; ++j)
                    for (uint32_t k = 0; k < n; ++k)
                        if (samemarker(wm[j], m[k])) {
                            if (ensurevotes(m[k].forvotes) && ensurevotes(m[k].againstvotes) && wm[j].forvotes &&
                                wm[j].againstvotes)
                                for (uint32_t s = 0; s < ns; ++s) {
                                    m[k].forvotes[s] += wm[j].forvotes[s];
                                    m[k].againstvotes[s] += wm[j].againstvotes[s];
                                }
                            break;
                        }
            if (i == sample2display && wm) {
                markers2display = wm;
                nbrmarkers2display = wn;
            } else {
                freemarkers(wm, wn);
            }
        }
    }
    abortrequested = 0;
    if (verbose)
        cwritef(LOGEMPHASIS, "Cross-validation success rate: %u/%u.\n", right, nused);
    if (copy) {
        if (accumulate && weighted)
            for (uint32_t j = 0; j < n; ++j) {
                if (copy[j].forvotes && ensurevotes(m[j].forvotes))
                    memcpy(m[j].forvotes, copy[j].forvotes, sizeof(float) * ns);
                if (copy[j].againstvotes && ensurevotes(m[j].againstvotes))
                    memcpy(m[j].againstvotes, copy[j].againstvotes, sizeof(float) * ns);
            }
        delete[] copy;
    }
    return crossvalscore(right, nused, P, Q);
}
