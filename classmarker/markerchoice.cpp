// The choice of marker genes: every gene scored for every class, class
// pair and separator pair, the candidates ranked, the best taken per class
// and the working matrix reduced to the markers.
#include "classmarker/cmmethod.h"
#include "classmarker/cmscore.h"

#include "classmarker/ks3indi.h"
#include "engine/kvalloc.h"
#include "engine/kvsort.h"
#include "engine/report.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint16_t NOSINGLETON = 65535;

// A marker as the walks take it.
struct chosen {
    uint32_t gene;
    int32_t c0, c1;
    double score;
    int16_t separator;
    uint8_t negative;
};

// a x b, or false when it does not fit a size_t.
bool mul(size_t a, size_t b, size_t& r)
{
    if (a && b > SIZE_MAX / a)
        return false;
    r = a * b;
    return true;
}

bool add(size_t a, size_t b, size_t& r)
{
    if (b > SIZE_MAX - a)
        return false;
    r = a + b;
    return true;
}

unsigned shown(size_t n)
{
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(n);
}

// The candidates best first: score descending, then the order they were
// made in (equal scores, which ooodtype_valdn leaves unordered). Sorted in
// place only as far as the walks read, which is seldom far.
class ranking {
public:
    ranking(ooodtype* cand, size_t n) : cand(cand), n(n) {}
    const ooodtype& operator[](size_t k)
    {
        while (k >= sorted) {
            const size_t next = std::min(n, std::max(2 * sorted, sorted + 256));
            if (next < n)
                std::nth_element(cand + sorted, cand + next, cand + n, before);
            std::sort(cand + sorted, cand + next, before);
            sorted = next;
        }
        return cand[k];
    }

private:
    static bool before(const ooodtype& a, const ooodtype& b)
    {
        return a.val > b.val || (a.val == b.val && a.order < b.order);
    }

    ooodtype* cand;
    size_t n;
    size_t sorted = 0;
};

// Separator candidates rank after every class candidate of the same score.
constexpr uint32_t SEPARATORORDER = 0x80000000u;

// Everything a marker choice allocates, released together.
struct choicescratch {
    ~choicescratch()
    {
        kv_free(cand);
        kv_free(blocksum), kv_free(blocksumsq), kv_free(blockpresent), kv_free(classset);
        kv_free(picks), kv_free(picktmp), kv_free(genelist), kv_free(rowmask);
        kv_free(singleton), kv_free(taken), kv_free(pairs);
        delete[] list;
    }
    ooodtype* cand = nullptr;
    double* blocksum = nullptr;      // [class][gene of the block]
    double* blocksumsq = nullptr;
    uint32_t* blockpresent = nullptr;
    signed char* classset = nullptr;
    chosen* picks = nullptr;
    chosen* picktmp = nullptr;
    uint32_t* genelist = nullptr;
    char* rowmask = nullptr;
    uint16_t* singleton = nullptr;   // per gene: the class it singly marks
    uint8_t* taken = nullptr;        // per gene: taken as a class marker
    uint32_t* pairs = nullptr;       // per ordered class pair
    markertype* list = nullptr;
};

// Genes whose per-class sums are gathered together: a block's sums stay in
// the cache while every column adds to them.
uint32_t blockgenes(uint32_t nclasses)
{
    return std::clamp<uint32_t>(65536 / nclasses, 16, 1024);
}

// The classes that some sample carries, in class order, and the samples of
// each that take part.
struct classesinrun {
    uint32_t list[MAXVOTECLASSES];
    uint32_t count = 0;
    uint32_t total[MAXVOTECLASSES] = {};
};

void findclasses(classesinrun& r, const uint32_t* sampleclass, uint32_t samples, uint32_t nclasses,
                 const char* samplemask)
{
    uint8_t present[MAXVOTECLASSES] = {};
    for (uint32_t m = 0; m < samples; ++m) {
        const uint32_t c = sampleclass[m];
        if (c < nclasses) {
            present[c] = 1;
            if (!samplemask || samplemask[m])
                ++r.total[c];
        }
    }
    for (uint32_t c = 0; c < nclasses; ++c)
        if (present[c])
            r.list[r.count++] = c;
}

