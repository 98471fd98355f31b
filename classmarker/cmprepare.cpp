// The class-marker mode's data: the gene filter, the standardised columns,
// the classes taken from the experiment names and the per-class sums.
#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/cmrun.h"
#include "classmarker/cmwindow.h"

#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/shellhost.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

uint8_t maybeused[MAXMEASURES];

namespace {

void freecmarrays(genexptype* g)
{
    free(g->cmcolumndata);
    free(g->cmrowdata);
    g->cmcolumndata = g->cmrowdata = nullptr;
}

// The settings and readings a filter pass depends on, folded into one
// number (never 0); 0 when a gene lacks the rows a pass makes.
uint64_t filterinputs(uint32_t genes, uint32_t measures)
{
    uint64_t h = 0xcbf29ce484222325u;
    const auto fold = [&h](uint64_t x) { h = (h ^ x) * 0x100000001b3u; };
    const auto bits = [](float x) {
        uint32_t u;
        memcpy(&u, &x, sizeof u);
        return u;
    };
    fold(genes), fold(measures), fold(cmlogfirst), fold(cmallownas), fold(pearsonview);
    fold(bits(valfloor)), fold(bits(valceiling)), fold(bits(valmindiff)), fold(bits(valminratio));
    for (uint32_t o = 0; o < genes; ++o) {
        const genexptype* g = objdata[o];
        if (!g || !g->origdata || !g->cmcolumndata || !g->cmrowdata)
            return 0;
        const float* v = g->origdata;
        uint32_t m = 0;
        for (; m + 2 <= measures; m += 2) {
            uint64_t pair;
            memcpy(&pair, v + m, sizeof pair);
            fold(pair);
        }
        if (m < measures)
            fold(bits(v[m]));
    }
    return h ? h : 1;
}

// The samples a pass left unusable (maybeused 0), in the words of what left
// them so: no variance, too little for the fixed cut-off, or no value; the
// message's two lines.
std::string unusabletext(const ks3instance& inst, uint32_t nm)
{
    std::vector<uint32_t> samples;
    for (uint32_t m = 0; m < nm; ++m)
        if (!maybeused[m])
            samples.push_back(m);
    const ks3instance::flatsamples flat = inst.flatcauses(samples);
    uint32_t count[3] = {};  // null variance, the cut-off, no value
    for (const cmflat c : flat.cause)
        ++count[c == cmflat::cutoff ? 1 : c == cmflat::novalue ? 2 : 0];
    const auto who = [nm](uint32_t n, const char* one, const char* many) {
        return n == 1 ? std::string("1 sample ") + one : (n == nm ? "All " : "") + std::to_string(n) + " samples " + many;
    };
    std::vector<std::string> parts;
    if (count[0])
        parts.push_back(who(count[0], "has null variance", "have null variance"));
    if (count[1])
        parts.push_back(who(count[1], "varies", "vary") +
                        kv_format(" too little for the fixed variance cut-off of %g", CMLEASTVARIANCE));
    if (count[2])
        parts.push_back(who(count[2], "has no value", "have no value"));
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text + "\nand will be excluded from analysis.";
}

// `unusable` of the `nm` samples left without variance.
void reportpass(const ks3instance& inst, uint32_t accepted, uint32_t unusable, uint32_t nm, bool held)
{
    if (held)
        return;
    cwritef(LOGEMPHASIS, "%u valid genes found.\n", accepted);
    cwritef(LOGEMPHASIS, "Normalizing columns...");
    cwritef(LOGEMPHASIS, "done.\n");
    if (unusable) {
        const std::string text = unusabletext(inst, nm);
        message(0, "%s", text.c_str());
        std::string line = text;
        line[line.find('\n')] = ' ';
        cwritef(loglevel::warning, "%s\n", line.c_str());
    }
    if (pearsonview)
        cwritef(LOGEMPHASIS, "Normalizing rows for viewing...");
}

// Why a filter with these settings rejects a gene of these readings (0: kept;
// 3 a missing reading where none is allowed), the readings clipped to the
// floor and the ceiling.
int rejection(const float* v, uint32_t nm, const cmfilter& f)
{
    const float F = f.lowest(), C = f.ceiling;
    uint32_t replaced = 0;
    float lo = 3.4e38f, hi = -3.4e38f;
    for (uint32_t m = 0; m < nm; ++m) {
        float x = v[m];
        if (x == MISSINGVALUE) {
            // A missing reading is no reading: it is neither replaced nor counted.
            if (!f.allownas)
                return 3;
            continue;
        }
        if (x < F)
            x = F, ++replaced;
        else if (x > C)
            x = C, ++replaced;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return cmrejectionof(lo, hi, replaced, nm, f);
}

// Why the filter rejects the gene (filterreason, 0 kept); false when a
// missing reading ends the judgement (a data set that allows none), the gene
// then left as it is.
bool judgegene(genexptype* g, uint32_t nm, const cmfilter& f)
{
    g->filterreason = int8_t(rejection(g->origdata, nm, f));
    return g->filterreason != 3;
}

// The gene's working rows, fresh; false when memory runs out.
bool newcmarrays(genexptype* g, uint32_t nm)
{
    freecmarrays(g);
    g->cmcolumndata = static_cast<float*>(kv_malloc(sizeof(float) * (nm ? nm : 1)));
    g->cmrowdata = static_cast<float*>(kv_malloc(sizeof(float) * (nm ? nm : 1)));
    if (!g->cmcolumndata || !g->cmrowdata) {
        freecmarrays(g);
        message(0, "Out of memory.");
        return false;
    }
    // Readers skip a rejected gene; its values are missing all the same.
    if (g->filterreason != 0)
        for (uint32_t m = 0; m < nm; ++m)
            g->cmcolumndata[m] = g->cmrowdata[m] = MISSINGVALUE;
    return true;
}

// No gene passed: the way to change the filter, where the user is.
void warnnogenepassed(const ks3instance& inst)
{
    if (cmwindow().filtershown())
        // The user is changing the filter already: the way out is right there.
        message("Interface/CMFilter.htm",
                "Warning: No genes passed the filter.\nClick Threshold Max, Threshold Min, Min Fold Change or\n"
                "Min Absolute Change in this Filter view to change them\n(for values that are logarithms "
                "already: untick Use Log).");
    else if (cmwindow().hasfilterview())
        // The window's Filter view changes them directly.
        message("Interface/CMFilter.htm",
                "Warning: No genes passed the filter.\nPress Filter in the Master's header, then click "
                "Threshold Max,\nThreshold Min, Min Fold Change or Min Absolute Change\nto change them (for "
                "values that are logarithms\nalready: untick Use Log).");
    else
        // The command line: the filter's lines of the parameter file.
        message("HowTo/HowToRunClassMarkers.htm",
                "Warning: No genes passed the filter.\nIts thresholds are the lines PARcmlogfirst, PARvalceiling, "
                "PARvalfloor,\nPARvalmindiff and PARvalminratio of the parameter file\n%s.\nEdit them (for "
                "values that are logarithms already:\nPARcmlogfirst No) and open the data again.",
                inst.paramfilepath().c_str());
}

// The sums of a column's values, and from them its scale.
struct columnsums {
    std::vector<double> sum, sumsq;
    std::vector<uint32_t> count;
    explicit columnsums(uint32_t nm) : sum(nm, 0.0), sumsq(nm, 0.0), count(nm, 0) {}
    void add(uint32_t m, float x)
    {
        sum[m] += x;
        sumsq[m] += double(x) * x;
        ++count[m];
    }
    double mean(size_t m) const { return count[m] ? sum[m] / count[m] : 0.0; }
    double variance(size_t m) const { return count[m] ? sumsq[m] / count[m] - mean(m) * mean(m) : 0.0; }
    // Each column's mean and standard deviation; a column without variance is
    // not used (usable 0). How many were left out.
    uint32_t scales(std::vector<double>& means, std::vector<double>& sd, uint8_t* usable) const
    {
        const size_t nm = sum.size();
        means.assign(nm, 0.0), sd.assign(nm, 0.0);
        uint32_t unusable = 0;
        for (size_t m = 0; m < nm; ++m) {
            means[m] = mean(m);
            const double var = variance(m);
            usable[m] = std::fabs(var) >= CMLEASTVARIANCE;
            if (usable[m])
                sd[m] = std::sqrt(var);
            else
                ++unusable;
        }
        return unusable;
    }
};

// The column sums over the genes filter f keeps, as its pass makes them;
// how many genes it keeps, each marked in `kept`.
uint32_t keptsums(const cmfilter& f, uint32_t ngenes, uint32_t nm, columnsums& sums, std::vector<uint8_t>& kept)
{
    uint32_t n = 0;
    kept.assign(ngenes, 0);
    for (uint32_t o = 0; o < ngenes; ++o) {
        const float* v = objdata[o] ? objdata[o]->origdata : nullptr;
        if (!v || rejection(v, nm, f) != 0)
            continue;
        kept[o] = 1, ++n;
        for (uint32_t m = 0; m < nm; ++m)
            if (v[m] != MISSINGVALUE)
                sums.add(m, cmclipped(v[m], f));
    }
    return n;
}

// Each reading of the kept genes once: clipped (and logged) into the
// working values, the column sums beside.
void clipcolumns(uint32_t ngenes, uint32_t nm, const cmfilter& f, columnsums& sums)
{
    for (uint32_t o = 0; o < ngenes; ++o) {
        genexptype* g = objdata[o];
        if (g->filterreason != 0)
            continue;
        const float* v = g->origdata;
        float* w = g->cmcolumndata;
        for (uint32_t m = 0; m < nm; ++m) {
            if (v[m] == MISSINGVALUE) {
                w[m] = MISSINGVALUE;
                continue;
            }
            w[m] = cmclipped(v[m], f);
            sums.add(m, w[m]);
        }
    }
}

// The columns standardised over the kept genes; a column without variance
// is no longer used (maybeused). How many were left out.
uint32_t standardisecolumns(uint32_t ngenes, uint32_t nm, const columnsums& sums)
{
    std::vector<double> mean, sd;
    const uint32_t unusable = sums.scales(mean, sd, maybeused);
    for (uint32_t o = 0; o < ngenes; ++o) {
        genexptype* g = objdata[o];
        if (g->filterreason != 0)
            continue;
        float* w = g->cmcolumndata;
        for (uint32_t m = 0; m < nm; ++m)
            w[m] = !maybeused[m] || w[m] == MISSINGVALUE ? MISSINGVALUE : float((w[m] - mean[m]) / sd[m]);
    }
    return unusable;
}

// The rows the views draw: the standardised values, each gene standardised
// again over its own values when the view asks for it.
void viewrows(uint32_t ngenes, uint32_t nm)
{
    for (uint32_t o = 0; o < ngenes; ++o) {
        genexptype* g = objdata[o];
        if (g->filterreason == 0)
            cmviewrow(g->cmcolumndata, nm, maybeused, pearsonview, g->cmrowdata);
    }
}

// Why the samples make more classes than an analysis takes: a class is a run
// of adjacent samples of one name, counted before the runs of a name are
// linked; the way out is fewer names or their columns side by side.
std::string toomanyclasses(uint32_t runs, uint32_t names)
{
    const auto n = [](uint32_t x) { return std::to_string(x); };
    const std::string apart = runs > names ? "put the columns of each class side by side (" + n(runs) +
                                                 " runs of adjacent columns now)"
                                           : std::string();
    if (names > MAXCLASSES)
        return "Too many classes (" + n(names) + ">" + n(MAXCLASSES) + "): a class-marker analysis takes at most " +
               n(MAXCLASSES) + " classes; leave out the columns of " + n(names - MAXCLASSES) +
               (names - MAXCLASSES > 1 ? " classes" : " class") + (apart.empty() ? "" : ", and " + apart) + ".";
    return "Too many runs of adjacent columns (" + n(runs) + ">" + n(MAXCLASSES) + "): the " + n(names) +
           (names > 1 ? " classes" : " class") + " come back after one another, and a class-marker analysis counts " +
           "each run of adjacent columns of a class as a class of its own (at most " + n(MAXCLASSES) +
           ") before the runs of a class are linked (in the Master or by --link); " + apart + ".";
}

} // namespace

cmfilter cmfilter::now()
{
    return {valfloor, valceiling, valmindiff, valminratio, cmlogfirst != 0, cmallownas != 0};
}

int cmrejection(const float* v, uint32_t nm, const cmfilter& f) { return rejection(v, nm, f); }

void cmviewrow(const float* w, uint32_t nm, const uint8_t* usable, bool pearson, float* out)
{
    double gm = 0.0, gsd = 1.0;
    if (pearson) {
        double s = 0.0, s2 = 0.0;
        uint32_t n = 0;
        for (uint32_t m = 0; m < nm; ++m)
            if (usable[m] && w[m] != MISSINGVALUE)
                s += w[m], s2 += double(w[m]) * w[m], ++n;
        gm = n ? s / n : 0.0;
        const double var = n ? s2 / n - gm * gm : 0.0;
        gsd = var > 0.0 ? std::sqrt(var) : 1.0;
    }
    for (uint32_t m = 0; m < nm; ++m)
        out[m] = !usable[m] || w[m] == MISSINGVALUE ? MISSINGVALUE : float((w[m] - gm) / gsd);
}

std::vector<float> ks3instance::standardisedrows(const cmfilter& f, const std::vector<uint32_t>& genes,
                                                 std::vector<uint8_t>& usable) const
{
    const uint32_t ngenes = objcount();
    const uint32_t nm = nbrmeasures;
    std::vector<uint8_t> kept;
    columnsums sums(nm);
    keptsums(f, ngenes, nm, sums, kept);
    std::vector<double> mean, sd;
    usable.assign(nm, 0);
    sums.scales(mean, sd, usable.data());
    std::vector<float> rows(genes.size() * nm, MISSINGVALUE);
    for (size_t i = 0; i < genes.size(); ++i) {
        if (genes[i] >= ngenes || !kept[genes[i]])
            continue;
        const float* v = objdata[genes[i]]->origdata;
        for (uint32_t m = 0; m < nm; ++m)
            if (usable[m] && v[m] != MISSINGVALUE)
                rows[i * nm + m] = float((cmclipped(v[m], f) - mean[m]) / sd[m]);
    }
    return rows;
}

ks3instance::flatsamples ks3instance::flatcauses(const std::vector<uint32_t>& samples) const
{
    const cmfilter f = cmfilter::now();
    const uint32_t ngenes = objcount(), nm = nbrmeasures;
    flatsamples out;
    out.cause.assign(samples.size(), cmflat::novalue);
    out.lo = FLT_MAX, out.hi = -FLT_MAX;
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint32_t m = samples[i];
        float lo = FLT_MAX, hi = -FLT_MAX, rawlo = FLT_MAX, rawhi = -FLT_MAX;
        bool kept = false;
        for (uint32_t o = 0; o < ngenes && m < nm; ++o) {
            const genexptype* g = objdata[o];
            if (!g || !g->origdata || g->origdata[m] == MISSINGVALUE)
                continue;
            const float x = g->origdata[m];
            rawlo = std::min(rawlo, x), rawhi = std::max(rawhi, x);
            if (g->filterreason != 0)
                continue;
            const float c = cmclamped(x, f);
            lo = std::min(lo, c), hi = std::max(hi, c);
            kept = true;
        }
        if (!kept)
            continue;
        if (lo < hi) {
            out.cause[i] = cmflat::cutoff;
            out.lo = std::min(out.lo, lo), out.hi = std::max(out.hi, hi);
        } else {
            out.cause[i] = rawlo == rawhi ? cmflat::data : cmflat::filter;
        }
    }
    return out;
}

