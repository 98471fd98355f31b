/*
 * Builds and takes down a population, ranks its members and renews its best copy. The constructor
 * settles the thread count first, because the number of extra individuals kept behind the members
 * in indis depends on it; the size and thread settings defined at the top must therefore be set
 * before a population is made. fitsort leaves its ranking in fitorder for the sorted display,
 * while noisysort reorders noisyorder by random duels. Where reevaluateall and createnewpop take a
 * new best, they go through popsetnewbest, which carries the stop flag along.
 */
#include "engine/population.h"

#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/kvsort.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "engine/shellhost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

population* currentpopulation = nullptr;
float CROSS_RATE = 1.0f;
unsigned maxpardiversloops = 1;
unsigned CROSSINVERSIONS = 0;
unsigned CROSSBESTMATE = 0;
char PRTALLGENS = 1;
uint32_t GENPOPSAVESTEP = 0;
uint32_t txtdisplayperline = 3;
uint32_t populationsizetouse = 0;
// Holds ten times the thread count plus a last digit that the constructor's division drops: 80
// gives 8 threads, while 1 gives 0, which lets the work use every core.
uint32_t threadconfigtouse = 0;
char threadconfiggiven = 0;
uint32_t TRACELENGTH = 0;
uint32_t TRACEMEGABYTESIZE = 0;
uint32_t nomsgwaitdelay = 0;
char parprologueok = 0;
std::atomic<char> doinitthepop{0};
double totchrono = 0.0;
std::recursive_mutex MMIlock;
// Populations alive now. The destructor that brings it to 0 also runs parepilogue.
uint32_t population::popcount = 0;

namespace {

FITTYPE* newfitness()
{
    // A prototype in fitproto decides the concrete fitness type. The objects are released through
    // cleanit, not by delete.
    return fitproto ? fitproto->newone() : new FITTYPE;
}

// stage counts the constructor's allocation steps passed so far, so the number shown tells where
// memory ran out.
[[noreturn]] void lowmemory(unsigned stage)
{
    message(0, "Low memory %u.\n", stage);
    closehelp();
    fatalexit(-1);
}

// Asks for a thread count until it is at most 64. A cancelled prompt keeps
// the sequential default instead of asking for ever.
void checkthreadcount(uint32_t& count)
{
    while (count > MAXENGINETHREADS) {
        message(0, "%u threads at most, please.", MAXENGINETHREADS);
        char answer[32] = "";
        if (!gettextcb("Number of threads to run:", answer, sizeof answer)) {
            threadconfigtouse = 1;
            count = 0;
            return;
        }
        // Text without digits reads as 0, which passes the limit and means every core. The count
        // is stored back times ten, the form the constructor divides: 12 becomes 120.
        const uint32_t n = uint32_t(strtoul(answer, nullptr, 10));
        count = n;
        threadconfigtouse = n * 10;
    }
}

} // namespace

