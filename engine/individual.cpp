/*
 * Supplies the default behaviour of a candidate solution and the lazy evaluation that derived
 * classes build on. An operator changes the solution and calls eval(mask), which only marks cost
 * and hash as out of date; eval() and currenthash() recompute them when asked and clear the marks.
 * Most virtual methods are neutral defaults that do nothing or give a fixed answer. Random draws
 * go through seed, which points into the shared ThreadSeedArray, so thread data must be acquired
 * before an operator draws. The population pointer may be null, and the code that needs it tests
 * it first.
 */
#include "engine/individual.h"

#include "engine/callbacks.h"
#include "engine/instance.h"
#include "engine/lineio.h"
#include "engine/population.h"
#include "engine/rawio.h"
#include "engine/report.h"
#include "engine/runflags.h"

#include <atomic>
#include <cfloat>
#include <unistd.h>

#define EMPH "\xE6"

// One entry more than MAXENGINETHREADS, so the thread numbers 0 to MAXENGINETHREADS are all valid
// indexes.
uint32_t ThreadSeedArray[MAXENGINETHREADS + 1];
uint32_t hashevals = 0;
uint32_t individual::objcount = 0;
individual* currentbestindi = nullptr;

namespace {
const char notdefined[] = "Procedure " EMPH "not defined." EMPH " ";
} // namespace

void rvgaindilock::copyfm(individual* source)
{
    // The mutex is held for the whole copy, so a concurrent copyto or issame on this guard cannot
    // see a half-written individual. The source is not locked by this call.
    std::lock_guard<std::mutex> lock(region);
    *indi = *source;
}

void rvgaindilock::copyto(individual* target)
{
    std::lock_guard<std::mutex> lock(region);
    *target = *indi;
}

bool rvgaindilock::issame(individual* other)
{
    std::lock_guard<std::mutex> lock(region);
    return *indi == *other;
}

individual::individual()
    : guard(new rvgaindilock(this)), fitness(fitproto ? fitproto->newone() : new FITTYPE), ID(objcount++)
{
}

individual::~individual()
{
    // The fitness disposes of itself through cleanit, the counterpart of the prototype's newone.
    fitness->cleanit();
    delete guard;
    GUIenabled = 0;
    // Clears the global pointer so that it does not refer to a destroyed individual.
    if (currentbestindi == this)
        currentbestindi = nullptr;
    --objcount;
}

individual* individual::newone()
{
    return new individual;
}

void individual::cleanit()
{
    // Valid only for individuals created with new, as newone does; the object must not be touched
    // afterwards.
    delete this;
}

void individual::preofflinecostf() {}

FITTYPE* individual::costf()
{
    return fitness;
}

float individual::lust(const individual& other)
{
    return &other != this ? 1.0f : 0.0f;
}

int individual::writeshortsolution(unsigned long, char)
{
    return -1;
}

void individual::exactfitness() {}

void individual::setnewbest(individual* source)
{
    *this = *source;
}

void individual::localassign(const individual&) {}

unsigned individual::extraindisperoperator()
{
    // Gives 0, 2 or 4: a pair for CROSSBESTMATE and another pair when the population runs threads.
    return 2 * ((CROSSBESTMATE != 0 ? 1 : 0) + (pop && pop->nbrthreads != 0 ? 1 : 0));
}

bool individual::prepare4createnewpop(void*, unsigned)
{
    return false;
}

bool individual::finishcreatenewpop(void*, unsigned)
{
    return false;
}

// Copies the fitness value into this individual's own fitness object, so the two never share one.
// Pending evaluation marks come along, and a copy of an unevaluated solution is evaluated later by
// itself. ID, pop and seed are not copied in this function.
individual& individual::operator=(const individual& source)
{
    if (&source == this)
        return *this;
    *fitness = *source.fitness;
    evalmask = source.evalmask;
    stale = source.stale;
    // An out-of-date hash is not worth copying: stale has just been taken over, so currenthash
    // will recompute it.
    if (!source.stale)
        hash = source.hash;
    valid = source.valid;
    offspring = source.offspring;
    lastop = source.lastop;
    prevop = source.prevop;
    localassign(source);
    ++nbrassign;
    return *this;
}

