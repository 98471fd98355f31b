// A class-marker run (cross-validation or train-and-test) on the auxiliary
// worker task, and its end on the main task.
#include "classmarker/cmrun.h"

#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/cmwindow.h"

#include "classmarker/ks3indi.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/individual.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/typednumber.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/shellhost.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

thcallenddatatype thcallenddata;
std::atomic<char> thtaskcancelled{0};

namespace {

// The run's per-sample buffers, overwritten by the next run.
uint8_t runsuccess[MAXMEASURES];
double runstrengths[MAXMEASURES];
uint32_t runwinners[MAXMEASURES];

constexpr uint32_t LOGCMTEAL = 0x007F7F00;

void ready()
{
    setreadystate("Ready.", "Issue a command, please...", "", "", "", "");
}

const char* nameof(uint32_t s)
{
    return s < MAXMEASURES && attribname[s] ? attribname[s] : "";
}

// The method's editor; its answer (2 cancelled).
char editmethod()
{
    std::vector<std::string> store;
    std::vector<char*> labels, values, helps;
    store.reserve(64);
    for (const paramdefstr* d = cmmethodparamdef; d->number >= 0; ++d) {
        if (!d->listed) {
            cmsetparamvalue(unsigned(d->number), d->defvalue);
            continue;
        }
        const char* v = cmparavals[d->number - 30];
        store.emplace_back(d->label);
        labels.push_back(store.back().data());
        store.emplace_back(v ? v : d->defvalue);
        values.push_back(store.back().data());
        store.emplace_back(d->help ? d->help : "");
        helps.push_back(store.back().data());
    }
    labels.push_back(nullptr);
    values.push_back(nullptr);
    helps.push_back(nullptr);
    char* contexts[1] = {nullptr};
    editingcmparams = 1;
    thtaskcancelled = 0;
    char r;
    for (;;) {
        r = EditParameterList("ClassMarker parameters|HowTo/HowToChooseCMParam.htm", 0, labels.data(), values.data(),
                              helps.data(), char(gspcalling != 0), nullptr, contexts, nullptr, nullptr);
        if (r != 3)
            break;
        if (yesno(0, "Sure to abort and quit now?")) {
            closehelp();
            fflush(nullptr);
            std::_Exit(0);
        }
    }
    editingcmparams = 0;
    return r;
}

// Logs the successes of the visible samples that have a class.
void logsuccess(const char* all, const uint8_t* visible, const uint32_t* cls)
{
    uint32_t total = 0, failed = 0;
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        if (visible[s] && cls[s] != NOCLASS) {
            ++total;
            failed += runsuccess[s] ? 0 : 1;
        }
    if (!failed) {
        cwritef(LOGEMPHASIS, all, total);
    } else {
        cwritef(loglevel::note, "%u/%u samples misclassified.\n", failed, total);
        cwritef(LOGEMPHASIS, "Success rate %u/%u=%f.\n", total - failed, total,
                total ? double(total - failed) / total : 0.0);
    }
}

void fillhandoff(double score)
{
    thcallenddata.success = runsuccess;
    thcallenddata.strengths = runstrengths;
    thcallenddata.winners = runwinners;
    thcallenddata.score = score;
    thcallenddata.minmarks = minmarkersperclass;
    thcallenddata.maxmarks = markersperclass;
    thcallenddata.allownegs = allownegs;
    thcallenddata.allowmultis = allowmultis;
    thcallenddata.stoprefineonok = stoprefineonok;
    thcallenddata.didrefine = 0;
    thcallenddata.logused = cmlogfirst;
    thcallenddata.nasallowed = cmallownas;
    thcallenddata.ceiling = valceiling;
    thcallenddata.floor = valfloor;
    thcallenddata.mindiff = valmindiff;
    thcallenddata.minratio = valminratio;
    thcallenddata.data = &TTauxdta;
    thcallenddata.failed = 0;
}

void newvotearrays(markertype* m, uint32_t n)
{
    for (uint32_t j = 0; j < n; ++j)
        for (float** v : {&m[j].forvotes, &m[j].againstvotes, &m[j].extravotes}) {
            free(*v);
            *v = static_cast<float*>(kv_calloc(nbrmeasures ? nbrmeasures : 1, sizeof(float)));
        }
}

} // namespace

