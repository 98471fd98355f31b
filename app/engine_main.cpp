// kestrivale-engine: the headless command line that drives the engine.
//
// Exit status: 0 the work asked for was done (a run interrupted during its
// generations still saves its best solution), 1 the data could not be read,
// the run could not start, memory ran out or a file could not be written, 2 a
// command line it cannot honour (nothing read or written), 130 interrupted
// before a solution existed (nothing written), interrupted twice, or ended by
// TERM or HUP (unfinished files taken away).
#include "app/cmcommand.h"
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
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char usage[] =
    "usage: kestrivale-engine [engine switches] [options]\n"
    "engine switches: -pN population size, -aN maximum age, -tN threads, -rN random seed,\n"
    "                 -fFILE parameter file, -sFILE statistics file, -wFILE weighted results file\n"
    "                 GSPRING, GSPRINGC, GSPRINGV host-program mode: --data names its hand-over file\n"
    "options:\n"
    "  --data FILE           read a data file (a \".ksg\" project brings back its solutions)\n"
    "  --random              cluster the random test instance (2,500 points in the plane)\n"
    "  --clusters N          number of clusters asked before a run (2 to 128)\n"
    "  --yes | --no          answer to every yes/no question (default: no)\n"
    "  --menu I              choice in every menu (default: the first item)\n"
    "  --no-run              read and prepare only\n"
    "  --save-solution FILE  write the solution\n"
    "  --save-ksg FILE       write a clustering project\n"
    "  --log FILE            write the log to FILE too\n"
    "  --analysis N|classmarker  answer to the analysis choice (classmarker is 2)\n"
    "  --cv | --train-test   class-marker cross-validation, or train-and-test\n"
    "  --train A,B,...       classes that train (train-and-test)\n"
    "  --link X=Y            class X joins class Y in the run (repeatable)\n"
    "  --save-markers FILE   write the class-marker run's markers\n"
    "  --save-samples FILE   write the class-marker run's experiments\n"
    "  --save-ksc FILE       write the class-marker run's classification file (\".ksc\")\n"
    "  --merge FILE          a dataset to merge (two or more, in order), joined by gene ID\n"
    "  --save-merged FILE    write the merged dataset\n"
    "  --save-ksp FILE       write the class-marking window as a project\n"
    "  --filter FILE         run a dataset filter scenario (\".fil\") over --data instead of clustering\n"
    "  --save-filtered FILE  write the filtered dataset (with --filter)\n"
    "exit status: 0 done, 1 failed, 2 command line refused, 130 interrupted before a solution existed\n"
    "             or ended by TERM or HUP\n";

constexpr int EXITFAILED = 1;
constexpr int EXITREFUSED = 2;
constexpr int EXITINTERRUPTED = 130;

struct Options {
    std::vector<std::string> engineargs;
    std::string data, savesolution, saveksg, logfile;
    std::string filter, savefiltered;
    std::string paramfile, statsfile, weightedfile;
    bool random = false, norun = false;
    int clusters = 0;
    int menu = -1;  // --menu given
    CMOptions cm;
    std::vector<std::string> merge;
    std::string savemerged;
    std::vector<std::string> given;  // the switches given, by name ("-p" for "-p16")
};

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
    void AppendText(uint32_t attribute, const char* text) override
    {
        HeadlessHost::AppendText(attribute, text);
        if (!file || !text || !*text)
            return;
        // A text that begins with CR replaces the last line: in a file it starts a new one.
        if (*text == '\r') {
            if (!atlinestart)
                fputc('\n', file);
            ++text;
        }
        if (!*text)
            return;
        fputs(text, file);
        fflush(file);
        atlinestart = text[strlen(text) - 1] == '\n';
    }

private:
    SafeFile log;
    FILE* file = nullptr;
    bool atlinestart = true;
};

int fail(const char* text)
{
    fprintf(stderr, "kestrivale-engine: %s\n", text);
    return EXITFAILED;
}

int refuse(const std::string& text)
{
    fprintf(stderr, "kestrivale-engine: %s\n", text.c_str());
    return EXITREFUSED;
}

// ---- The command line -------------------------------------------------------------------

