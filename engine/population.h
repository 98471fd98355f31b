// The genetic algorithm's container: the candidate solutions of one problem
// instance, their orders, fitness copies and counters, the trace of visited
// solutions, the job table and the run's bookkeeping. One population exists
// at a time (`currentpopulation`).
//
// Every change to an individual is issued as a job and run by the job loop
// on the calling task, in table order; no further threads are started.
#pragma once

#include "engine/fitness.h"
#include "engine/individual.h"
#include "engine/instance.h"
#include "engine/stopwatch.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Job codes.
enum : uint16_t {
    JOBINIT = 19,
    JOBCROSS = 22,
    JOBPOSTCROSS = 23,
    JOBMUTATE = 24,
    JOBSTRONGMUTATE = 25,
    JOBEVAL = 26,
    JOBREEVAL = 27,
    JOBAUXBESTFIT = 28,
};

// Job states.
enum : uint8_t { JOBDONE = 0, JOBPENDING = 3, JOBCUTOFF = 4 };

// The phases a generation runs its jobs in. A generation the user
// interrupts keeps the phase it stopped in and goes on from there next time.
enum class jobphase : uint8_t {
    none = 0,           // nothing to resume; also jobs outside a generation
    initialisation = 1, // the members' first solutions
    bigjump = 2,        // every member mutated
    crossover = 3,
    mutation = 5,       // duplicates, over-used parents, members seen before
    diversity = 6,      // members that repeat others, pass after pass
    evaluation = 7,
};

// What `population::initpopulation` did.
enum class initresult : uint8_t {
    nothingtodo = 0, // every member valid, or a fast stop before the jobs
    userbreak = 1,
    initialised = 3,
    failed = 255,    // a member could not be given a valid solution
};

// How a run ended. The value is the end code the run's records hold (the
// statistics file's EndCode, a statistics run's ENDON) and the C interface returns.
enum class runend : uint8_t {
    none = 0,       // no run ended: nothing was loaded
    userbreak = 1,
    maxage = 2,     // the maximum age went by without a gain
    maxsteps = 3,   // the generations asked for ran
    maxtime = 4,
    success = 5,    // the stop condition was met
    failed = 255,   // the population could not be initialised
};
constexpr unsigned char endcode(runend end)
{
    return static_cast<unsigned char>(end);
}

// One job record; member indices are 16-bit, so a population holds at most
// 65,535 members.
struct wrk2dorec {
    uint16_t target;
    uint16_t second;
    uint16_t parent1;
    uint16_t parent2;
    uint32_t seed;
    uint16_t code;
    uint32_t slave;
    uint8_t state;
};

constexpr uint32_t MAXPOPSIZE = 65535;
constexpr uint32_t MAXTRACELENGTH = 65535;
constexpr uint16_t TRACEEND = 0xFFFF;

// Sets the seed word a job's individual draws from.
void installjobseed(individual* x, uint32_t seed);
// The copy takes x's solution and thread binding.
void copymember(individual* copy, individual* x);
// Adds one to a counter; inside a job run side by side, once the job is kept.
void countinjob(uint32_t& counter);
// The calling thread runs a job side by side with others.
bool insidesidejob();
// The slot (thread number) of the job the calling thread runs side by side.
uint32_t sidejobslot();
// Jobs run side by side only on an instance of at most this many objects:
// beyond it the loops inside one job are long enough to keep the cores busy
// on their own, while the records, scratch individuals and copies the slots
// need would double the memory.
extern uint32_t sidejobobjects;

// The trace's age list: one node per entry (node i stands for entry i) plus
// a head and a tail, from the least to the most recently used entry.
class ageorder {
public:
    ageorder() = default;
    ~ageorder() { untail(); }
    ageorder(const ageorder&) = delete;
    ageorder& operator=(const ageorder&) = delete;
    // Builds the list with the entries in index order; false when out of memory.
    bool build(uint32_t entries);
    // Frees all nodes after the head.
    void untail();
    void touch(uint32_t entry);
    // The least recently used entry.
    uint32_t first() const { return next[head]; }
    uint32_t last() const { return prev[tail]; }
    uint32_t following(uint32_t entry) const { return next[entry]; }
    bool empty() const { return next == nullptr; }
    uint32_t head = 0, tail = 0;

private:
    uint32_t* prev = nullptr;
    uint32_t* next = nullptr;
};

class population;

// The guard over a population's trace.
class rvgatracelock {
public:
    explicit rvgatracelock(population* p) : pop(p) {}
    void touch(unsigned index);

private:
    std::mutex region;
    population* pop;
};