bool individual::operator==(const individual&) const
{
    return false;
}

bool individual::operator==(const indistamp&) const
{
    return false;
}

bool individual::gonogoindi()
{
    return true;
}

void individual::resetindi() {}

void individual::randomfill()
{
    // The base has nothing to fill, but still marks cost and hash so that they are recomputed.
    evalmask = 0xFF;
    stale = true;
}

bool individual::preinitindi()
{
    return true;
}

bool individual::initindi(int)
{
    // Reset comes first, because filling works on an empty solution.
    resetindi();
    randomfill();
    return true;
}

bool individual::copyavalidindi()
{
    return false;
}

void individual::newbestinpopinit() {}

bool individual::betterold(individual*)
{
    return false;
}

bool individual::stopfunc()
{
    return false;
}

bool individual::preloopfunc()
{
    return true;
}

void individual::pregenerationfunc() {}

bool individual::goodmate(individual*)
{
    return true;
}

void individual::crossover(individual&, individual& c1, individual& c2)
{
    // Any non-zero mask makes eval() compute the cost, so both children are evaluated on the next
    // request.
    c1.evalmask = 1;
    c1.stale = true;
    c2.evalmask = 1;
    c2.stale = true;
}

void individual::crosstats(individual& p2, individual& c1, individual& c2)
{
    if (!pop)
        return;
    pop->nbrchildren += 2;
    // byeval brings the fitness values up to date without adding to the population's evaluation
    // count, so gathering statistics does not distort it.
    byeval();
    p2.byeval();
    for (individual* c : {&c1, &c2}) {
        c->byeval();
        // A child counts only when it beats both parents or loses to both; one that lies between
        // them or ties with one changes neither counter.
        if (*c->fitness > *fitness && *c->fitness > *p2.fitness)
            ++pop->nbrbetterchildren;
        else if (*c->fitness < *fitness && *c->fitness < *p2.fitness)
            ++pop->nbrworsechildren;
    }
}

void individual::postcross() {}

void individual::mutate()
{
    cwritef(0x100007F, "Mut%u ", ID);
    evalmask = 0xFF;
    stale = true;
}

void individual::strongmutate()
{
    // Comes first because building the new solution may draw from the seed word.
    acquirethreaddata();
    resetindi();
    initindi(-1);
}

void individual::invert() {}

void individual::postopfunc(int op)
{
    // The order matters: after operators 3 and then 5, lastop is 5 and prevop is 3.
    prevop = lastop;
    lastop = uint32_t(op);
}

void individual::markgenerationstart() {}

float individual::distance(individual* other)
{
    return other && other->ID == ID ? FLT_MAX : 0.0f;
}

unsigned individual::rehash()
{
    return 0;
}

unsigned individual::setstamp(indistamp*)
{
    return 0;
}

void individual::printwork(const char* text)
{
    // Only thread 0 writes, so the texts of parallel tasks do not mix.
    if (threadnbr == 0)
        wrkwrites(text);
}

void individual::menumessage() {}
void individual::postpopinitmessage() {}
void individual::afterpopload() {}
void individual::beforeshutdown() {}

void individual::printoptstatus(unsigned char code, char)
{
    // A fast abort ends without any closing message.
    if (Fastabortrequested)
        return;
    if (pop && pop->age > 1)
        cwritef(loglevel::note, "\n");
    switch (code) {
    case 1:
        cwritef(loglevel::note, "User break detected.\n");
        break;
    case 2:
        cwritef(0x7F7F, "Maximum age attained.\n");
        cwritef(loglevel::note, "(Gains below %g of the cost did not count as progress.)\n", FITTOLERANCE);
        break;
    case 3:
        cwritef(0x7F7F, "Generational step attained.\n");
        break;
    case 4:
        cwritef(0x7F7F, "Maximum time exceeded.\n");
        break;
    case 5:
        cwritef(0x1008000, "Stop condition attained.\n");
        break;
    default:
        cwritef(loglevel::error, "Unknown termination condition.\n");
        break;
    }
}