// A whole decimal number from lo to hi, with an optional sign and nothing else.
bool wholenumber(const char* text, long long lo, long long hi, long long& value)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    if (!*p)
        return false;
    for (const char* q = p; *q; ++q)
        if (*q < '0' || *q > '9')
            return false;
    errno = 0;
    char* end = nullptr;
    value = strtoll(text, &end, 10);
    return errno == 0 && end && !*end && value >= lo && value <= hi;
}

// The engine's two-letter switches: the value follows the letter in the same word.
struct engineswitch {
    char letter;
    const char* what;
    const char* example;
    bool file;
    long long lo, hi;
};

const engineswitch engineswitches[] = {
    {'p', "the population size", "-p16", false, 0, MAXPOPSIZE},
    {'a', "the maximum age", "-a100", false, 0, 0xFFFFFFFFll},
    {'t', "the thread configuration", "-t1", false, 0, 0xFFFFFFFFll},
    {'r', "the random seed", "-r4242", false, -0x80000000ll, 0xFFFFFFFFll},
    {'f', "the parameter file name", "-fparams.txt", true, 0, 0},
    {'s', "the statistics file name", "-sstats.csv", true, 0, 0},
    {'w', "the weighted results file name", "-wweighted.csv", true, 0, 0},
};

// Checks one engine switch; an empty text when it is sound, else the refusal.
std::string checkengineword(const char* a, Options& o)
{
    if (!strcmp(a, "GSPRING") || !strcmp(a, "GSPRINGC") || !strcmp(a, "GSPRINGV"))
        return {};
    if (a[0] != '-' || !a[1])
        return std::string("'") + a + "' is not an option (a data file is given with --data FILE; see --help)";
    for (const engineswitch& s : engineswitches) {
        if (a[1] != s.letter)
            continue;
        const char* value = a + 2;
        if (s.file) {
            if (!*value)
                return std::string("'") + a + "': expected " + s.what + " right after -" + s.letter + ", as in " +
                       s.example;
            std::string& slot = s.letter == 'f' ? o.paramfile : s.letter == 's' ? o.statsfile : o.weightedfile;
            // The engine takes the first of these.
            if (slot.empty())
                slot = value;
            return {};
        }
        long long n;
        if (!wholenumber(value, s.lo, s.hi, n))
            return std::string("'") + a + "': expected " + s.what + " as a whole number from " + std::to_string(s.lo) +
                   " to " + std::to_string(s.hi) + " right after -" + s.letter + ", as in " + s.example;
        return {};
    }
    return std::string("unknown switch '") + a + "' (expected -p, -a, -t, -r, -f, -s or -w; see --help)";
}

// ---- Outputs ----------------------------------------------------------------------------

struct namedfile {
    const char* option;
    std::string path;
};

// What makes two names one file: device and inode when it exists, else the
// path with its links resolved.
std::string fileidentity(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return "path " + (ec ? path : resolved.string());
}

