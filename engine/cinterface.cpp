/*
 * Gives the user interface plain functions to load, optimise, save and draw the current problem,
 * by forwarding to the current population, instance, best individual and application. Loads close
 * the graph entries through GUIenabled and reopen them only on success. Most mouse and key events
 * then wait for the engine lock and select their window before reaching the best individual. Stop
 * requests are atomic flags read through stoppending, and many entry points clear the soft one
 * first so that an old request cannot cancel new work. A problem must be loaded before ga_optimize
 * can run generations.
 */
#include "engine/cinterface.h"

#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/seam.h"
#include "engine/shellhost.h"
#include "engine/stopwatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Kept as a literal of its own. Adjacent literals are joined only after escapes are read, so the
// hex escape cannot take in the C and a of "Can't" as further digits.
#define EMPH "\xE6"

// Raised by both abortrequest and fastabortrequest. stoppending does not read it, because each of
// them also raises a flag that stoppending does read.
std::atomic<char> abortrequested{0};
// The soft stop: abortrequest raises it, and most entry points clear it on entry so that it
// affects only the work running at the time.
std::atomic<char> faststoprequested{0};
// The hard stop. Unlike the soft one, no entry point here clears it, so once raised it keeps
// stoppending true and makes Optimize return 1 without running.
std::atomic<char> Fastabortrequested{0};
std::atomic<char> algoisstopping{0};
std::atomic<char> interruptrequested{0};
// Gates the graph events. It is raised only at the end of a successful load and lowered when a
// load, a hard stop or a cleanup begins.
std::atomic<char> GUIenabled{0};

namespace {
// constinit demands constant initialisation, so the object exists before the enrolment below is
// built from it and before dynamic initialisers in other source files run.
constinit Seam<StopPolls> stoppollseam("stop polls", false);
const SeamEnrolment stoppollenrolment(stoppollseam);
} // namespace

void setstoppolls(StopPolls* polls)
{
    stoppollseam.set(polls);
}

// Reports each poll to the installed StopPolls before reading the flags, so polls are seen even
// when no stop is pending. interruptrequested is not part of the answer.
bool stoppending()
{
    stoppollseam->polled();
    return Fastabortrequested || faststoprequested;
}

