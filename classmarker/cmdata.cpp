/*
 * Keeps the class-marker analysis's shared tables and lists, and implements the record copies,
 * matrix operations and sort orders that work on them. A matrix is filled from the loaded data set
 * by getdata, copied by assignment or cut down by keepobjs, rescaled by normalize and read gene by
 * gene through getgenedata. Its base values stay as taken while the working values change, so a
 * rescale can be repeated. Rows stay in ascending gene order, which the bisection in findrow and
 * the merge in keepobjs depend on.
 */
#include "classmarker/cmdata.h"

#include "classmarker/ks3instance.h"
#include "engine/kvalloc.h"
#include "engine/report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

uint32_t nbrclasses = 0;
uint32_t att2class[MAXMEASURES];
classtype theclasses[MAXCLASSES];
genestattype* statdata = nullptr;
float* sampledata = nullptr;
markertype* markers = nullptr;
uint32_t nbrmarkers = 0;
markertype* markers2display = nullptr;
uint32_t nbrmarkers2display = 0;
uint32_t sample2display = NOSAMPLE;
double sqrtPiPow1 = 2.5066282746310002;
cmdtatype* instcmdta = nullptr;
cmdtatype TTauxdta;

// ---- Marker records ---------------------------------------------------------------

namespace {

// The target's copy of one vote array of the source.
void copyvotes(float*& target, const float* source)
{
    if (!source) {
        kv_free(target);
        target = nullptr;
        return;
    }
    // An array already present is reused without a size check, so nbrmeasures must still be what
    // it was when the array was made.
    if (!target)
        target = kv_alloc_array<float>(nbrmeasures);
    // When the allocation fails the target stays null and the rest of the marker is still copied,
    // so users of a copy must test its vote arrays.
    if (target)
        memcpy(target, source, sizeof(float) * nbrmeasures);
}

} // namespace

markertype::~markertype()
{
    // The arrays go back through kv_free, so whatever is stored in these fields has to come from
    // the matching allocator and belong to this marker alone.
    kv_free(forvotes);
    kv_free(againstvotes);
    kv_free(extravotes);
}

// The field initialisers null the vote arrays before the assignment runs, so it allocates new ones
// instead of writing through stray pointers.
markertype::markertype(const markertype& source)
{
    *this = source;
}

markertype& markertype::operator=(const markertype& source)
{
    if (&source == this)
        return *this;
    // The record is copied field by field because a plain struct copy would share the vote arrays
    // and free them twice. A field added to markertype must be added here as well.
    float* f = forvotes;
    float* a = againstvotes;
    float* e = extravotes;
    // Every field but the arrays, then the arrays into the target's own.
    thegene = source.thegene;
    memcpy(classes, source.classes, sizeof classes);
    signoise = source.signoise;
    nin = source.nin, nout = source.nout;
    sumin = source.sumin, sumout = source.sumout;
    sumsqin = source.sumsqin, sumsqout = source.sumsqout;
    meanin = source.meanin, meanout = source.meanout;
    varin = source.varin, varout = source.varout;
    gaussnormin = source.gaussnormin, gaussnormout = source.gaussnormout;
    votesa = source.votesa, votesb = source.votesb;
    goodvotes = source.goodvotes;
    separator = source.separator;
    disabled = source.disabled;
    negative = source.negative;
    copyvotes(f, source.forvotes);
    copyvotes(a, source.againstvotes);
    copyvotes(e, source.extravotes);
    forvotes = f, againstvotes = a, extravotes = e;
    return *this;
}

void freemarkers(markertype*& list, uint32_t& count)
{
    // The array delete runs each marker's destructor, which releases its votes. A null list is
    // accepted, so a second call is harmless.
    delete[] list;
    list = nullptr;
    count = 0;
}

// ---- Working matrix -----------------------------------------------------------------

cmdtatype::~cmdtatype()
{
    clear();
}

void cmdtatype::clear()
{
    freeshape(genes, basevals, workvals);
    free(auxbuf);
    auxbuf = nullptr;
    nbrgenes = capgenes = nbrmeas = 0;
}

