// The candidate solution: the base of every solution the engine evolves.
//
// Its own operations do almost nothing; a problem supplies the solution, its
// cost, operators and displays by overriding them. Beside the solution every
// individual carries what the population, the trace and the job loop rely
// on: identity, fitness object, evaluation and hashing flags, operation
// history, thread binding and a guard.
//
// Derived classes must define their own same-class assignment (or delete it):
// the one the compiler would write copies owned pointers.
#pragma once

#include "engine/fitness.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

class individual;
class instance;
class population;

// A solution as the trace stores it; the problem decides its layout (the
// instance's stamp size gives its length). Stamps are 8-byte aligned.
struct indistamp;

// Scratch memory one engine thread lends to one individual at a time.
// Problems extend it with their work buffers.
struct threaddatatype {
    virtual ~threaddatatype() = default;
    uint32_t word0 = 0;
    uint32_t ownerID = 0xFFFFFFFFu;  // individual that owns it, -1 for nobody
};

constexpr unsigned MAXENGINETHREADS = 64;
// One seed word per engine thread: 0 the master, 1..64 slaves.
extern uint32_t ThreadSeedArray[MAXENGINETHREADS + 1];

// Count of hash recomputations.
extern uint32_t hashevals;

// The guard through which other threads copy and compare an individual.
class rvgaindilock {
public:
    explicit rvgaindilock(individual* guarded) : indi(guarded) {}
    void copyfm(individual* source);
    void copyto(individual* target);
    bool issame(individual* other);

private:
    std::mutex region;
    individual* indi;
};

// Codes passed to postopfunc.
enum : int {
    OPWORKCOPY = 0,
    OPINIT = 1,
    OPCHILD = 2,
    OPPOSTCROSS = 3,
    OPMUTATE = 4,
    OPSTRONGMUTATE = 5,
    OPPARENT = 6,
};

class individual {
public:
    individual();
    virtual ~individual();
    individual(const individual&) = delete;

