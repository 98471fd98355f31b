// kestrivale-engine: the headless command line that drives the engine.
#include "app/cmcommand.h"
#include "classmarker/cmdata.h"
#include "classmarker/cmparams.h"
#include "engine/cinterface.h"
#include "engine/clocale.h"
#include "engine/headless.h"
#include "engine/ks3main.h"
#include "engine/individual.h"
#include "engine/report.h"
#include "model/chipindi.h"
#include "model/chipinstance.h"
#include "model/dataset.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
    "  --clusters N          number of clusters asked before a run\n"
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
    "  --save-samples FILE   write the class-marker run's experiments\n";

struct Options {
    std::vector<std::string> engineargs;
    std::string data, savesolution, saveksg, logfile;
    bool random = false, norun = false;
    int clusters = 0;
    int menu = -1;  // --menu given
    CMOptions cm;
};

// The folder of the program, ending with '/': argument 0 of the engine.
std::string programfolder(const char* argv0)
{
    std::string path = argv0 ? argv0 : "";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

int fail(const char* text)
{
    fprintf(stderr, "kestrivale-engine: %s\n", text);
    return 1;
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

// Clusters the data end to end: builds a run from the engine switches,
// reads the data file (or generates the random test instance) and prepares
// it, answers the pre-run question with the number of clusters, evolves the
// population until a stop condition and saves the best solution when asked.
int runclustering(const Options& o, const char* argv0, HeadlessHost& host)
{
    installclusteringprototypes();
    startengine(o, argv0);
    int status = 0;
    const signed char loaded = o.random ? randinstance() : readinstance(o.data.c_str());
    if (loaded == 0) {
        status = fail(o.random ? "the random instance could not be prepared" : "the data could not be read");
    } else if (classmarker) {
        if (!o.norun && o.cm.code)
            status = instcmdta ? runclassmarker(o.cm) : fail("no gene passed the filter: nothing to run");
        else if (!o.norun && o.menu >= 0 && instcmdta) {
            // The user menu takes the item once, then quits.
            host.menuanswers.push_back(o.menu);
            host.menudefault = 6;
            calluserfunc();
        }
        ga_cleanup();
        deleteapplication();
        return status;
    } else if (!o.norun) {
        // The pre-run dialog asks for the number of clusters; without
        // --clusters its proposal is taken.
        host.textanswers.push_back(std::to_string(o.clusters > 0 ? unsigned(o.clusters) : proposednbrofkmeans()));
        const unsigned char code = ga_optimize();
        if (code == 0 || code == 255)
            status = fail("the run could not start or initialise its population");
        else if (code == 1 && !(currentbestindi && currentbestindi->valid))
            status = fail("the run did not start: the number of clusters must be between 2 and 128");
    }
    if (status == 0 && !o.saveksg.empty()) {
        chipindi* best = dynamic_cast<chipindi*>(currentbestindi);
        if (!best || best->saveksgsolution(o.saveksg.c_str(), nullptr) != 0)
            status = fail("the clustering project could not be saved");
    }
    if (status == 0 && !o.savesolution.empty() && !savesolution(o.savesolution.c_str()))
        status = fail("the solution could not be saved");
    ga_cleanup();
    deleteapplication();
    return status;
}

bool needvalue(int i, int argc, const char* opt)
{
    if (i + 1 < argc)
        return true;
    fprintf(stderr, "kestrivale-engine: %s needs a value\n", opt);
    return false;
}

// The engine's interrupt handler only records the signal. On the command
// line an interrupt should still stop the work: the first one asks the run to
// stop at its next safe point (results are kept), a second one ends the program.
void watchinterrupts()
{
    static std::thread watcher([] {
        bool asked = false;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!ctrlCpressed)
                continue;
            ctrlCpressed = 0;
            if (asked) {
                fputs("\nkestrivale-engine: interrupted\n", stderr);
                _exit(130);
            }
            asked = true;
            fputs("\nkestrivale-engine: stopping at the next generation (interrupt again to quit)\n", stderr);
            abortrequest();
        }
    });
    watcher.detach();
}

} // namespace