// Whether a file can be made in the folder: tried, since permissions alone do
// not tell (a read-only file system, a privileged user).
bool folderacceptsfiles(const std::string& folder)
{
    std::string probe = folder + "/.kestrivale-probeXXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

// Refuses outputs that would overwrite an input or each other, or whose folder
// cannot take them, before anything is read; an empty text when all are sound.
// The parameter file is read and may be written: it must be neither the data
// nor an output, and it must be a parameter file.
std::string checkoutputs(const Options& o)
{
    std::vector<namedfile> outputs;
    const namedfile candidates[] = {{"--save-solution", o.savesolution}, {"--save-ksg", o.saveksg},
                                    {"-s", o.statsfile},                 {"-w", o.weightedfile},
                                    {"--log", o.logfile},                {"--save-markers", o.cm.savemarkers},
                                    {"--save-samples", o.cm.savesamples}, {"--save-merged", o.savemerged},
                                    {"--save-ksp", o.cm.saveksp},
                                    {"--save-ksc", o.cm.saveksc},        {"--save-filtered", o.savefiltered}};
    for (const namedfile& c : candidates)
        if (!c.path.empty())
            outputs.push_back(c);
    const std::string dataid = o.data.empty() ? std::string() : fileidentity(o.data);
    for (const std::string& in : o.merge)
        if (!o.savemerged.empty() && fileidentity(in) == fileidentity(o.savemerged))
            return "--save-merged '" + o.savemerged + "' names a file to merge; choose another file";
    if (!o.paramfile.empty()) {
        const std::string id = fileidentity(o.paramfile);
        if (id == dataid)
            return "-f '" + o.paramfile + "' names the data file; choose another parameter file";
        for (const namedfile& out : outputs)
            if (fileidentity(out.path) == id)
                return "-f and " + std::string(out.option) + " both name '" + o.paramfile +
                       "'; give each its own file";
        const std::string problem = paramfileproblem(o.paramfile);
        if (!problem.empty())
            return "-f '" + o.paramfile + "' " + problem;
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        const namedfile& out = outputs[i];
        const std::string named = std::string(out.option) + " '" + out.path + "'";
        const std::string toolong = filenameproblem(out.path);
        if (!toolong.empty())
            return named + ": " + toolong;
        const std::string id = fileidentity(out.path);
        if (id == dataid)
            return named + " names the data file; choose another file";
        for (size_t j = 0; j < i; ++j)
            if (fileidentity(outputs[j].path) == id)
                return std::string(outputs[j].option) + " and " + out.option + " both name '" + out.path +
                       "'; give each its own file";
        struct stat st;
        const bool exists = stat(out.path.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode))
            return named + " is a folder; expected a file name";
        if (exists && S_ISSOCK(st.st_mode))
            return named + " is a socket; expected a file";
        // A device or a pipe (/dev/null, /dev/stdout) is written through, never replaced.
        if (writtenthrough(out.path.c_str())) {
            if (access(out.path.c_str(), W_OK) != 0)
                return named + " cannot be written";
            continue;
        }
        // A link writes the file it names, so that file's folder takes the new one.
        const std::string real = linktarget(out.path);
        std::string folder = std::filesystem::path(real).parent_path().string();
        if (folder.empty())
            folder = ".";
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return named + ": the folder '" + folder + "' does not exist";
        if (!folderacceptsfiles(folder))
            return named + ": the folder '" + folder + "' is not writable";
    }
    return {};
}

// ---- Interrupts -------------------------------------------------------------------------

// While data are read or a run goes on, the first interrupt asks the engine to
// stop at its next safe point; any other time it is only counted. A second one
// ends the program at once, taking away files it had not finished writing.
std::atomic<bool> working{false};
std::atomic<int> interrupts{0};
// TERM and HUP (the terminal closed) end the program as a second interrupt does.
volatile sig_atomic_t quitsignal = 0;
// The status once every output is in place (-1 before): a quit that comes
// while the program ends changes nothing.
std::atomic<int> endstatus{-1};

void quittrap(int signal)
{
    // A file not yet in place stays out of place: the status will say the
    // run was cut short.
    refusecommits();
    quitsignal = signal;
}

void watchinterrupts()
{
    struct sigaction sa = {};
    sa.sa_handler = quittrap;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A file grown past the size limit fails its write and is told as any
    // failed write is, instead of the signal ending the program mid-file.
    signal(SIGXFSZ, SIG_IGN);
    static std::thread watcher([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (quitsignal) {
                if (const int ended = endstatus.load(); ended >= 0)
                    _exit(ended);
                abandonunfinishedfiles();
                fprintf(stderr, "\nkestrivale-engine: %s\n", quitsignal == SIGHUP ? "hung up" : "terminated");
                _exit(EXITINTERRUPTED);
            }
            if (!ctrlCpressed)
                continue;
            ctrlCpressed = 0;
            if (++interrupts > 1) {
                abandonunfinishedfiles();
                fputs("\nkestrivale-engine: interrupted\n", stderr);
                _exit(EXITINTERRUPTED);
            }
            fputs("\nkestrivale-engine: stopping (interrupt again to quit)\n", stderr);
            if (working)
                abortrequest();
        }
    });
    watcher.detach();
}

bool interrupted()
{
    return interrupts > 0 || ctrlCpressed;
}

// ---- The run ----------------------------------------------------------------------------

[[noreturn]] void outofmemory(int status);
bool ranoutofmemory();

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

int interruptedbeforesolution()
{
    cwritef(LOGRED, "\n*** Error : Interrupted before a solution existed; no file was written.\n");
    return EXITINTERRUPTED;
}