namespace {

population* pop()
{
    return currentpopulation;
}

bool loaded()
{
    return currentpopulation && currentinstance;
}

// GUIenabled alone is not enough, since the individual that receives the events must exist as
// well.
bool gui()
{
    return GUIenabled && currentbestindi;
}


// The engine lock for an event of the interface. A worker holding it may be
// waiting for the main task (a redraw of the graphs while data load, a
// question): blocking here would hang both, so the shell serves the worker
// while the event waits.
class eventlock {
public:
    // defer_lock leaves the mutex untaken so that the loop can try it repeatedly, giving macApp a
    // turn after each failure. The mutex is recursive, so an event raised by code that already
    // holds it on the same thread passes at once.
    eventlock() : held(MMIlock, std::defer_lock)
    {
        while (!held.try_lock())
            macApp->WaitingForEngine();
    }

private:
    std::unique_lock<std::recursive_mutex> held;
};

// The member of the fitness order that n names (1 the best member), or null
// after a log line when there is no such member.
individual* fitmember(int n)
{
    population* p = pop();
    if (!p || n < 1 || uint32_t(n) > p->popsize) {
        cwritef(loglevel::error, "*** Error : There is no member %d in the population.\n", n);
        return nullptr;
    }
    // n counts from 1 and fitorder from 0: n = 3 reads fitorder[2], and that value is the index
    // into indis. The check above keeps n = 0 from reading before the array.
    return p->indis[p->fitorder[n - 1]];
}

// The loading wrappers: the graph entries stay inert until a load succeeds.
template <class Op>
auto loadwrapper(bool clearinit, bool menuonsuccess, Op op) -> decltype(op(pop()))
{
    using result = decltype(op(pop()));
    // A stop request left over from earlier work would otherwise end this load at its first poll.
    faststoprequested = 0;
    if (clearinit)
        doinitthepop = 0;
    GUIenabled = 0;
    if (!loaded())
        return result{};
    const result r = op(pop());
    // With menuonsuccess false the menu is refreshed even after a failed load. With true, as in
    // readinstance, a zero result leaves it alone.
    if (currentbestindi && (!menuonsuccess || r != result{}))
        currentbestindi->menumessage();
    // Done last, so no graph event gets through while the load or the menu refresh is still
    // running. After a failure the gate stays shut, even if an earlier problem was on display.
    if (r != result{} && currentbestindi)
        GUIenabled = 1;
    return r;
}

unsigned char savemember(individual* x, const char* path, bool best)
{
    faststoprequested = 0;
    if (!x || !path)
        return 0;
    // Nothing to write is told as such, not as a disk that failed.
    if (const char* why = x->emptysolution()) {
        // The text goes in as an argument, not as the format, so a percent sign in it is printed
        // as it stands.
        message(0, "%s", why);
        return 0;
    }
    SafeFile out;
    FILE* f = out.open(path);
    if (!f) {
        message(0, "Can't open \"%s\" for writing.", path);
        return 0;
    }
    // A save that wrote nothing is not a save (a pipe or a device has no
    // position to tell it by).
    const bool ok = x->savesolution(f) && (out.writesthrough() || ftell(f) > 0) && out.commit();
    // The chain before this runs in order: the file is committed only if the solution reported
    // success and something was written. On failure the output is abandoned before the user is
    // told.
    if (!ok) {
        out.abandon();
        message(0, EMPH "Can't write" EMPH " the solution. ");
        return 0;
    }
    // Only the current best counts as saving the run. Writing another member leaves the unsaved
    // mark as it was.
    if (best) {
        pop()->savedatgeneration = pop()->generation;
        pop()->unsaved = false;
        x->aftersavesolution(path);
    }
    return 1;
}

std::vector<std::string> gaparameters;
int gaparametercount = 0;

// The problem declined the last ga_optimize.
bool optimizedeclined = false;

} // namespace

bool ga_optimizedeclined()
{
    return optimizedeclined;
}

// Returns 0 when nothing is loaded or the user accepts the stop, 1 when the problem declines, 2
// when the age limit is reached, and otherwise the end code of the run. A decline is told apart
// from other uses of 1 by ga_optimizedeclined.
unsigned char ga_optimize()
{
    faststoprequested = 0;
    optimizedeclined = false;
    population* p = pop();
    if (!loaded()) {
        algoisstopping = 0;
        return 0;
    }
    // Nothing loaded yet: the generation loop says so and nothing runs.
    if (p->state == 0) {
        p->optimize(p->maxage, p->genstep, 0);
        algoisstopping = 0;
        return 0;
    }
    if (!currentinstance->canoptimize(p)) {
        algoisstopping = 0;
        faststoprequested = 0;
        optimizedeclined = true;
        return 1;
    }
    if (p->bestcopy->stopfunc() && !p->stopaccepted) {
        if (yesno(0, "Stop condition attained. Stop here?")) {
            algoisstopping = 0;
            faststoprequested = 0;
            return 0;
        }
        // The user chose to go on. Remembering it keeps later calls from asking the same question
        // again while the flag stays set.
        p->stopaccepted = true;
    }
    // A maxage of 0 means a limit of 100. Reaching the limit is enough: with maxage 500, age 500
    // returns 2 without running, unless ignoremaxage is set.
    const uint32_t limit = p->maxage ? p->maxage : 100;
    if (!p->ignoremaxage && p->age >= limit)
        return 2;
    // Refits the counter to a step that setstep may have changed. With genstep 50, a stepcounter
    // of 60 becomes 0, while 20 at generation 10 becomes 10. Counters of 0 and steps of 1 or less
    // are left alone.
    if (p->stepcounter != 0 && p->genstep > 1) {
        if (p->stepcounter >= p->genstep)
            p->stepcounter = 0;
        else if (p->generation < p->genstep)
            p->stepcounter = p->generation;
    }
    // Kept for comparison, so that a run stopped before completing a generation does not mark the
    // solution as unsaved.
    const uint32_t before = p->generation;
    const unsigned char code = endcode(p->optimize(p->maxage, p->genstep, 0));
    if (p->generation != before)
        p->unsaved = true;
    p->state = 3;
    p->bestcopy->menumessage();
    algoisstopping = 0;
    faststoprequested = 0;
    return code;
}

