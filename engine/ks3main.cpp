/*
 * Builds the run objects in an order set by what each step needs: the application object if there
 * is none, then the prototypes, the population constructed from the best individual, and last the
 * instance, which is attached to that population. The switches are read in between, those that
 * only set globals before the objects exist and the age limit once there is a population to
 * receive it. The objects live in globals that outlast the call, so the next call starts by
 * freeing them. Interrupts take a separate path, from the signal handler through a counter to the
 * installed hooks.
 */
#include "engine/ks3main.h"

#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/population.h"
#include "engine/prototypes.h"
#include "engine/report.h"
#include "engine/seam.h"

#include <cstdlib>
#include <cstring>
#include <new>

std::string exefilename;
unsigned char gspcalling = 0;
std::string paramfilename;
std::string statoutfilename;
std::string outputfilename;
uint32_t runseed2set = 0;
char dosetrunseed = 0;
volatile sig_atomic_t ctrlCpressed = 0;
std::atomic<int> ctrlCcount{0};

namespace {
constexpr size_t EXEFILENAMEMAX = 1024;

// Constant initialization makes the seam usable before any dynamic initializer runs.
constinit Seam<InterruptHooks> interruptseam("interrupts");
const SeamEnrolment interruptenrolment(interruptseam);

void setexefilename(const char* path)
{
    // The length is bounded first, so a path longer than the limit is cut rather than scanned to
    // its end.
    exefilename.assign(path, strnlen(path, EXEFILENAMEMAX));
}

// A switch's number; text that is no number reads as 0.
long switchvalue(const char* text)
{
    return strtol(text, nullptr, 10);
}

// The first match wins, and the result points into argv just past the switch: "-fout.txt" gives
// "out.txt", a bare "-f" an empty string rather than null. The prefix must be two characters, as
// exactly two are compared and skipped.
const char* firstwithprefix(int argc, char** argv, int from, const char* prefix)
{
    for (int i = from; i < argc; ++i)
        if (argv[i] && strncmp(argv[i], prefix, 2) == 0)
            return argv[i] + 2;
    return nullptr;
}

bool anyequal(int argc, char** argv, const char* word)
{
    for (int i = 0; i < argc; ++i)
        if (argv[i] && strcmp(argv[i], word) == 0)
            return true;
    return false;
}

} // namespace

// Each global is nulled once its object is released and null ones are passed over, so calling this
// twice in a row does nothing the second time.
void freecurrentrun()
{
    delete currentpopulation;
    currentpopulation = nullptr;
    if (currentinstance)
        currentinstance->cleanit();
    currentinstance = nullptr;
    if (currentbestindi)
        currentbestindi->cleanit();
    currentbestindi = nullptr;
    if (fitproto)
        fitproto->cleanit();
    fitproto = nullptr;
    if (ginfoproto && getengineprototypes().freeginfo)
        getengineprototypes().freeginfo(ginfoproto);
    ginfoproto = nullptr;
}

bool acceptpopulationsize(uint32_t n)
{
    if (n <= MAXPOPSIZE)
        return true;
    cwritef(loglevel::warning, "*** Warning : A population of %u members is refused (at most %u); the default is kept.\n", n,
            MAXPOPSIZE);
    return false;
}

