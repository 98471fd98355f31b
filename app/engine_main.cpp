// kestrivale-engine: the headless command line that drives the engine.
//
// Exit status: 0 the work asked for was done (a run interrupted during its
// generations still saves its best solution), 1 the data could not be read,
// the run could not start, memory ran out or a file could not be written, 2 a
// command line it cannot honour (nothing written; nothing read either, but
// for a project whose run would discard its results, which a question told
// and --yes was not given), 3 ended by TERM,
// HUP or a second interrupt while the outputs were put in place (the message
// names the new ones and those kept), 130 interrupted before a solution
// existed, or ended so before any output was in place (nothing written, the
// log neither; unfinished files taken away).
#include "app/cmcommand.h"
#include "app/enginesignals.h"
#include "app/engineswitches.h"
#include "app/enginewiring.h"
#include "app/filtercommand.h"
#include "classmarker/cmdata.h"
#include "classmarker/cmparams.h"
#include "classmarker/ks3instance.h"
#include "datasets/datasetmerge.h"
#include "engine/cinterface.h"
#include "engine/clocale.h"
#include "engine/headless.h"
#include "engine/individual.h"
#include "engine/kvalloc.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The folder of the program, ending with '/': argument 0 of the engine.
std::string programfolder(const char* argv0)
{
    std::string path = argv0 ? argv0 : "";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The command line's host: the log also goes to --log FILE, written aside
// and put in place when the run ends with every write done, so that an old
// log is only ever replaced by a whole one.
class EngineHost : public HeadlessHost {
public:
    bool OpenLog(const char* path)
    {
        file = log.open(path);
        return file != nullptr;
    }
    // Whether every write and the close succeeded (true without a log file).
    bool CloseLog()
    {
        if (!file)
            return true;
        file = nullptr;
        return log.commit();
    }
    // Leaves an old log file as it was.
    void AbandonLog()
    {
        file = nullptr;
        log.abandon();
    }
    void AppendText(uint32_t attribute, const char* text) override
    {
        HeadlessHost::AppendText(attribute, text);
        if (!text || !*text)
            return;
        // A text that begins with CR replaces the last line: in a file it starts a new one.
        size_t newlines = 0;
        if (*text == '\r') {
            if (!atlinestart) {
                newlines = 1;
                if (file)
                    fputc('\n', file);
            }
            ++text;
        }
        if (*text) {
            if (file) {
                fputs(text, file);
                fflush(file);
            }
            const size_t length = strlen(text);
            newlines += size_t(std::count(text, text + length, '\n'));
            atlinestart = text[length - 1] == '\n';
        }
        if (newlines)
            linesdone(lines += newlines);
    }

private:
    // The lines of the log so far, as the --log file holds them.
    static void linesdone(size_t lines);

    SafeFile log;
    FILE* file = nullptr;
    bool atlinestart = true;
    std::atomic<size_t> lines{0};
};

int fail(const char* text)
{
    fprintf(stderr, "kestrivale-engine: %s\n", text);
    notefailure(EXITFAILED);
    return EXITFAILED;
}

void EngineHost::linesdone(size_t lines)
{
    loglines(lines);
}

// ---- The run ----------------------------------------------------------------------------

[[noreturn]] void outofmemory(int status);
bool ranoutofmemory();

// A step that failed after memory ran short failed for want of memory,
// whatever it said of itself: the program ends so.
void memoryfailure(int status)
{
    if (status == EXITFAILED && ranoutofmemory())
        outofmemory(0);
}

// Starts a run through the engine's bootstrap with the engine switches.
void startengine(const Options& o, const char* argv0)
{
    std::vector<std::string> words{programfolder(argv0)};
    words.insert(words.end(), o.engineargs.begin(), o.engineargs.end());
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    macrvga_main(int(words.size()), args.data());
}

// A clustering of every gene: the whole population was initialised.
bool solutionexists()
{
    const population* p = currentpopulation;
    if (!p || p->state < 2 || !p->bestcopy || !p->bestcopy->valid)
        return false;
    for (uint32_t i = 0; i < p->popsize; ++i)
        if (!p->indis[i] || !p->indis[i]->valid)
            return false;
    return true;
}

uint32_t genecount()
{
    const chipinstance* inst = dynamic_cast<const chipinstance*>(currentinstance);
    return inst ? inst->objcount() : 0;
}

// A stop before there was anything to write: nothing was written.
int interruptedbefore(const char* what)
{
    cwritef(loglevel::error, "\n*** Error : Interrupted before %s; no file was written.\n", what);
    return EXITINTERRUPTED;
}

int interruptedbeforesolution()
{
    return interruptedbefore("a solution existed");
}

// Genes that passed the class-marker filter.
uint32_t filteredgenes()
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < genecount(); ++i)
        n += objdata[i] && objdata[i]->filterreason == 0;
    return n;
}