// One choice of markers on a matrix, step by step: each step reads what the
// one before it left in the scratch.
class markerchoice {
public:
    markerchoice(const cmdtatype& from, uint32_t nclasses, const uint32_t* sampleclass, const char* samplemask,
                 const float* target)
        : from(from), samples(from.nbrmeas), rows(from.nbrgenes), nclasses(nclasses), sampleclass(sampleclass),
          samplemask(samplemask), target(target), multi(allowmultis && nclasses > 3), block(blockgenes(nclasses))
    {
        findclasses(classes, sampleclass, samples, nclasses, samplemask);
    }

    // False once it has said what it could not allocate.
    bool allocate()
    {
        size_t nsepcand = 0;
        return allocatecandidates(nsepcand) && allocatepicks(nsepcand) && allocategeneflags();
    }
    void scorecandidates();
    void pickclassmarkers();
    void dropweakpairs();
    void pickseparators();
    // The picks by gene as the marker list, with the rows the matrix keeps.
    bool makelist();
    void normalizerows(cmdtatype& dta);
    void measure(ks3indi& indi, cmdtatype* dta);

    bool multiclass() const { return multi; }
    size_t pickcount() const { return picked; }
    const uint32_t* rowgenes() const { return s.genelist; }
    markertype* release()
    {
        markertype* list = s.list;
        s.list = nullptr;
        return list;
    }

private:
    bool allocatecandidates(size_t& nsepcand);
    bool allocatepicks(size_t nsepcand);
    bool allocategeneflags();
    void sumblock(uint32_t g0, uint32_t len);
    void scoreblock(uint32_t g0, uint32_t len, size_t& made, uint32_t& nc, uint32_t& ns);
    void countpairs();

    const cmdtatype& from;
    const uint32_t samples, rows, nclasses;
    const uint32_t* sampleclass;
    const char* samplemask;
    const float* target;
    const bool multi;
    const uint32_t block;
    classesinrun classes;
    choicescratch s;
    size_t blockcells = 0;
    size_t count = 0;  // candidates
    ranking ranked{nullptr, 0};
    size_t picked = 0;
};

bool markerchoice::allocatecandidates(size_t& nsepcand)
{
    // Candidates: per gene its classes, class pairs and separator pairs.
    const uint32_t npresent = classes.count;
    const size_t pairsof = npresent ? size_t(npresent) * (npresent - 1) / 2 : 0;
    const size_t classpergene = npresent + (multi ? pairsof : 0);
    const size_t seppergene = multi ? pairsof : 0;
    size_t nclasscand = 0, ncand = 0;
    const bool sizesok = mul(rows, classpergene, nclasscand) && mul(rows, seppergene, nsepcand) &&
                         add(nclasscand, nsepcand, ncand) && ncand < SEPARATORORDER &&
                         mul(nclasses, block, blockcells);
    if (!sizesok || !(s.cand = kv_alloc_array<ooodtype>(ncand)) ||
        !(s.blocksum = kv_alloc_array<double>(blockcells)) || !(s.blocksumsq = kv_alloc_array<double>(blockcells)) ||
        !(s.blockpresent = kv_alloc_array<uint32_t>(blockcells)) ||
        !(s.classset = kv_alloc_array<signed char>(nclasses))) {
        message(0, "Can't allocate %u sort.", shown(sizesok ? ncand : SIZE_MAX));
        return false;
    }
    return true;
}

bool markerchoice::allocatepicks(size_t nsepcand)
{
    // Markers: each class's quota (each gene is taken once, giving at most
    // two), then the separators of the pairs that hold two-class markers.
    size_t firstorder = 0, orderedpairs = 0, separators = 0, cap = 0;
    bool capok = mul(markersperclass, nclasses, firstorder);
    if (capok) {
        firstorder = std::min(firstorder, size_t(rows) * (multi ? 2 : 1));
        if (multi) {
            orderedpairs = std::min(size_t(nclasses) * (nclasses - 1), firstorder);
            capok = mul(orderedpairs, minmarkersperclass, separators);
            separators = std::min(separators, 2 * nsepcand);
        }
    }
    capok = capok && add(firstorder, separators, cap) && cap < 0xFFFFFFFFu;
    if (!capok || !(s.picks = kv_alloc_array<chosen>(cap)) || !(s.picktmp = kv_alloc_array<chosen>(cap)) ||
        !(s.genelist = kv_alloc_array<uint32_t>(cap)) || !(s.rowmask = kv_alloc_array<char>(cap))) {
        message(0, "Can't allocate %u markers.", shown(capok ? cap : SIZE_MAX));
        return false;
    }
    return true;
}