// best remains the caller's object. It becomes bestcopy and is the prototype whose newone makes
// the other individuals. The destructor calls it but does not release it, so it must outlive the
// population.
population::population(individual& best, unsigned size, unsigned niche, unsigned auxcount)
{
    traceguard = new rvgatracelock(this);
    if (TRACEMEGABYTESIZE == 0)
        TRACEMEGABYTESIZE = 10;
    nomsgwaitdelay = 10;

    if (!threadconfiggiven) {
        threadconfigtouse = 1;
        threadconfiggiven = 1;
    }
    nbrthreads = threadconfigtouse / 10;
    checkthreadcount(nbrthreads);
    sequentialrun = true;
    // Jobs run one after another; the thread count caps the threads the
    // work inside a job is shared over (0: every core).
    setworkthreads(nbrthreads);

    // A size given by the setting goes before the argument. One outside 1 to MAXPOPSIZE falls back
    // to the argument, or to 16 when that is out of range as well.
    uint32_t n = populationsizetouse ? populationsizetouse : size;
    if (n == 0 || n > MAXPOPSIZE) {
        const uint32_t fallback = size >= 1 && size <= MAXPOPSIZE ? size : 16;
        cwritef(loglevel::error, "*** Error : A population of %u members is refused (1 to %u); %u members are used.\n", n,
                MAXPOPSIZE, fallback);
        n = fallback;
    }
    popsize = n;
    ++popcount;

    nichesize = niche;
    bestcopy = &best;
    best.pop = this;

    unsigned stage = 0;
    try {
        extraperthread = best.extraindisperoperator();
        nbrextraindis = (nbrthreads + 1) * extraperthread;
        // Jobs side by side need each thread's scratch individuals and a
        // copy per member a phase changes (a crossing also copies its parents).
        const uint32_t threads = std::min<uint32_t>(workthreads(), MAXENGINETHREADS);
        // workthreads() already reflects the cap set above. Example with nbrthreads 0, 8 cores, 20
        // members and 2 extras per thread: maxslots is 8, the extras come to 8 * 2 + 2 + 2 = 20,
        // the copies start at index 40, and 2 * 20 copies bring the whole array to 80.
        if (threads > 1 && popsize > 1) {
            maxslots = std::min<uint32_t>(threads, popsize);
            nbrextraindis = std::max(nbrthreads, maxslots) * extraperthread + extraperthread + 2;
            copybase = popsize + nbrextraindis;
            batchcopies = 2 * popsize;
            nbrextraindis += batchcopies;
        }
        scratchfit = newfitness();
        genbestfit = newfitness();
        prevbestfit = newfitness();
        medianfit = newfitness();

        jobs = kv_alloc_array<wrk2dorec>(popsize);
        if (!jobs)
            lowmemory(stage);
        ++stage;
        mutmarks = kv_alloc_array<uint8_t>(popsize);
        if (!mutmarks)
            lowmemory(stage);
        ++stage;
        replaced = kv_alloc_array<uint8_t>(popsize);
        if (!replaced)
            lowmemory(stage);
        ++stage;
        maxagesetting = maxage = 100;
        genstep = 1000000;
        timelimit = 0;
        crossstatson = false;

        const uint32_t total = popsize + nbrextraindis;
        indis = kv_alloc_array<individual*>(total);
        if (!indis)
            lowmemory(stage);
        ++stage;
        // The members take the first popsize places and the extras and copies follow. Only the
        // former get the member mark, and code elsewhere relies on this order when it loops to
        // popsize.
        for (uint32_t i = 0; i < total; ++i) {
            indis[i] = best.newone();
            indis[i]->pop = this;
            if (i < popsize)
                indis[i]->member = true;
        }
        firstID = indis[0]->ID;

        nbrauxindi = auxcount;
        auxindis = kv_alloc_array<individual*>(auxcount);
        if (!auxindis)
            lowmemory(stage);
        ++stage;
        for (uint32_t i = 0; i < auxcount; ++i) {
            auxindis[i] = best.newone();
            auxindis[i]->pop = this;
            auxindis[i]->threadnbr = 0;
        }
        mastercopy1 = best.newone();
        mastercopy1->pop = this;
        mastercopy2 = best.newone();
        mastercopy2->pop = this;

        noisyorder = kv_alloc_array<uint32_t>(popsize);
        fitorder = kv_alloc_array<uint32_t>(popsize);
        scratchorder = kv_alloc_array<uint32_t>(popsize);
        fitcopies = kv_alloc_array<FITTYPE*>(popsize);
        if (!noisyorder || !fitorder || !scratchorder || !fitcopies)
            lowmemory(stage);
        ++stage;
        for (uint32_t i = 0; i < popsize; ++i) {
            noisyorder[i] = fitorder[i] = i;
            fitcopies[i] = newfitness();
        }
        if (nichesize) {
            nichetable = kv_alloc_array<uint32_t>(popsize);
            if (!nichetable)
                lowmemory(stage);
        }
        ++stage;
        runclock = new timerclock;
        initclock = new timerclock;
        prgclock = new timerclock;
        prgclock->exempt = true;
    } catch (const std::bad_alloc&) {
        // newone and plain new report short memory by an exception, kv_alloc_array by a null
        // pointer. Both ways end in lowmemory with the stage reached.
        lowmemory(stage);
    }
    age = 0;
    state = 0;
    resumephase = jobphase::none;
    nbrchildren = nbrbetterchildren = nbrworsechildren = 0;
    savedatgeneration = 0xFFFFFFFFu;
    unsaved = false;
    GENPOPSAVESTEP = 0;
    txtdisplayperline = 3;
}

population::~population()
{
    GUIenabled = 0;
    // beforeshutdown and endbatches come first, while the individuals and the job array they may
    // need still exist.
    if (bestcopy)
        bestcopy->beforeshutdown();
    endbatches();
    if (--popcount == 0)
        parepilogue();
    delete traceguard;
    agelist.untail();
    kv_free(tracepool);
    kv_free(traceheads);
    kv_free(benchflags);
    kv_free(nichetable);
    if (fitcopies)
        for (uint32_t i = 0; i < popsize; ++i)
            if (fitcopies[i])
                fitcopies[i]->cleanit();
    kv_free(fitcopies);
    kv_free(fitorder);
    kv_free(noisyorder);
    kv_free(scratchorder);
    kv_free(mutmarks);
    kv_free(replaced);
    if (mastercopy2)
        mastercopy2->cleanit();
    if (mastercopy1)
        mastercopy1->cleanit();
    // The individuals are released in the reverse order of their making: master copies,
    // auxiliaries from the last down, then members and extras from the last down.
    if (auxindis)
        for (uint32_t i = nbrauxindi; i-- > 0;)
            if (auxindis[i])
                auxindis[i]->cleanit();
    kv_free(auxindis);
    if (indis)
        for (uint32_t i = popsize + nbrextraindis; i-- > 0;)
            if (indis[i])
                indis[i]->cleanit();
    kv_free(indis);
    for (FITTYPE* f : {scratchfit, genbestfit, prevbestfit, medianfit})
        if (f)
            f->cleanit();
    kv_free(jobs);
    delete prgclock;
    delete initclock;
    delete runclock;
    if (logfile)
        fclose(logfile);
    if (currentpopulation == this)
        currentpopulation = nullptr;
}

