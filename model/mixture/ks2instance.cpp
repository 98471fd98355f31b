// The Gaussian-mixture instance: construction, its parameters, the
// preparation of the mixture's profiles and constants, the noise density,
// the population from a project and the thread records.
#include "model/mixture/ks2instance.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/distance/g2obuff.h"
#include "model/mixture/ks2density.h"
#include "model/mixture/ks2model.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

namespace {

constexpr uint32_t LOGREPORT = 0x1FF0000;
constexpr unsigned SPHERETRIALS = 1000000;
constexpr unsigned SPHEREATTEMPTS = 11;
constexpr long SPHERESEED = 160705;

template <typename T>
void release(T*& p)
{
    kv_free(p);
    p = nullptr;
}

// A fresh array of D floats for a gene (the previous one released); a
// failure is noted as memory running out.
float* renew(float*& p, uint32_t d)
{
    // The old array goes first, so its values are lost even if the new allocation fails; p is then
    // null.
    kv_free(p);
    p = kv_alloc_array<float>(d);
    return p;
}

double secondssince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// ---- Construction and destruction ------------------------------------------

ks2instance::ks2instance()
{
    paramdefs = ks2paramdef;
    static const struct {
        char window;
        const char* title;
    } titles[] = {{0, "Main graphic window"}, {1, "Closest Clusters"}, {2, "Raw Data"},
                  {3, "Progress"},            {4, "Classifications compare"}, {9, "Search"},
                  {5, "Experiment tree"},     {7, "Project Notes"},           {8, "Information"},
                  {6, "Log Window"},          {5, "Experiment tree"},         {7, "Project Notes"}};
    for (const auto& t : titles)
        setwintitle(t.window, t.title);
    noisepmultiple = 1.0;
}

ks2instance::~ks2instance()
{
    // Set before freeinstance, which then leaves out the base class's part; the base destructor
    // does that afterwards.
    beingdestroyed = 1;
    freeinstance();
    // The clustering instance's destructor releases the rest.
}

instance* ks2instance::newone()
{
    ks2instance* c = new ks2instance;
    c->size = sizeof(ks2instance);
    return c;
}

void ks2instance::cleanit()
{
    delete this;
}

instance* newks2instance()
{
    ks2instance* c = new ks2instance;
    c->size = sizeof(ks2instance);
    return c;
}

void ks2instance::freeinstance()
{
    if (!beingdestroyed)
        chipinstance::freeinstance();
    release(objnoisep);
    // The column copy is dropped before the table it was made from is released.
    setauxcolumns(nullptr, 0);
    release(instauxdata);
}

bool ks2instance::docreatetrace()
{
    // A trace is made under the distance criterion and the fast mixture, not for class markers or
    // the standard fitting.
    if (classmarker)
        return false;
    if (!instgmixcost)
        return true;
    return instgmixfast != 0;
}

signed char ks2instance::fillpopulation(population* pop, const char* name)
{
    if (classmarker)
        return -1;
    // Without a project the distance criterion fills the population as the
    // clustering instance does (by initialisation); the mixture counts it filled.
    if (ksgpath.empty())
        return instgmixcost ? 1 : -1;
    return chipinstance::fillpopulation(pop, name);
}

// ---- Parameters ------------------------------------------------------------------

const char* ks2instance::ParamFullCheck(char context)
{
    return ks2paramfullcheck(*this, context);
}

char ks2instance::loadsaveparams(char flag)
{
    return ks2loadsaveparams(*this, flag);
}

void ks2instance::paramdescription()
{
    ks2paramdescription();
}

void ks2instance::setdisttypeparams(unsigned t)
{
    ks2setdisttypeparams(*this, t);
}

void ks2instance::setparamvalue(unsigned number, const char* text)
{
    // The base class stores the value first; what follows only adds the effect of parameter 17.
    chipcore::setparamvalue(number, text);
    if (number != 17 || !text)
        return;
    // A parameter file that names the criterion selects it; the distance
    // type is applied again under it. The default row (not in the file)
    // leaves the criterion chosen elsewhere as it is.
    bool fromfile = false;
    // The definitions end at a negative number. The found mark of row 17 tells whether the text
    // came from a file.
    for (const paramdefstr* d = paramdefs; d->number >= 0; ++d)
        if (d->number == 17)
            fromfile = d->found != 0;
    if (!fromfile)
        return;
    for (unsigned char i = 0; grptypenames[i]; ++i)
        if (!strcmp(grptypenames[i], text)) {
            // The criterion must be set before setdisttypeparams runs, as the distance type is to
            // be applied under the new one. A text that matches no name changes nothing here.
            clusteringtype = i;
            setdisttypeparams(disttype);
            return;
        }
}

char ks2instance::saveparamfilecore(BHString& out)
{
    if (!chipcore::saveparamfilecore(out))
        return 0;
    // The criterion is written for type 1 alone; other types and class markers leave a file
    // without this entry, which still counts as success.
    if (clusteringtype != 1 || classmarker)
        return 1;
    return out.appendf(";Group assignment criterion\nPARgrptype %s\n", grptypenames[1]) ? 1 : 0;
}

void ks2instance::restorenoisedensities()
{
    // Takes back the values recorded at the end of prepareinstance, so it has meaning only after a
    // completed preparation.
    noisep = orgnoisep;
    singletonp = orgsingletonp;
}

void ks2instance::setminmaxvals(const float* minima, const float* maxima, float* ranges, char flag)
{
    ks2setminmaxvals(minima, maxima, ranges, flag);
}

// ---- Preparation -----------------------------------------------------------------

void ks2instance::prepareinstance(population* pop, char reloading)
{
    // Cleared here because both the base preparation and the steps below report refusal through
    // this flag, and a refusal from an earlier run must not persist.
    preparationrefused = false;
    obsoletecodeshown = false;
    chipindi::maxnbrkmgroups = 256;
    if (!instgmixcost || !instgmixfast) {
        MINEMVARIANCE = 1e-05;
        G2Odobuffersingletons = 0;
    } else {
        // The variance floor has to be settled before makeauxdata, which builds the determinant
        // limits from it.
        MINEMVARIANCE = sum1norm ? 0.01 : 1e-05;
        G2Odobuffersingletons = 1;
    }
    // The standard fitting keeps no trace of visited solutions. The trace is
    // made (or not) when the population is loaded: the switch here only
    // ever turns it off, it never claims a trace that does not exist.
    if (pop && instgmixcost && !instgmixfast && !classmarker) {
        cwritef(loglevel::note, "Usetrace %u -> 0.\n", pop->traceon ? 1u : 0u);
        pop->traceon = false;
    }

    // The base preparation comes first: the steps below rely on the gene data and on the number of
    // measures.
    chipinstance::prepareinstance(pop, reloading);
    if (preparationrefused)
        return;

    const uint32_t d = nbrmeasures;
    log2PiPowD = double(d) * std::log(2.0 * std::numbers::pi);
    // The constant part of a Gaussian's log normaliser, (D/2) log(2 pi). For D = 2 it is about
    // 1.838, and sqrtPiPowD is about 6.283.
    logsqrtPiPowD = 0.5 * double(d) * std::log(2.0 * std::numbers::pi);
    sqrtPiPowD = std::exp(logsqrtPiPowD);
    // Reset on each preparation, since makeauxdata replaces it only for data that are neither
    // arc-sine transformed nor sum1norm.
    scalefactor = 1.0;

    // Must precede makeauxdata, which takes the ranges from the arc-sine values when they are in
    // use.
    if (!makeasindata()) {
        preparationrefused = true;
        return;
    }
    if (!classmarker && instgmixcost && !makeauxdata()) {
        preparationrefused = true;
        return;
    }
    // The class markers fit no mixture: a switch a mixture opened earlier
    // left on is no noise density of theirs.
    if (noisetype && !classmarker)
        noisedensity();
    // The working densities and their kept copies start equal; restorenoisedensities returns to
    // the copies after a change.
    singletonp = orgnoisep = orgsingletonp = noisep;
    PRTALLGENS = 1;
}

bool ks2instance::makeasindata()
{
    const uint32_t genes = NBROBJ, d = nbrmeasures;
    const bool asin = !classmarker && instgmixasin;
    for (uint32_t o = 0; o < genes; ++o) {
        genexptype* g = objdata[o];
        if (!asin || !g->data)
            continue;
        if (!renew(g->asindata, d)) {
            message(0, "Can't alloc instauxdata.\n");
            return false;
        }
        for (uint32_t j = 0; j < d; ++j) {
            const float v = g->data[j];
            // Rounding can take a unit-length component a hair beyond 1.
            const double c = v > 1.0f ? 1.0 : v < -1.0f ? -1.0 : double(v);
            // The missing marker is tested on the raw value, because c has already been clamped to
            // the range of the arc sine.
            g->asindata[j] = v == MISSINGVALUE ? MISSINGVALUE : float(std::asin(c));
        }
    }
    if (instwrkdata && instwrkdata4mean) {
        for (uint32_t o = 0; o < genes; ++o) {
            genexptype* g = objdata[o];
            // The two tables differ on purpose under the arc-sine option: the work rows hold
            // angles, while the rows for the means stay in the original coordinates. Without the
            // option both point to the same data.
            instwrkdata[o] = asin && g->asindata ? g->asindata : g->data;
            instwrkdata4mean[o] = g->data;
        }
        // The work rows now point to other arrays, so the column form has to be brought into line
        // with them.
        if (asin)
            refreshworkcolumns(genes);
    }
    return true;
}

bool ks2instance::makeauxdata()
{
    const uint32_t genes = NBROBJ, d = nbrmeasures;
    for (uint32_t j = 0; j < d; ++j) {
        // The extremes start at the opposite ends, so that the first known value replaces both. A
        // minimum still at MISSINGVALUE after the loop shows that the column has no value at all.
        minvals[j] = MISSINGVALUE;
        maxvals[j] = -MISSINGVALUE;
    }
    for (uint32_t o = 0; o < genes; ++o) {
        genexptype* g = objdata[o];
        if (!renew(g->auxdata, d)) {
            message(0, "Can't alloc instauxdata.\n");
            return false;
        }
        // The ranges are taken from the same form of the data that the model will use; a gene
        // without that form is passed over.
        const float* v = instgmixasin ? g->asindata : sum1norm ? g->origdata : g->data;
        for (uint32_t j = 0; v && j < d; ++j) {
            if (v[j] == MISSINGVALUE)
                continue;
            minvals[j] = v[j] < minvals[j] ? v[j] : minvals[j];
            maxvals[j] = v[j] > maxvals[j] ? v[j] : maxvals[j];
        }
    }
    for (uint32_t j = 0; j < d; ++j) {
        const char* name = attribname[j] ? attribname[j] : "";
        if (minvals[j] == MISSINGVALUE) {
            message(0, "No data for attribute %s,\ncannot continue.", name);
            return false;
        }
        // The range is a divisor below and its logarithm enters the determinant limit, so a
        // constant column must stop the preparation.
        if (double(maxvals[j]) - double(minvals[j]) < 1e-10) {
            message(0, "Attribute %s is (nearly) constant:\nmin=%f, max=%f,\ncannot continue.", name,
                    double(minvals[j]), double(maxvals[j]));
            return false;
        }
    }
    setminmaxvals(minvals, maxvals, maxminvaldiffs, 0);

    const float pi = float(std::numbers::pi);
    for (uint32_t o = 0; o < genes; ++o) {
        genexptype* g = objdata[o];
        float* a = g->auxdata;
        const float* v = g->data;
        // A gene without data still gets a full row of missing markers, so readers of the table
        // need no null test.
        if (!v) {
            for (uint32_t j = 0; j < d; ++j)
                a[j] = MISSINGVALUE;
            continue;
        }
        if (!NORMALIZEDATA) {
            // Without normalisation a value is only divided by its range, and sum1norm data are
            // taken unchanged.
            for (uint32_t j = 0; j < d; ++j)
                a[j] = v[j] == MISSINGVALUE || sum1norm ? v[j] : v[j] / maxminvaldiffs[j];
            continue;
        }
        // Uses the angles if the gene has them, matching the minima and ranges computed from
        // angles above.
        const float* s = g->asindata ? g->asindata : v;
        float q = 0.0f;
        for (uint32_t j = 0; j < d; ++j) {
            if (s[j] == MISSINGVALUE) {
                a[j] = MISSINGVALUE;
                continue;
            }
            // Maps the range of the measure onto -pi/2 to pi/2 and takes the sine. A value a
            // quarter of the way up gives 0.25, then -0.25, then -pi/4, and ends as about -0.707;
            // the middle of the range becomes 0.
            float t = s[j] - minvals[j];
            t = t / maxminvaldiffs[j];
            t = t - 0.5f;
            t = pi * t;
            a[j] = std::sin(t);
            q += a[j] * a[j];
        }
        // A profile of length zero is left as it is rather than divided by 0.
        if (q > 0.0f) {
            // Missing coordinates add nothing to the length and keep their marker, so a profile
            // has length 1 over its known part.
            const float len = std::sqrt(q);
            for (uint32_t j = 0; j < d; ++j)
                if (a[j] != MISSINGVALUE)
                    a[j] /= len;
        }
    }

    if (!instgmixasin && !sum1norm) {
        double total = 0.0;
        for (uint32_t j = 0; j < d; ++j)
            total += double(maxminvaldiffs[j]);
        // Makes the average scaled range equal to 2. Ranges 4 and 2 add up to 6, so the factor is
        // 4/6, and the scaled ranges are about 2.67 and 1.33.
        scalefactor = 2.0 * double(d) / total;
    }
    // Must follow the choice of scalefactor. The factor 0.999 puts the limit slightly under the
    // product of the variance floors, so a cluster exactly at its floors does not fall below it.
    logmindetval = double(d) * std::log(0.999 * MINEMVARIANCE);
    mindetval = 1.0;
    for (uint32_t j = 0; j < d; ++j) {
        const double t = scalefactor * double(maxminvaldiffs[j]);
        // The product can underflow while the logarithm cannot: with a floor of 1e-05 and scaled
        // ranges of 1, 70 measures give about 1e-350, but a logarithm of only about -806.
        mindetval = mindetval * MINEMVARIANCE * 0.999 * t * t;
        logmindetval = logmindetval + 2.0 * std::log(t);
    }

    setauxcolumns(nullptr, 0);
    release(instauxdata);
    // The table holds pointers to rows owned by the genes. It has to be rebuilt because renew has
    // replaced those rows.
    instauxdata = kv_alloc_array<float*>(genes);
    if (!instauxdata) {
        message(0, "Can't alloc instauxdata.\n");
        return false;
    }
    for (uint32_t o = 0; o < genes; ++o)
        instauxdata[o] = objdata[o]->auxdata;
    // The starting k-means reads them column by column.
    setauxcolumns(instauxdata, genes);
    // The means may be kept over either table.
    setmeanscale(instwrkdata4mean, instauxdata, genes);
    return true;
}

double ks2instance::spheredensity()
{
    const uint32_t d = nbrmeasures;
    // The members hold ranges of the angles at this point, while the sampling needs ranges of the
    // plain data. They are saved here and put back before returning.
    float keptmin[MAXMEASURES], keptmax[MAXMEASURES], keptdiff[MAXMEASURES];
    memcpy(keptmin, minvals, sizeof keptmin);
    memcpy(keptmax, maxvals, sizeof keptmax);
    memcpy(keptdiff, maxminvaldiffs, sizeof keptdiff);
    const auto start = std::chrono::steady_clock::now();
    cwritef(LOGTEAL, "Sampling unit sphere...");

    for (uint32_t j = 0; j < d; ++j) {
        minvals[j] = MISSINGVALUE;
        maxvals[j] = -MISSINGVALUE;
    }
    for (uint32_t o = 0; o < NBROBJ; ++o) {
        const float* v = objdata[o]->data;
        for (uint32_t j = 0; v && j < d; ++j) {
            if (v[j] == MISSINGVALUE)
                continue;
            minvals[j] = v[j] < minvals[j] ? v[j] : minvals[j];
            maxvals[j] = v[j] > maxvals[j] ? v[j] : maxvals[j];
        }
    }
    setminmaxvals(minvals, maxvals, maxminvaldiffs, 1);

    // The sampling uses a fixed seed, so the same data give the same estimate. The value kept here
    // goes back to lsrand2 afterwards.
    const uint32_t kept = randseed2();
    lsrand2(SPHERESEED);
    double x[MAXMEASURES];
    unsigned hits = 0;
    for (unsigned trial = 0; trial < SPHERETRIALS; ++trial) {
        if (stoppending())
            break;
        double norm = 0.0;
        bool drawn = false;
        // A vector of almost no length has no direction, so it is drawn again, up to the attempt
        // limit; after that the trial is left without a hit.
        for (unsigned attempt = 0; attempt < SPHEREATTEMPTS && !drawn; ++attempt) {
            double mean = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                x[j] = double(rvrandom(Seed2, 1000000u));
                mean += x[j];
            }
            // With mean0norm the sample's own mean is taken off, so that its components sum to
            // zero like the data's; otherwise a fixed shift by half the draw limit lets components
            // take both signs.
            const double shift = mean0norm ? mean / double(d) : 500000.0;
            norm = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                x[j] -= shift;
                norm += x[j] * x[j];
            }
            norm = std::sqrt(norm);
            drawn = norm > 1e-08;
        }
        if (!drawn)
            continue;
        bool inside = true;
        for (uint32_t j = 0; j < d && inside; ++j) {
            // Dividing by the length puts the point on the unit sphere. It is a hit if each
            // component lies within the observed range of its measure.
            const double c = x[j] / norm;
            inside = c >= double(minvals[j]) && c <= double(maxvals[j]);
        }
        hits += inside;
    }
    lsrand2(long(kept));
    // The caller takes the reciprocal of the result, so at least one hit is assumed to keep it
    // from being zero.
    if (hits == 0)
        hits = 1;
    cwritef(LOGTEAL, "done (%u) [%.1f secs].\n", hits, secondssince(start));

    memcpy(minvals, keptmin, sizeof keptmin);
    memcpy(maxvals, keptmax, sizeof keptmax);
    memcpy(maxminvaldiffs, keptdiff, sizeof keptdiff);
    // The share of hits times half the sphere's surface: 250000 hits in 1000000 trials give one
    // eighth of the surface.
    return 0.5 * double(hits) * unitnspheresurface(d) / double(SPHERETRIALS);
}