// Genes that passed the class-marker filter.
uint32_t filteredgenes()
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < genecount(); ++i)
        n += objdata[i] && objdata[i]->filterreason == 0;
    return n;
}

int runsteps(const Options& o, HeadlessHost& host)
{
    const signed char loaded = o.random ? randinstance() : readinstance(o.data.c_str());
    if (interrupted())
        return interruptedbeforesolution();
    if (loaded == 0 && ranoutofmemory())
        outofmemory(0);
    if (loaded == 0)
        return fail(o.random ? "the random instance could not be prepared" : "the data could not be read");
    // A load short of memory may keep less than asked (fewer genes, a
    // smaller trace of visited solutions): no result is made from it.
    if (ranoutofmemory())
        outofmemory(0);
    if (classmarker) {
        // The class-marker mode saves its own results; the clustering's do not apply.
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
    if (!o.norun) {
        // The pre-run dialog asks for the number of clusters; without
        // --clusters its proposal is taken.
        const uint32_t asked = o.clusters > 0 ? uint32_t(o.clusters) : proposednbrofkmeans();
        const uint32_t genes = genecount();
        if (genes < asked) {
            cwritef(LOGRED, "*** Error : %u clusters were asked for %u valid genes; a run needs at least one gene "
                            "per cluster.\n", asked, genes);
            const std::string clusters = o.clusters > 0 ? "the " + std::to_string(asked) + " clusters asked"
                                                        : "the default of " + std::to_string(asked) +
                                                              " clusters (--clusters was not given)";
            return fail(("the data hold fewer valid genes (" + std::to_string(genes) + ") than " + clusters).c_str());
        }
        host.textanswers.push_back(std::to_string(asked));
        const unsigned char code = ga_optimize();
        if (ranoutofmemory())
            outofmemory(0);
        if (!solutionexists()) {
            if (interrupted())
                return interruptedbeforesolution();
            if (ranoutofmemory())
                outofmemory(0);
            return fail(code == 0 || code == 255 ? "the run could not start or initialise its population"
                                                 : "the run did not start");
        }
    }
    working = false;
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
    if (resultwritefailed)
        return fail("the statistics or weighted results could not be written");
    return 0;
}

// Clusters the data end to end: builds a run from the engine switches,
// reads the data file (or generates the random test instance) and prepares
// it, answers the pre-run question with the number of clusters, evolves the
// population until a stop condition and saves the best solution when asked.
int runclustering(const Options& o, const char* argv0, HeadlessHost& host)
{
    working = true;
    startengine(o, argv0);
    int status = runsteps(o, host);
    working = false;
    // The parameter file held back is made only after a run that succeeded.
    if (status == 0 && !o.norun && !interrupted() && !flushparamfile())
        cwritef(LOGRED, "*** Warning : the parameter file could not be written.\n");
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
    fputs(status == -2 ? "kestrivale-engine: the engine could not start its threads\n"
                       : "kestrivale-engine: out of memory: the run could not go on\n",
          stderr);
    _exit(EXITFAILED);
}

// Memory kept back so that running out of it can still be told; the first
// failed allocation gives it back and notes that memory ran out, a later one
// fails as usual.
std::atomic<void*> reserve{nullptr};
std::atomic<bool> memoryranout{false};

void memorylow()
{
    memoryranout = true;
    if (void* r = reserve.exchange(nullptr))
        free(r);
    else
        std::set_new_handler(nullptr);
}

// Whether an allocation failed: a step that failed then failed for want of
// memory, whatever it said of itself.
bool ranoutofmemory()
{
    return memoryranout || kv_memoryranout;
}

// The run time gives up where memory ran out in the middle of unwinding an
// exception, the C library where a thread's variables find no memory: that
// too is memory running out (only what a signal allows).
void abortedwithoutmemory(int)
{
    if (!memoryranout && !kv_addressspacenearlyfull()) {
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
    if (memoryranout)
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
    if (!o.savefiltered.empty()) {
        const std::string out = fileidentity(o.savefiltered);
        if (out == fileidentity(o.data))
            return refuse("--save-filtered '" + o.savefiltered + "' names the data file; choose another file");
        if (out == fileidentity(o.filter))
            return refuse("--save-filtered '" + o.savefiltered + "' names the scenario; choose another file");
    }
    // Its folder is checked before any work, as every output's is.
    const std::string why = checkoutputs(o);
    if (!why.empty())
        return refuse(why);
    return runfiltercommand(o.filter, o.data, o.savefiltered);
}

// ---- What each mode takes -----------------------------------------------------------------

enum class Mode { none, filter, merge, classmarker, clustering };

bool isoneof(const std::string& s, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return s == n; });
}