class population {
public:
    population(individual& best, unsigned popsize, unsigned nichesize, unsigned auxcount);
    ~population();
    population(const population&) = delete;
    population& operator=(const population&) = delete;

    // Orders and bookkeeping.
    void fitsort();
    void noisysort(unsigned k);
    void popsetnewbest(individual* m);
    void poptextdisplaysorted();
    void reevaluateall();
    bool createnewpop(void* data, unsigned n, char flag);

    // Trace of visited solutions.
    void alloctrace(unsigned length);
    void touchtrace(unsigned index);
    void newtrace(individual* x);
    bool unique(individual* x, unsigned k);
    unsigned char* traceentry(uint32_t index) const { return tracepool + size_t(index) * traceentrysize; }
    indistamp* tracestamp(uint32_t index) const { return reinterpret_cast<indistamp*>(traceentry(index) + 8); }
    uint32_t tracehash(uint32_t index) const;
    uint16_t tracenext(uint32_t index) const;

    // Jobs and thread data.
    signed char parexecloop(jobphase phase);
    bool dothejob(wrk2dorec* rec);
    // No job of the table is left to run or to run again.
    bool alljobsdone() const;
    // Runs a mutation or evaluation job on its member t.
    void memberjob(wrk2dorec* rec, individual* t);
    // Runs a mutation job's tries on t; false when a fast stop cut it short.
    bool mutatejob(individual* t, bool strong);
    // Runs the phase's pending jobs side by side when the machine and the
    // jobs allow it, with the same results as one after another; false when
    // they must run one by one.
    bool runtogether();
    void runjobinslot(uint32_t job, uint32_t slot);
    // Runs a job until it can be kept, then adds its counts.
    void runandkeep(uint32_t job, uint32_t slot);
    // Waits for the earlier jobs and checks what the job called new.
    void settleguesses();
    // Waits until the jobs before job j are done.
    void waitforearlier(uint32_t j);
    // The member i as a duplicate test made by x sees it.
    individual* memberview(uint32_t i, individual* x);
    // A duplicate test inside a job run side by side: 1 or 0 when that is its
    // answer already, -1 when the test proper is to be made (the earlier jobs
    // are done), -2 outside such a job.
    int jobunique(individual* x, unsigned k);
    // x's entry in the trace of visited solutions, or TRACEEND (nothing changes).
    uint16_t traceentryof(individual* x);
    void cross2posts(wrk2dorec* rec);
    bool parprologue();
    void parepilogue();
    void terminateallslaves();
    void suspendallthreads();
    void resumeallthreads();
    void setpriorityofallthreads(int priority);
    // Issues a job into the next free slot of the table.
    void issuejob(uint16_t code, uint32_t target, uint32_t second = 0, uint32_t parent1 = 0, uint32_t parent2 = 0);
    // Starts a phase: the table is rewritten from the start.
    void startjobs();
    // Makes the master's thread-data record anew; false when the instance cannot.
    bool makemasterthreaddata();
    void releasemasterthreaddata();
    // A thread-data record of the instance (null when it cannot make one),
    // and its release.
    threaddatatype* newrecord();
    void freerecord(threaddatatype* td);
    // Binds an individual to the master thread.
    void bindtomaster(individual* x);
    // The thread-data record of an engine thread, or null.
    threaddatatype* threadrecord(uint32_t thread) const;
    // The individual of a given ID, or null.
    individual* findbyid(uint32_t id);
    // Evaluates y where x is evaluated. One after another that is the
    // master's record; in a job run side by side, the job's own, given back
    // as it was at once, so that no record ever names an individual another
    // job may be changing.
    FITTYPE* evalhere(individual* y, individual* x);
    // Thread-data records a job run side by side took that were not its own
    // slot's: a job that did so could share scratch buffers or a seed with
    // another (must stay 0).
    uint32_t foreignrecords = 0;

    // Instance loading, snapshots, statistics runs and benchmarks.
    void attachinstance(instance* inst);
    unsigned char poprandinstance();
    unsigned char popreadinstance(const char* name, char flag);
    unsigned char popreruninstance();
    signed char loadinstance(char keep);
    void* poprandinstance4ext();
    void* popreadinstance4ext(const char* name);
    int popsetinstancememio(void* in, void* out);
    bool canlosepopulation();
    void reportpopinitstate(unsigned done, unsigned total);
    FILE* openandwritesolutionheader(const char* name, char flag, int n);
    unsigned char statrun();
    void benchregister(unsigned char n);
    bool checkbenchies();
    // The snapshot point: only the rotation of the files and a message.
    void popsnapshot(const char* name);

