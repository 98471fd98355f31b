// The run: initialisation of a loaded population, one generation, and the
// run loop with its stop conditions. Elitist and generational: each
// generation ranks the members by a noisy tournament, replaces the worse
// half by children of the better half, mutates duplicates and over-used
// parents, re-mutates members that repeat visited solutions, evaluates what
// changed and tracks the best ever found.
#include "engine/callbacks.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"

#include <utility>

namespace {
bool faststop()
{
    return stoppending();
}

// The phase a generation goes on from: one a generation leaves, else none.
jobphase resumable(jobphase p)
{
    switch (p) {
    case jobphase::bigjump:
    case jobphase::crossover:
    case jobphase::mutation:
    case jobphase::diversity:
    case jobphase::evaluation:
        return p;
    default:
        return jobphase::none;
    }
}
} // namespace

void population::showbest()
{
    if (inst && inst->outsidedata) {
        bestcopy->solution2extdata(inst->outsidedata);
        graphdisplayrequest(bestcopy, 0, 0);
    } else if (bestcopy->graphics) {
        graphdisplayrequest(bestcopy, 0, 0);
    }
}

bool population::finishinit(bool resetcounters)
{
    inst->presortfunc(this);
    individual* m0 = indis[0];
    m0->eval();
    m0->exactfitness();
    m0->stopflag = m0->stopfunc();
    popsetnewbest(m0);
    *scratchfit = *m0->fitness;
    uint32_t best = 0;
    bool anystop = m0->stopflag;
    for (uint32_t i = 1; i < popsize; ++i) {
        individual* m = indis[i];
        m->eval();
        if (*m->fitness > *scratchfit)
            m->exactfitness();
        if (*m->fitness > *scratchfit) {
            m->stopflag = m->stopfunc();
            *scratchfit = *m->fitness;
            best = i;
        } else if (!anystop) {
            m->stopflag = m->stopfunc();
        }
        anystop = anystop || m->stopflag;
    }
    if (best != 0) {
        popsetnewbest(indis[best]);
        for (uint32_t p = 0; p < popsize; ++p)
            if (noisyorder[p] == best) {
                std::swap(noisyorder[0], noisyorder[p]);
                break;
            }
    }
    bestcopy->newbestinpopinit();
    if (resetcounters) {
        stepcounter = 0;
        generation = 0;
        age = 1;
        jumpcounter = 1;
        jumped = false;
        bestgeneration = bestevals = besttime = 0;
    }
    inst->popstats(this);
    cwritef(0x1000000, "Population initialized in %s.\n", initclock->getstr());
    if (GENPOPSAVESTEP && !faststop()) {
        cwritef(loglevel::note, "Saving current population...");
        message(0, "Tried to save population\nto %s", "rvgapop0.pop");
        message(0, "Tried to save population\nto %s", snapname.c_str());
        cwritef(loglevel::note, "done.\n");
    }
    bestcopy->postpopinitmessage();
    fitsort();
    *medianfit = *indis[fitorder[(popsize - 1) / 2]]->fitness;
    *prevbestfit = *bestcopy->fitness;
    bestcopy->graphstatusdisplay(0);
    if (inst->outsidedata) {
        bestcopy->solution2extdata(inst->outsidedata);
        bestcopy->sendcallback(0, long(generation), long(age));
        graphdisplayrequest(bestcopy, 0, 0);
    } else if (bestcopy->graphics) {
        graphdisplayrequest(bestcopy, 0, 0);
    }
    if (anystop)
        bestcopy->printoptstatus(5, 0);
    return anystop;
}