void individual::indifitdisplay(char)
{
    fitness->fitdisplay();
}

void individual::textdisplay(unsigned)
{
    fitness->fitdisplay();
}

void individual::fulltextdisplay()
{
    fitness->fitdisplay();
}

int individual::graphdisplay(int, char)
{
    static std::atomic<bool> shown{false};
    // The atomic exchange lets exactly one caller see false, so the message appears once per run
    // even if several threads get here together.
    if (!shown.exchange(true))
        message(0, "Graphic representation undefined.");
    return 0;
}

void individual::graphstatusdisplay(int n)
{
    if (stoppending() || !pop)
        return;
    char text[80];
    // The counter is shown as a signed 32-bit number, so one with all 32 bits set prints as -1.
    const long gen = long(int32_t(pop->generation));
    // A non-zero n names one individual; 0 shows the state of the whole run.
    if (n != 0) {
        snprintf(text, sizeof text, "Gen %ld. Individual %u", gen, unsigned(n));
    } else {
        const char* best = sec10th2str(pop->besttime * 10 / 100);
        snprintf(text, sizeof text, "Gen %ld. Age %u. Time %s (best %s)", gen, pop->age, pop->runclock->getstr(), best);
    }
    grwinstatus(text);
}

int individual::grsynchronizecall(int, void*)
{
    return 0;
}

void individual::spendtime() {}

bool individual::grshowwinsatstart()
{
    return true;
}

const char* individual::grmousedn(int, int, int)
{
    return nullptr;
}

const char* individual::grmousehint(int, int, int)
{
    return nullptr;
}

void individual::grmousewheel(int, int, int, int) {}
void individual::grkeydn(char, char, int, int, int) {}

int individual::cmdgrkeydn(char, char, int, int)
{
    return 0;
}

void individual::grsetwinsize(int, int, int, char) {}
void individual::grmouseup(int, int, int) {}

bool individual::grmouseok4drag(int, int, int)
{
    return true;
}

void individual::grmousedrag(int, int, int, int, int) {}
void individual::grmousedrop(int, int, int, int, int) {}
void individual::logwrite(FILE*) {}

const char* individual::getsavefilefilter()
{
    return nullptr;
}

bool individual::beforesavesolution()
{
    return true;
}

bool individual::savesolution(FILE*)
{
    message(0, notdefined);
    return false;
}

const char* individual::emptysolution() const { return nullptr; }

void individual::aftersavesolution(const char*) {}

bool individual::savesolutiondirect()
{
    message(0, notdefined);
    return false;
}

bool individual::savetodisk(int fd)
{
    // Cost and hash are brought up to date before writing, because loadfmdisk clears both marks
    // and takes the stored values as current.
    eval();
    currenthash();
    return fitness->savetodisk(fd) && writeraw(fd, genstamp) && writeraw(fd, offspring) && writeraw(fd, hash);
}

bool individual::loadfmdisk(int fd)
{
    // The fields must be read in the order savetodisk writes them. A failed read returns with the
    // marks unchanged, though earlier fields may already be overwritten.
    if (!fitness->loadfmdisk(fd) || !readraw(fd, genstamp) || !readraw(fd, offspring) || !readraw(fd, hash))
        return false;
    stale = false;
    evalmask = 0;
    return true;
}

bool individual::setinstancedescription(instance*)
{
    return true;
}

bool individual::postprepareinstance(instance*)
{
    return true;
}

