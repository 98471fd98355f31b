// kestrivale-engine: the headless command line that drives the engine.
//
// Exit status: 0 the work asked for was done (a run interrupted during its
// generations still saves its best solution), 1 the data could not be read,
// the run could not start, memory ran out or a file could not be written, 2 a
// command line it cannot honour (nothing read or written), 3 ended by TERM,
// HUP or a second interrupt while the outputs were put in place (the message
// names the new ones and those kept), 130 interrupted before a solution
// existed, or ended so before any output was in place (nothing written, the
// log neither; unfinished files taken away).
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

constexpr int EXITFAILED = 1;
constexpr int EXITREFUSED = 2;
// Stopped by a signal while the outputs were put in place: some are new.
constexpr int EXITPARTLYWRITTEN = 3;
constexpr int EXITINTERRUPTED = 130;

struct Switch;

struct namedfile {
    const char* option;
    std::string path;
};

struct Options {
    std::vector<std::string> engineargs;
    std::string data, savesolution, saveksg, logfile;
    std::string filter, savefiltered;
    std::string paramfile, statsfile, weightedfile;
    bool random = false, norun = false;
    int clusters = 0;
    int yes = -1;   // --yes 1, --no 0, neither -1
    int menu = -1;  // --menu given
    CMOptions cm;
    std::vector<std::string> merge;
    std::string savemerged;
    std::vector<const Switch*> given;  // in the order given
    std::vector<namedfile> outputs;    // the output switches given, in order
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

// ---- The switches: one row each, from which the help, the parser and each mode's check are drawn ----

enum class Mode { none, filter, merge, classmarker, clustering };

// The modes that take a switch.
enum : unsigned { CLUSTERING = 1, CLASSMARKERS = 2, FILTER = 4, MERGER = 8, RUNS = CLUSTERING | CLASSMARKERS };

unsigned modebit(Mode m)
{
    switch (m) {
    case Mode::clustering:
        return CLUSTERING;
    case Mode::classmarker:
        return CLASSMARKERS;
    case Mode::filter:
        return FILTER;
    case Mode::merge:
        return MERGER;
    case Mode::none:
        break;
    }
    return 0;
}

enum class Value { none, number, file, text };

struct Switch {
    const char* name;         // an engine switch ("-p") takes its value in the same word ("-p16")
    Value value;
    const char* placeholder;  // of the value, in the help
    long long lo, hi;         // a number's range
    unsigned modes;
    bool repeatable;
    bool runonly;             // only a run uses it: refused with --no-run
    const char* excludes;     // a switch it cannot go with
    const char* help;         // a '\n' goes on in the next line
    const char* what;         // an engine switch's value, in its refusal
    const char* example;      // an engine switch with a value
    // Keeps the value; a refusal, or empty.
    std::string (*take)(Options& o, const char* value, long long number);
    bool output = false;      // names a file the program writes
};

std::vector<std::string> splitlist(const std::string& list)
{
    std::vector<std::string> names;
    for (size_t from = 0; from <= list.size();) {
        const size_t comma = list.find(',', from);
        const size_t end = comma == std::string::npos ? list.size() : comma;
        if (end > from)
            names.push_back(list.substr(from, end - from));
        from = end + 1;
    }
    return names;
}

#define KEEP(field) [](Options& o, const char* v, long long) { o.field = v; return std::string(); }
#define SET(field, x) [](Options& o, const char*, long long) { o.field = x; return std::string(); }
#define NOTHING [](Options&, const char*, long long) { return std::string(); }

const Switch switches[] = {
    {"-p", Value::number, "N", 0, MAXPOPSIZE, RUNS, false, false, nullptr, "population size", "the population size",
     "-p16", NOTHING},
    {"-a", Value::number, "N", 0, 0xFFFFFFFFll, RUNS, false, false, nullptr, "maximum age", "the maximum age",
     "-a100", NOTHING},
    {"-t", Value::number, "N", 0, 0xFFFFFFFFll, RUNS, false, false, nullptr, "threads",
     "the thread configuration", "-t1", NOTHING},
    {"-r", Value::number, "N", -0x80000000ll, 0xFFFFFFFFll, RUNS, false, false, nullptr, "random seed",
     "the random seed", "-r4242", NOTHING},
    {"-f", Value::file, "FILE", 0, 0, RUNS, false, false, nullptr, "parameter file", "the parameter file name",
     "-fparams.txt", KEEP(paramfile)},
    {"-s", Value::file, "FILE", 0, 0, CLUSTERING, false, true, nullptr, "statistics file (a clustering run)",
     "the statistics file name", "-sstats.csv", KEEP(statsfile), true},
    {"-w", Value::file, "FILE", 0, 0, CLUSTERING, false, true, nullptr, "weighted results file (a clustering run)",
     "the weighted results file name", "-wweighted.csv", KEEP(weightedfile), true},
    // The three host-program modes exclude each other, each excluding the next.
    {"GSPRING", Value::none, "", 0, 0, RUNS, false, false, "GSPRINGC",
     "host-program mode (GSPRINGC and GSPRINGV its other two):\n--data names its hand-over file", nullptr, nullptr,
     NOTHING},
    {"GSPRINGC", Value::none, "", 0, 0, RUNS, false, false, "GSPRINGV", nullptr, nullptr, nullptr, NOTHING},
    {"GSPRINGV", Value::none, "", 0, 0, RUNS, false, false, "GSPRING", nullptr, nullptr, nullptr, NOTHING},
    {"--data", Value::file, "FILE", 0, 0, RUNS | FILTER, false, false, nullptr,
     "read a data file (a \".ksg\" project brings back its solutions)", nullptr, nullptr, KEEP(data)},
    {"--random", Value::none, "", 0, 0, RUNS, false, false, "--data",
     "cluster the random test instance (2,500 points in the plane)", nullptr, nullptr, SET(random, true)},
    {"--clusters", Value::number, "N", 2, 128, CLUSTERING, false, true, nullptr,
     "number of clusters asked before a run (2 to 128)", nullptr, nullptr,
     [](Options& o, const char*, long long n) { o.clusters = int(n); return std::string(); }},
    {"--yes", Value::none, "", 0, 0, RUNS, false, false, "--no", "answer yes to every yes/no question", nullptr,
     nullptr, SET(yes, 1)},
    {"--no", Value::none, "", 0, 0, RUNS, false, false, nullptr, "answer no to every yes/no question (the default)",
     nullptr, nullptr, SET(yes, 0)},
    {"--menu", Value::number, "I", 0, 1000, RUNS, false, false, nullptr,
     "choice in every menu (default: the first item)", nullptr, nullptr,
     [](Options& o, const char*, long long n) { o.menu = int(n); return std::string(); }},
    {"--no-run", Value::none, "", 0, 0, RUNS, false, false, nullptr, "read and prepare only", nullptr, nullptr,
     SET(norun, true)},
    {"--save-solution", Value::file, "FILE", 0, 0, CLUSTERING, false, false, nullptr, "write the solution", nullptr,
     nullptr, KEEP(savesolution), true},
    {"--save-ksg", Value::file, "FILE", 0, 0, CLUSTERING, false, false, nullptr, "write a clustering project",
     nullptr, nullptr, KEEP(saveksg), true},
    {"--log", Value::file, "FILE", 0, 0, RUNS | MERGER, false, false, nullptr,
     "write the log to FILE too (a run ended with 130 or 3 leaves it as it was)", nullptr, nullptr, KEEP(logfile), true},
    {"--analysis", Value::text, "N|classmarker", 0, 0, RUNS, false, false, nullptr,
     "answer to the analysis choice: 0 clustering by the within-cluster variance,\n"
     "1 the Gaussian mixture with the run parameters, 2 (classmarker) the class markers,\n"
     "3 the Gaussian mixture of profiles divided by their sum (genes whose values sum to 0\n"
     "or less are left out)",
     nullptr, nullptr,
     [](Options& o, const char* v, long long) {
         long long n = 2;
         if (strcmp(v, "classmarker") != 0 && !wholenumber(v, 0, 3, n))
             return std::string("--analysis '") + v + "': expected 0, 1, 2, 3 or classmarker (see --help)";
         o.cm.analysis = int(n);
         return std::string();
     }},
    {"--cv", Value::none, "", 0, 0, CLASSMARKERS, false, true, "--train-test", "class-marker cross-validation",
     nullptr, nullptr, SET(cm.code, 2)},
    {"--train-test", Value::none, "", 0, 0, CLASSMARKERS, false, true, nullptr, "class-marker train-and-test",
     nullptr, nullptr, SET(cm.code, 3)},
    {"--train", Value::text, "A,B,...", 0, 0, CLASSMARKERS, false, false, nullptr,
     "classes that train (train-and-test)", nullptr, nullptr,
     [](Options& o, const char* v, long long) {
         o.cm.train = splitlist(v);
         return std::string(o.cm.train.empty() ? "--train needs one or more class names" : "");
     }},
    {"--link", Value::text, "X=Y", 0, 0, CLASSMARKERS, true, false, nullptr, "class X joins class Y in the run (repeatable)",
     nullptr, nullptr,
     [](Options& o, const char* v, long long) {
         const std::string link = v;
         const size_t eq = link.find('=');
         if (eq == std::string::npos || eq == 0 || eq + 1 == link.size())
             return std::string("--link needs X=Y");
         if (link.compare(0, eq, link, eq + 1) == 0)
             return "--link " + link + " links a class to itself: name two classes";
         o.cm.links.emplace_back(link.substr(0, eq), link.substr(eq + 1));
         return std::string();
     }},
    {"--save-markers", Value::file, "FILE", 0, 0, CLASSMARKERS, false, false, nullptr,
     "write the class-marker run's markers", nullptr, nullptr, KEEP(cm.savemarkers), true},
    {"--save-samples", Value::file, "FILE", 0, 0, CLASSMARKERS, false, false, nullptr,
     "write the class-marker run's experiments", nullptr, nullptr, KEEP(cm.savesamples), true},
    {"--save-ksc", Value::file, "FILE", 0, 0, CLASSMARKERS, false, false, nullptr,
     "write the class-marker run's classification file (\".ksc\")", nullptr, nullptr, KEEP(cm.saveksc), true},
    {"--merge", Value::file, "FILE", 0, 0, MERGER, true, false, nullptr,
     "a dataset to merge (two or more, in order), joined by gene ID", nullptr, nullptr,
     [](Options& o, const char* v, long long) {
         o.merge.emplace_back(v);
         return std::string();
     }},
    {"--save-merged", Value::file, "FILE", 0, 0, MERGER, false, false, nullptr, "write the merged dataset", nullptr,
     nullptr, KEEP(savemerged), true},
    {"--save-ksp", Value::file, "FILE", 0, 0, CLASSMARKERS, false, false, nullptr,
     "write the class-marking window as a project", nullptr, nullptr, KEEP(cm.saveksp), true},
    {"--filter", Value::file, "FILE", 0, 0, FILTER, false, false, nullptr,
     "run a dataset filter scenario (\".fil\") over --data instead of clustering", nullptr, nullptr, KEEP(filter)},
    {"--save-filtered", Value::file, "FILE", 0, 0, FILTER, false, false, nullptr,
     "write the filtered dataset (with --filter)", nullptr, nullptr, KEEP(savefiltered), true},
    {"--help", Value::none, "", 0, 0, 0, false, false, nullptr, "print this help and end", nullptr, nullptr,
     NOTHING},
};

#undef KEEP
#undef SET
#undef NOTHING

bool isengineswitch(const Switch& s)
{
    return s.name[0] != '-' || s.name[1] != '-';
}

const Switch* findswitch(const std::string& name)
{
    for (const Switch& s : switches)
        if (name == s.name)
            return &s;
    return nullptr;
}

const char helpend[] =
    "exit status: 0 done, every output asked for written whole; 1 failed; 2 command line refused;\n"
    "             3 stopped by TERM, HUP or a second interrupt while the outputs were put in place:\n"
    "               the message names the outputs written whole and those left as they were;\n"
    "             130 interrupted before a solution existed, or stopped by TERM, HUP or a second\n"
    "               interrupt before any output was written: no file was written, the --log file\n"
    "               included\n";

// The help, drawn from the table: the engine switches, then the options.
std::string helptext()
{
    std::string text = "usage: kestrivale-engine [engine switches] [options]\n"
                       "engine switches (the value follows the letter: -p16, -fparams.txt):\n";
    bool options = false;
    for (const Switch& s : switches) {
        if (!s.help)
            continue;
        if (!options && !isengineswitch(s)) {
            text += "options:\n";
            options = true;
        }
        std::string head = std::string("  ") + s.name + (!*s.placeholder ? "" : isengineswitch(s) ? "" : " ") +
                           s.placeholder;
        head.resize(std::max<size_t>(head.size() + 2, 24), ' ');
        const std::string indent(24, ' ');
        std::string help = s.help;
        for (size_t at; (at = help.find('\n')) != std::string::npos;) {
            text += head + help.substr(0, at) + "\n";
            help.erase(0, at + 1);
            head = indent;
        }
        text += head + help + "\n";
    }
    return text + helpend;
}

// Reads an engine switch's value ("-p16"); a refusal, or empty.
std::string engineswitchvalue(const Switch& s, const char* a, long long& n)
{
    const char* value = a + strlen(s.name);
    if (s.value == Value::none)
        return {};
    if (s.value == Value::file)
        return *value ? std::string()
                      : std::string("'") + a + "': expected " + s.what + " right after " + s.name + ", as in " +
                            s.example;
    if (!wholenumber(value, s.lo, s.hi, n))
        return std::string("'") + a + "': expected " + s.what + " as a whole number from " + std::to_string(s.lo) +
               " to " + std::to_string(s.hi) + " right after " + s.name + ", as in " + s.example;
    return {};
}

// The row of an engine word; null with the refusal when there is none.
const Switch* engineword(const char* a, std::string& why)
{
    for (const Switch& s : switches)
        if (isengineswitch(s) && (s.name[0] == '-' ? strncmp(a, s.name, 2) == 0 : strcmp(a, s.name) == 0))
            return &s;
    if (a[0] != '-' || !a[1]) {
        why = std::string("'") + a + "' is not an option (a data file is given with --data FILE; see --help)";
        return nullptr;
    }
    std::string letters;
    for (const Switch& s : switches)
        if (s.name[0] == '-' && isengineswitch(s))
            letters += std::string(letters.empty() ? "" : ", ") + s.name;
    const size_t last = letters.rfind(", ");
    why = std::string("unknown switch '") + a + "' (expected " + letters.replace(last, 2, " or ") + "; see --help)";
    return nullptr;
}

// ---- Outputs ----------------------------------------------------------------------------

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
    const std::vector<namedfile>& outputs = o.outputs;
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
// TERM, HUP (the terminal closed) or a second interrupt: the program ends at once.
volatile sig_atomic_t quitsignal = 0;
// The status once every output is in place (-1 before): a quit that comes
// while the program ends changes nothing.
std::atomic<int> endstatus{-1};
// The outputs asked for, once the command line is read: a quit names those
// put in place and those left as they were.
std::atomic<const std::vector<namedfile>*> outputsasked{nullptr};

void quittrap(int signal)
{
    // A file not yet in place stays out of place: the status will say the
    // run was cut short.
    refusecommits();
    quitsignal = signal;
}

// The second interrupt quits as TERM does, counted in the handler itself so
// that two close together are never taken for one.
struct SecondInterruptQuits : InterruptHooks {
    void interrupted(int count) override
    {
        if (count >= 2)
            quittrap(SIGINT);
    }
};
constinit SecondInterruptQuits secondinterruptquits;

const char* quitreason()
{
    return quitsignal == SIGHUP ? "hung up" : quitsignal == SIGINT ? "interrupted" : "terminated";
}

// Ends the program at once: the files not finished are taken away, and the
// message and the status say which outputs are new (3) or that none is (130).
// With every output already in place the work is done: 0.
[[noreturn]] void quitnow()
{
    static std::atomic<bool> quitting{false};
    if (quitting.exchange(true))
        for (;;)
            pause();
    if (const int ended = endstatus.load(); ended >= 0)
        _exit(ended);
    abandonunfinishedfiles();
    const std::vector<std::string> placed = filesputinplace();
    fprintf(stderr, "\nkestrivale-engine: %s\n", quitreason());
    std::string written, kept;
    const auto add = [](std::string& list, const namedfile& out) {
        list += (list.empty() ? "" : ", ") + std::string(out.option) + " " + out.path;
    };
    if (const std::vector<namedfile>* asked = outputsasked.load())
        for (const namedfile& out : *asked)
            add(std::find(placed.begin(), placed.end(), out.path) != placed.end() ? written : kept, out);
    if (written.empty()) {
        fputs("kestrivale-engine: no file was written; the old ones stay\n", stderr);
        _exit(EXITINTERRUPTED);
    }
    if (kept.empty()) {
        fprintf(stderr, "kestrivale-engine: every output was already written whole: %s\n", written.c_str());
        _exit(0);
    }
    fprintf(stderr, "kestrivale-engine: stopped while the outputs were put in place: written whole: %s; left as they "
                    "were: %s\n",
            written.c_str(), kept.c_str());
    _exit(EXITPARTLYWRITTEN);
}

// The handlers that only note a signal: INT through the engine's own trap,
// TERM and HUP here. A reader of the log that goes away (a pager quit, `|
// head`) is no reason to stop: writing to it fails, the run goes on. A file
// grown past the size limit fails its write and is told as any failed write
// is, instead of the signal ending the program mid-file.
void installhandlers()
{
    setinterrupthooks(&secondinterruptquits);
    installctrlCtrap();
    struct sigaction sa = {};
    sa.sa_handler = quittrap;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

// In place before the program's own start-up work, the statics of its
// libraries included: a signal at once is still taken as a stop.
__attribute__((constructor(101))) void installhandlersfirst()
{
    installhandlers();
}

// Every mode's watcher, before any work: it acts on what the handlers noted.
void watchinterrupts()
{
    installhandlers();
    static std::thread watcher([] {
        int seen = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (quitsignal)
                quitnow();
            if (ctrlCcount == seen)
                continue;
            seen = ctrlCcount;
            fputs("\nkestrivale-engine: stopping (interrupt again to quit)\n", stderr);
            if (working)
                abortrequest();
        }
    });
    watcher.detach();
}

bool interrupted()
{
    return ctrlCcount > 0;
}

// A test's seam, the one knob of this program: KESTRIVALE_ENGINE_TEST_SIGNAL
// lists MOMENT:SIGNAL events, comma-separated, each done once in the order
// given: MOMENT "start" (once the handlers are in place), "lineN" (once N
// lines of the log were written), "placedN" (once N outputs are in place);
// SIGNAL INT, TERM or HUP (raised), or PIPE (the reader of the standard output
// goes away), so that a stop is tried at an exact moment rather than after a
// guessed time.
struct TestEvent {
    enum class At { start, line, placed } at = At::start;
    size_t count = 0;
    int signal = 0;
    std::atomic<bool> done{false};
};
std::vector<TestEvent>* testevents = nullptr;

void closestandardoutput()
{
    fflush(stdout);
    int ends[2];
    if (pipe(ends) != 0)
        return;
    close(ends[0]);
    dup2(ends[1], 1);
    close(ends[1]);
}

void dotestevents(TestEvent::At at, size_t count)
{
    if (!testevents)
        return;
    for (TestEvent& e : *testevents)
        if (e.signal && e.at == at && e.count <= count && !e.done.exchange(true)) {
            if (e.signal == SIGPIPE)
                closestandardoutput();
            else
                raise(e.signal);
        }
}

void armtestsignal()
{
    const char* knob = getenv("KESTRIVALE_ENGINE_TEST_SIGNAL");
    if (!knob)
        return;
    static std::vector<TestEvent> events(std::count(knob, knob + strlen(knob), ',') + 1);
    size_t n = 0;
    for (const std::string& item : splitlist(knob)) {
        const size_t colon = item.find(':');
        const std::string moment = item.substr(0, colon), name = colon == std::string::npos ? "" : item.substr(colon + 1);
        const int sig = name == "INT" ? SIGINT : name == "TERM" ? SIGTERM : name == "HUP" ? SIGHUP
                        : name == "PIPE"                      ? SIGPIPE
                                                              : 0;
        TestEvent& e = events[n];
        const auto counted = [&](const char* word, TestEvent::At at) {
            if (moment.rfind(word, 0) != 0)
                return false;
            e.at = at;
            e.count = size_t(strtoul(moment.c_str() + strlen(word), nullptr, 10));
            return true;
        };
        if (sig && (moment == "start" || counted("line", TestEvent::At::line) ||
                    counted("placed", TestEvent::At::placed))) {
            if (moment == "start")
                e.at = TestEvent::At::start, e.count = 0;
            e.signal = sig;
            ++n;
        }
    }
    testevents = &events;
    setputinplacehook([](size_t placed) { dotestevents(TestEvent::At::placed, placed); });
    dotestevents(TestEvent::At::start, 0);
}

void EngineHost::linesdone(size_t lines)
{
    dotestevents(TestEvent::At::line, lines);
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

// A stop before there was anything to write: nothing was written.
int interruptedbefore(const char* what)
{
    cwritef(LOGRED, "\n*** Error : Interrupted before %s; no file was written.\n", what);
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
        cwritef(LOGRED, "*** Error : %u clusters were asked for %u valid genes; a run needs at least one gene "
                        "per cluster.\n", asked, genes);
        const std::string clusters = o.clusters > 0 ? "the " + std::to_string(asked) + " clusters asked"
                                                    : "the default of " + std::to_string(asked) +
                                                          " clusters (--clusters was not given)";
        return fail(("the data hold fewer valid genes (" + std::to_string(genes) + ") than " + clusters).c_str());
    }
    host.textanswers.push_back(std::to_string(asked));
    const unsigned char code = ga_optimize();
    // A run short of memory may keep less than asked (a smaller trace of
    // visited solutions): no result is made from it, and its records, held
    // back, are not written.
    if (ranoutofmemory())
        outofmemory(0);
    if (solutionexists())
        return 0;
    if (interrupted())
        return interruptedbeforesolution();
    return fail(code == 0 || code == 255 ? "the run could not start or initialise its population"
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
    if (loaded == 0)
        return fail(o.random ? "the random instance could not be prepared" : "the data could not be read");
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
    working = false;
    droprunrecords();
    // A step that failed after memory ran short failed for want of memory,
    // whatever it said of itself.
    if (status == EXITFAILED && ranoutofmemory())
        outofmemory(0);
    // The parameter file held back is made only after a run that succeeded,
    // also one stopped by an interrupt that saved its answer.
    if (status == 0 && !o.norun && !flushparamfile())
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
    const auto stopped = [] { return interrupted() ? interruptedbefore("the filtered dataset was written") : 0; };
    if (const int status = stopped())
        return status;
    return runfiltercommand(o.filter, o.data, o.savefiltered, stopped);
}

// ---- What each mode takes ------------------------------------------------------------------

bool given(const Options& o, const char* name)
{
    return std::any_of(o.given.begin(), o.given.end(), [&](const Switch* s) { return !strcmp(s->name, name); });
}

// Whether a word is a switch of the table: an option, or an engine switch
// (its letter and value).
bool isswitch(const char* word)
{
    if (word[0] != '-')
        return false;
    if (word[1] == '-')
        return findswitch(word) != nullptr || !strcmp(word, "--help");
    std::string ignored;
    return engineword(word, ignored) != nullptr;
}

// Reads the command line into o: -1 when it is sound, 0 after the help, else
// the status of its refusal. Every switch counts once, but for the repeatable ones.
int readcommandline(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(helptext().c_str(), stdout);
            return 0;
        }
        std::string why;
        const bool engine = a[0] != '-' || a[1] != '-';
        const Switch* s = engine ? engineword(a, why) : findswitch(a);
        if (!s)
            return refuse(engine ? why : std::string("unknown option '") + a + "' (see --help)");
        if (!s->repeatable && std::find(o.given.begin(), o.given.end(), s) != o.given.end())
            return refuse(std::string(s->name) + " is given twice: give each switch once (see --help)");
        o.given.push_back(s);
        long long n = 0;
        const char* value = "";
        if (engine) {
            why = engineswitchvalue(*s, a, n);
            value = a + strlen(s->name);
            o.engineargs.push_back(a);
        } else if (s->value != Value::none) {
            if (i + 1 >= argc)
                return refuse(std::string(a) + " needs a value (see --help)");
            value = argv[++i];
            if (s->value == Value::file && !*value)
                return refuse(std::string(a) + " needs a file name");
            // A switch where the value belongs is a value left out, not a file name.
            if (isswitch(value))
                return refuse(std::string(a) + " needs a value: '" + value + "' is a switch" +
                              (s->value == Value::file ? std::string(" (a file so named is given as ./") + value + ")"
                                                       : std::string(" (see --help)")));
            if (s->value == Value::number && !wholenumber(value, s->lo, s->hi, n))
                return refuse(std::string(a) + " '" + value + "': expected a whole number from " +
                              std::to_string(s->lo) + " to " + std::to_string(s->hi));
        }
        if (why.empty())
            why = s->take(o, value, n);
        if (!why.empty())
            return refuse(why);
        if (s->output)
            o.outputs.push_back({s->name, value});
    }
    return -1;
}