int cmdtatype::allocshape(uint32_t meas, uint32_t cap, uint32_t*& g, float**& base, float**& work)
{
    // Nulled first, so that after a failure freeshape can tell which tables were never made.
    g = nullptr, base = work = nullptr;
    // Each table's values are one block; row m starts at m x cap.
    int failed = 0;
    if (!(g = kv_alloc_array<uint32_t>(size_t(cap) + 1)))
        failed = 1;
    else if (!(base = kv_alloc_array<float*>(meas)))
        failed = 2;
    else if (!(work = kv_alloc_array<float*>(meas)))
        failed = 3;
    else if (!(base[0] = static_cast<float*>(kv_calloc(size_t(meas) * cap + 1, sizeof(float)))))
        failed = 4;
    else if (!(work[0] = static_cast<float*>(kv_calloc(size_t(meas) * cap + 1, sizeof(float)))))
        failed = 5;
    if (failed) {
        freeshape(g, base, work);
        return failed;
    }
    // Only row 0 owns memory; the other rows point into its block. With cap 5, row 2 starts at
    // value 10.
    for (uint32_t m = 1; m < meas; ++m) {
        base[m] = base[0] + size_t(m) * cap;
        work[m] = work[0] + size_t(m) * cap;
    }
    return 0;
}

void cmdtatype::freeshape(uint32_t*& g, float**& base, float**& work)
{
    // The value block is reachable only through row 0, so it has to go before the table that holds
    // that pointer.
    if (base)
        kv_free(base[0]);
    if (work)
        kv_free(work[0]);
    kv_free(base);
    kv_free(work);
    kv_free(g);
    g = nullptr, base = work = nullptr;
}

int cmdtatype::getdata(ks3instance* inst)
{
    // A null instance counts as zero genes, which empties the matrix and returns 0.
    return getdata(inst ? inst->NBROBJ : 0);
}

int cmdtatype::getdata(uint32_t count)
{
    // The old contents go first, so a failed fill leaves the matrix empty, whereas assignment and
    // keepobjs keep the old rows on failure.
    clear();
    if (count == 0 || nbrmeasures == 0 || count > MAXOBJDATA || !objdata)
        return 0;
    if (allocshape(nbrmeasures, count, genes, basevals, workvals))
        return 0;
    capgenes = nbrgenes = count;
    nbrmeas = nbrmeasures;
    for (uint32_t g = 0; g < count; ++g)
        genes[g] = g;
    // The terminator uses the extra slot that allocshape adds to the gene list.
    genes[count] = NOROW;
    // A few genes at a time, so that both the genes' values and the rows
    // they go to stay in the cache.
    constexpr uint32_t tile = 64;
    // 150 genes are taken as tiles of 64, 64 and 22. A null pointer in v marks a rejected gene or
    // one without values; its row is still made, so row and gene numbers are equal after a fill.
    const float* v[tile];
    for (uint32_t g0 = 0; g0 < count; g0 += tile) {
        const uint32_t n = std::min(tile, count - g0);
        for (uint32_t k = 0; k < n; ++k)
            v[k] = cmgeneaccepted(g0 + k) ? cmgenevalues(g0 + k) : nullptr;
        for (uint32_t m = 0; m < nbrmeas; ++m)
            for (uint32_t k = 0; k < n; ++k)
                basevals[m][g0 + k] = workvals[m][g0 + k] = v[k] ? v[k][m] : MISSINGVALUE;
    }
    modified = 0;
    return 1;
}

cmdtatype& cmdtatype::operator=(const cmdtatype& source)
{
    if (&source == this)
        return *this;
    if (source.nbrgenes == 0 || source.nbrmeas == 0 || !source.genes) {
        message(0, "Invalid cmdtatype assignment (%u).", 0u);
        return *this;
    }
    // A short capacity or another measure count needs rows of the source's shape.
    if (capgenes < source.nbrgenes || nbrmeas != source.nbrmeas || !genes) {
        uint32_t* g;
        float** base;
        float** work;
        // Short memory, noted by the allocator: the target keeps what it held.
        if (allocshape(source.nbrmeas, source.nbrgenes, g, base, work)) {
            message(0, "Can't allocate the class-marker data.");
            return *this;
        }
        // The old rows are released only once the new ones exist.
        freeshape(genes, basevals, workvals);
        genes = g, basevals = base, workvals = work;
        capgenes = source.nbrgenes;
        nbrmeas = source.nbrmeas;
    }
    nbrgenes = source.nbrgenes;
    // Copied row by row because the spacing may differ: a matrix made for 100 genes keeps rows 100
    // apart when it takes over 60.
    for (uint32_t m = 0; m < nbrmeas; ++m) {
        memcpy(basevals[m], source.basevals[m], sizeof(float) * nbrgenes);
        memcpy(workvals[m], source.workvals[m], sizeof(float) * nbrgenes);
    }
    memcpy(genes, source.genes, sizeof(uint32_t) * nbrgenes);
    genes[nbrgenes] = NOROW;
    modified = source.modified;
    return *this;
}

