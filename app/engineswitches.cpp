#include "app/engineswitches.h"

#include "engine/population.h"
#include "engine/safefile.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"
#include "model/project/ksgproject.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

int refuse(const std::string& text)
{
    fprintf(stderr, "kestrivale-engine: %s\n", text.c_str());
    return EXITREFUSED;
}

namespace {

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

using Take = std::string (*)(Options& o, const char* value, long long number);

} // namespace

// One row per switch; a mode rule is a column.
struct Switch {
    const char* name;                // an engine switch ("-p") takes its value in the same word ("-p16")
    Value value = Value::none;
    const char* placeholder = "";    // of the value, in the help
    long long lo = 0, hi = 0;        // a number's range
    unsigned modes = 0;              // the modes that take it
    bool repeatable = false;
    unsigned runonly = 0;            // the modes where only a run uses it: refused with --no-run
    bool needsvalidation = false;    // class markers: taken by a run only (--cv or --train-test)
    bool alone = false;              // class markers: works alone, without a run or a --save switch
    bool answersanalysis = false;    // a project answers the analysis choice itself: only with the class markers
    bool output = false;             // names a file the program writes
    const char* excludes = nullptr;  // a switch it cannot go with
    const char* help = nullptr;      // a '\n' goes on in the next line
    const char* what = nullptr;      // an engine switch's value, in its refusal
    const char* example = nullptr;   // an engine switch with a value
    // Keeps the value; a refusal, or empty.
    Take take = [](Options&, const char*, long long) { return std::string(); };
};