// With null data it optimises what is already loaded. Otherwise it builds the instance from data,
// describes it, loads it and then optimises, and a failure in any of these steps returns 0.
unsigned char Optimize(void* data, int)
{
    faststoprequested = 0;
    unsigned char r = 0;
    population* p = pop();
    if (!data) {
        r = Fastabortrequested ? 1 : ga_optimize();
    } else if (loaded()) {
        instance* inst = currentinstance;
        inst->outsidedata = data;
        // The old instance is freed and the state put back to 0 before new data is read. The state
        // then climbs to 1 once the data is accepted and 2 once it is loaded, and ga_optimize sets
        // 3 after a run.
        if (p->state != 0) {
            inst->freeinstance();
            p->state = 0;
        }
        if (inst->extdata2instance(data)) {
            p->state = 1;
            if (p->describeall(false, "nbrauxindi")) {
                if (p->loadinstance(0) == 0) {
                    // A load that the user stopped also returns 0, so the failure is passed to the
                    // instance only when no stop is pending.
                    if (!stoppending())
                        inst->onpopinitfailure(p);
                } else {
                    p->state = 2;
                    r = Fastabortrequested ? 1 : ga_optimize();
                }
            }
        }
    }
    algoisstopping = 0;
    faststoprequested = 0;
    return r;
}

// A soft stop: stoppending turns true until a later entry point or the end of the run clears
// faststoprequested.
void abortrequest()
{
    abortrequested = 1;
    algoisstopping = 1;
    faststoprequested = 1;
}

void fastabortrequest()
{
    // Lowered before the abort flags are raised, so new graph events are already refused when the
    // engine sees the abort.
    GUIenabled = 0;
    abortrequested = 1;
    Fastabortrequested = 1;
}

void interruptrequest()
{
    interruptrequested = 1;
}

void markunsaved()
{
    if (population* p = pop())
        p->unsaved = true;
}

// Does the same bookkeeping as a successful save of the best member, but does not call
// aftersavesolution.
void marksaved()
{
    if (population* p = pop()) {
        p->savedatgeneration = p->generation;
        p->unsaved = false;
    }
}

bool isunsaved()
{
    const population* p = pop();
    // Below state 2 no load has completed, so there is nothing to lose even if the unsaved mark is
    // set.
    return p && p->state >= 2 && p->unsaved;
}

// Without a population closing is allowed. Otherwise the reason and text are stored first, so that
// canlosepopulation can use them, and a null text becomes an empty one.
unsigned char ga_canclose(int reason, const char* text)
{
    population* p = pop();
    if (!p)
        return 1;
    p->closingreason = reason;
    p->closingtext = text ? text : "";
    return p->canlosepopulation();
}

void ga_cleanup()
{
    if (!pop())
        return;
    // The graph entries are closed before the run is freed, so later events are turned away by
    // gui().
    GUIenabled = 0;
    freecurrentrun();
}

unsigned char MMIreset(char flag)
{
    if (!currentinstance)
        return 1;
    return currentinstance->MMIreset(flag, pop());
}

unsigned char dialogrunning()
{
    return adialogisrunning;
}