int main(int argc, char** argv)
{
    watchinterrupts();
    kv_init_c_locale();
    HeadlessHost host;
    macApp = &host;
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(usage, stdout);
            return 0;
        } else if (!strcmp(a, "--data")) {
            if (!needvalue(i, argc, a))
                return 2;
            o.data = argv[++i];
        } else if (!strcmp(a, "--random")) {
            o.random = true;
        } else if (!strcmp(a, "--clusters")) {
            if (!needvalue(i, argc, a))
                return 2;
            o.clusters = atoi(argv[++i]);
        } else if (!strcmp(a, "--yes") || !strcmp(a, "--no")) {
            host.yesnodefault = a[2] == 'y';
        } else if (!strcmp(a, "--menu")) {
            if (!needvalue(i, argc, a))
                return 2;
            host.menudefault = o.menu = atoi(argv[++i]);
        } else if (!strcmp(a, "--no-run")) {
            o.norun = true;
        } else if (!strcmp(a, "--save-solution")) {
            if (!needvalue(i, argc, a))
                return 2;
            o.savesolution = argv[++i];
        } else if (!strcmp(a, "--save-ksg")) {
            if (!needvalue(i, argc, a))
                return 2;
            o.saveksg = argv[++i];
        } else if (!strcmp(a, "--log")) {
            if (!needvalue(i, argc, a))
                return 2;
            o.logfile = argv[++i];
        } else if (!strcmp(a, "--analysis")) {
            if (!needvalue(i, argc, a))
                return 2;
            const char* v = argv[++i];
            o.cm.analysis = !strcmp(v, "classmarker") ? 2 : atoi(v);
        } else if (!strcmp(a, "--cv") || !strcmp(a, "--train-test")) {
            o.cm.code = a[2] == 'c' ? 2 : 3;
        } else if (!strcmp(a, "--train")) {
            if (!needvalue(i, argc, a))
                return 2;
            std::string list = argv[++i];
            for (size_t from = 0; from <= list.size();) {
                const size_t comma = list.find(',', from);
                const size_t end = comma == std::string::npos ? list.size() : comma;
                if (end > from)
                    o.cm.train.push_back(list.substr(from, end - from));
                from = end + 1;
            }
        } else if (!strcmp(a, "--link")) {
            if (!needvalue(i, argc, a))
                return 2;
            const std::string v = argv[++i];
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
                fprintf(stderr, "kestrivale-engine: --link needs X=Y\n");
                return 2;
            }
            o.cm.links.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (!strcmp(a, "--save-markers") || !strcmp(a, "--save-samples")) {
            if (!needvalue(i, argc, a))
                return 2;
            (a[7] == 'm' ? o.cm.savemarkers : o.cm.savesamples) = argv[++i];
        } else if (a[0] == '-' && a[1] == '-') {
            fprintf(stderr, "kestrivale-engine: unknown option %s\n%s", a, usage);
            return 2;
        } else {
            o.engineargs.push_back(a);
        }
    }
    if (!o.logfile.empty() && !host.OpenLogFile(o.logfile.c_str())) {
        fprintf(stderr, "kestrivale-engine: cannot write the log file %s\n", o.logfile.c_str());
        return 1;
    }
    cwritef(LOGBLUE, "Kestrivale engine\n");
    if (o.cm.analysis >= 0) {
        // Batch use (-s) asks nothing and keeps the mode: the mode is set
        // before the data are opened. Otherwise the choice is answered.
        bool batch = false;
        for (const std::string& w : o.engineargs)
            batch = batch || w.rfind("-s", 0) == 0;
        if (batch)
            classmarker = o.cm.analysis == 2 ? 1 : 0;
        else {
            cmaskanalysis = 1;
            host.choiceanswers.push_back(o.cm.analysis);
        }
    }
    if (o.random || !o.data.empty())
        return runclustering(o, argv[0], host);
    return 0;
}