double ks3instance::leastvariance(const cmfilter& f, const std::vector<uint32_t>& samples) const
{
    const uint32_t ngenes = objcount(), nm = nbrmeasures;
    columnsums sums(nm);
    std::vector<uint8_t> kept;
    double least = keptsums(f, ngenes, nm, sums, kept) ? DBL_MAX : -1.0;
    for (uint32_t m : samples)
        least = m >= nm || !sums.count[m] ? -1.0 : std::min(least, sums.variance(m));
    return least;
}

ks3instance::~ks3instance()
{
    for (char*& t : cmparavals) {
        free(t);
        t = nullptr;
    }
    freemarkers(markers2display, nbrmarkers2display);
}

void ks3instance::freeinstance()
{
    freeclasstables();
    freemarkers(markers, nbrmarkers);
    const uint32_t n = objcount();
    for (uint32_t o = 0; objdata && o < n && o < MAXOBJDATA; ++o)
        if (objdata[o])
            freecmarrays(objdata[o]);
    ks2instance::freeinstance();
    cmwindow().close();
    delete instcmdta;
    instcmdta = nullptr;
    lastpass = {};
}

int ks3instance::refilter()
{
    const uint32_t genes = objcount();
    if (lastpass.matrix && lastpass.matrix == instcmdta && !instcmdta->modified && instcmdta->nbrgenes == genes &&
        instcmdta->nbrmeas == nbrmeasures && lastpass.inputs == filterinputs(genes, nbrmeasures)) {
        reportpass(*this, lastpass.accepted, lastpass.unusable, nbrmeasures, passheld);
        cwritef(LOGEMPHASIS, "done.\n");
        return 1;
    }
    return applydatafilter();
}