bool markerchoice::allocategeneflags()
{
    const size_t genespan = size_t(from.genes[rows - 1]) + 1;
    if (!(s.singleton = kv_alloc_array<uint16_t>(genespan)) || !(s.taken = kv_alloc_array<uint8_t>(genespan)) ||
        (multi && !(s.pairs = kv_alloc_array<uint32_t>(size_t(nclasses) * nclasses)))) {
        message(0, "Can't allocate %u gene flags.", shown(genespan));
        return false;
    }
    std::fill(s.singleton, s.singleton + genespan, NOSINGLETON);
    return true;
}

// Candidates, block by block of genes: every column adds its values to its
// class's sums, then each gene scores its class sets from them.
void markerchoice::scorecandidates()
{
    size_t n = 0;
    uint32_t nc = 0, ns = 0;
    for (uint32_t g0 = 0; g0 < rows; g0 += block) {
        const uint32_t len = std::min(block, rows - g0);
        sumblock(g0, len);
        scoreblock(g0, len, n, nc, ns);
    }
    count = n;
    ranked = ranking(s.cand, count);
}

void markerchoice::sumblock(uint32_t g0, uint32_t len)
{
    std::fill(s.blocksum, s.blocksum + blockcells, 0.0);
    std::fill(s.blocksumsq, s.blocksumsq + blockcells, 0.0);
    std::fill(s.blockpresent, s.blockpresent + blockcells, 0u);
    for (uint32_t m = 0; m < samples; ++m) {
        const uint32_t c = sampleclass[m];
        if (c >= nclasses || (samplemask && !samplemask[m]))
            continue;
        const float* __restrict col = from.workvals[m] + g0;
        double* __restrict sum = s.blocksum + size_t(c) * block;
        double* __restrict sumsq = s.blocksumsq + size_t(c) * block;
        uint32_t* __restrict present = s.blockpresent + size_t(c) * block;
        for (uint32_t j = 0; j < len; ++j) {
            const float v = col[j];
            const uint32_t here = v != MISSINGVALUE;
            const double d = here ? v : 0.0f;
            sum[j] += d;
            sumsq[j] += d * d;
            present[j] += here;
        }
    }
}

// Each gene of the block scored for its classes, its class pairs and (with
// two-class markers) its separator pairs; `made` counts the candidates, `nc` and
// `ns` number the class and the separator ones in the order they are made.
void markerchoice::scoreblock(uint32_t g0, uint32_t len, size_t& made, uint32_t& nc, uint32_t& ns)
{
    // Locals, which the score's calls cannot touch: nothing is read again after each.
    const uint32_t classcount = nclasses, npresent = classes.count, stride = block;
    const bool pairs = multi;
    const float* targets = target;
    const uint32_t* genes = from.genes + g0;
    const double* sum = s.blocksum;
    const double* sumsq = s.blocksumsq;
    const uint32_t* present = s.blockpresent;
    ooodtype* cand = s.cand;
    signed char* set = s.classset;
    uint32_t presentlist[MAXVOTECLASSES], total[MAXVOTECLASSES];
    std::copy(classes.list, classes.list + npresent, presentlist);
    std::copy(classes.total, classes.total + classcount, total);
    classsums acc[MAXVOTECLASSES];
    markertype st;
    for (uint32_t j = 0; j < len; ++j) {
        const uint32_t gene = genes[j];
        if (!cmgeneaccepted(gene))
            continue;
        for (uint32_t c = 0; c < classcount; ++c) {
            const size_t k = size_t(c) * stride + j;
            acc[c] = {sum[k], sumsq[k], total[c], present[k]};
        }
        const float t = targets ? targets[gene] : MISSINGVALUE;
        memset(set, 0, classcount);
        for (uint32_t i = 0; i < npresent; ++i) {
            const uint32_t c = presentlist[i];
            set[c] = 1;
            double v = snscore(acc, set, classcount, t, st);
            if (v >= 0.0)
                cand[made++] = {v, gene, int16_t(c), -1, 0, st.negative, nc++};
            for (uint32_t i2 = i + 1; pairs && i2 < npresent; ++i2) {
                const uint32_t c2 = presentlist[i2];
                set[c2] = 1;
                v = snscore(acc, set, classcount, t, st);
                if (v > 0.0)
                    cand[made++] = {v, gene, int16_t(c), int16_t(c2), 0, st.negative, nc++};
                set[c2] = 0;
            }
            set[c] = 0;
        }
        if (!pairs)
            continue;
        memset(set, 0xFF, classcount);
        for (uint32_t i = 0; i < npresent; ++i)
            for (uint32_t i2 = i + 1; i2 < npresent; ++i2) {
                const uint32_t c = presentlist[i], c2 = presentlist[i2];
                set[c] = 1, set[c2] = 0;
                const double v = snscore(acc, set, classcount, t, st);
                if (v > 0.0)
                    cand[made++] = {v, gene, int16_t(c), int16_t(c2), 1, st.negative, SEPARATORORDER + ns++};
                set[c] = set[c2] = -1;
            }
    }
}