// Returns the user's setting, not the working limit. After setmaxage(500) and updatemaxage(800)
// this gives 500, while ga_optimize works with 800.
unsigned getmaxage()
{
    return pop() ? pop()->maxagesetting : 100;
}

void setmaxage(unsigned n)
{
    if (pop())
        pop()->maxage = pop()->maxagesetting = n;
}

void updatemaxage(unsigned n)
{
    if (pop())
        pop()->maxage = n;
}

unsigned getgenstep()
{
    return pop() ? pop()->genstep : 1000000;
}

void setstep(unsigned n)
{
    if (pop())
        pop()->genstep = n;
}

// Without a population it returns 0 and leaves both outputs unwritten, so the caller must check
// the result before using them.
unsigned char getgenandage(uint32_t* generation, uint32_t* age)
{
    if (!pop())
        return 0;
    *generation = pop()->generation;
    // A finished run brought back goes on counting its age from 0 (see optimize).
    *age = pop()->ignoremaxage ? 0 : pop()->age;
    return 1;
}

void setpopsavestep(unsigned n)
{
    GENPOPSAVESTEP = n;
}

void setpopulationsize(unsigned n)
{
    // A refused size leaves the previous one in force.
    if (acceptpopulationsize(n))
        populationsizetouse = n;
}

void setthreadconfig(unsigned n)
{
    threadconfigtouse = n;
    // Records that a value was given at all, so that an explicit 0 differs from no choice.
    threadconfiggiven = 1;
}

signed char readinstance(const char* path)
{
    return static_cast<signed char>(loadwrapper(true, true, [path](population* p) {
        return static_cast<signed char>(p->popreadinstance(path ? path : "", 1));
    }));
}

signed char randinstance()
{
    return static_cast<signed char>(loadwrapper(
        true, false, [](population* p) { return static_cast<signed char>(p->poprandinstance()); }));
}

signed char reruninstance()
{
    return static_cast<signed char>(loadwrapper(
        true, false, [](population* p) { return static_cast<signed char>(p->popreruninstance()); }));
}

// The result type is a pointer here, so loadwrapper treats nullptr as failure, where the loads
// above use 0.
void* randinstance4ext()
{
    return loadwrapper(true, false, [](population* p) { return p->poprandinstance4ext(); });
}

void* readinstance4ext(const char* path)
{
    return loadwrapper(true, false, [path](population* p) { return p->popreadinstance4ext(path); });
}

// The one load that leaves doinitthepop as it is.
int setinstancememio(void* in, void* out)
{
    return loadwrapper(false, false, [in, out](population* p) { return p->popsetinstancememio(in, out); });
}

int freedata4ext(void* data)
{
    faststoprequested = 0;
    if (!currentinstance)
        return 0;
    currentinstance->freedata4ext(data);
    // Means only that an instance was there to take the call, since the call's own outcome is not
    // checked.
    return 1;
}

const char* getdatafromclipboard()
{
    return currentinstance ? currentinstance->getdatafromclipboard() : nullptr;
}

unsigned char putresultinclipboard()
{
    return currentinstance ? currentinstance->putresultinclipboard(pop()) : 0;
}

void updateinstancenow()
{
    faststoprequested = 0;
    population* p = pop();
    if (!loaded())
        return;
    instance* inst = currentinstance;
    if (!inst->updateinstance(p)) {
        message(0, "Procedure failed or unavailable.");
        return;
    }
    inst->free2update();
    // Lowered while the instance is described and loaded again. If either step fails, the function
    // returns with the state still at 1, and isunsaved then answers false.
    p->state = 1;
    inst->name = p->instfilename;
    if (!p->describeall(true, "auxindi"))
        return;
    if (p->loadinstance(1) == 0)
        return;
    // The generation count carries on, but the age restarts at 1, which is the 1u printed in the
    // line below.
    p->reloadgeneration = p->generation;
    p->age = 1;
    p->jumpcounter = 1;
    p->improved = false;
    // The carriage return overwrites the current console line. The casts make the arguments match
    // %lu on platforms where long and the counters differ in size.
    cwritef(0x01000000, "\r%7lu --> %5u %7luev ", (unsigned long)p->generation, 1u, (unsigned long)p->nbrevals);
    p->bestcopy->indifitdisplay(1);
    cwritef(loglevel::note, "\n");
}