// The switches a mode uses; the switches that choose it are among them.
bool modetakes(Mode m, const std::string& s)
{
    const bool run = isoneof(s, {"-p", "-a", "-t", "-r", "-f", "-s", "-w", "GSPRING", "GSPRINGC", "GSPRINGV",
                                 "--data", "--random", "--yes", "--no", "--menu", "--no-run", "--log", "--analysis"});
    switch (m) {
    case Mode::filter:
        return isoneof(s, {"--filter", "--save-filtered", "--data"});
    case Mode::merge:
        return isoneof(s, {"--merge", "--save-merged", "--log"});
    case Mode::classmarker:
        return run || isoneof(s, {"--cv", "--train-test", "--train", "--link", "--save-markers", "--save-samples",
                                  "--save-ksc", "--save-ksp"});
    case Mode::clustering:
        return run || isoneof(s, {"--clusters", "--save-solution", "--save-ksg"});
    case Mode::none:
        break;
    }
    return false;
}

// Refuses a switch that the mode would not use; an empty text when every one is used.
std::string unusedswitch(const Options& o, Mode m)
{
    const bool cmsaves = !o.cm.savemarkers.empty() || !o.cm.savesamples.empty() || !o.cm.saveksc.empty() ||
                         !o.cm.saveksp.empty();
    for (const std::string& s : o.given) {
        if (!modetakes(m, s)) {
            switch (m) {
            case Mode::filter:
                return s + " is not taken with --filter: the filter takes only --data and --save-filtered";
            case Mode::merge:
                return s + " is not taken with --merge: the merger takes only --merge, --save-merged and --log";
            case Mode::classmarker:
                return s + " is not taken by the class-marker analysis (see --help)";
            case Mode::clustering:
                if (modetakes(Mode::classmarker, s))
                    return s + " is taken by the class-marker analysis only: use --analysis classmarker or a .ksp "
                               "project";
                return s + " is not taken by a clustering (see --help)";
            case Mode::none:
                return s + " has nothing to work on: give --data FILE, --random, --merge or --filter";
            }
        }
        if (m == Mode::classmarker) {
            if (o.norun && isoneof(s, {"--cv", "--train-test", "--menu"}))
                return s + " is not taken with --no-run, which reads and prepares only";
            if (!o.cm.code && isoneof(s, {"--train", "--link"}))
                return s + " is taken by a run: add --cv or --train-test";
            if (s == "--menu" && (o.cm.code || cmsaves))
                return "--menu is not taken with a run or a --save switch: the user menu runs alone";
        }
        if (m == Mode::clustering && o.norun && s == "--clusters")
            return "--clusters is not taken with --no-run, which reads and prepares only";
    }
    return {};
}

// The value of an option that takes one, or null after a refusal.
const char* optionvalue(int& i, int argc, char** argv)
{
    if (i + 1 < argc)
        return argv[++i];
    refuse(std::string(argv[i]) + " needs a value (see --help)");
    return nullptr;
}