void individual::setstop()
{
    // The question is asked only when the population has benchmarks to stop on.
    if (pop && pop->nbrbench)
        pop->stoponbench = yesno(0, "Stop on " EMPH "benchmarks?" EMPH " ") != 0;
    else
        message(0, notdefined);
}

void individual::setcustom()
{
    message(0, notdefined);
}

bool individual::readstatfile(const char*, long*)
{
    message(0, notdefined);
    return true;
}

void individual::statendmsg(FILE*, unsigned char) {}

bool individual::benchtest(unsigned char)
{
    return false;
}

void individual::benchreport(FILE* stream, unsigned char k)
{
    if (!pop)
        return;
    fprintf(stream, "BENCHGENS%u %lu\n", unsigned(k), (unsigned long)pop->generation);
    fprintf(stream, "BENCHTIME%u %.0f\n", unsigned(k), totchrono * 10);
    fprintf(stream, "BENCHEVALS%u %lu\n", unsigned(k), (unsigned long)pop->nbrevals);
}

float individual::childregister(individual* p1, individual* p2)
{
    // Each parent is credited with a full child. The counter is a float because other operators
    // add fractions, and eval(mask) sets it back to 0.
    p1->offspring += 1.0f;
    p2->offspring += 1.0f;
    return 1.0f;
}

int individual::userfunc()
{
    return 0;
}

int individual::graphuserfunc()
{
    // Falls back on userfunc, so overriding that one serves both entry points.
    return userfunc();
}

int individual::grpopup(int, int, int, char**)
{
    return 0;
}

void individual::grpopupoptcall(int, int, int, int) {}
void individual::solution2extdata(void*) {}

void individual::sendcallback(char code, long p1, long p2)
{
    // Both parameters are narrowed to 32 bits for the callback.
    callback(code, int32_t(p1), int32_t(p2));
}

void individual::assignthreaddata(threaddatatype*)
{
    // Keeps the index inside ThreadSeedArray; with a larger thread number seed stays as it was.
    if (threadnbr <= MAXENGINETHREADS)
        seed = &ThreadSeedArray[threadnbr];
}

void individual::copythreaddata(individual* other)
{
    // Shares the pointer, not the value: draws by either individual advance the same seed word.
    seed = other->seed;
}

void individual::unassignthreaddata()
{
    // All bits set stands for no owner; the seed pointer itself is left in place.
    takenoverby = 0xFFFFFFFFu;
}

void individual::doacquirethreaddata() {}

void individual::eval(unsigned char mask)
{
    // Marks add up until the next evaluation: 1 followed by a call with 4 leaves 5.
    evalmask |= mask;
    stale = true;
    if (pop)
        genstamp = pop->generation;
    // The credit was earned by the old solution, so a changed one starts again from 0.
    offspring = 0.0f;
}

FITTYPE* individual::eval()
{
    // With no mark set the stored fitness is returned at no cost. The pointer stays owned by the
    // individual.
    if (evalmask) {
        // Must precede costf, which in a derived class may use the seed word or lent scratch
        // arrays.
        acquirethreaddata();
        if (pop)
            countinjob(pop->nbrevals);
        *fitness = *costf();
        evalmask = 0;
    }
    return fitness;
}

FITTYPE* individual::byeval()
{
    // Unlike eval(), this neither acquires thread data nor counts nor clears evalmask, so the cost
    // is computed again on the next request. Thread data that costf needs must already be there.
    if (evalmask)
        *fitness = *costf();
    return fitness;
}

uint32_t individual::currenthash()
{
    if (stale) {
        stale = false;
        // The counter is a plain global shared by threads, so it is raised atomically; relaxed
        // order is enough for a mere count.
        std::atomic_ref<uint32_t>(hashevals).fetch_add(1, std::memory_order_relaxed);
        // The return value is dropped, so an override of rehash has to store its result in hash
        // itself.
        rehash();
    }
    return hash;
}