// The class-marker mode saves its own results; the clustering's do not apply.
int runclassmarkersteps(const Options& o, HeadlessHost& host)
{
    // A project that was not brought back ends the command whatever was asked.
    if (!classmarkerprojectopened(o.cm))
        return EXITFAILED;
    if (o.cm.code) {
        if (!instcmdta || filteredgenes() == 0)
            return fail("no gene passed the filter: nothing to run");
        const int status = runclassmarker(o.cm);
        // A validation stopped part way has no result and wrote nothing.
        if (status != 0 && interrupted())
            return interruptedbeforesolution();
        return status;
    }
    if (!o.cm.savemarkers.empty() || !o.cm.savesamples.empty() || !o.cm.saveksp.empty() || !o.cm.saveksc.empty())
        return saveclassmarker(o.cm);
    if (o.menu >= 0 && instcmdta) {
        // The user menu takes the item once; a menu it opens takes its
        // first item once; then each one closes.
        host.menuanswers.push_back(o.menu);
        host.menudefault = 0;
        host.menusclose = true;
        calluserfunc();
    }
    return 0;
}

// Answers the pre-run dialog with the number of clusters (without --clusters
// its proposal is taken) and evolves the population; 0 once a solution exists.
int evolve(const Options& o, HeadlessHost& host)
{
    const uint32_t asked = o.clusters > 0 ? uint32_t(o.clusters) : proposednbrofkmeans();
    const uint32_t genes = genecount();
    if (genes < asked) {
        cwritef(loglevel::error, "*** Error : %u clusters were asked for %u valid genes; a run needs at least one gene "
                        "per cluster.\n", asked, genes);
        const std::string clusters = o.clusters > 0 ? "the " + std::to_string(asked) + " clusters asked"
                                                    : "the default of " + std::to_string(asked) +
                                                          " clusters (--clusters was not given)";
        return fail(("the data hold fewer valid genes (" + std::to_string(genes) + ") than " + clusters).c_str());
    }
    host.textanswers.push_back(std::to_string(asked));
    const unsigned char code = ga_optimize();
    // A question answered no (the project's results would be discarded):
    // no run was made, and nothing of one is written.
    if (ga_optimizedeclined() && solutionexists())
        return refuse("no run was made: the question above was answered no (--yes answers yes)");
    // A run short of memory may keep less than asked (a smaller trace of
    // visited solutions): no result is made from it, and its records, held
    // back, are not written.
    if (ranoutofmemory())
        outofmemory(0);
    if (solutionexists())
        return 0;
    if (interrupted())
        return interruptedbeforesolution();
    return fail(code == endcode(runend::none) || code == endcode(runend::failed)
                    ? "the run could not start or initialise its population"
                                         : "the run did not start");
}

// Writes the clustering's outputs asked for.
int saveclustering(const Options& o)
{
    const bool needsolution = !o.saveksg.empty() || !o.savesolution.empty();
    if (needsolution && !solutionexists())
        return fail("there is no solution to save (the data were only read)");
    // A run that put every gene in the noise has no cluster to write: nothing is saved.
    if (!o.savesolution.empty() && currentbestindi && currentbestindi->emptysolution())
        return fail("no cluster was found: every gene is in the noise, so there is no solution to save");
    if (!o.saveksg.empty()) {
        chipindi* best = dynamic_cast<chipindi*>(currentbestindi);
        if (!best || best->saveksgsolution(o.saveksg.c_str(), nullptr) != 0)
            return fail("the clustering project could not be saved");
    }
    if (!o.savesolution.empty() && !savesolution(o.savesolution.c_str()))
        return fail("the solution could not be saved");
    // The run's records, appended only now that the run is known to have succeeded.
    flushrunrecords();
    if (resultwritefailed)
        return fail("the statistics or weighted results could not be written");
    return 0;
}