void ks2instance::noisedensity()
{
    if (instgmixasin != mean1norm)
        cwritef(loglevel::warning, "Norm1 %d, Asin %d.\n", int(mean1norm), int(instgmixasin));
    // A density read from a project takes precedence over computing one; NOPROJECTDENSITY marks
    // that the project gave none.
    const bool fromproject = !ksgpath.empty() && noisepfromksg != NOPROJECTDENSITY;
    if (instgmixasin) {
        noisep = fromproject ? noisepfromksg : spheredensity();
    } else if (fromproject) {
        noisep = noisepfromksg;
    } else {
        // The volume of the box spanned by the data in scaled units. Ranges 4 and 2 at scale 2/3
        // give 2.667 x 1.333 = 3.556, which becomes a density of 0.28125 below.
        double volume = 1.0;
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            volume *= scalefactor * (double(maxvals[j]) - double(minvals[j]));
        noisep = volume;
    }
    // A density read from the project is already final: it is neither inverted nor multiplied by
    // noisepmultiple.
    if (fromproject) {
        cwritef(LOGREPORT, "Uniform noise density  = %g (Read)\n", noisep);
        return;
    }
    if (noisep >= 1e-05)
        cwritef(LOGREPORT, "Uniform noise density 1.0/%g =", noisep);
    else
        cwritef(LOGREPORT, "Uniform noise density 1.0/%.4g =", noisep);
    // Up to here noisep held a volume; from here on it is a density. The cut at 1e-300 keeps a
    // vanishing volume from giving infinity.
    noisep = noisep < 1e-300 ? 1e300 : 1.0 / noisep;
    cwritef(LOGREPORT, " %g, scalefactor %f.\n", noisep, scalefactor);
    if (noisepmultiple != 1.0) {
        noisep *= noisepmultiple;
        cwritef(loglevel::warning, "Uniform noise density multiplied by %f, yielding %f.\n", noisepmultiple, noisep);
    }
}