// Best first; on equal fitness the larger member index comes first. A merge
// sort on the population's own scratch order: no allocation, and a fitness
// that compares false both ways (NaN) cannot make it misbehave.
void population::fitsort()
{
    // The fitnesses are copied before sorting, so the comparison reads values that stand still and
    // needs no further evaluation.
    for (uint32_t i = 0; i < popsize; ++i) {
        indis[i]->eval();
        *fitcopies[i] = *indis[i]->fitness;
        fitorder[i] = i;
    }
    // Fitnesses 5, 7, 5 give the order 1, 2, 0.
    auto before = [this](uint32_t a, uint32_t b) {
        if (*fitcopies[a] > *fitcopies[b])
            return true;
        if (*fitcopies[a] < *fitcopies[b])
            return false;
        return a > b;
    };
    kv_mergesort(fitorder, scratchorder, popsize, before);
}

// Reorders the first k entries of noisyorder by duels. In each round two random candidates meet,
// and the worse one takes the last free place and leaves the list, so better members tend to the
// front. The entry that stood first keeps its place whatever its duels gave. A k of 0 or above
// popsize means the whole population.
void population::noisysort(unsigned k)
{
    if (k == 0 || k > popsize)
        k = popsize;
    memcpy(scratchorder, noisyorder, size_t(k) * sizeof *scratchorder);
    const uint32_t first = scratchorder[0];
    for (uint32_t m = k; m >= 2; --m) {
        const uint32_t p = rvrandom(Seed2, m);
        uint32_t q = rvrandom(Seed2, m);
        // The two must differ. q moves one down, or from 0 to 1, which is in range because m is at
        // least 2.
        if (p == q)
            q = q ? q - 1 : 1;
        individual* a = indis[scratchorder[p]];
        individual* b = indis[scratchorder[q]];
        a->eval();
        b->eval();
        // On equal fitness the candidate at p loses.
        const uint32_t worse = *a->fitness > *b->fitness ? q : p;
        noisyorder[m - 1] = scratchorder[worse];
        // Closes the gap, so the remaining m - 1 candidates again lie at the start of the list.
        memmove(scratchorder + worse, scratchorder + worse + 1, size_t(m - 1 - worse) * sizeof *scratchorder);
    }
    const uint32_t left = scratchorder[0];
    if (left == first) {
        noisyorder[0] = left;
        return;
    }
    // The survivor changes places with the former first entry. Example: 4, 7, 2 where 7 loses
    // first and then 4 loses to 2 gives 4 in the middle and 7 last; the survivor 2 then takes the
    // middle and 4 returns to the front, giving 4, 2, 7.
    for (uint32_t i = 1; i < k; ++i)
        if (noisyorder[i] == first) {
            noisyorder[i] = left;
            break;
        }
    noisyorder[0] = first;
}

void population::popsetnewbest(individual* m)
{
    bestcopy->setnewbest(m);
    // The flag is copied as it stands, so callers work out m's stopfunc before the call when it
    // may be out of date.
    bestcopy->stopflag = m->stopflag;
}

void population::poptextdisplaysorted()
{
    fitsort();
    if (bestcopy->graphics && yesno(0, "In graphic mode?")) {
        graphpopdisplay(int(popsize));
        return;
    }
    // The best ever is printed on its own only when the leading member does not equal it.
    if (!(*memberat(0) == *bestcopy)) {
        cwritef(0x17F7F00, "All-time best:\n");
        bestcopy->textdisplay(unsigned(-1));
        cwritef(loglevel::note, "\n");
    }
    cwritef(0x17F7F00, "Current population in decreasing quality:\n");
    // Zero per line would divide by zero in the remainders below.
    const uint32_t perline = txtdisplayperline ? txtdisplayperline : 1;
    for (uint32_t i = 0; i < popsize; ++i) {
        indis[fitorder[i]]->textdisplay(i);
        cwritef(loglevel::note, (i + 1) % perline == 0 ? "\n" : "   ");
    }
    // Ends a last line that is not full: 7 members at 3 per line break after the third and the
    // sixth, and this adds the break after the seventh.
    if (popsize % perline != 0)
        cwritef(loglevel::note, "\n");
    macApp->SetState(RunState::Stopped);
}