initresult population::initpopulation()
{
    uint32_t first = 0;
    while (first < popsize && (!indis[first] || indis[first]->valid))
        ++first;
    if (first >= popsize)
        return initresult::nothingtodo;
    initclock->reset(0);
    cwritef(0x1000000, "Initializing the population...\n");
    age = 0;
    reportpopinitstate(first, popsize);
    // Members are missing: a stop here is a break before the population.
    if (faststop())
        return initresult::userbreak;
    // Jobs left by an interrupted initialisation are run as they stand;
    // otherwise one job per member from the first invalid one on, each in
    // the slot of its member.
    bool reuse = true;
    for (uint32_t i = first; i < popsize && reuse; ++i)
        reuse = jobs[i].code == JOBINIT && jobs[i].target == i && jobs[i].second == i;
    if (!reuse) {
        startjobs();
        nbrjobs = first;
        for (uint32_t i = first; i < popsize; ++i)
            issuejob(JOBINIT, i, i);
    }
    if (parexecloop(jobphase::initialisation) == 0)
        return initresult::userbreak;
    for (uint32_t i = 0; i < popsize; ++i) {
        if (indis[i]->valid)
            continue;
        if (!indis[i]->copyavalidindi())
            return initresult::failed;
        indis[i]->valid = true;
    }
    finishinit(true);
    return initresult::initialised;
}

signed char population::onegeneration(char quiet)
{
    const jobphase phase = resumable(resumephase);
    bestchanged = false;
    if (abortrequested) {
        abortrequested = 0;
        return -1;
    }
    const bool fresh = phase == jobphase::none;
    if (fresh && faststop())
        return -1;
    resumephase = jobphase::none;
    runclock->resume();
    auto leave = [this](signed char r) {
        runclock->suspend();
        return r;
    };
    bool bigjump = phase == jobphase::bigjump;
    if (fresh) {
        startgeneration(quiet);
        bigjump = jumpcounter >= (jumped ? 40u : 20u);
    }

    if (bigjump) {
        if (!jumpbig(fresh, quiet))
            return leave(-1);
    } else if (fresh || phase == jobphase::crossover || phase == jobphase::mutation) {
        if (const auto end = crossandmutate(phase, quiet))
            return leave(*end);
    }
    if (faststop())
        return leave(0);

    if (phase != jobphase::evaluation) {
        if (!diversify(phase))
            return leave(-1);
        if (!issueevaluations(quiet))
            return leave(0);
    }
    if ((nbrjobs || phase == jobphase::evaluation) && !runphase(jobphase::evaluation))
        return leave(-1);
    if (faststop())
        return leave(0);

    individual* genbest = movegenerationbest();
    const int cand = findnewbest();
    runclock->suspend();
    if (cand >= 0 && uint32_t(cand) < popsize)
        return takenewbest(uint32_t(cand), quiet);
    return agewithoutbest(genbest, quiet);
}

void population::startgeneration(char quiet)
{
    bestcopy->markgenerationstart();
    eliteunchanged = false;
    elitemutated = false;
    diversitypass = 0;
    if (CROSSINVERSIONS == 0)
        invertsome(quiet);
}

void population::invertsome(char quiet)
{
    if (!quiet)
        bestcopy->printwork("** Inv");
    for (uint32_t n = popsize / 8; n > 0; --n) {
        individual* m = indis[rvrandom(Seed2, popsize)];
        bindtomaster(m);
        ThreadSeedArray[0] = rvdraw(Seed2);
        m->acquirethreaddata();
        m->invert();
    }
}

bool population::runphase(jobphase phase)
{
    parexecloop(phase);
    return !interrupted;
}

std::optional<signed char> population::crossandmutate(jobphase phase, char quiet)
{
    if (phase != jobphase::mutation) {
        if (phase == jobphase::none)
            issuecrossings(quiet);
        parexecloop(jobphase::crossover);
        if (Fastabortrequested)
            return 0;
        if (interrupted)
            return -1;
        issuemutations(quiet);
    }
    if (!runphase(jobphase::mutation))
        return -1;
    return std::nullopt;
}