    // The run.
    runend optimize(unsigned maxage, unsigned genstep, char quiet);
    signed char onegeneration(char quiet);
    initresult initpopulation();

    individual* memberat(uint32_t noisypos) const { return indis[noisyorder[noisypos]]; }

    // Gives the instance to every copy of the solution; false (after the
    // message naming the copy) when one refuses.
    bool describeall(bool emphasis, const char* auxname);
    // Shows the best copy in graph window 0 when it draws itself.
    void refreshgraphics();
    // Reads (name given) or generates (null) an instance and loads onto it.
    unsigned char newinstance(const char* name);
    unsigned char loadstep();
    // The end of an initialisation; true when a member's stop condition holds.
    bool finishinit(bool resetcounters);
    // The graph display after an initialisation or an improvement.
    void showbest();

    // The steps of one generation. Those that return an optional end the
    // generation with its value, or let it go on when it is empty.
    void startgeneration(char quiet);
    void invertsome(char quiet);
    // Runs the phase's pending jobs; false when the user interrupted them.
    bool runphase(jobphase phase);
    std::optional<signed char> crossandmutate(jobphase phase, char quiet);
    void issuecrossings(char quiet);
    // The noisy position of the mate for the parent at noisy position i.
    uint32_t pickmate(uint32_t i, uint32_t budget);
    void issuemutations(char quiet);
    bool jumpbig(bool fresh, char quiet);
    bool diversify(jobphase phase);
    bool issueevaluations(char quiet);
    // The generation's best at the elite's place; returns it.
    individual* movegenerationbest();
    // The noisy position of a new best ever, or -1.
    int findnewbest();
    signed char takenewbest(uint32_t pos, char quiet);
    signed char agewithoutbest(individual* genbest, char quiet);
    // A generation's result, -1 while a phase waits to be resumed.
    signed char generationresult(signed char r) const;

    // Individuals and orders.
    rvgatracelock* traceguard = nullptr;
    jobphase resumephase = jobphase::none;
    uint32_t popsize = 0;
    individual** indis = nullptr;  // members, then scratch individuals
    individual** auxindis = nullptr;
    uint32_t nbrauxindi = 0;
    uint32_t nbrextraindis = 0;    // scratch count
    uint32_t extraperthread = 0;
    uint32_t firstID = 0;
    individual* bestcopy = nullptr;
    individual* mastercopy1 = nullptr;
    individual* mastercopy2 = nullptr;
    uint8_t* replaced = nullptr;
    uint32_t* fitorder = nullptr;
    uint32_t* noisyorder = nullptr;
    uint32_t* scratchorder = nullptr;
    FITTYPE** fitcopies = nullptr;
    uint8_t* mutmarks = nullptr;
    uint32_t nichesize = 0;
    uint32_t* nichetable = nullptr;

    FITTYPE* scratchfit = nullptr;
    FITTYPE* genbestfit = nullptr;
    FITTYPE* prevbestfit = nullptr;
    FITTYPE* medianfit = nullptr;

    // Counters and settings.
    uint32_t generation = 0;
    uint32_t stepcounter = 0;
    uint32_t age = 0;
    uint32_t jumpcounter = 0;
    bool jumped = false;
    uint32_t nbrevals = 0;
    bool improved = false;
    bool eliteunchanged = false;
    // The last generation put another solution into the best copy.
    bool bestchanged = false;
    bool stopaccepted = false;
    bool ignoremaxage = false;
    // Work that a project file would keep and no save has written yet: set by
    // each such change, cleared by a save or a fresh open.
    bool unsaved = false;
    uint32_t bestgeneration = 0, bestevals = 0, besttime = 0;
    uint32_t reloadgeneration = 0;
    uint32_t nbrchildren = 0, nbrbetterchildren = 0, nbrworsechildren = 0;
    bool crossstatson = false;
    uint32_t maxagesetting = 100, maxage = 100;
    uint32_t genstep = 1000000;
    uint32_t timelimit = 0, elapsedtime = 0;
    uint8_t state = 0;  // 0 no instance, 1 instance read, 2 loaded, 3 a run finished
    uint32_t savedatgeneration = 0xFFFFFFFFu;
    instance* inst = nullptr;
    std::string instfilename;
    timerclock* runclock = nullptr;
    timerclock* initclock = nullptr;
    timerclock* prgclock = nullptr;
    std::string snapname = "rvgapop.pop";
    std::string snapbackname = "rvgapopb.pop";
    FILE* logfile = nullptr;  // the population's log file, when one is open