void population::reevaluateall()
{
    // The best copy itself is not among the jobs below. It needs an equal member in the population
    // to get a new fitness, so when there is none the user may put it in place of the worst.
    individual* present = nullptr;
    for (uint32_t i = 0; i < popsize && !present; ++i)
        if (*indis[i] == *bestcopy)
            present = indis[i];
    if (present) {
        cwritef(loglevel::note, "Best ever is present in current population.\n");
    } else if (yesno(0, "Assign best ever into current worst (otherwise lost)?")) {
        uint32_t worst = 0;
        indis[0]->byeval();
        for (uint32_t i = 1; i < popsize; ++i)
            if (*indis[i]->byeval() < *indis[worst]->fitness)
                worst = i;
        *indis[worst] = *bestcopy;
    }
    timerclock watch;
    startjobs();
    for (uint32_t i = 0; i < popsize; ++i) {
        indis[i]->eval(0xFF);
        issuejob(JOBREEVAL, i);
    }
    parexecloop(jobphase::none);
    // The masks are lowered only after the loop, when the jobs that were issued with them have
    // been run.
    for (uint32_t i = 0; i < popsize; ++i)
        indis[i]->evalmask = 0;
    // Renews bestcopy from its equal member first. Its old fitness comes from before the
    // reevaluation and could not fairly be compared with the new ones below.
    for (uint32_t i = 0; i < popsize; ++i)
        if (*indis[i] == *bestcopy) {
            indis[i]->stopflag = indis[i]->stopfunc();
            popsetnewbest(indis[i]);
            break;
        }
    uint32_t best = 0;
    for (uint32_t i = 1; i < popsize; ++i)
        if (*indis[i]->fitness > *indis[best]->fitness)
            best = i;
    // Strictly better only: a member of equal fitness does not replace the best ever.
    if (*indis[best]->fitness > *bestcopy->fitness) {
        popsetnewbest(indis[best]);
        cwritef(0x7F007F, "Best ever has changed:\n");
        bestcopy->indifitdisplay(1);
        cwritef(loglevel::note, "\n");
    }
    cwritef(loglevel::note, "Population reevaluated in %s.\n", watch.getstr());
}

// Makes the population anew from data on the present instance. The steps depend on each other: the
// individuals are given their tables, then emptied, then filled through member 0, then prepared.
// False means that the user or the best copy declined, or that a step failed.
bool population::createnewpop(void* data, unsigned n, char)
{
    closingreason = 14;
    closingtext.clear();
    // Only a valid best copy is worth a question to the user.
    if (bestcopy->valid && !canlosepopulation())
        return false;
    if (!bestcopy->prepare4createnewpop(data, n))
        return false;
    generation = 0xFFFFFFFFu;
    // A member whose tables could not be made must not be used: short memory
    // ends the rebuild here.
    if (!bestcopy->setinstancedescription(inst) || !mastercopy1->setinstancedescription(inst) ||
        !mastercopy2->setinstancedescription(inst))
        return false;
    // What only jobs side by side use is sized when a phase first needs it.
    if (sizeeach(std::vector<individual*>(indis, indis + sizedwithpop()), false) < sizedwithpop())
        return false;
    for (uint32_t i = 0; i < sizedwithpop(); ++i) {
        individual* x = indis[i];
        x->resetindi();
        x->valid = false;
        x->eval(0xFF);
    }
    // Side by side copies made for the former tables no longer count, so they are made again when
    // a phase needs them.
    copiesmade = slotsmade = 0;
    if (!indis[0]->finishcreatenewpop(data, n))
        return false;
    bestcopy->postprepareinstance(inst);
    for (uint32_t i = 0; i < popsize + nbrextraindis; ++i)
        indis[i]->postprepareinstance(inst);
    if (!mastercopy1->postprepareinstance(inst)) {
        cwritef(loglevel::error, "Postprepare failed in mastercopy1.\n");
        return false;
    }
    if (!mastercopy2->postprepareinstance(inst)) {
        cwritef(0x1000000, "Postprepare failed in mastercopy2.\n");
        return false;
    }
    // Member 0 becomes the best ever without a comparison. Its stop flag is set first because
    // popsetnewbest copies it.
    indis[0]->stopflag = indis[0]->stopfunc();
    popsetnewbest(indis[0]);
    graphdisplayrequest(bestcopy, 0, 0);
    return true;
}