// First-order markers: every class takes its best genes up to its quota.
void markerchoice::pickclassmarkers()
{
    uint32_t quota[MAXVOTECLASSES];
    std::fill(quota, quota + nclasses, markersperclass);
    uint32_t open = markersperclass ? nclasses : 0;
    for (size_t k = 0; k < count && open; ++k) {
        const ooodtype& c = ranked[k];
        if (c.kind != 0 || s.taken[c.gene])
            continue;
        const int32_t f = c.firstclass, sc = c.secondclass;
        if (quota[f] == 0 && (sc < 0 || quota[sc] == 0))
            continue;
        s.taken[c.gene] = 1;
        if (quota[f] > 0) {
            if (sc < 0)
                s.singleton[c.gene] = uint16_t(f);
            s.picks[picked++] = {c.gene, f, sc, c.val, 0, c.negative};
            if (--quota[f] == 0)
                --open;
        }
        if (sc >= 0 && quota[sc] > 0) {
            s.picks[picked++] = {c.gene, sc, f, c.val, 0, c.negative};
            if (--quota[sc] == 0)
                --open;
        }
    }
}

// Two-class markers of every ordered pair.
void markerchoice::countpairs()
{
    std::fill(s.pairs, s.pairs + size_t(nclasses) * nclasses, 0u);
    for (size_t i = 0; i < picked; ++i)
        if (s.picks[i].c1 >= 0)
            ++s.pairs[size_t(s.picks[i].c0) * nclasses + s.picks[i].c1];
}

// The two-class markers of the pairs too weak to keep theirs go.
void markerchoice::dropweakpairs()
{
    countpairs();
    if (minnbr2ndorder0 == 0)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < picked; ++i) {
        const chosen& p = s.picks[i];
        if (p.c1 < 0 || s.pairs[size_t(p.c0) * nclasses + p.c1] >= minnbr2ndorder0)
            s.picks[kept++] = p;
    }
    picked = kept;
    countpairs();
}

// Separators: every pair holding a two-class marker takes its best genes
// that mark no single class, in both directions.
void markerchoice::pickseparators()
{
    uint32_t* pairs = s.pairs;
    uint32_t openpairs = 0;
    for (size_t k = 0; k < size_t(nclasses) * nclasses; ++k) {
        pairs[k] = pairs[k] ? minmarkersperclass : 0;
        openpairs += pairs[k] ? 1 : 0;
    }
    for (size_t k = 0; k < count && openpairs; ++k) {
        const ooodtype& c = ranked[k];
        if (c.kind != 1)
            continue;
        uint32_t& ab = pairs[size_t(c.firstclass) * nclasses + c.secondclass];
        uint32_t& ba = pairs[size_t(c.secondclass) * nclasses + c.firstclass];
        if (!ab && !ba)
            continue;
        if (s.singleton[c.gene] != NOSINGLETON)
            continue;
        if (ab) {
            s.picks[picked++] = {c.gene, c.firstclass, c.secondclass, c.val, 1, c.negative};
            if (--ab == 0)
                --openpairs;
        }
        if (ba) {
            s.picks[picked++] = {c.gene, c.secondclass, c.firstclass, c.val, 1, uint8_t(!c.negative)};
            if (--ba == 0)
                --openpairs;
        }
    }
}