std::string singleclassadvice(const std::string& classname)
{
    if (classname == "NoClass")
        return "The samples' names carry no class, so they all fall into one class, NoClass: the class of a sample "
               "is the part of its name before the first '|' (\"EWS|S01\" is sample S01 of class EWS). Give the "
               "samples their classes with Edit Attributes in the Project Explorer, or name them CLASS|sample in "
               "the data file.";
    return "Every sample of the run is of " + (classname.empty() ? std::string("one class") : "the class " + classname) +
           ": markers tell two classes or more apart. Use other classes too (Used, in the Master), or give the "
           "samples their classes with Edit Attributes in the Project Explorer.";
}

namespace {

// Whether no class of the run holds two of its samples: a name read with its
// attributes in the wrong order gives every sample a class of its own.
bool singlesampleclasses(uint32_t nclasses, const uint32_t* cls, const uint8_t* mask)
{
    std::vector<uint32_t> members(nclasses, 0);
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        if (mask[s] && cls[s] < nclasses && ++members[cls[s]] > 1)
            return false;
    return true;
}

// A class with one sample in the run can be neither learnt (one value per
// gene has no spread to score a marker on) nor tested (leaving its sample out
// leaves it empty): the run is refused, naming it; true when it was.
bool loneclassrefused(CMRunPage& page, uint32_t nclasses, const uint32_t* cls, const uint8_t* mask)
{
    std::vector<uint32_t> members(nclasses, 0), first(nclasses, NOSAMPLE);
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        if (mask[s] && cls[s] < nclasses && !members[cls[s]]++)
            first[cls[s]] = s;
    for (uint32_t c = 0; c < nclasses; ++c) {
        if (members[c] != 1)
            continue;
        const std::string name = page.sampleclassname(first[c]);
        const std::string text =
            "Class " + name + " has a single sample in the run (" + writtensamplename(first[c]) +
            "): a class of one sample can be neither learnt nor tested by leaving its sample out.\n"
            "Give the sample its class with Edit Attributes in the Project Explorer, link the class to another in "
            "the Master (on the command line --link " + name + "=CLASS), or leave it out of the run (Used, in the "
            "Master).";
        message(0, "%s", text.c_str());
        ready();
        return true;
    }
    return false;
}

// The run's markers for these classes and samples; 0 once it has said why there are none.
uint32_t runmarkers(ks3indi* indi, CMRunPage& page, uint32_t nclasses, const uint32_t* cls, const uint8_t* mask,
                    markertype** found)
{
    if (nclasses < 2) {
        std::string name;
        for (uint32_t s = 0; s < nbrmeasures && name.empty(); ++s)
            if (mask[s])
                name = page.sampleclassname(s);
        message(0, "Can't compute on a single class.\n%s", singleclassadvice(name).c_str());
        ready();
        return 0;
    }
    if (singlesampleclasses(nclasses, cls, mask)) {
        message(0, "Every class holds one experiment: the class is the part of an experiment's name before the "
                   "first '|'.");
        ready();
        return 0;
    }
    if (loneclassrefused(page, nclasses, cls, mask))
        return 0;
    cwritef(0x017F7F00, "Getting Class Markers...\n");
    TTauxdta = *instcmdta;
    const uint32_t n = indi->getmarkers(&TTauxdta, found, nclasses, cls, reinterpret_cast<const char*>(mask), nullptr);
    if (!n) {
        cwritef(loglevel::error, "No markers found.\n");
        ready();
    }
    return n;
}

// A validation stopped part way has no result: its markers are dropped and
// the page keeps what it showed.
int stopped(uint32_t done, uint32_t of, markertype* found, uint32_t nfound)
{
    freemarkers(found, nfound);
    cwritef(loglevel::error, "Validation interrupted after %u of %u samples.\n", done, of);
    ready();
    return 0;
}

// The samples of a run: each one's class (NOCLASS none) and whether it is
// shown with a class; the class of each sample the filter set aside (no
// variance over the genes it keeps), NOCLASS for the others.
struct runsamples {
    uint32_t cls[MAXMEASURES];
    uint8_t visible[MAXMEASURES];
    uint32_t aside[MAXMEASURES];
};

// A hidden sample loses its class on the page too.
void takerunsamples(CMRunPage& page, runsamples& run)
{
    int32_t* runclass = page.runclasses();
    const int8_t* shown = page.samplesshown();
    const uint32_t ns = nbrmeasures;
    for (uint32_t s = 0; s < ns; ++s) {
        run.aside[s] = !shown[s] && !maybeused[s] && runclass[s] >= 0 ? uint32_t(runclass[s]) : NOCLASS;
        if (!shown[s])
            runclass[s] = -1;
    }
    for (uint32_t s = 0; s < ns; ++s) {
        run.cls[s] = runclass[s] < 0 ? NOCLASS : uint32_t(runclass[s]);
        run.visible[s] = shown[s] && run.cls[s] != NOCLASS ? 1 : 0;
    }
}

// The filter's settings as the user changes them: in the window's Filter
// view, else in the lines of the parameter file.
std::string filtersettings(bool window)
{
    const cmfilter f = cmfilter::now();
    const auto n = [](float v) { return shownfloat(v, 0); };
    if (window)
        return std::string("Use Log ") + (f.log ? "ticked" : "not ticked") + ", Threshold Max " + n(f.ceiling) +
               ", Threshold Min " + n(f.floor) + ", Min Fold Change " + n(f.minratio) + ", Min Absolute Change " +
               n(f.mindiff);
    return std::string("PARcmlogfirst ") + (f.log ? "Yes" : "No") + ", PARvalceiling " + n(f.ceiling) +
           ", PARvalfloor " + n(f.floor) + ", PARvalmindiff " + n(f.mindiff) + ", PARvalminratio " + n(f.minratio);
}

// "n things", "1 thing", or "all n things" when they are all the samples.
std::string samplecount(uint32_t n, const char* one, const char* many)
{
    return (n == 1 ? std::string("1") : (n == nbrmeasures ? "all " : "") + std::to_string(n)) + (n == 1 ? one : many);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return out;
}

// Where the user changes the filter, in the words of that place.
struct filterplace {
    bool window;        // a Filter view: the window's, or a project's own
    std::string where;  // where the change named is made
};

// The way out for samples whose values vary less than the fixed cut-off:
// the logarithm where it gives them the variance (a floor low enough with
// it), else, or besides, the data multiplied by a power of ten that does.
std::string cutoffwayout(const ks3instance& inst, const std::vector<uint32_t>& samples, float lo,
                         const filterplace& at)
{
    const cmfilter f = cmfilter::now();
    cmfilter other = f;
    other.log = !f.log;
    const std::string logname = at.window ? (f.log ? "Untick Use Log" : "Tick Use Log")
                                          : (f.log ? "Set PARcmlogfirst No" : "Set PARcmlogfirst Yes");
    const std::string floorname = at.window ? "Threshold Min" : "PARvalfloor";
    std::string log;
    const double swapped = inst.leastvariance(other, samples);
    if (swapped >= CMLEASTVARIANCE) {
        log = logname + at.where;
    } else if (!f.log && lo > 0 && lo < other.lowest()) {
        other.floor = lo;
        if (inst.leastvariance(other, samples) >= CMLEASTVARIANCE)
            log = logname + at.where + " with " + floorname + " at " + shownfloat(lo, 0) + " or below";
    }
    if (!log.empty() && !f.log)
        log += " (the logarithms vary with the values' ratios)";
    if (!log.empty() && f.log)
        return log + ".";
    // Multiplied by p, the values' variance grows p * p times; the
    // logarithm's would not grow at all.
    const double v = f.log ? swapped : inst.leastvariance(f, samples);
    const std::string by =
        v > 0 ? kv_format("%g or more", std::pow(10.0, std::ceil(std::log10(std::sqrt(100 * CMLEASTVARIANCE / v)))))
              : "a power of ten";
    const std::string multiply =
        (at.window ? "open the data multiplied by " + by + " (Multiply value in the Dataset Filtering Window), with "
                     "Threshold Max, Threshold Min and Min Absolute Change"
                   : "read the data multiplied by " + by + " (a --filter scenario with Multiply value), with "
                     "PARvalceiling, PARvalfloor and PARvalmindiff") +
        " multiplied as much.";
    if (f.log)
        return logname + at.where + " and " + multiply;
    return log.empty() ? char(toupper(multiply[0])) + multiply.substr(1) : log + ", or " + multiply;
}

// The samples set aside, counted by what set them aside (cmflat), in the
// words of a refusal: what each count is, and what did it.
struct asidecauses {
    std::vector<std::string> why, causes;
    uint32_t count[4] = {};
    std::vector<uint32_t> cutoff;  // the samples that vary too little
    float lo = 0;                  // their least value
};

asidecauses causesof(const ks3instance& inst, const std::vector<uint32_t>& aside)
{
    const ks3instance::flatsamples flat = inst.flatcauses(aside);
    asidecauses c;
    c.lo = flat.lo;
    for (size_t i = 0; i < aside.size(); ++i) {
        ++c.count[size_t(flat.cause[i])];
        if (flat.cause[i] == cmflat::cutoff)
            c.cutoff.push_back(aside[i]);
    }
    const auto add = [&](cmflat k, std::string why, const char* cause) {
        if (c.count[size_t(k)])
            c.why.push_back(std::move(why)), c.causes.push_back(cause);
    };
    const auto n = [&](cmflat k, const char* one, const char* many) { return samplecount(c.count[size_t(k)], one, many); };
    add(cmflat::filter, n(cmflat::filter, " sample is without variance", " samples are without variance"),
        "the filter");
    add(cmflat::cutoff,
        n(cmflat::cutoff, " sample varies", " samples vary") +
            kv_format(" too little for the fixed variance cut-off of %g (values from %g to %g%s)", CMLEASTVARIANCE,
                      double(flat.lo), double(flat.hi), cmlogfirst ? ", before the logarithm" : ""),
        "the fixed variance cut-off");
    add(cmflat::data,
        n(cmflat::data, " sample holds one value for every gene of the data",
          " samples hold one value each for every gene of the data"),
        "samples without variance in the data");
    add(cmflat::novalue,
        n(cmflat::novalue, " sample has no value (its values are missing)",
          " samples have no value (their values are missing)"),
        "missing values");
    return c;
}

// The samples the filter pass set aside (without variance, or without a
// value, over the genes it keeps) would give the run two classes or more,
// and those it left give it fewer: the run is refused, naming what set them
// aside (the filter, the fixed variance cut-off, the data themselves or
// missing values) and the way out that works, not the classes; true when it
// was. `paramfile` is the parameter file whose lines hold the filter, empty
// when a project's own filter is in force.
bool filterrefused(const ks3instance& inst, CMRunPage& page, const runsamples& run, const std::string& paramfile)
{
    const uint32_t ns = nbrmeasures;
    std::vector<uint8_t> left(MAXMEASURES, 0), all(MAXMEASURES, 0);
    uint32_t nleft = 0, nall = 0, first = NOSAMPLE;
    for (uint32_t s = 0; s < ns; ++s) {
        const uint32_t c = run.visible[s] ? run.cls[s] : run.aside[s];
        if (c >= MAXMEASURES)
            continue;
        nall += all[c]++ ? 0 : 1;
        if (!run.visible[s] || left[c]++)
            continue;
        if (!nleft++)
            first = s;
    }
    if (nleft >= 2 || nall < 2)
        return false;
    std::vector<uint32_t> aside;
    for (uint32_t s = 0; s < ns; ++s)
        if (run.aside[s] != NOCLASS)
            aside.push_back(s);
    const asidecauses c = causesof(inst, aside);
    const uint32_t* n = c.count;
    uint32_t kept = 0;
    for (uint32_t o = 0; o < inst.objcount(); ++o)
        kept += objdata[o] && objdata[o]->filterreason == 0 && objdata[o]->origdata ? 1 : 0;
    // What leaves the run short, as the command line's last line says it.
    const bool one = c.causes.size() == 1 && !n[size_t(cmflat::data)] && !n[size_t(cmflat::novalue)];
    const std::string refusal = listed(c.causes) + (one ? " leaves" : " leave") + " the run " +
                                (nleft == 0 ? "no sample it can use" : "the samples of one class only");
    const bool window = cmwindow().hasfilterview();
    std::string text = refusal + (nleft ? " (" + page.sampleclassname(first) + ")" : "") + ": over the " +
                       std::to_string(kept) + (kept == 1 ? " gene" : " genes") + " the filter keeps (" +
                       filtersettings(window) + "), " + listed(c.why) + ", set aside (\"No variance toward genes\").";
    if (n[size_t(cmflat::filter)] || n[size_t(cmflat::novalue)])
        text += std::string("\n") +
                (window ? "Change them in the Filter view (Filter, in the Master's header) so that"
                 : paramfile.empty() ? "They are the project's own filter: change them in its Filter view, in the "
                                       "desktop program, so that"
                                     : "Change these lines of the parameter file\n" + paramfile + "\nso that") +
                " it keeps genes whose values vary over these samples" +
                (window || paramfile.empty() ? "." : ", and open the data again.");
    if (!c.cutoff.empty())
        text += "\n" + cutoffwayout(inst, c.cutoff, c.lo,
                                    {window || paramfile.empty(),
                                     window ? " in the Filter view (Filter, in the Master's header)"
                                     : paramfile.empty() ? " in the project's Filter view, in the desktop program"
                                                         : " in the parameter file " + paramfile});
    if (n[size_t(cmflat::data)])
        text += "\nNo setting of the filter gives variance to a sample that holds one value for every gene: check "
                "the data file.";
    text[0] = char(toupper(text[0]));
    message(window ? "Interface/CMFilter.htm" : "HowTo/HowToRunClassMarkers.htm", "%s", text.c_str());
    cwritef(loglevel::error, "%s\n", text.c_str());
    thcallenddata.refusal = refusal;
    ready();
    return true;
}

void resetrunbuffers()
{
    for (uint32_t s = 0; s < MAXMEASURES; ++s) {
        runsuccess[s] = 1;
        runstrengths[s] = 0.0;
        runwinners[s] = NOCLASS;
    }
}

// The markers of every shown sample, cross-validated; false when the run
// ends without a result.
bool crossvalidationrun(ks3indi* indi, CMRunPage& page, runsamples& run)
{
    const uint32_t ns = nbrmeasures;
    cwritef(LOGEMPHASIS, "Computing...\n");
    uint32_t nclasses = 0;
    for (uint32_t s = 0; s < ns; ++s)
        if (run.cls[s] != NOCLASS)
            nclasses = std::max(nclasses, run.cls[s] + 1);
    markertype* found = nullptr;
    uint32_t nfound = runmarkers(indi, page, nclasses, run.cls, run.visible, &found);
    if (!nfound)
        return false;
    cwritef(LOGCMTEAL, "Found %u markers. Cross-validating...\n", nfound);
    newvotearrays(found, nfound);
    cmvotework work;
    const double score =
        indi->crossvalidate(1, found, nfound, 0, nclasses, run.cls, reinterpret_cast<char*>(runsuccess), 0,
                            reinterpret_cast<char*>(run.visible), 1, runstrengths, runwinners, &TTauxdta, &work);
    if (indi->lastxval.stopped) {
        stopped(indi->lastxval.done, indi->lastxval.used, found, nfound);
        return false;
    }
    cwritef(loglevel::note, "Cross-validation precision is %f.\n", score);
    logsuccess("All %u samples re-classified correctly.\n", run.visible, run.cls);
    freemarkers(markers, nbrmarkers);
    if (markers2display) {
        message(0, "Showing markers for sample %u.", sample2display);
        markers = markers2display;
        nbrmarkers = nbrmarkers2display;
        markers2display = nullptr;
        nbrmarkers2display = 0;
        freemarkers(found, nfound);
        sample2display = NOSAMPLE;
    } else {
        markers = found;
        nbrmarkers = nfound;
    }
    fillhandoff(score);
    return true;
}

// The training samples' classes renumbered in order of first appearance,
// and the mask of the samples that train.
struct trainingset {
    uint32_t trainclass[MAXMEASURES];
    uint8_t mask[MAXMEASURES];
    std::vector<uint32_t> totrain = std::vector<uint32_t>(MAXMEASURES, NOCLASS);
    std::vector<uint32_t> fromtrain = std::vector<uint32_t>(MAXMEASURES, NOCLASS);
    uint32_t nclasses = 0;        // training classes
    uint32_t datasetclasses = 0;  // classes of the run
};

void maketrainingset(const runsamples& run, const int8_t* shown, const int8_t* training, trainingset& ts)
{
    for (uint32_t s = 0; s < nbrmeasures; ++s) {
        ts.mask[s] = shown[s] && run.cls[s] != NOCLASS ? 1 : 0;
        if (run.cls[s] != NOCLASS)
            ts.datasetclasses = std::max(ts.datasetclasses, run.cls[s] + 1);
        if (!training[s] || run.cls[s] == NOCLASS) {
            if (!training[s])
                ts.mask[s] = 0;
            ts.trainclass[s] = NOCLASS;
            continue;
        }
        if (ts.totrain[run.cls[s]] == NOCLASS) {
            ts.fromtrain[ts.nclasses] = run.cls[s];
            ts.totrain[run.cls[s]] = ts.nclasses++;
        }
        ts.trainclass[s] = ts.totrain[run.cls[s]];
    }
}

// The training samples cross-validated, when the user asks for it; false
// when stopped part way.
bool crossvalidatetraining(ks3indi* indi, trainingset& ts, markertype* found, uint32_t nfound, cmvotework& work,
                           double& score)
{
    if (!yesno(0, "Cross-validate the Train set?"))
        return true;
    cwritef(LOGCMTEAL, "Cross-validating...\n");
    score = indi->crossvalidate(1, found, nfound, 0, ts.nclasses, ts.trainclass, reinterpret_cast<char*>(runsuccess),
                                0, reinterpret_cast<char*>(ts.mask), 1, runstrengths, runwinners, &TTauxdta, &work);
    if (indi->lastxval.stopped) {
        stopped(indi->lastxval.done, indi->lastxval.used, found, nfound);
        return false;
    }
    cwritef(loglevel::note, "Cross-validation precision is %f.\n", score);
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        if (runwinners[s] != NOCLASS && runwinners[s] < ts.nclasses)
            runwinners[s] = ts.fromtrain[runwinners[s]];
    logsuccess("All %u Train samples re-classified correctly.\n", ts.mask, ts.trainclass);
    return true;
}

// Every sample that does not train classified by the training's markers,
// its votes recorded; false when stopped part way.
bool testsamples(ks3indi* indi, const runsamples& run, const int8_t* training, trainingset& ts, markertype* found,
                 uint32_t nfound, cmvotework& work)
{
    const uint32_t ns = nbrmeasures;
    const uint32_t nclasses = ts.nclasses;
    std::vector<double> votes(nclasses), layout(ts.datasetclasses ? ts.datasetclasses : 1);
    uint32_t tested = 0, totest = 0;
    for (uint32_t s = 0; s < ns; ++s)
        totest += training[s] ? 0 : 1;
    for (uint32_t s = 0; s < ns; ++s) {
        if (stoppending()) {
            stopped(tested, totest, found, nfound);
            return false;
        }
        runthreadprogress(int(s + 1), int(ns), 0, "Train-and-Test/Testing");
        if (training[s])
            continue;
        ++tested;
        if (run.cls[s] == NOCLASS) {
            runsuccess[s] = 1;
            continue;
        }
        int32_t w = dokNN ? indi->kNNvote(&TTauxdta, found, nfound, s, nclasses, ts.trainclass,
                                          reinterpret_cast<char*>(ts.mask), votes.data(), &work)
                          : indi->execvote(&TTauxdta, found, nfound, TTauxdta.workvals[s], nclasses, votes.data(),
                                           NOCLASS, NOCLASS, NOSAMPLE, ts.trainclass, NOCLASS, NOCLASS, &work);
        if (w < 0) {
            cwritef(loglevel::error, "%s: cannot classify.\n", nameof(s));
            runsuccess[s] = 0;
            runstrengths[s] = 0.0;
            runwinners[s] = NOCLASS;
            continue;
        }
        const uint32_t trainwinner = uint32_t(w);
        const uint32_t winner = ts.fromtrain[trainwinner];
        std::fill(layout.begin(), layout.end(), -1e30);
        for (uint32_t k = 0; k < nclasses; ++k)
            if (ts.fromtrain[k] < layout.size())
                layout[ts.fromtrain[k]] = votes[k];
        runwinners[s] = winner;
        cwritef(loglevel::note, "%s -> %d\n", nameof(s), int32_t(winner));
        const bool trained = ts.totrain[run.cls[s]] != NOCLASS;
        runsuccess[s] = winner != run.cls[s] && trained ? 0 : 1;
        uint32_t other = NOCLASS;
        getPS(runstrengths[s], layout.data(), uint32_t(layout.size()), winner, other);
        // Recorded in training numbering, like the markers' class slots.
        const uint32_t othertrain = other != NOCLASS ? ts.totrain[other] : NOCLASS;
        if (!runsuccess[s])
            indi->execvote(&TTauxdta, found, nfound, TTauxdta.workvals[s], nclasses, nullptr, ts.totrain[run.cls[s]],
                           trainwinner, s, ts.trainclass, NOCLASS, NOCLASS, &work);
        else
            indi->execvote(&TTauxdta, found, nfound, TTauxdta.workvals[s], nclasses, nullptr, trainwinner,
                           othertrain, s, ts.trainclass, NOCLASS, NOCLASS, &work);
    }
    return true;
}

// Markers learnt on the training samples, then the others tested; false
// when the run ends without a result.
bool trainandtestrun(ks3indi* indi, CMRunPage& page, const runsamples& run)
{
    const int8_t* training = page.samplestraining();
    runthreadprogress(0, int(nbrmeasures), 0, "Train-and-Test/Training");
    cwritef(LOGEMPHASIS, "Training...\n");
    trainingset ts;
    maketrainingset(run, page.samplesshown(), training, ts);
    markertype* found = nullptr;
    const uint32_t nfound = runmarkers(indi, page, ts.nclasses, ts.trainclass, ts.mask, &found);
    if (!nfound)
        return false;
    cwritef(LOGCMTEAL, "Found %u markers.\n", nfound);
    newvotearrays(found, nfound);
    cmvotework work;
    double score = 0.0;
    if (!crossvalidatetraining(indi, ts, found, nfound, work, score) ||
        !testsamples(indi, run, training, ts, found, nfound, work))
        return false;
    freemarkers(markers, nbrmarkers);
    // The markers' classes in the run's numbering.
    for (uint32_t j = 0; j < nfound; ++j)
        for (int32_t& c : found[j].classes)
            if (c >= 0 && uint32_t(c) < ts.nclasses)
                c = int32_t(ts.fromtrain[c]);
    markers = found;
    nbrmarkers = nfound;
    fillhandoff(score);
    return true;
}

} // namespace