// Switches that cannot go together; an empty text when none are given.
std::string conflictingswitches(const Options& o)
{
    for (const Switch* s : o.given)
        if (s->excludes && given(o, s->excludes))
            return std::string(s->name) + " and " + s->excludes + " exclude each other";
    const bool merging = !o.merge.empty() || !o.savemerged.empty();
    if (merging) {
        // Named as given: the merger's first switch and the first one it excludes.
        const auto firstof = [&](std::initializer_list<const char*> names) {
            for (const Switch* s : o.given)
                for (const char* name : names)
                    if (!strcmp(s->name, name))
                        return std::string(name);
            return std::string();
        };
        const std::string excluded = firstof({"--data", "--random", "--filter", "--save-filtered"});
        if (!excluded.empty())
            return firstof({"--merge", "--save-merged"}) + " excludes " + excluded +
                   ": the merger reads only its --merge files";
    }
    if (merging && o.merge.size() < 2)
        return "--merge needs two or more datasets";
    if (merging && o.savemerged.empty())
        return "--merge needs --save-merged FILE";
    return {};
}

// The mode the switches choose: a project opens in the class-marker analysis whatever was asked.
Mode choosemode(const Options& o)
{
    return !o.merge.empty() || !o.savemerged.empty()    ? Mode::merge
           : !o.filter.empty() || !o.savefiltered.empty() ? Mode::filter
           : o.cm.project || o.cm.analysis == 2            ? Mode::classmarker
           : o.random || !o.data.empty()                   ? Mode::clustering
                                                           : Mode::none;
}