// The mask is indexed by row, not by gene number, and needs nbrgenes bytes; the two differ once
// keepobjs has dropped rows.
int cmdtatype::normalize(const char* genemask)
{
    if (!genemask) {
        message(0, "No mask in normalize.");
        return 0;
    }
    for (uint32_t m = 0; m < nbrmeas; ++m) {
        // Reading the base values makes a second call start afresh instead of rescaling scaled
        // values. A column of 1 and 3 has mean 2 and norm 1.414, giving -0.707 and 0.707.
        const float* b = basevals[m];
        float* w = workvals[m];
        double sum = 0.0;
        uint32_t count = 0;
        for (uint32_t r = 0; r < nbrgenes; ++r)
            if (genemask[r] && b[r] != MISSINGVALUE) {
                sum += b[r];
                ++count;
            }
        // A column without a selected value stays missing; one without
        // spread keeps its centred values (0).
        const double mean = count ? sum / count : 0.0;
        double norm = 0.0;
        for (uint32_t r = 0; r < nbrgenes; ++r) {
            if (!genemask[r])
                continue;
            if (b[r] == MISSINGVALUE) {
                w[r] = MISSINGVALUE;
                continue;
            }
            const double d = double(b[r]) - mean;
            w[r] = float(d);
            norm += d * d;
        }
        norm = std::sqrt(norm);
        // The deviation is computed again in double rather than taken from w, which has already
        // been rounded to float.
        if (norm > 0.0)
            for (uint32_t r = 0; r < nbrgenes; ++r)
                if (genemask[r] && b[r] != MISSINGVALUE)
                    w[r] = float((double(b[r]) - mean) / norm);
    }
    modified = 1;
    return 1;
}

int cmdtatype::keepobjs(const uint32_t* genelist, uint32_t count)
{
    return keepobjs(*this, genelist, count);
}

int cmdtatype::keepobjs(const cmdtatype& from, const uint32_t* genelist, uint32_t count)
{
    // Which row each list entry takes (the list and the rows both ascend).
    uint32_t* pick = count ? kv_alloc_array<uint32_t>(count) : nullptr;
    if (count && !pick) {
        message(0, "Can't allocate %u rows.", count);
        return 0;
    }
    uint32_t kept = 0, r = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // r stays on a matched row, so a repeated gene finds it again. With rows for genes 2, 5, 9
        // and the list 5, 5, 7, rows 1 and 1 are picked and 7 is dropped. A gene listed after a
        // larger one can be missed, since r never moves back.
        while (r < from.nbrgenes && from.genes[r] < genelist[i])
            ++r;
        if (r < from.nbrgenes && from.genes[r] == genelist[i])
            pick[kept++] = r;
    }
    // An empty list also ends here, with pick still null.
    if (kept == 0) {
        kv_free(pick);
        message(0, "Emptied cmdta.");
        return 0;
    }
    // The reduced rows are built aside, because the source may be this very matrix.
    uint32_t* g;
    float** base;
    float** work;
    if (allocshape(from.nbrmeas, kept, g, base, work)) {
        kv_free(pick);
        message(0, "Can't allocate %u rows.", kept);
        return 0;
    }
    for (uint32_t m = 0; m < from.nbrmeas; ++m)
        for (uint32_t k = 0; k < kept; ++k) {
            base[m][k] = from.basevals[m][pick[k]];
            work[m][k] = from.workvals[m][pick[k]];
        }
    for (uint32_t k = 0; k < kept; ++k)
        g[k] = from.genes[pick[k]];
    g[kept] = NOROW;
    kv_free(pick);
    nbrmeas = from.nbrmeas;
    // Nothing may be read from the source after this point, as these may be its own tables.
    freeshape(genes, basevals, workvals);
    genes = g, basevals = base, workvals = work;
    nbrgenes = capgenes = kept;
    modified = 1;
    return 1;
}