int ks3instance::applydatafilter()
{
    lastpass = {};
    const uint32_t ngenes = objcount();
    const uint32_t nm = nbrmeasures;
    const cmfilter f = cmfilter::now();
    uint32_t accepted = 0;
    for (uint32_t o = 0; o < ngenes; ++o) {
        genexptype* g = objdata[o];
        if (!judgegene(g, nm, f))
            continue;
        if (g->filterreason == 0)
            ++accepted;
        if (!newcmarrays(g, nm))
            return 0;
    }
    if (accepted == 0) {
        // No gene left: no sample has any variance.
        for (uint32_t m = 0; m < nm; ++m)
            maybeused[m] = 0;
        if (!passheld)
            warnnogenepassed(*this);
        delete instcmdta;
        instcmdta = nullptr;
        return 1;
    }
    columnsums sums(nm);
    clipcolumns(ngenes, nm, f, sums);
    const uint32_t unusable = standardisecolumns(ngenes, nm, sums);
    viewrows(ngenes, nm);
    reportpass(*this, accepted, unusable, nm, passheld);
    delete instcmdta;
    instcmdta = new (std::nothrow) cmdtatype;
    if (!instcmdta || !instcmdta->getdata(this)) {
        message(0, "Can't get new instcmdta.");
        return 0;
    }
    lastpass = {filterinputs(ngenes, nm), instcmdta, accepted, unusable};
    cwritef(LOGEMPHASIS, "done.\n");
    return 1;
}