// The worst members not yet taken are replaced by children of the better
// ones, pair by pair.
void population::issuecrossings(char quiet)
{
    inst->presortfunc(this);
    noisysort(0);
    for (uint32_t i = 0; i < popsize; ++i)
        replaced[i] &= uint8_t(~1u);
    startjobs();
    if (popsize <= 3)
        return;
    if (!quiet)
        bestcopy->printwork("** Cross");
    const uint32_t budget = uint32_t(float(popsize / 2) * CROSS_RATE);
    for (uint32_t i = 0; i < budget && int64_t(2 * i + 2) < int64_t(popsize) - 1 - 2 * int64_t(i); ++i) {
        const uint32_t c1 = noisyorder[popsize - 1 - 2 * i];
        const uint32_t c2 = noisyorder[popsize - 2 - 2 * i];
        if (traceon) {
            newtrace(indis[c1]);
            newtrace(indis[c2]);
        }
        const uint32_t p1 = noisyorder[i];
        issuejob(JOBCROSS, c1, c2, p1, noisyorder[pickmate(i, budget)]);
        replaced[c1] |= 1;
        replaced[c2] |= 1;
    }
}

uint32_t population::pickmate(uint32_t i, uint32_t budget)
{
    individual* p1 = memberat(i);
    uint32_t r = rvrandom(Seed2, budget);
    uint32_t redraws = 0;
    bool refused = r == i || !p1->goodmate(memberat(r));
    while (refused && redraws < 2 * popsize) {
        r = rvrandom(Seed2, budget);
        ++redraws;
        refused = r == i || !p1->goodmate(memberat(r));
    }
    if (refused) {
        cwritef(0x7F, "No mate for ");
        p1->fulltextdisplay();
        cwritef(loglevel::note, "\n");
    }
    return r;
}

void population::issuemutations(char quiet)
{
    // Duplicates of better-ranked members are mutated.
    startjobs();
    for (uint32_t i = 0; i < popsize; ++i)
        mutmarks[i] = 0;
    const auto mutate = [this](uint32_t m) {
        if (traceon && !(replaced[m] & 1))
            newtrace(indis[m]);
        issuejob(JOBMUTATE, m);
        mutmarks[m] = 1;
    };
    for (uint32_t p = 2; p < popsize; ++p) {
        const uint32_t m = noisyorder[p];
        if (mutmarks[m])
            continue;
        for (uint32_t q = 1; q < p; ++q)
            if (*indis[m] == *memberat(q)) {
                mutate(m);
                break;
            }
    }
    // Over-used parents and members already seen are mutated too.
    if (!quiet)
        bestcopy->printwork("** MuFresh");
    const uint32_t start = generation - memberat(0)->genstamp <= 20 ? 1 : 0;
    for (uint32_t p = start; p < popsize; ++p) {
        const uint32_t m = noisyorder[p];
        if (mutmarks[m])
            continue;
        if (indis[m]->offspring >= 6.0f || !unique(indis[m], 0)) {
            mutate(m);
            if (p == 0)
                elitemutated = true;
        }
    }
}

// Every member mutated, the elite too; false when the user interrupted it.
bool population::jumpbig(bool fresh, char quiet)
{
    if (fresh) {
        if (!quiet)
            bestcopy->printwork("** BigJump");
        startjobs();
        for (uint32_t p = 0; p < popsize; ++p)
            issuejob(JOBMUTATE, noisyorder[p]);
    }
    if (!runphase(jobphase::bigjump))
        return false;
    jumpcounter = 1;
    jumped = true;
    return true;
}

// Members that repeat others are mutated, pass after pass; false when the
// generation ends here (interrupted, or a fast stop).
bool population::diversify(jobphase phase)
{
    if (phase == jobphase::diversity) {
        if (!runphase(jobphase::diversity))
            return false;
        ++diversitypass;
    }
    for (; diversitypass < maxpardiversloops; ++diversitypass) {
        startjobs();
        const uint32_t elite = noisyorder[0];
        for (uint32_t i = popsize - 1; i >= 1; --i) {
            if (i == elite)
                continue;
            if (!unique(indis[i], i - 1))
                issuejob(JOBMUTATE, i);
            if (faststop())
                return false;
        }
        if (nbrjobs == 0)
            break;
        bestcopy->printwork("** ParDivers");
        if (!runphase(jobphase::diversity))
            return false;
    }
    return true;
}