namespace {

#define KEEP(field) [](Options& o, const char* v, long long) { o.field = v; return std::string(); }
#define SET(field, x) [](Options& o, const char*, long long) { o.field = x; return std::string(); }

const Switch switches[] = {
    {.name = "-p", .value = Value::number, .placeholder = "N", .lo = 0, .hi = MAXPOPSIZE, .modes = RUNS,
     .help = "population size", .what = "the population size", .example = "-p16",
     .take = [](Options& o, const char*, long long n) {
         o.population = n ? uint32_t(n) : 16;
         return std::string();
     }},
    {.name = "-a", .value = Value::number, .placeholder = "N", .lo = 0, .hi = 0xFFFFFFFFll, .modes = RUNS,
     .help = "maximum age", .what = "the maximum age", .example = "-a100"},
    // The last digit is the mode digit: -tN0 runs on N threads; N is at most 64.
    {.name = "-t", .value = Value::number, .placeholder = "N0", .lo = 0, .hi = 0xFFFFFFFFll, .modes = RUNS,
     .help = "N threads (-t10 one; below 10, every core)", .what = "the thread configuration", .example = "-t10",
     .take =
         [](Options&, const char*, long long n) {
             if (n / 10 <= static_cast<long long>(MAXENGINETHREADS))
                 return std::string();
             return "'-t" + std::to_string(n) + "' asks for " + std::to_string(n / 10) + " threads: " +
                    std::to_string(MAXENGINETHREADS) + " threads at most, please.";
         }},
    {.name = "-r", .value = Value::number, .placeholder = "N", .lo = -0x80000000ll, .hi = 0xFFFFFFFFll, .modes = RUNS,
     .help = "random seed", .what = "the random seed", .example = "-r4242"},
    {.name = "-f", .value = Value::file, .placeholder = "FILE", .modes = RUNS, .help = "parameter file",
     .what = "the parameter file name", .example = "-fparams.txt", .take = KEEP(paramfile)},
    {.name = "-s", .value = Value::file, .placeholder = "FILE", .modes = CLUSTERING, .runonly = CLUSTERING,
     .output = true, .help = "statistics file (a clustering run)", .what = "the statistics file name",
     .example = "-sstats.csv", .take = KEEP(statsfile)},
    {.name = "-w", .value = Value::file, .placeholder = "FILE", .modes = CLUSTERING, .runonly = CLUSTERING,
     .output = true, .help = "weighted results file (a clustering run)", .what = "the weighted results file name",
     .example = "-wweighted.csv", .take = KEEP(weightedfile)},
    // The three host-program modes exclude each other, each excluding the next.
    {.name = "GSPRING", .modes = RUNS, .excludes = "GSPRINGC",
     .help = "host-program mode (GSPRINGC and GSPRINGV its other two):\n--data names its hand-over file"},
    {.name = "GSPRINGC", .modes = RUNS, .excludes = "GSPRINGV"},
    {.name = "GSPRINGV", .modes = RUNS, .excludes = "GSPRING"},
    {.name = "--data", .value = Value::file, .placeholder = "FILE", .modes = RUNS | FILTER,
     .help = "read a data file (a \".ksg\" project brings back its solutions)", .take = KEEP(data)},
    {.name = "--random", .modes = RUNS, .excludes = "--data",
     .help = "cluster the random test instance (2,500 points in the plane)", .take = SET(random, true)},
    {.name = "--clusters", .value = Value::number, .placeholder = "N", .lo = 2, .hi = 128, .modes = CLUSTERING,
     .runonly = CLUSTERING, .help = "number of clusters asked before a run (2 to 128)",
     .take = [](Options& o, const char*, long long n) { o.clusters = int(n); return std::string(); }},
    {.name = "--yes", .modes = RUNS, .excludes = "--no", .help = "answer yes to every yes/no question",
     .take = SET(yes, 1)},
    {.name = "--no", .modes = RUNS, .help = "answer no to every yes/no question (the default)", .take = SET(yes, 0)},
    {.name = "--menu", .value = Value::number, .placeholder = "I", .lo = 0, .hi = 1000, .modes = RUNS,
     .runonly = CLASSMARKERS, .alone = true, .help = "choice in every menu (default: the first item)",
     .take = [](Options& o, const char*, long long n) { o.menu = int(n); return std::string(); }},
    {.name = "--no-run", .modes = RUNS, .help = "read and prepare only", .take = SET(norun, true)},
    {.name = "--save-solution", .value = Value::file, .placeholder = "FILE", .modes = CLUSTERING, .output = true,
     .help = "write the solution", .take = KEEP(savesolution)},
    {.name = "--save-ksg", .value = Value::file, .placeholder = "FILE", .modes = CLUSTERING, .output = true,
     .help = "write a clustering project", .take = KEEP(saveksg)},
    {.name = "--log", .value = Value::file, .placeholder = "FILE", .modes = RUNS | MERGER, .output = true,
     .help = "write the log to FILE too (a run ended with 130 or 3 leaves it as it was)", .take = KEEP(logfile)},
    {.name = "--analysis", .value = Value::text, .placeholder = "N|classmarker", .modes = RUNS,
     .answersanalysis = true,
     .help = "answer to the analysis choice: 0 clustering by the within-cluster variance,\n"
             "1 the Gaussian mixture with the run parameters, 2 (classmarker) the class markers,\n"
             "3 the Gaussian mixture of profiles divided by their sum (genes whose values sum to 0\n"
             "or less are left out)",
     .take =
         [](Options& o, const char* v, long long) {
             long long n = 2;
             if (strcmp(v, "classmarker") != 0 && !wholenumber(v, 0, 3, n))
                 return std::string("--analysis '") + v + "': expected 0, 1, 2, 3 or classmarker (see --help)";
             o.cm.analysis = int(n);
             return std::string();
         }},
    {.name = "--cv", .modes = CLASSMARKERS, .runonly = CLASSMARKERS, .excludes = "--train-test",
     .help = "class-marker cross-validation", .take = SET(cm.code, 2)},
    {.name = "--train-test", .modes = CLASSMARKERS, .runonly = CLASSMARKERS, .help = "class-marker train-and-test",
     .take = SET(cm.code, 3)},
    {.name = "--train", .value = Value::text, .placeholder = "A,B,...", .modes = CLASSMARKERS,
     .needsvalidation = true, .help = "classes that train (train-and-test)",
     .take =
         [](Options& o, const char* v, long long) {
             o.cm.train = splitlist(v);
             return std::string(o.cm.train.empty() ? "--train needs one or more class names" : "");
         }},
    {.name = "--link", .value = Value::text, .placeholder = "X=Y", .modes = CLASSMARKERS, .repeatable = true,
     .needsvalidation = true, .help = "class X joins class Y in the run (repeatable)",
     .take =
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
    {.name = "--save-markers", .value = Value::file, .placeholder = "FILE", .modes = CLASSMARKERS, .output = true,
     .help = "write the class-marker run's markers", .take = KEEP(cm.savemarkers)},
    {.name = "--save-samples", .value = Value::file, .placeholder = "FILE", .modes = CLASSMARKERS, .output = true,
     .help = "write the class-marker run's experiments", .take = KEEP(cm.savesamples)},
    {.name = "--save-ksc", .value = Value::file, .placeholder = "FILE", .modes = CLASSMARKERS, .output = true,
     .help = "write the class-marker run's classification file (\".ksc\")", .take = KEEP(cm.saveksc)},
    {.name = "--merge", .value = Value::file, .placeholder = "FILE", .modes = MERGER, .repeatable = true,
     .help = "a dataset to merge (two or more, in order), joined by gene ID",
     .take =
         [](Options& o, const char* v, long long) {
             o.merge.emplace_back(v);
             return std::string();
         }},
    {.name = "--save-merged", .value = Value::file, .placeholder = "FILE", .modes = MERGER, .output = true,
     .help = "write the merged dataset", .take = KEEP(savemerged)},
    {.name = "--save-ksp", .value = Value::file, .placeholder = "FILE", .modes = CLASSMARKERS, .output = true,
     .help = "write the class-marking window as a project", .take = KEEP(cm.saveksp)},
    {.name = "--filter", .value = Value::file, .placeholder = "FILE", .modes = FILTER,
     .help = "run a dataset filter scenario (\".fil\") over --data instead of clustering", .take = KEEP(filter)},
    {.name = "--save-filtered", .value = Value::file, .placeholder = "FILE", .modes = FILTER, .output = true,
     .help = "write the filtered dataset (with --filter)", .take = KEEP(savefiltered)},
    {.name = "--help", .help = "print this help and end"},
};

#undef KEEP
#undef SET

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
    "exit status: 0 done: every file a finished run writes is in place, whole; 1 failed (a stop that\n"
    "               comes afterwards keeps it); 2 refused, nothing written: the command line, or a\n"
    "               project's run that would discard its solutions, without --yes;\n"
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
// file a write would make: links followed to their end (a link to a file not
// yet there included), then its folder resolved and its name.
std::string fileidentity(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::absolute(linktarget(path), ec);
    if (ec)
        return "path " + path;
    const fs::path folder = fs::weakly_canonical(target.parent_path(), ec);
    return "path " + (ec ? target.lexically_normal() : folder / target.filename()).string();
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
        // A mistyped name would run on the defaults, and no line of a file
        // that is not there says what the run used.
        struct stat st;
        if (stat(o.paramfile.c_str(), &st) != 0)
            return "-f '" + o.paramfile +
                   "': no such file (name an existing parameter file, or leave out -f for the default one)";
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
        // A device or a pipe named twice is written through for each.
        for (size_t j = 0; j < i && !writtenthrough(out.path.c_str()); ++j)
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

// A project resumed with another number of clusters: a run would discard
// its solutions, which only --yes agrees to; an empty text when none is lost.
std::string discardedclusters(const Options& o)
{
    if (o.clusters <= 0 || o.yes == 1 || !isksgname(o.data.c_str()))
        return {};
    const uint32_t held = ksgsolutionclusters(o.data);
    if (held == 0 || held == uint32_t(o.clusters))
        return {};
    const std::string asked = std::to_string(o.clusters), holds = std::to_string(held);
    return "--clusters " + asked + ": '" + o.data + "' holds a clustering of " + holds + " clusters, which a run of " +
           asked + " discards; add --yes to run anew with " + asked + " (or leave out --clusters to go on with " +
           holds + ")";
}

// A project opens with the population size it was saved with only: a run
// with another is refused before anything is read, naming the -p it needs.
std::string projectpopulation(const Options& o)
{
    if (!isksgname(o.data.c_str()))
        return {};
    const uint32_t saved = ksgpopulationsize(o.data);
    if (saved == 0 || saved == o.population)
        return {};
    const std::string p = "-p" + std::to_string(saved);
    return "'" + o.data + "' was saved with a population of " + std::to_string(saved) + ", not " +
           std::to_string(o.population) + ": give " + p + " to open it";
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
        if (o.norun && (sw->runonly & modebit(m)))
            return s + " is not taken with --no-run, which reads and prepares only";
        if (m == Mode::classmarker) {
            if (sw->answersanalysis && o.cm.project && o.cm.analysis != 2)
                return s + " " + std::to_string(o.cm.analysis) +
                       " is not taken with a class-marking project (.ksp), which opens in the class-marker analysis";
            if (sw->needsvalidation && !o.cm.code)
                return s + " is taken by a run: add --cv or --train-test";
            if (sw->alone && (o.cm.code || cmsaves))
                return s + " is not taken with a run or a --save switch: the user menu runs alone";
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

} // namespace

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
    if (why.empty() && mode == Mode::clustering)
        why = projectpopulation(o);
    if (why.empty() && mode == Mode::clustering)
        why = discardedclusters(o);
    if (!why.empty())
        return refuse(why);
    return -1;
}

std::string checkfilteroutputs(const Options& o)
{
    if (!o.savefiltered.empty()) {
        const std::string out = fileidentity(o.savefiltered);
        if (out == fileidentity(o.data))
            return "--save-filtered '" + o.savefiltered + "' names the data file; choose another file";
        if (out == fileidentity(o.filter))
            return "--save-filtered '" + o.savefiltered + "' names the scenario; choose another file";
    }
    // Its folder is checked before any work, as every output's is.
    return checkoutputs(o);
}