    virtual individual* newone();
    virtual void cleanit();
    virtual void preofflinecostf();
    virtual FITTYPE* costf();
    // Gives the (evaluated) fitness the one value of its solution, whatever
    // path of sums reached it; by default the value stands as it is.
    virtual void exactfitness();
    virtual float lust(const individual& other);
    virtual int writeshortsolution(unsigned long, char);
    virtual void setnewbest(individual* source);
    virtual void localassign(const individual& source);
    virtual unsigned extraindisperoperator();
    virtual bool prepare4createnewpop(void* data, unsigned n);
    virtual bool finishcreatenewpop(void* data, unsigned n);
    virtual individual& operator=(const individual& source);
    virtual bool operator==(const individual& other) const;
    virtual bool operator==(const indistamp& stamp) const;
    virtual bool gonogoindi();
    virtual void resetindi();
    virtual void randomfill();
    virtual bool preinitindi();
    virtual bool initindi(int arg);
    virtual bool copyavalidindi();
    virtual void newbestinpopinit();
    virtual bool betterold(individual* old);
    virtual bool stopfunc();
    virtual bool preloopfunc();
    virtual void pregenerationfunc();
    virtual bool goodmate(individual* mate);
    virtual void crossover(individual& p2, individual& c1, individual& c2);
    virtual void crosstats(individual& p2, individual& c1, individual& c2);
    virtual void postcross();
    virtual void mutate();
    virtual void strongmutate();
    virtual void invert();
    virtual void postopfunc(int op);
    virtual void markgenerationstart();
    virtual float distance(individual* other);
    virtual unsigned rehash();
    virtual unsigned setstamp(indistamp* stamp);
    virtual void printwork(const char* text);
    virtual void menumessage();
    virtual void postpopinitmessage();
    virtual void afterpopload();
    virtual void beforeshutdown();
    virtual void printoptstatus(unsigned char code, char flag);
    virtual void indifitdisplay(char flag);
    virtual void textdisplay(unsigned position);
    virtual void fulltextdisplay();
    virtual int graphdisplay(int n, char flag);
    virtual void graphstatusdisplay(int n);
    virtual int grsynchronizecall(int n, void* data);
    virtual void spendtime();
    virtual bool grshowwinsatstart();
    // Press and hover answer a hint text to show, or null.
    virtual const char* grmousedn(int x, int y, int window);
    virtual const char* grmousehint(int x, int y, int window);
    virtual void grmousewheel(int x, int y, int window, int delta);
    virtual void grkeydn(char key, char modifiers, int x, int y, int window);
    virtual int cmdgrkeydn(char key, char modifiers, int x, int y);
    virtual void grsetwinsize(int width, int height, int window, char flag);
    virtual void grmouseup(int x, int y, int window);
    virtual bool grmouseok4drag(int x, int y, int window);
    virtual void grmousedrag(int x0, int y0, int x, int y, int window);
    virtual void grmousedrop(int x0, int y0, int x, int y, int window);
    virtual void logwrite(FILE* stream);
    virtual const char* getsavefilefilter();
    virtual bool beforesavesolution();
    virtual bool savesolution(FILE* stream);
    // Why the solution has no line to save (a text for the user), or null.
    virtual const char* emptysolution() const;
    virtual void aftersavesolution(const char* path);
    virtual bool savesolutiondirect();
    virtual bool savetodisk(int fd);
    virtual bool loadfmdisk(int fd);
    virtual bool setinstancedescription(instance* inst);
    virtual bool postprepareinstance(instance* inst);
    virtual void setstop();
    virtual void setcustom();
    virtual bool readstatfile(const char* name, long* value);
    virtual void statendmsg(FILE* stream, unsigned char code);
    virtual bool benchtest(unsigned char k);
    virtual void benchreport(FILE* stream, unsigned char k);
    virtual float childregister(individual* p1, individual* p2);
    virtual int userfunc();
    virtual int graphuserfunc();
    virtual int grpopup(int x, int y, int window, char** items);
    virtual void grpopupoptcall(int x, int y, int window, int choice);
    virtual void solution2extdata(void* data);
    virtual void sendcallback(char code, long p1, long p2);
    virtual void assignthreaddata(threaddatatype* td);
    virtual void copythreaddata(individual* other);
    virtual void unassignthreaddata();
    virtual void doacquirethreaddata();

    // Marks for evaluation: the fitness is recomputed when next asked.
    void eval(unsigned char mask);
    // Evaluates when marked (counting it) and returns the fitness.
    FITTYPE* eval();
    // Recomputes a marked fitness without counting, unmarking or binding.
    FITTYPE* byeval();
    // The hash of the current solution, recomputed when stale.
    uint32_t currenthash();

    // Thread data (job loop).
    bool acquirethreaddata();
    threaddatatype* currentthreaddata();
    individual* extraindi(unsigned k);

    uint16_t size = 0;
    uint32_t genstamp = 0;               // generation when last marked for evaluation
    individual* workcopy = nullptr;      // previous state while a job rebuilds this member
    bool stopflag = false;
    uint32_t sourceID = 0xFFFFFFFFu;     // on a work copy: the member it stands for
    bool member = false;
    bool busy = false;
    bool postcrossflag = false;
    uint32_t nbrassign = 0;
    uint32_t* seed = nullptr;            // the seed word this individual draws from
    uint32_t takenoverby = 0xFFFFFFFFu;
    rvgaindilock* guard;
    uint32_t threadnbr = 0xFFFFFFFFu;    // 0 the master, -1 unbound
    bool rebind = false;
    float offspring = 0.0f;
    uint32_t lastop = 0;
    uint32_t prevop = 0;
    FITTYPE* fitness;
    uint32_t hash = 0;
    population* pop = nullptr;
    instance* inst = nullptr;
    uint8_t evalmask = 0xFF;
    bool stale = true;
    bool valid = false;
    bool graphics = false;
    char mousedown = 0;
    uint32_t ID;

    static uint32_t objcount;
};

// The population's copy of the best solution, through which the user
// interface sees the solution.
extern individual* currentbestindi;