int runsteps(const Options& o, HeadlessHost& host)
{
    // An interrupt that came before the engine was at work is not lost.
    if (interrupted())
        return interruptedbeforesolution();
    const signed char loaded = o.random ? randinstance() : readinstance(o.data.c_str());
    if (interrupted())
        return interruptedbeforesolution();
    // A load short of memory fails, or keeps fewer genes than the file holds.
    if (ranoutofmemory())
        outofmemory(0);
    if (loaded == 0) {
        // Data read whole whose classes an analysis cannot take are no unreadable data.
        const ks3instance* cm = classmarker ? dynamic_cast<const ks3instance*>(currentinstance) : nullptr;
        if (cm && !cm->classrefusal.empty())
            return fail("the data were read, but a class-marker analysis cannot take their classes (see above)");
        return fail(o.random ? "the random instance could not be prepared" : "the data could not be read");
    }
    if (classmarker)
        return runclassmarkersteps(o, host);
    if (!o.norun)
        if (const int status = evolve(o, host))
            return status;
    working = false;
    return saveclustering(o);
}

// Clusters the data end to end: builds a run from the engine switches,
// reads the data file (or generates the random test instance) and prepares
// it, answers the pre-run question with the number of clusters, evolves the
// population until a stop condition and saves the best solution when asked.
int runclustering(const Options& o, const char* argv0, HeadlessHost& host)
{
    working = true;
    holdrunrecords = true;
    startengine(o, argv0);
    int status = runsteps(o, host);
    notefailure(status);
    working = false;
    droprunrecords();
    memoryfailure(status);
    // The parameter file held back is made only after a run that succeeded,
    // also one stopped by an interrupt that saved its answer.
    if (status == 0 && !o.norun && !flushparamfile())
        cwritef(loglevel::warning, "*** Warning : the parameter file could not be written.\n");
    ga_cleanup();
    deleteapplication();
    return status;
}

// Memory running out where the engine cannot go on: the files not finished
// are taken away and the run ends as a run that could not start.
[[noreturn]] void outofmemory(int status)
{
    abandonunfinishedfiles();
    fflush(stdout);
    if (status == -2)
        fputs("kestrivale-engine: the engine could not start its threads\n", stderr);
    else if (currentpopulation && currentpopulation->nbrthreads != 1)
        // Each thread keeps tables of its own.
        fputs("kestrivale-engine: out of memory: the run could not go on; fewer threads need less memory (-t10 "
              "runs on one)\n",
              stderr);
    else
        fputs("kestrivale-engine: out of memory: the run could not go on\n", stderr);
    _exit(EXITFAILED);
}

// Memory kept back so that running out of it can still be told; the first
// failed allocation gives it back and notes that memory ran out, a later one
// fails as usual.
std::atomic<void*> reserve{nullptr};

void memorylow()
{
    kv_memoryranout = true;
    if (void* r = reserve.exchange(nullptr))
        free(r);
    else
        std::set_new_handler(nullptr);
}

// Whether an allocation failed: a step that failed then failed for want of
// memory, whatever it said of itself.
bool ranoutofmemory()
{
    return kv_memoryranout;
}

// The run time gives up where memory ran out in the middle of unwinding an
// exception, the C library where a thread's variables find no memory: that
// too is memory running out (only what a signal allows).
void abortedwithoutmemory(int)
{
    if (!kv_memoryranout && !kv_addressspacenearlyfull()) {
        signal(SIGABRT, SIG_DFL);
        raise(SIGABRT);
        return;
    }
    static const char text[] = "kestrivale-engine: out of memory: the run could not go on\n";
    (void)!write(2, text, sizeof text - 1);
    _exit(EXITFAILED);
}

// An exception nothing caught: running out of memory or threads ends the run
// as a run that could not go on; anything else is a fault, told and aborted.
// An exception that met a function that throws none is no longer at hand:
// whether memory ran out tells it.
[[noreturn]] void terminated()
{
    if (kv_memoryranout)
        outofmemory(0);
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            outofmemory(0);
        } catch (const std::system_error& x) {
            if (x.code() == std::errc::resource_unavailable_try_again || x.code() == std::errc::not_enough_memory)
                outofmemory(0);
            fprintf(stderr, "kestrivale-engine: internal failure: %s\n", x.what());
        } catch (const std::exception& x) {
            fprintf(stderr, "kestrivale-engine: internal failure: %s\n", x.what());
        } catch (...) {
        }
    }
    abandonunfinishedfiles();
    std::abort();
}