// The number an option takes, from lo to hi; false after a refusal.
bool numberoption(int& i, int argc, char** argv, int lo, int hi, int& value)
{
    const std::string option = argv[i];
    const char* v = optionvalue(i, argc, argv);
    long long n;
    if (!v)
        return false;
    if (!wholenumber(v, lo, hi, n)) {
        refuse(option + " '" + v + "': expected a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi));
        return false;
    }
    value = int(n);
    return true;
}

// Joins the --merge files by gene ID into --save-merged.
int runmerge(const Options& o)
{
    BHString merged, log;
    working = true;
    const int status = MergeDatasetFiles(o.merge, &merged, &log);
    working = false;
    cwritef(0, "%s", WithoutColourMarks(log.getText()).c_str());
    if (status != 0)
        return EXITFAILED;
    SafeFile out;
    FILE* f = out.open(o.savemerged.c_str(), true);
    const size_t n = size_t(merged.length());
    if (!f || (n && fwrite(merged.getText(), 1, n, f) != n) || !out.commit()) {
        fprintf(stderr, "kestrivale-engine: cannot write %s\n", o.savemerged.c_str());
        return EXITFAILED;
    }
    cwritef(0, "Merged dataset written to %s.\n", o.savemerged.c_str());
    return 0;
}

struct OutOfMemoryExit : FatalExitHooks {
    void fatalexit(int status) override { outofmemory(status); }
};

} // namespace