// Refuses a switch that the mode would not use; an empty text when every one is used.
std::string unusedswitch(const Options& o, Mode m)
{
    const bool cmsaves = !o.cm.savemarkers.empty() || !o.cm.savesamples.empty() || !o.cm.saveksc.empty() ||
                         !o.cm.saveksp.empty();
    for (const Switch* sw : o.given) {
        const std::string s = sw->name;
        if (!(sw->modes & modebit(m))) {
            switch (m) {
            case Mode::filter:
                return s + " is not taken with --filter: the filter takes only --data and --save-filtered";
            case Mode::merge:
                return s + " is not taken with --merge: the merger takes only --merge, --save-merged and --log";
            case Mode::classmarker:
                return s + " is not taken by the class-marker analysis (see --help)";
            case Mode::clustering:
                if (sw->modes & CLASSMARKERS)
                    return s + " is taken by the class-marker analysis only: use --analysis classmarker or a .ksp "
                               "project";
                return s + " is not taken by a clustering (see --help)";
            case Mode::none:
                return s + " has nothing to work on: give --data FILE, --random, --merge or --filter";
            }
        }
        if (o.norun && (sw->runonly || (m == Mode::classmarker && s == "--menu")))
            return s + " is not taken with --no-run, which reads and prepares only";
        if (m == Mode::classmarker) {
            if (s == "--analysis" && o.cm.project && o.cm.analysis != 2)
                return "--analysis " + std::to_string(o.cm.analysis) +
                       " is not taken with a class-marking project (.ksp), which opens in the class-marker analysis";
            if (!o.cm.code && (s == "--train" || s == "--link"))
                return s + " is taken by a run: add --cv or --train-test";
            if (s == "--menu" && (o.cm.code || cmsaves))
                return "--menu is not taken with a run or a --save switch: the user menu runs alone";
        }
    }
    if (m == Mode::filter && o.filter.empty())
        return "--save-filtered needs --filter SCENARIO";
    // A batch run (-s) asks nothing and reads its clustering from the parameter file.
    if (m == Mode::clustering && !o.statsfile.empty() && o.cm.analysis >= 0)
        return "--analysis " + std::to_string(o.cm.analysis) +
               " is not taken by a batch run (-s): the parameter file sets the clustering";
    return {};
}