// The dataset filter: a scenario over --data, and nothing of a run.
int filtermode(const Options& o)
{
    if (o.data.empty())
        return refuse("--filter needs --data FILE");
    const std::string why = checkfilteroutputs(o);
    if (!why.empty())
        return refuse(why);
    const auto stopped = [] { return interrupted() ? interruptedbefore("the filtered dataset was written") : 0; };
    if (const int status = stopped())
        return status;
    const int status = runfiltercommand(o.filter, o.data, o.savefiltered, stopped);
    memoryfailure(status);
    return status;
}

// Joins the --merge files by gene ID into --save-merged.
int runmerge(const Options& o)
{
    BHString merged, log;
    std::string caution;
    if (interrupted())
        return interruptedbefore("the merged dataset was written");
    working = true;
    const int status = MergeDatasetFiles(o.merge, &merged, &log, nullptr, &caution);
    working = false;
    cwritef(loglevel::note, "%s", WithoutColourMarks(log.getText()).c_str());
    memoryfailure(status);
    if (status != 0)
        return EXITFAILED;
    if (interrupted())
        return interruptedbefore("the merged dataset was written");
    SafeFile out;
    FILE* f = out.open(o.savemerged.c_str(), true);
    const size_t n = size_t(merged.length());
    if (!f || (n && fwrite(merged.getText(), 1, n, f) != n) || !out.commit()) {
        fprintf(stderr, "kestrivale-engine: cannot write %s\n", o.savemerged.c_str());
        return EXITFAILED;
    }
    if (caution.empty())
        cwritef(loglevel::note, "Merged dataset written to %s.\n", o.savemerged.c_str());
    else
        cwritef(loglevel::warning, "Merged dataset written to %s, but %s.\n", o.savemerged.c_str(), caution.c_str());
    return 0;
}

struct OutOfMemoryExit : FatalExitHooks {
    void fatalexit(int status) override { outofmemory(status); }
};

// The engine's wiring, the memory kept back for telling that memory ran out,
// the handlers of the fatal ends, and the "C" locale.
void prepareprogram(OutOfMemoryExit& ending, EngineHost& host)
{
    wireengine(ending, host);
    reserve = malloc(size_t(32) << 20);
    std::set_new_handler(memorylow);
    std::set_terminate(terminated);
    signal(SIGABRT, abortedwithoutmemory);
    kv_init_c_locale();
}

// The run or the merge the mode asks for, its log line first.
int runmode(const Options& o, Mode mode, const char* argv0, EngineHost& host)
{
    cwritef(LOGBLUE, "Kestrivale engine\n");
    if (o.cm.project) {
        classmarker = 1;
    } else if (o.cm.analysis >= 0) {
        cmaskanalysis = 1;
        host.choiceanswers.push_back(o.cm.analysis);
    }
    if (mode == Mode::merge)
        return runmerge(o);
    paramfileheadless = true;
    if (mode == Mode::none)
        return 0;
    return runclustering(o, argv0, host);
}

// Puts the log in place (a run stopped or refused before anything was
// written leaves the old one) and gives the status, unless a signal ends the
// program first.
int endprogram(int status, const Options& o, EngineHost& host)
{
    notefailure(status);
    if (status == EXITINTERRUPTED || status == EXITREFUSED) {
        host.AbandonLog();
    } else if (!host.CloseLog()) {
        quitifasked();
        fprintf(stderr, "kestrivale-engine: cannot write the log file %s\n", o.logfile.c_str());
        if (status == 0)
            status = EXITFAILED;
    }
    fflush(stdout);
    fflush(stderr);
    settleend(status);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    watchinterrupts();
    armtestsignal();
    static OutOfMemoryExit ending;
    EngineHost host;
    prepareprogram(ending, host);
    Options o;
    Mode mode = Mode::none;
    if (const int status = takecommandline(argc, argv, o, mode); status >= 0)
        return endprogram(status, o, host);
    setcommandline(&o);
    if (o.yes >= 0)
        host.yesnodefault = o.yes;
    if (o.menu >= 0)
        host.menudefault = o.menu;
    if (mode == Mode::filter)
        return endprogram(filtermode(o), o, host);
    if (!o.logfile.empty() && !host.OpenLog(o.logfile.c_str())) {
        quitifasked();
        fprintf(stderr, "kestrivale-engine: cannot write the log file %s\n", o.logfile.c_str());
        return endprogram(EXITFAILED, o, host);
    }
    return endprogram(runmode(o, mode, argv[0], host), o, host);
}