// Every member with a pending evaluation gets a job; false on a fast stop.
bool population::issueevaluations(char quiet)
{
    forcedbestpos = inst->presortfunc(this);
    startjobs();
    for (uint32_t i = 0; i < popsize; ++i) {
        if (indis[i]->evalmask)
            issuejob(JOBEVAL, i);
        if (faststop())
            return false;
    }
    if (nbrjobs && !quiet)
        bestcopy->printwork("** Eval");
    return true;
}

individual* population::movegenerationbest()
{
    uint32_t bpos = 0;
    *genbestfit = *memberat(0)->eval();
    for (uint32_t p = 1; p < popsize; ++p)
        if (*memberat(p)->eval() > *genbestfit) {
            *genbestfit = *memberat(p)->fitness;
            bpos = p;
        }
    individual* b = memberat(bpos);
    if (elitemutated || !(*b->fitness == *prevbestfit)) {
        b->genstamp = generation;
        std::swap(noisyorder[0], noisyorder[bpos]);
    }
    *prevbestfit = *b->fitness;
    return b;
}

// Also counts the generation and sorts by fitness for its median.
int population::findnewbest()
{
    // A member that only looks better, its cost summed along another path,
    // is first given its solution's one cost; so is the best, which displays
    // and copies evaluate along their own paths.
    bestcopy->exactfitness();
    *genbestfit = *bestcopy->fitness;
    int cand = -1;
    for (uint32_t p = 0; p < popsize; ++p) {
        individual* m = memberat(p);
        if (!(*m->fitness > *genbestfit))
            continue;
        m->exactfitness();
        if (*m->fitness > *genbestfit) {
            cand = int(p);
            *genbestfit = *m->fitness;
            eliteunchanged = *m == *bestcopy;
        }
    }
    ++generation;
    ++stepcounter;
    fitsort();
    *medianfit = *indis[fitorder[(popsize - 1) / 2]]->fitness;
    if (forcedbestpos != -1)
        cand = forcedbestpos;
    return cand;
}

signed char population::takenewbest(uint32_t pos, char quiet)
{
    individual* m = memberat(pos);
    // Gains within the cost's rounding error are kept but leave the age
    // running; the time of the best is when its solution first appeared.
    const bool younger = !eliteunchanged && m->fitness->clearlybetter(*bestcopy->fitness);
    if (!eliteunchanged) {
        bestgeneration = generation;
        bestevals = nbrevals;
        besttime = runclock->get(1);
        bestchanged = true;
    }
    m->stopflag = m->stopfunc();
    popsetnewbest(m);
    std::swap(noisyorder[0], noisyorder[pos]);
    inst->popstats(this);
    if (younger) {
        if (!quiet) {
            cwritef(0x1000000, "\r%7lu --> %5u %7luev ", (unsigned long)generation, age ? age : 1,
                    (unsigned long)nbrevals);
            bestcopy->indifitdisplay(1);
            cwritef(loglevel::note, "\n");
        }
        age = 1;
        jumpcounter = 1;
        jumped = false;
        return generationresult(1);
    }
    ++age;
    cwritef(loglevel::note, "\r%7lu age %5u %7luev ", (unsigned long)generation, age, (unsigned long)nbrevals);
    bestcopy->indifitdisplay(1);
    cwritef(loglevel::note, "\n");
    graphdisplayrequest(bestcopy, 0, 0);
    return generationresult(0);
}

signed char population::agewithoutbest(individual* genbest, char quiet)
{
    inst->popstats(this);
    ++jumpcounter;
    ++age;
    if ((age % 32 == 0 || PRTALLGENS) && !quiet) {
        cwritef(loglevel::note, "\r%7lu age %5u %7luev ", (unsigned long)generation, age, (unsigned long)nbrevals);
        bindtomaster(genbest);
        genbest->indifitdisplay(0);
    }
    return generationresult(0);
}

signed char population::generationresult(signed char r) const
{
    return resumephase != jobphase::none ? -1 : r;
}