const char* importdata()
{
    faststoprequested = 0;
    if (!thisapplication) {
        message(0, "Error: application not created.");
        return nullptr;
    }
    return thisapplication->importdata();
}

bool beforesavesolution()
{
    faststoprequested = 0;
    return currentbestindi && currentbestindi->beforesavesolution();
}

bool savesolutiondirect()
{
    faststoprequested = 0;
    return currentbestindi && currentbestindi->savesolutiondirect();
}

unsigned char savesolution(const char* path)
{
    return pop() ? savemember(currentbestindi, path, true) : 0;
}

// 0 saves the current best and marks the run as saved. 1 takes the first member in fitness order
// through fitmember and leaves the mark alone.
unsigned char savesolindi(int n, const char* path)
{
    if (n == 0)
        return savesolution(path);
    faststoprequested = 0;
    individual* x = fitmember(n);
    return x ? savemember(x, path, false) : 0;
}

bool saveinstance(const char* path)
{
    faststoprequested = 0;
    return currentinstance && currentinstance->saveinstance(path, pop());
}

int savepopulation(const char* path)
{
    message(0, "Tried to save population\nto %s", path ? path : "");
    return 0;
}

int loadpopulation(const char* path)
{
    GUIenabled = 0;
    message(0, "Tried to load population\nfrom %s", path ? path : "");
    return 0;
}

const char* getsavefilefilter()
{
    return currentbestindi ? currentbestindi->getsavefilefilter() : nullptr;
}

int paramentrytype(int row, char** choices, char** helps)
{
    return currentinstance ? currentinstance->ParamEntryType(row, choices, helps) : 0;
}

const char* paramentryinput(int row, const char* text, char force)
{
    return currentinstance ? currentinstance->ParamEntryInput(row, text, force) : nullptr;
}

const char* paramfullcheck(char context)
{
    return currentinstance ? currentinstance->ParamFullCheck(context) : nullptr;
}

const char* grmousedn(int x, int y, int w)
{
    if (!gui())
        return nullptr;
    eventlock lock;
    selectgrdevice(static_cast<signed char>(w));
    // Held in a local so that both writes of mousedown go to the same individual, even if the
    // handler changes currentbestindi.
    individual* best = currentbestindi;
    best->mousedown = 1;
    const char* r = best->grmousedn(x, y, w);
    best->mousedown = 0;
    return r;
}

const char* grmousehint(int x, int y, int w)
{
    if (!gui())
        return nullptr;
    // A hover hint is not worth a wait: none while a worker holds the engine.
    std::unique_lock<std::recursive_mutex> lock(MMIlock, std::try_to_lock);
    if (!lock.owns_lock())
        return nullptr;
    return currentbestindi->grmousehint(x, y, w);
}

void grmouseup(int x, int y, int w)
{
    if (!gui())
        return;
    eventlock lock;
    selectgrdevice(static_cast<signed char>(w));
    currentbestindi->grmouseup(x, y, w);
}

// Only asks a question, so it takes the lock but does not select a device as the drag itself does.
unsigned char grmouseok4drag(int x, int y, int w)
{
    if (!gui())
        return 0;
    eventlock lock;
    return currentbestindi->grmouseok4drag(x, y, w);
}

void grmousedrag(int x0, int y0, int x, int y, int w)
{
    if (!gui())
        return;
    eventlock lock;
    selectgrdevice(static_cast<signed char>(w));
    currentbestindi->grmousedrag(x0, y0, x, y, w);
}