int main(int argc, char** argv)
{
    watchinterrupts();
    static OutOfMemoryExit ending;
    EngineHost host;
    wireengine(ending, host);
    reserve = malloc(size_t(32) << 20);
    std::set_new_handler(memorylow);
    std::set_terminate(terminated);
    signal(SIGABRT, abortedwithoutmemory);
    kv_init_c_locale();
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        std::string* file = nullptr;
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(usage, stdout);
            return 0;
        } else if (!strcmp(a, "--data")) {
            file = &o.data;
        } else if (!strcmp(a, "--random")) {
            o.random = true;
        } else if (!strcmp(a, "--clusters")) {
            if (!numberoption(i, argc, argv, 2, 128, o.clusters))
                return EXITREFUSED;
        } else if (!strcmp(a, "--yes") || !strcmp(a, "--no")) {
            host.yesnodefault = a[2] == 'y';
        } else if (!strcmp(a, "--menu")) {
            if (!numberoption(i, argc, argv, 0, 1000, host.menudefault))
                return EXITREFUSED;
            o.menu = host.menudefault;
        } else if (!strcmp(a, "--no-run")) {
            o.norun = true;
        } else if (!strcmp(a, "--save-solution")) {
            file = &o.savesolution;
        } else if (!strcmp(a, "--save-ksg")) {
            file = &o.saveksg;
        } else if (!strcmp(a, "--log")) {
            file = &o.logfile;
        } else if (!strcmp(a, "--analysis")) {
            const char* v = optionvalue(i, argc, argv);
            long long n = 0;
            if (!v)
                return EXITREFUSED;
            if (!strcmp(v, "classmarker"))
                n = 2;
            else if (!wholenumber(v, 0, 255, n))
                return refuse(std::string("--analysis '") + v + "': expected a number or classmarker");
            o.cm.analysis = int(n);
        } else if (!strcmp(a, "--cv") || !strcmp(a, "--train-test")) {
            o.cm.code = a[2] == 'c' ? 2 : 3;
        } else if (!strcmp(a, "--train")) {
            const char* v = optionvalue(i, argc, argv);
            if (!v)
                return EXITREFUSED;
            const std::string list = v;
            for (size_t from = 0; from <= list.size();) {
                const size_t comma = list.find(',', from);
                const size_t end = comma == std::string::npos ? list.size() : comma;
                if (end > from)
                    o.cm.train.push_back(list.substr(from, end - from));
                from = end + 1;
            }
        } else if (!strcmp(a, "--link")) {
            const char* v = optionvalue(i, argc, argv);
            if (!v)
                return EXITREFUSED;
            const std::string link = v;
            const size_t eq = link.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == link.size())
                return refuse("--link needs X=Y");
            o.cm.links.emplace_back(link.substr(0, eq), link.substr(eq + 1));
        } else if (!strcmp(a, "--filter")) {
            file = &o.filter;
        } else if (!strcmp(a, "--save-filtered")) {
            file = &o.savefiltered;
        } else if (!strcmp(a, "--save-markers")) {
            file = &o.cm.savemarkers;
        } else if (!strcmp(a, "--save-samples")) {
            file = &o.cm.savesamples;
        } else if (!strcmp(a, "--save-ksc")) {
            file = &o.cm.saveksc;
        } else if (!strcmp(a, "--merge")) {
            o.merge.emplace_back();
            file = &o.merge.back();
        } else if (!strcmp(a, "--save-merged")) {
            file = &o.savemerged;
        } else if (!strcmp(a, "--save-ksp")) {
            file = &o.cm.saveksp;
        } else if (a[0] == '-' && a[1] == '-') {
            return refuse(std::string("unknown option '") + a + "' (see --help)");
        } else {
            const std::string why = checkengineword(a, o);
            if (!why.empty())
                return refuse(why);
            o.engineargs.push_back(a);
        }
        o.given.push_back(a[0] == '-' && a[1] != '-' ? std::string(a, 2) : std::string(a));
        if (file) {
            const char* v = optionvalue(i, argc, argv);
            if (!v)
                return EXITREFUSED;
            if (!*v)
                return refuse(std::string(a) + " needs a file name");
            *file = v;
        }
    }
    if (o.random && !o.data.empty())
        return refuse("--random and --data exclude each other");
    const bool merging = !o.merge.empty() || !o.savemerged.empty();
    if (merging) {
        // Named as given: the merger's first switch and the first one it excludes.
        const auto firstof = [&](std::initializer_list<const char*> names) {
            const auto at = std::find_if(o.given.begin(), o.given.end(),
                                         [&](const std::string& s) { return isoneof(s, names); });
            return at == o.given.end() ? std::string() : *at;
        };
        const std::string excluded = firstof({"--data", "--random", "--filter", "--save-filtered"});
        if (!excluded.empty())
            return refuse(firstof({"--merge", "--save-merged"}) + " excludes " + excluded +
                          ": the merger reads only its --merge files");
    }
    if (merging && o.merge.size() < 2)
        return refuse("--merge needs two or more datasets");
    if (merging && o.savemerged.empty())
        return refuse("--merge needs --save-merged FILE");
    // A project opens in the class-marker analysis whatever was asked.
    const bool project = iskspname(o.data.c_str());
    o.cm.project = project;
    const Mode mode = merging                                      ? Mode::merge
                      : !o.filter.empty() || !o.savefiltered.empty() ? Mode::filter
                      : project || o.cm.analysis == 2              ? Mode::classmarker
                      : o.random || !o.data.empty()                ? Mode::clustering
                                                                   : Mode::none;
    if (mode == Mode::filter && o.filter.empty())
        return refuse("--save-filtered needs --filter SCENARIO");
    if (const std::string unused = unusedswitch(o, mode); !unused.empty())
        return refuse(unused);
    if (mode == Mode::filter)
        return filtermode(o);
    // A batch run (-s) asks nothing and reads its clustering from the
    // parameter file: only the class markers can be asked for there.
    const bool batch = std::any_of(o.engineargs.begin(), o.engineargs.end(),
                                   [](const std::string& w) { return w.rfind("-s", 0) == 0; });
    if (batch && !project && o.cm.analysis >= 0 && o.cm.analysis != 2)
        return refuse("--analysis " + std::to_string(o.cm.analysis) +
                      " is not taken by a batch run (-s): the parameter file sets the clustering");
    const std::string why = checkoutputs(o);
    if (!why.empty())
        return refuse(why);
    if (!o.logfile.empty() && !host.OpenLog(o.logfile.c_str())) {
        fprintf(stderr, "kestrivale-engine: cannot write the log file %s\n", o.logfile.c_str());
        return EXITFAILED;
    }
    // The log replaces an existing one only when written whole.
    int status = [&] {
        cwritef(LOGBLUE, "Kestrivale engine\n");
        if (project)
            classmarker = 1;
        else if (o.cm.analysis >= 0) {
            // Batch use sets the mode before the data are opened; otherwise
            // the choice is answered.
            if (batch)
                classmarker = 1;
            else {
                cmaskanalysis = 1;
                host.choiceanswers.push_back(o.cm.analysis);
            }
        }
        if (merging)
            return runmerge(o);
        paramfileheadless = true;
        if (o.random || !o.data.empty())
            return runclustering(o, argv[0], host);
        return 0;
    }();
    if (!host.CloseLog()) {
        fprintf(stderr, "kestrivale-engine: cannot write the log file %s\n", o.logfile.c_str());
        if (status == 0)
            status = EXITFAILED;
    }
    fflush(stdout);
    fflush(stderr);
    endstatus.store(status);
    return status;
}