runend population::optimize(unsigned maxagearg, unsigned genstep2, char quiet)
{
    if (state == 0) {
        cwritef(loglevel::error, "Must load an instance.\n");
        return runend::none;
    }
    const initresult init = initpopulation();
    if (init == initresult::failed)
        return runend::failed;
    // A stop asked for before the members were made is a user break: no
    // generation runs on a population that was never initialised.
    if (init == initresult::userbreak)
        return runend::userbreak;
    // On members all made before, the break ends the run as one seen
    // between generations does: with its status and its records.
    if (init == initresult::nothingtodo && faststop()) {
        bestcopy->printoptstatus(endcode(runend::userbreak), 0);
        return runend::userbreak;
    }
    if (genstep == 0)
        return runend::maxsteps;
    // The run's own time: the run clock counts only the generations' work and
    // goes on over earlier runs of a resumed population.
    timerclock wall;
    bindtomaster(bestcopy);
    bindtomaster(mastercopy1);
    bindtomaster(mastercopy2);
    const uint32_t limit = maxagearg ? maxagearg : 100;
    // A finished run brought back from a project: its age counts from this
    // resume, so it ends after the maximum age without a gain.
    if (ignoremaxage) {
        ignoremaxage = false;
        age = 0;
    }
    if (generation != 0) {
        bestcopy->graphstatusdisplay(0);
        showbest();
    }
    cwritef(age <= 1 ? 0x1000000 : 0, "\r%7lu age %5u %7luev ", (unsigned long)generation, age,
            (unsigned long)nbrevals);
    bestcopy->indifitdisplay(age <= 1);
    cwritef(loglevel::note, "\n");
    if (nbrbench)
        checkbenchies();
    bestcopy->stopflag = bestcopy->stopfunc();

    for (;;) {
        runend code = runend::none;
        while (code == runend::none) {
            bestcopy->pregenerationfunc();
            const signed char r = onegeneration(quiet);
            if (r > 0 || bestchanged)
                improved = true;
            if (age < 2 || bestchanged)
                bestcopy->solution2extdata(inst->outsidedata);
            bestcopy->sendcallback(0, long(generation), long(age));
            const bool benchreached = nbrbench ? checkbenchies() : false;
            if (statmode != 1 || r > 0) {
                if (!stopaccepted) {
                    bestcopy->stopflag = bestcopy->stopfunc();
                    if (bestcopy->stopflag)
                        code = runend::success;
                }
                if (code == runend::none && stoponbench && benchreached)
                    code = runend::success;
            }
            if (code == runend::none) {
                if (stepcounter >= genstep2)
                    code = runend::maxsteps;
                else if (age >= limit && !ignoremaxage)
                    code = runend::maxage;
                else if (timelimit && elapsedtime >= timelimit)
                    code = runend::maxtime;
                else if (r < 0)
                    code = runend::userbreak;
            }
            if (age < 2 || age % 32 == 0 || PRTALLGENS)
                bestcopy->graphstatusdisplay(0);
            if (age < 2 || bestchanged)
                showbest();
            if (GENPOPSAVESTEP && !faststop() && code != runend::userbreak && generation % GENPOPSAVESTEP == 0)
                popsnapshot(snapname.c_str());
        }
        bestcopy->printoptstatus(endcode(code), 0);
        cwritef(loglevel::note, "Time elapsed was  %s.\n", wall.getstr());
        cwritef(loglevel::note, "Prg running since %s.\n", prgclock->getstr());
        if (code == runend::userbreak)
            return code;
        if (!improved || !inst->updateinstance(this))
            return code;
        inst->free2update();
        state = 1;
        inst->name = instfilename;
        if (!describeall(true, "auxindi"))
            return code;
        if (loadinstance(1) == 0)
            return code;
        reloadgeneration = generation;
        wall.reset(0);
        age = 1;
        jumpcounter = 1;
        improved = false;
        cwritef(0x1000000, "\r%7lu --> %5u %7luev ", (unsigned long)generation, 1u, (unsigned long)nbrevals);
        bestcopy->indifitdisplay(1);
        cwritef(loglevel::note, "\n");
    }
}