void grmousedrop(int x0, int y0, int x, int y, int w)
{
    if (!gui())
        return;
    eventlock lock;
    selectgrdevice(static_cast<signed char>(w));
    currentbestindi->grmousedrop(x0, y0, x, y, w);
}

void grmousewheel(int x, int y, int w, int delta)
{
    if (!gui())
        return;
    eventlock lock;
    selectgrdevice(static_cast<signed char>(w));
    currentbestindi->grmousewheel(x, y, w, delta);
}

void grkeydn(char key, char modifiers, int x, int y, int w)
{
    if (!gui())
        return;
    eventlock lock;
    selectgrdevice(static_cast<signed char>(w));
    currentbestindi->grkeydn(key, modifiers, x, y, w);
}

int cmdgrkeydn(char key, char modifiers, int x, int y)
{
    if (!gui())
        return 0;
    return currentbestindi->cmdgrkeydn(key, modifiers, x, y);
}

int grpopup(int x, int y, int w, menulist list)
{
    if (!gui())
        return 0;
    eventlock lock;
    selectgrdevice(static_cast<signed char>(w));
    return currentbestindi->grpopup(x, y, w, list);
}

void grpopupoptcall(int x, int y, int w, int choice)
{
    eventlock lock;
    // Tested after the lock is obtained, because the wait lets other work run that may change the
    // best individual. GUIenabled is not required here.
    if (currentbestindi)
        currentbestindi->grpopupoptcall(x, y, w, choice);
}

void grsetwinsize(int width, int height, int w, char flag)
{
    // Asks only for an individual, not for gui(), so size changes also reach it while the graph
    // entries are closed.
    if (!currentbestindi)
        return;
    eventlock lock;
    selectgrdevice(static_cast<signed char>(w));
    currentbestindi->grsetwinsize(width, height, w, flag);
}