    // Thread configuration.
    uint32_t nbrthreads = 0;
    bool sequentialrun = true;
    uint32_t nbrslavehosts = 0, nbrslaveprocs = 0, nbractiveslaves = 0;
    threaddatatype* masterthreaddata = nullptr;
    threaddatatype** slavethreaddata = nullptr;
    uint32_t nbrslavethreaddata = 0;
    // Jobs side by side: at most this many at once (0: one by one), each on
    // its own thread-data record; the copies of members a phase needs start
    // at indis[copybase].
    uint32_t maxslots = 0;
    uint32_t copybase = 0, batchcopies = 0;
    // The copies sized for the current instance, from copybase on: each is
    // sized the first time a phase needs it (0 after each instance is given).
    uint32_t copiesmade = 0;
    // The slots whose scratch individuals are sized for the current
    // instance: a slot's are sized the first time a job runs on it.
    uint32_t slotsmade = 0;
    // Only the members and the master's scratch individuals are sized with
    // the population; the slots' scratch individuals and the copies wait
    // for the phase that first needs them.
    uint32_t sizedwithpop() const { return std::min(popsize + extraperthread, popsize + nbrextraindis); }
    // Where the scratch individual k of an engine thread (a slot) lies in indis.
    size_t scratchat(uint32_t thread, unsigned k) const
    {
        return size_t(popsize) + size_t(thread) * extraperthread + (thread ? 2 : 0) + k;
    }
    // Sizes each individual for the instance (and prepares it for it when
    // asked); the first that could not be sized, in this order, else the count.
    size_t sizeeach(const std::vector<individual*>& all, bool prepare);
    struct jobbatch;
    jobbatch* batch = nullptr;
    // The steps of a phase run side by side. The pending jobs in table
    // order and the copies they need; false when one cannot run so.
    bool listpending(jobbatch& b, uint32_t& needed);
    bool sizebatch(uint32_t needed, uint32_t slots);
    bool makeslotrecords(uint32_t slots);
    void copychanging(jobbatch& b);
    void runslots(jobbatch& b, uint32_t slots);
    void settlebatch(jobbatch& b, uint32_t slots);
    // Jobs run again because a solution they called new was an earlier
    // job's result.
    uint32_t jobsrunagain = 0;
    void endbatches();

    // Job table.
    wrk2dorec* jobs = nullptr;
    uint32_t nbrjobs = 0;        // issued in this phase
    uint32_t pendingjobs = 0;
    uint32_t totaljobs = 0;
    bool interrupted = false;
    bool splitcross = false;

    // Trace.
    bool traceon = false;
    size_t traceentrysize = 0;
    uint32_t tracefree = 0;
    unsigned char* tracepool = nullptr;
    uint16_t* traceheads = nullptr;
    ageorder agelist;

    // Loading, statistics and benchmarks.
    bool readfromfile = false;
    uint8_t projectload = 0;
    uint32_t initdone = 0, inittotal = 0;
    int closingreason = 0;
    std::string closingtext;
    uint8_t nbrbench = 0;
    uint8_t* benchflags = nullptr;
    bool stoponbench = false;
    uint8_t statmode = 0;
    std::string statfilename;
    uint32_t runindex = 0, runcount = 0;
    uint32_t copyindex = 0, copycount = 1;
    int32_t runseed = 0;
    // Generation-loop scratch.
    bool elitemutated = false;
    int forcedbestpos = -1;
    uint32_t diversitypass = 0;

    static uint32_t popcount;
};

// Engine globals of the population and its run.
extern population* currentpopulation;
extern float CROSS_RATE;
extern unsigned maxpardiversloops;
extern unsigned CROSSINVERSIONS;
extern unsigned CROSSBESTMATE;
extern char PRTALLGENS;
extern uint32_t GENPOPSAVESTEP;
extern uint32_t txtdisplayperline;
extern uint32_t populationsizetouse;
extern uint32_t threadconfigtouse;
extern char threadconfiggiven;
extern uint32_t TRACELENGTH;
extern uint32_t TRACEMEGABYTESIZE;
extern uint32_t nomsgwaitdelay;
extern char parprologueok;
extern std::atomic<char> doinitthepop;
extern double totchrono;
// Guards the best solution while the user interface draws or edits it.
extern std::recursive_mutex MMIlock;