// Joins the --merge files by gene ID into --save-merged.
int runmerge(const Options& o)
{
    BHString merged, log;
    if (interrupted())
        return interruptedbefore("the merged dataset was written");
    working = true;
    const int status = MergeDatasetFiles(o.merge, &merged, &log);
    working = false;
    cwritef(0, "%s", WithoutColourMarks(log.getText()).c_str());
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
    cwritef(0, "Merged dataset written to %s.\n", o.savemerged.c_str());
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

// The command line read and checked, with the mode it chooses; -1 when it is
// sound, else the status to end with (0 after the help, 2 refused).
int takecommandline(int argc, char** argv, Options& o, Mode& mode)
{
    if (const int status = readcommandline(argc, argv, o); status >= 0)
        return status;
    o.cm.project = iskspname(o.data.c_str());
    mode = choosemode(o);
    std::string why = conflictingswitches(o);
    if (why.empty())
        why = unusedswitch(o, mode);
    if (why.empty() && mode != Mode::filter)
        why = checkoutputs(o);
    if (!why.empty())
        return refuse(why);
    outputsasked.store(&o.outputs);
    return -1;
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

// Puts the log in place (a run stopped before anything was written leaves
// the old one) and gives the status, unless a signal ends the program first.
int endprogram(int status, const Options& o, EngineHost& host)
{
    if (status == EXITINTERRUPTED) {
        host.AbandonLog();
    } else if (!host.CloseLog()) {
        fprintf(stderr, "kestrivale-engine: cannot write the log file %s\n", o.logfile.c_str());
        if (status == 0)
            status = EXITFAILED;
    }
    fflush(stdout);
    fflush(stderr);
    if (quitsignal)
        quitnow();
    endstatus.store(status);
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
    if (o.yes >= 0)
        host.yesnodefault = o.yes;
    if (o.menu >= 0)
        host.menudefault = o.menu;
    if (mode == Mode::filter)
        return endprogram(filtermode(o), o, host);
    if (!o.logfile.empty() && !host.OpenLog(o.logfile.c_str())) {
        fprintf(stderr, "kestrivale-engine: cannot write the log file %s\n", o.logfile.c_str());
        return endprogram(EXITFAILED, o, host);
    }
    return endprogram(runmode(o, mode, argv[0], host), o, host);
}