int macrvga_main(int argc, char** argv)
{
    if (!thisapplication) {
        if (argc && argv[0])
            setexefilename(argv[0]);
        thisapplication = newapplication();
    }
    if (currentpopulation)
        freecurrentrun();

    installctrlCtrap();

    if (argc) {
        gspcalling = 0;
        // Whole words are compared, so "GSPRINGC" does not also match here. If several are given,
        // the last test that matches decides the mode.
        if (anyequal(argc, argv, "GSPRING")) {
            cwritef(0x017F007F, "GeneSpring I/O.\n");
            gspcalling = 2;
        }
        if (anyequal(argc, argv, "GSPRINGC")) {
            cwritef(0x017F007F, "GeneSpring I/O.\n");
            gspcalling = 3;
        }
        if (anyequal(argc, argv, "GSPRINGV")) {
            cwritef(0x017F007F, "GeneSpring I/O.\n");
            gspcalling = 1;
        }
        if (const char* v = firstwithprefix(argc, argv, 0, "-f")) {
            paramfilename = v;
            cwritef(loglevel::note, "Parameters in %s.\n", v);
        }
        if (const char* v = firstwithprefix(argc, argv, 0, "-s")) {
            statoutfilename = v;
            cwritef(loglevel::note, "Stat results into %s.\n", v);
        }
        if (const char* v = firstwithprefix(argc, argv, 0, "-w")) {
            outputfilename = v;
            cwritef(loglevel::note, "Weighted results into %s.\n", v);
        }
        if (const char* v = firstwithprefix(argc, argv, 0, "-r")) {
            const long seed = switchvalue(v);
            // Only the low 32 bits are kept, so "-r-1" seeds with 4294967295 though the log shows
            // -1. The separate flag lets 0 be a requested seed.
            runseed2set = uint32_t(seed);
            dosetrunseed = 1;
            cwritef(loglevel::note, "Run random seed %ld.\n", seed);
        }
    }
    PRTALLGENS = 1;
    TRACEMEGABYTESIZE = 20;

    // Unlike the file switches, the last one given wins here: "-p500 -p200" leaves 200. A refused
    // size is stored as 0, the same as "-p0".
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        if (strncmp(argv[i], "-p", 2) == 0) {
            const uint32_t n = uint32_t(switchvalue(argv[i] + 2));
            populationsizetouse = acceptpopulationsize(n) ? n : 0;
        } else if (strncmp(argv[i], "-t", 2) == 0) {
            threadconfigtouse = uint32_t(switchvalue(argv[i] + 2));
            threadconfiggiven = 1;
        }
    }

    const engineprototypes& make = getengineprototypes();
    try {
        ginfoproto = make.newginfo ? make.newginfo() : nullptr;
        fitproto = make.newfitness();
        currentbestindi = make.newindividual();
        currentpopulation = new population(*currentbestindi, 16, 0, 1);
    } catch (const std::bad_alloc&) {
        message(0, "Low memory %u.\n", 0u);
        closehelp();
        fatalexit(-1);
    }

    for (int i = 1; i < argc; ++i)
        if (argv[i] && strncmp(argv[i], "-a", 2) == 0) {
            const uint32_t n = uint32_t(switchvalue(argv[i] + 2));
            currentpopulation->maxage = currentpopulation->maxagesetting = n;
        }

    // Running out of memory here is not fatal, unlike above: the population is then attached to a
    // null instance.
    try {
        currentinstance = make.newinstance();
    } catch (const std::bad_alloc&) {
        currentinstance = nullptr;
    }
    currentpopulation->attachinstance(currentinstance);
    CROSS_RATE = 1.0f;
    return 0;
}

int createthisapplication(const char* path)
{
    if (path)
        setexefilename(path);
    delete thisapplication;
    thisapplication = newapplication();
    if (thisapplication)
        thisapplication->inst = currentinstance;
    return 1;
}

void deletethisapplication()
{
    delete thisapplication;
    thisapplication = nullptr;
}

void installctrlCtrap()
{
    // Zeroed flags keep the handler installed after the first signal and leave out SA_RESTART, so
    // a blocking system call may return early with EINTR.
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = ctrlCtrap;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
}

void setinterrupthooks(InterruptHooks* hooks)
{
    interruptseam.set(hooks);
}

// Records the signal and counts it: an interrupt never ends the process here;
// the program's hooks decide what more it means.
void ctrlCtrap(int signal)
{
    if (signal != SIGINT)
        return;
    ctrlCpressed = 1;
    // fetch_add returns the count before the addition, so the first interrupt passes 1. The flag
    // is already set when the hook runs.
    interruptseam->interrupted(ctrlCcount.fetch_add(1) + 1);
}