int ks3instance::threadcall(int code, void* pagev)
{
    // A failed or cancelled run hands nothing to the page.
    thcallenddata.failed = 1;
    thcallenddata.refusal.clear();
    CMRunPage* page = static_cast<CMRunPage*>(pagev);
    ks3indi* indi = page && page->runsolution() ? page->runsolution() : dynamic_cast<ks3indi*>(currentbestindi);
    if (!page || !indi || !classmarker || !instcmdta || (code != 2 && code != 3))
        return 0;
    const uint32_t ns = nbrmeasures;
    setbusystate("Running...", "Please wait...", "", "", "", "");
    runthreadprogress(0, int(ns), code == 3 ? 0 : 1, code == 3 ? "Train-and-Test" : "Cross-validation");
    // Back, or Cancel where it is offered: no run.
    if (const char answer = editmethod(); answer == 2 || answer == 0) {
        thtaskcancelled = 1;
        ready();
        return 0;
    }
    updatecmparams();
    resetrunbuffers();
    doublemarking = 0;
    targetinSNcalc = 1;
    runsamples run;
    takerunsamples(*page, run);
    if (filterrefused(*this, *page, run, ksppath.empty() ? paramfilepath() : std::string()))
        return 0;
    if (!(code == 2 ? crossvalidationrun(indi, *page, run) : trainandtestrun(indi, *page, run)))
        return 0;
    cwritef(LOGCMTEAL, "Done.\n");
    ready();
    return 1;
}

int ks3instance::threadcallend(int code, void* pagev)
{
    CMRunPage* page = static_cast<CMRunPage*>(pagev);
    // A cancelled or failed run fills no page: the log has said why.
    if (!page || thtaskcancelled || thcallenddata.failed || stoppending()) {
        cmwindow().runfailed();
        return 0;
    }
    cmwindow().runsucceeded(*page, code);
    return 1;
}