// ---- Thread records ------------------------------------------------------------

bool ks2instance::newthreaddata(threaddatatype** out)
{
    // Allocation failure is reported through the return value, not by an exception, and out then
    // receives null.
    ks2threaddata* td = new (std::nothrow) ks2threaddata;
    if (out)
        *out = td;
    if (!td)
        return false;
    td->ownerID = 0xFFFFFFFFu;
    return true;
}

void ks2instance::deletethreaddata(threaddatatype* td)
{
    delete td;
}

bool ks2instance::allocthreaddata(threaddatatype* base)
{
    // The base part is allocated first, and freethreaddata releases in the opposite order.
    if (!chipinstance::allocthreaddata(base))
        return false;
    // A record of another type has no place for the mixture's vectors and needs nothing more.
    ks2threaddata* td = dynamic_cast<ks2threaddata*>(base);
    if (!td)
        return true;
    // Nulled before the early return, so that freethreaddata finds no vectors to release under the
    // distance criterion.
    td->clusterprobs = nullptr;
    if (!instgmixcost)
        return true;
    const uint32_t n = NBROBJ;
    // Zeroed blocks: the pages of the vectors a run never lends stay untouched.
    td->clusterprobs = kv_alloc_array<double*>(NBRCLUSTERPROBS);
    if (!td->clusterprobs)
        return false;
    // Set before the vectors are made: if one of them fails, freethreaddata goes over the whole
    // table and finds null in the entries not yet filled.
    td->nbrclusterprobs = NBRCLUSTERPROBS;
    for (uint32_t i = 0; i < NBRCLUSTERPROBS; ++i)
        if (!(td->clusterprobs[i] = kv_alloc_array<double>(n)))
            return false;
    // One entry per gene, like each of the vectors above.
    td->auxprobs = kv_alloc_array<double>(n);
    return td->auxprobs != nullptr;
}

void ks2instance::freethreaddata(threaddatatype* base)
{
    if (ks2threaddata* td = dynamic_cast<ks2threaddata*>(base)) {
        release(td->auxprobs);
        if (td->clusterprobs)
            for (uint32_t i = 0; i < td->nbrclusterprobs; ++i)
                release(td->clusterprobs[i]);
        // The table goes after its vectors, since it holds the only pointers to them used here.
        release(td->clusterprobs);
        td->nbrclusterprobs = 0;
    }
    chipinstance::freethreaddata(base);
}