bool ks3instance::makeclasstables()
{
    const uint32_t nm = nbrmeasures;
    const uint32_t ngenes = objcount();
    freeclasstables();
    classrefusal.clear();
    // Runs of adjacent samples with the same name before the first '|'.
    auto classlen = [](const char* name) { return strcspn(name, "|"); };
    uint32_t c = 0;
    for (uint32_t s = 0; s < nm; ++s) {
        if (s > 0) {
            const char* a = attribname[s - 1];
            const char* b = attribname[s];
            const size_t la = classlen(a), lb = classlen(b);
            if (la != lb || memcmp(a, b, la) != 0)
                ++c;
        }
        att2class[s] = c;
    }
    const uint32_t n = nm ? c + 1 : 0;
    if (n > MAXCLASSES) {
        std::set<std::string_view> names;
        for (uint32_t s = 0; s < nm; ++s)
            names.emplace(attribname[s], classlen(attribname[s]));
        classrefusal = toomanyclasses(n, uint32_t(names.size()));
        message(0, "%s", classrefusal.c_str());
        return false;
    }
    nbrclasses = n;
    for (uint32_t s = 0; s < nm; ++s) {
        classtype& k = theclasses[att2class[s]];
        if (!k.name)
            k.name = kv_strndup(attribname[s], classlen(attribname[s]));
        ++k.nbrsamples;
        if (!k.name) {
            freeclasstables();
            return false;
        }
    }
    statdata = static_cast<genestattype*>(kv_calloc(size_t(ngenes) * nbrclasses + 1, sizeof(genestattype)));
    sampledata = static_cast<float*>(kv_malloc(sizeof(float) * (ngenes + 1)));
    if (!statdata || !sampledata) {
        freeclasstables();
        message(0, "Out of memory.");
        return false;
    }
    for (uint32_t o = 0; o < ngenes; ++o) {
        genestattype* st = genestats(o);
        const float* w = objdata[o]->cmcolumndata;
        for (uint32_t s = 0; s < nm; ++s) {
            genestattype& r = st[att2class[s]];
            ++r.nsamples;
            if (w && w[s] != MISSINGVALUE) {
                r.sum += w[s];
                r.sumsq += double(w[s]) * w[s];
                ++r.npresent;
            }
        }
    }
    cwritef(0x017F8000, "%u data classes found:\n", nbrclasses);
    for (uint32_t k = 0; k < nbrclasses; ++k)
        cwritef(0x017F8000, "  %s, %u samples\n", theclasses[k].name, theclasses[k].nbrsamples);
    logreturningclasses();
    return true;
}