// Finds the first row whose gene is not below the one sought, so among copies the first is
// returned: for rows 2, 5, 5, 9, gene 5 gives row 1.
uint32_t cmdtatype::findrow(uint32_t gene) const
{
    uint32_t lo = 0, hi = nbrgenes;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (genes[mid] < gene)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < nbrgenes && genes[lo] == gene ? lo : NOROW;
}

const float* cmdtatype::getgenedata(uint32_t gene, uint32_t row)
{
    // A gene's values lie one per measure row, so they are gathered here into one run. The buffer
    // holds 512 values, and n keeps the copy within it.
    thread_local float buffer[512];
    if (row == NOROW)
        row = findrow(gene);
    // A failed search is caught here too, since NOROW is larger than any row count. When a row is
    // passed in, the gene argument is not looked at.
    if (row >= nbrgenes)
        return nullptr;
    const uint32_t n = nbrmeas < 512 ? nbrmeas : 512;
    for (uint32_t m = 0; m < n; ++m)
        buffer[m] = workvals[m][row];
    return buffer;
}

// ---- The loaded data set ------------------------------------------------------------

const float* cmgenevalues(uint32_t gene)
{
    // The filter is not consulted here, which is why getdata asks cmgeneaccepted first.
    return objdata && gene < MAXOBJDATA && objdata[gene] ? objdata[gene]->cmcolumndata : nullptr;
}

bool cmgeneaccepted(uint32_t gene)
{
    return objdata && gene < MAXOBJDATA && objdata[gene] && objdata[gene]->filterreason == 0;
}

void freeclasstables()
{
    // Every slot is visited, not just the first nbrclasses, so no name is left behind whatever the
    // count says.
    for (classtype& c : theclasses) {
        free(c.name);
        c.name = nullptr;
        c.nbrsamples = 0;
    }
    free(statdata);
    statdata = nullptr;
    free(sampledata);
    sampledata = nullptr;
    // The count is also the stride of genestats, so it is reset together with the table it
    // indexes.
    nbrclasses = 0;
}

// ---- Comparators ----------------------------------------------------------------------

int ooodtype_valdn(const void* a, const void* b)
{
    const double x = static_cast<const ooodtype*>(a)->val, y = static_cast<const ooodtype*>(b)->val;
    // Equal scores compare as 0, and qsort promises no order among those.
    return x > y ? -1 : x < y ? 1 : 0;
}

int markertype_thegeneup(const void* a, const void* b)
{
    const uint32_t x = static_cast<const markertype*>(a)->thegene, y = static_cast<const markertype*>(b)->thegene;
    // Compared rather than subtracted, because an unsigned difference wraps: 1 - 2 would come out
    // as 4294967295.
    return x < y ? -1 : x > y ? 1 : 0;
}

int objstr_strup(const void* a, const void* b)
{
    const char* x = static_cast<const objstr*>(a)->str;
    const char* y = static_cast<const objstr*>(b)->str;
    // A missing text sorts as an empty one, since strcmp must not be given null.
    return strcmp(x ? x : "", y ? y : "");
}

namespace {

int valdnobjup(double x, double y, uint32_t ox, uint32_t oy)
{
    if (x != y)
        return x > y ? -1 : 1;
    // The object number settles ties, so the result does not depend on how qsort treats equals:
    // values 2, 2, 5 for objects 7, 3, 9 come out as 9, 3, 7.
    return ox < oy ? -1 : ox > oy ? 1 : 0;
}

} // namespace

int objfitvaltype_valdnobjup(const void* a, const void* b)
{
    const auto* x = static_cast<const objfitvaltype*>(a);
    const auto* y = static_cast<const objfitvaltype*>(b);
    return valdnobjup(x->value, y->value, x->obj, y->obj);
}

int objcl2valtype_valdnobjup(const void* a, const void* b)
{
    const auto* x = static_cast<const objcl2valtype*>(a);
    const auto* y = static_cast<const objcl2valtype*>(b);
    return valdnobjup(x->val, y->val, x->obj, y->obj);
}

int objcl2valtype_c2upvaldnobjup(const void* a, const void* b)
{
    const auto* x = static_cast<const objcl2valtype*>(a);
    const auto* y = static_cast<const objcl2valtype*>(b);
    // The cl2 groups ascend, and only within a group do the values descend.
    if (x->cl2 != y->cl2)
        return x->cl2 < y->cl2 ? -1 : 1;
    return valdnobjup(x->val, y->val, x->obj, y->obj);
}