bool markerchoice::makelist()
{
    kv_mergesort(s.picks, s.picktmp, picked, [](const chosen& a, const chosen& b) { return a.gene < b.gene; });
    s.list = new (std::nothrow) markertype[picked];
    if (!s.list) {
        message(0, "Can't allocate %u markers.", unsigned(picked));
        return false;
    }
    for (size_t i = 0; i < picked; ++i) {
        const chosen& p = s.picks[i];
        markertype& mk = s.list[i];
        mk.thegene = p.gene;
        mk.classes[0] = p.c0;
        mk.classes[1] = p.c1;
        mk.signoise = p.score;
        mk.separator = p.separator;
        mk.negative = p.negative;
        s.genelist[i] = p.gene;
        s.rowmask[i] = p.separator ? 0 : (i > 0 && s.picks[i - 1].gene == p.gene && !s.picks[i - 1].separator) ? 1 : 2;
    }
    return true;
}

// Class-marker rows together, then the separator rows of each pair apart.
void markerchoice::normalizerows(cmdtatype& dta)
{
    dta.normalize(s.rowmask);
    uint8_t* seen = kv_alloc_array<uint8_t>(size_t(nclasses) * nclasses);
    if (!seen) {
        message(0, "Can't allocate the separator pairs of %u classes.", nclasses);
        return;
    }
    for (size_t i = 0; i < picked; ++i) {
        const chosen& p = s.picks[i];
        if (!p.separator || seen[size_t(p.c0) * nclasses + p.c1])
            continue;
        seen[size_t(p.c0) * nclasses + p.c1] = 1;
        for (size_t k = 0; k < picked; ++k)
            s.rowmask[k] = s.picks[k].separator && s.picks[k].c0 == p.c0 && s.picks[k].c1 == p.c1;
        dta.normalize(s.rowmask);
    }
    kv_free(seen);
}

// Every marker's statistics on its row, with the class array, mask and
// target it was chosen with.
void markerchoice::measure(ks3indi& indi, cmdtatype* dta)
{
    signed char* set = s.classset;
    for (size_t i = 0; i < picked; ++i) {
        markertype& mk = s.list[i];
        if (mk.separator) {
            memset(set, 0xFF, nclasses);
            set[mk.classes[0]] = 1;
            set[mk.classes[1]] = 0;
        } else {
            memset(set, 0, nclasses);
            for (int32_t c : mk.classes)
                if (c >= 0 && uint32_t(c) < nclasses)
                    set[c] = 1;
        }
        const double v =
            indi.getsignoise(dta, mk.thegene, uint32_t(i), set, mk, nclasses, sampleclass, samplemask, target);
        mk.signoise = v;
        if (mk.separator && v < 0.0) {
            mk.negative = 1;
            mk.signoise = -v;
        }
    }
}

} // namespace

uint32_t ks3indi::getmarkers(cmdtatype* dta, markertype** out, uint32_t nclasses, const uint32_t* sampleclass,
                             const char* samplemask, const float* target)
{
    return getmarkers(dta, dta, out, nclasses, sampleclass, samplemask, target);
}

uint32_t ks3indi::getmarkers(const cmdtatype* from, cmdtatype* dta, markertype** out, uint32_t nclasses,
                             const uint32_t* sampleclass, const char* samplemask, const float* target)
{
    if (out)
        *out = nullptr;
    if (!from || !dta || !out || from->nbrgenes == 0 || from->nbrmeas == 0)
        return 0;
    if (!sampleclass)
        sampleclass = att2class, nclasses = nbrclasses;
    if (nclasses == 0)
        return 0;
    if (nclasses > MAXVOTECLASSES) {
        cwritef(loglevel::error, "Too many classes for markers (%u>%u).\n", nclasses, MAXVOTECLASSES);
        return 0;
    }
    markerchoice choice(*from, nclasses, sampleclass, samplemask, target);
    if (!choice.allocate())
        return 0;
    choice.scorecandidates();
    choice.pickclassmarkers();
    if (choice.multiclass()) {
        choice.dropweakpairs();
        choice.pickseparators();
    }
    const size_t picked = choice.pickcount();
    if (picked == 0 || !choice.makelist())
        return 0;
    // The matrix reduced to one row per marker.
    if (!dta->keepobjs(*from, choice.rowgenes(), uint32_t(picked)))
        return 0;
    if (normvote)
        choice.normalizerows(*dta);
    choice.measure(*this, dta);
    *out = choice.release();
    return uint32_t(picked);
}