void ks3instance::logreturningclasses() const
{
    const uint32_t nm = nbrmeasures;
    std::vector<uint32_t> start(nbrclasses + 1, nm);
    for (uint32_t s = nm; s-- > 0;)
        start[att2class[s]] = s;
    auto sample = [](uint32_t s) {
        const char* bar = strchr(attribname[s], '|');
        return std::string(bar ? bar + 1 : attribname[s]);
    };
    std::vector<uint8_t> told(nbrclasses, 0);
    for (uint32_t k = 0; k < nbrclasses; ++k) {
        if (told[k])
            continue;
        std::string parts;
        uint32_t count = 0;
        for (uint32_t j = k; j < nbrclasses; ++j) {
            if (strcmp(theclasses[j].name, theclasses[k].name))
                continue;
            told[j] = 1;
            const uint32_t last = start[j] + theclasses[j].nbrsamples - 1;
            parts += (count++ ? ", " : "") + sample(start[j]) + (last > start[j] ? " to " + sample(last) : "");
        }
        if (count > 1)
            cwritef(LOGEMPHASIS,
                    "Class %s comes back after another class (samples %s): the Master links its parts, so that a "
                    "run takes them as one class.\n",
                    theclasses[k].name, parts.c_str());
    }
}

void ks3instance::prepareinstance(population* pop, char reloading)
{
    classrefusal.clear();
    if (!classmarker) {
        setwinprop(0, 599, 449, 799, 1199, 0, 8, "Interface/InterMainWinGeneral.htm");
    }
    setwinprop(5, 660, 449, 799, 1199, 0, 8, "Interface/InterExpTree.htm");
    setwinprop(7, 300, 300, 799, 1199, 0, 8, "Interface/NotesWin.htm");
    ks2instance::prepareinstance(pop, reloading);
    if (!classmarker)
        return;
    setbusystate("Your data is being loaded", "Wait for the end of loading", "", "", "", "");
    freeclasstables();
    freemarkers(markers, nbrmarkers);
    cmwindow().close();
    for (uint32_t o = 0; objdata && o < objcount(); ++o)
        if (objdata[o])
            freecmarrays(objdata[o]);
    if (preparationrefused || stoppending())
        return;
    preparationfailed = 1;
    if (nbrmeasures < 2) {
        message(0, "Need at least two data series (samples).");
        preparationrefused = true;
        return;
    }
    // The reader put the names without '|' among names with one into NoClass;
    // when no name has one, they go there now, the attribute table as read.
    uint32_t classless = noclassnames;
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        if (attribname[s] && !strchr(attribname[s], '|')) {
            ++classless;
            char* named = kv_strdup((std::string(NOCLASSNAME) + "|" + attribname[s]).c_str());
            if (named) {
                free(attribname[s]);
                attribname[s] = named;
            }
        } else if (!attribname[s]) {
            ++classless;
            attribname[s] = kv_strdup((std::string(NOCLASSNAME) + "|").c_str());
        }
    // Never a silent class: say which samples it holds and what to do.
    if (classless == nbrmeasures)
        cwritef(loglevel::warning, "*** Warning : %s\n", singleclassadvice("NoClass").c_str());
    else if (classless)
        cwritef(loglevel::warning, "*** Warning : %u of the %u samples have no class in their names (no '|'): they fall into "
                        "the class NoClass.\n",
                classless, nbrmeasures);
    passheld = !ksppath.empty();
    if (!applydatafilter() || !makeclasstables()) {
        passheld = false;
        preparationrefused = true;
        return;
    }
    heatmaxvalue = 8.0f;
    maxvalue = 0.40625f;
    int w = 800, h = 1200;
    getwinhw(0, &w, &h);
    cmwindow().open(*this, pop, w, h);
    if (!instcmdta) {
        instcmdta = new cmdtatype;
        instcmdta->getdata(this);
    }
    cmwindow().samplesfiltered();
    preparationfailed = 0;
}