void spendtime()
{
    // Idle work waits for the next pass while a worker holds the engine.
    std::unique_lock<std::recursive_mutex> lock(MMIlock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // Tested only once the lock is held, so the answer cannot go stale while another thread works
    // under that lock.
    if (gui())
        currentbestindi->spendtime();
}

int grshowwinsatstart()
{
    return currentbestindi ? currentbestindi->grshowwinsatstart() : 1;
}

int callgraphuserfunc()
{
    faststoprequested = 0;
    return gui() ? currentbestindi->graphuserfunc() : 0;
}

int calluserfunc()
{
    faststoprequested = 0;
    return currentbestindi ? currentbestindi->userfunc() : 0;
}

int callpreloopfunc()
{
    faststoprequested = 0;
    return currentbestindi ? currentbestindi->preloopfunc() : 0;
}

int showpop()
{
    if (!GUIenabled || !pop())
        return 0;
    pop()->poptextdisplaysorted();
    return 1;
}

int grsynchronizecall(individual* indi, int a, void* data)
{
    return indi ? indi->grsynchronizecall(a, data) : 0;
}

// Draws nothing while a stop is pending, so a stopping run does not spend time on graphs. It does
// not clear the request, unlike graphdisplayindi.
int graphdisplayglobal(individual* indi, int a, char b)
{
    if (stoppending() || !indi)
        return 0;
    const int r = indi->graphdisplay(a, b);
    repaint();
    return r;
}

int graphdisplayindi(int n)
{
    faststoprequested = 0;
    if (n == 0)
        return currentbestindi ? currentbestindi->graphdisplay(0, 1) : 0;
    individual* x = fitmember(n);
    // The individual receives a position counted from 0: n = 3 passes 2. Both n = 0 and n = 1 pass
    // 0, but n = 0 draws the current best without consulting the fitness order.
    return x ? x->graphdisplay(n - 1, 1) : 0;
}

int createapplication(const char* path)
{
    return createthisapplication(path);
}

void deleteapplication()
{
    deletethisapplication();
}

const char* softwarename()
{
    return thisapplication ? thisapplication->softwarename() : nullptr;
}

const char* releasename()
{
    return thisapplication ? thisapplication->releasename() : nullptr;
}

const char* globalreleasename()
{
    return thisapplication ? thisapplication->globalreleasename() : nullptr;
}

const char* buildnumber()
{
    return thisapplication ? thisapplication->buildnumber() : nullptr;
}

int netversionavailable()
{
    return thisapplication ? thisapplication->netversionavailable() : 0;
}

const char* netversion(char** texts, char* a, char* b, char* c, char* d, char flag)
{
    return thisapplication ? thisapplication->netversion(texts, a, b, c, d, flag) : nullptr;
}

const char* runoptionname()
{
    return thisapplication ? thisapplication->runoptionname() : nullptr;
}

const char* stopoptionname()
{
    return thisapplication ? thisapplication->stopoptionname() : nullptr;
}

const char* grwinhelp(int window, int x, int y)
{
    // The best individual may be null here and is passed on unchecked, so help can be asked for
    // before anything is loaded.
    return thisapplication ? thisapplication->grwinhelp(window, x, y, currentbestindi) : nullptr;
}

int showgrwinscallback(int n)
{
    if (!thisapplication)
        return 0;
    thisapplication->showgrwinscallback(n);
    return 1;
}

int threadcall(int job, void* data)
{
    faststoprequested = 0;
    algoisstopping = 0;
    const int r = thisapplication ? thisapplication->threadcall(job, data) : 0;
    // Cleared again after the job, so that a stop meant for it does not reach the next piece of
    // work.
    faststoprequested = 0;
    return r;
}

int threadcallend(int job, void* data)
{
    faststoprequested = 0;
    return thisapplication ? thisapplication->threadcallend(job, data) : 0;
}

const char* runtitle()
{
    return currentinstance ? currentinstance->runtitle() : nullptr;
}

int runtool(int tool)
{
    faststoprequested = 0;
    return currentinstance ? currentinstance->runtool(tool) : 0;
}

int runhelp(int topic)
{
    if (!currentinstance)
        return 0;
    currentinstance->runhelp(topic);
    return 1;
}

void SuspendAllThreads()
{
    // Timers are suspended before the threads, and ResumeAllThreads undoes the two in reverse
    // order. The timers are handled even when there is no population.
    timerclock::suspendalltimers();
    if (pop())
        pop()->suspendallthreads();
}

void ResumeAllThreads()
{
    if (pop())
        pop()->resumeallthreads();
    timerclock::resumealltimers();
}

void SetPriorityOfAllThreads(int priority)
{
    if (pop())
        pop()->setpriorityofallthreads(priority);
}

int algoisMP()
{
    return 1;
}

int algoisMASTER()
{
    return 0;
}

int setoneparslave()
{
    return 0;
}

void setlocalspeed(int) {}
// Writes nothing, so the caller's array keeps the values it had.
void getslaveloads(int*) {}
void loadini() {}
void setmainwinhandle(void*) {}

// Must come before setgaparameterstring, since it sets how many strings are kept and empties the
// list. After a count of 2, a third string is dropped. A negative count is taken as 0.
void setnuberofgaparameters(int n)
{
    gaparametercount = n > 0 ? n : 0;
    gaparameters.clear();
}

void setgaparameterstring(const char* text)
{
    // A null text is stored as an empty string, so the parameters after it keep their positions.
    if (int(gaparameters.size()) < gaparametercount)
        gaparameters.emplace_back(text ? text : "");
}

void ga_startup()
{
    for (int i = 0; i < 9; ++i)
        fputc('\a', stderr);
    // With the count back at 0, parameter strings are ignored until setnuberofgaparameters is
    // called again.
    gaparameters.clear();
    gaparametercount = 0;
}

void rvdll_ga_shutdown() {}
