// How a population gets its problem: attaching the instance, reading or
// generating an instance and loading the population onto it, re-running,
// the questions asked before results are lost, the solution file's opening,
// snapshot points, statistics runs and benchmarks.
#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/shellhost.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define EMPH "\xE6"

// Each individual keeps its own pointer to the instance, so the best copy, the members with their
// extras, the auxiliaries and both master copies are repointed together. parprologue runs only
// after that, and its failure ends the program. The instance's own hook comes last, and a null
// newinst skips it.
void population::attachinstance(instance* newinst)
{
    if (thisapplication) {
        thisapplication->pop = this;
        thisapplication->inst = newinst;
        thisapplication->best = bestcopy;
    }
    inst = newinst;
    bestcopy->inst = newinst;
    for (uint32_t i = 0; i < popsize + nbrextraindis; ++i)
        indis[i]->inst = newinst;
    for (uint32_t i = 0; i < nbrauxindi; ++i)
        auxindis[i]->inst = newinst;
    mastercopy1->inst = newinst;
    mastercopy2->inst = newinst;
    if (!parprologue()) {
        cwritef(loglevel::note, "ParPrologue failed.\n");
        closehelp();
        fatalexit(-2);
    }
    parprologueok = 1;
    if (newinst)
        newinst->onattachinstance(this);
}

// Builds two lists in step, so that one index means the same individual in both. sizeeach answers
// the index of the first individual that failed, or the length of the list when none did, and that
// index picks the name for the message.
bool population::describeall(bool emphasis, const char* auxname)
{
    // A failure is reported for the first member in this order. What only
    // jobs side by side use waits until a phase needs it.
    std::vector<individual*> all;
    std::vector<std::string> names;
    all.push_back(bestcopy), names.push_back("bestcopy");
    copiesmade = slotsmade = 0;
    for (uint32_t i = 0; i < sizedwithpop(); ++i)
        all.push_back(indis[i]), names.push_back(kv_format("indi[%u]", i));
    for (uint32_t i = 0; i < nbrauxindi; ++i)
        all.push_back(auxindis[i]), names.push_back(kv_format("%s[%u]", auxname, i));
    all.push_back(mastercopy1), names.push_back("mastercopy1");
    all.push_back(mastercopy2), names.push_back("mastercopy2");
    if (const size_t failed = sizeeach(all, false); failed < all.size()) {
        message(0, "%s in %s. ", emphasis ? EMPH "Out of core" EMPH : "Out of core", names[failed].c_str());
        return false;
    }
    return true;
}

void population::refreshgraphics()
{
    if (!bestcopy->graphics)
        return;
    // The mutex is recursive: a thread that already holds MMIlock can come through here without
    // blocking itself.
    std::lock_guard<std::recursive_mutex> lock(MMIlock);
    selectgrdevice(0);
    graphdisplayrequest(bestcopy, 0, 0);
}

// Puts the population onto the instance that inst already holds. A zero keep starts age, order,
// counters and clock afresh, and a non-zero one lets them stand. Answers 0 for a failure or a
// stop, -1 when the members are left empty on purpose, and otherwise 1 or 2.
signed char population::loadinstance(char keep)
{
    if (!keep) {
        for (uint32_t i = 0; i < popsize; ++i)
            noisyorder[i] = i;
        // generation is reset to this same value further down, so on a fresh load the two start
        // out equal.
        savedatgeneration = 0xFFFFFFFFu;
        unsaved = false;
        ignoremaxage = false;
        stopaccepted = false;
        age = 0;
        maxage = maxagesetting;
        resumephase = jobphase::none;
    }
    bestcopy->stopflag = mastercopy1->stopflag = mastercopy2->stopflag = false;
    for (uint32_t i = 0; i < popsize + nbrextraindis; ++i)
        indis[i]->stopflag = false;
    for (uint32_t i = 0; i < nbrauxindi; ++i)
        auxindis[i]->stopflag = false;

    if (!makemasterthreaddata())
        return 0;
    // Members and auxiliaries are only marked here, while the best copy and the master copies are
    // bound at once. The members and extras are bound after the instance has been prepared.
    for (uint32_t i = 0; i < popsize + nbrextraindis; ++i)
        indis[i]->rebind = true;
    for (uint32_t i = 0; i < nbrauxindi; ++i)
        auxindis[i]->rebind = true;
    bindtomaster(bestcopy);
    bindtomaster(mastercopy1);
    bindtomaster(mastercopy2);

    improved = false;
    // A refusal comes back only through this flag, so it is lowered before the call. One left from
    // an earlier load would end this load too.
    inst->preparationrefused = false;
    inst->prepareinstance(this, keep ? 2 : 0);
    if (inst->preparationrefused)
        return 0;

    if (!bestcopy->postprepareinstance(inst))
        cwritef(loglevel::error, "Postprepare failed in bestcopy.\n");
    for (uint32_t i = 0; i < popsize + nbrextraindis; ++i)
        if (!indis[i]->postprepareinstance(inst)) {
            cwritef(loglevel::error, "Postprepare failed in indi[%u].\n", i);
            break;
        }
    for (uint32_t i = 0; i < nbrauxindi; ++i)
        if (!auxindis[i]->postprepareinstance(inst)) {
            cwritef(loglevel::error, "Postprepare failed in auxindi[%u].\n", i);
            break;
        }
    if (!mastercopy1->postprepareinstance(inst))
        cwritef(loglevel::error, "Postprepare failed in mastercopy1.\n");
    if (!mastercopy2->postprepareinstance(inst))
        cwritef(0x1000000, "Postprepare failed in mastercopy2.\n");

    // A stop asked for during the preparation ends the load here, before bestcopy is reset.
    if (stoppending())
        return 0;

    bestcopy->resetindi();
    for (uint32_t i = 0; i < popsize + nbrextraindis; ++i)
        bindtomaster(indis[i]);
    alloctrace(0);

    if (!keep) {
        generation = 0xFFFFFFFFu;
        runclock->reset(1);
        nbrevals = 0;
        elapsedtime = 0;
        totchrono = 0;
    }

    bindtomaster(indis[0]);
    if (!indis[0]->preinitindi())
        return 0;

    // Old results are emptied and marked invalid before fillpopulation runs, so a member it leaves
    // alone cannot pass for a valid one.
    if (projectload) {
        bestcopy->resetindi();
        bestcopy->valid = false;
        for (uint32_t i = 0; i < popsize; ++i) {
            indis[i]->resetindi();
            indis[i]->valid = false;
        }
    }

    // Three answers: positive when the instance supplied the members itself, zero when the load
    // has failed, negative when the ordinary initialisation below has to make them.
    const signed char filled = inst->fillpopulation(this, instfilename.c_str());
    if (filled > 0) {
        uint32_t best = 0;
        indis[0]->eval();
        // eval() comes before a member's fitness is read. The comparison is strict, so the lowest
        // index wins among equals: fitnesses 3, 5, 5 give best = 1.
        for (uint32_t i = 1; i < popsize; ++i)
            if (*indis[i]->eval() > *indis[best]->fitness)
                best = i;
        if (projectload < 2) {
            // The stop flag is worked out first because popsetnewbest copies it into bestcopy
            // along with the member.
            indis[best]->stopflag = indis[best]->stopfunc();
            popsetnewbest(indis[best]);
        } else {
            // A project just read holds its results in its file: leaving it
            // asks nothing until a further generation changes them.
            savedatgeneration = generation;
        }
        // No initialisation jobs ran, so the start and the end of the progress are reported one
        // right after the other.
        popinitcallback(0, popsize);
        popinitcallback(popsize, popsize);
        refreshgraphics();
        return 1;
    }
    if (filled == 0)
        return 0;
    // With initialisation switched off the members stay empty and invalid. The answer -1 is not a
    // failure: loadstep and statrun take only 0 as one.
    if (!doinitthepop) {
        bestcopy->resetindi();
        bestcopy->valid = false;
        for (uint32_t i = 0; i < popsize; ++i) {
            indis[i]->resetindi();
            indis[i]->valid = false;
        }
        popinitcallback(0, popsize);
        refreshgraphics();
        return -1;
    }
    // Timed from here: the preparation above is not the initialisation.
    initclock->reset(0);
    cwritef(0x1000000, "Initializing the population...\n");
    reportpopinitstate(0, popsize);
    if (stoppending())
        return 0;
    indis[0]->resetindi();
    indis[0]->lastop = 0;
    startjobs();
    for (uint32_t i = 0; i < popsize; ++i)
        issuejob(JOBINIT, i, i);
    // Members a stop left unmade are not taken as made.
    if (parexecloop(jobphase::initialisation) == 0 || !alljobsdone())
        return 0;
    for (uint32_t i = 0; i < popsize; ++i)
        indis[i]->valid = true;
    // finishinit is told whether this is a fresh load, and its answer decides between 2 and 1.
    return finishinit(!keep) ? 2 : 1;
}

unsigned char population::poprandinstance()
{
    return newinstance(nullptr);
}

unsigned char population::popreadinstance(const char* name, char)
{
    // To newinstance a null name means a random instance, so a null becomes an empty name, which
    // still goes the reading way.
    return newinstance(name ? name : "");
}

// state follows the progress: 0 without an instance, 1 once it is read or generated, 2 once
// loadstep has loaded the population. The question about running statistics comes before the old
// instance is touched, so a refusal leaves it in place.
unsigned char population::newinstance(const char* name)
{
    Fastabortrequested = 0;
    if (statmode && !yesno(0, EMPH "Terminate" EMPH " the " EMPH "statistics?" EMPH " "))
        return 0;
    if (name)
        instfilename = name;
    inst->beforenewinstance(0);
    savedatgeneration = 0xFFFFFFFFu;
    unsaved = false;
    // state drops to 0 as soon as the old instance is freed. If the read or the generation then
    // fails it stays 0, and popreruninstance refuses to run.
    if (state != 0) {
        inst->freeinstance();
        state = 0;
    }
    bool ok;
    if (!name) {
        // Emptied first, so that a name given by randinstance can be told from none. RANDOM is
        // used only in the second case.
        inst->name.clear();
        ok = inst->randinstance(statmode, this);
        if (inst->name.empty())
            inst->name = "RANDOM";
        readfromfile = false;
    } else {
        // Cleared before the read, so that loadinstance does not act on the value an earlier
        // project left.
        projectload = 0;
        ok = inst->readinstance(instfilename.c_str(), statmode, this, 1);
        readfromfile = true;
        inst->name = instfilename;
    }
    if (!ok) {
        inst->name = "UNDEFINED";
        return 0;
    }
    state = 1;
    if (!describeall(true, "auxindi"))
        return 0;
    return loadstep();
}

unsigned char population::loadstep()
{
    const signed char r = loadinstance(0);
    if (r == 0) {
        // A pending stop is not reported as a failure: the hook is skipped, the answer is 1 and
        // state stays below 2.
        if (!stoppending()) {
            inst->onpopinitfailure(this);
            return 0;
        }
        return 1;
    }
    // Each benchmark may be reached again in the new run.
    if (benchflags)
        memset(benchflags, 0, nbrbench);
    state = 2;
    // An answer of -1 from loadinstance leaves here as 255, which is still non-zero.
    return static_cast<unsigned char>(r);
}

unsigned char population::popreruninstance()
{
    Fastabortrequested = 0;
    if (state == 0) {
        message(0, EMPH "No problem" EMPH " defined. ");
        return 0;
    }
    // The argument 1 marks a rerun, where newinstance passes 0. The instance is restored rather
    // than read again, and the individuals keep the sizes they have, so describeall is not called.
    inst->beforenewinstance(1);
    savedatgeneration = 0xFFFFFFFFu;
    inst->restoreinstance(this);
    return loadstep();
}

void* population::poprandinstance4ext()
{
    return inst->randinstance4ext();
}

void* population::popreadinstance4ext(const char* name)
{
    projectload = 0;
    return inst->readinstance4ext(name);
}

int population::popsetinstancememio(void* in, void* out)
{
    if (!inst->setinstancememio(in, out))
        return 0;
    // The two pointers are stored only after the instance has accepted them.
    inst->memin = in;
    inst->memout = out;
    return 1;
}

bool population::canlosepopulation()
{
    // The checks go from the strongest to the weakest: a pending stop allows the loss, then the
    // instance may decide (0 no, positive yes, negative undecided), then a population not loaded
    // or without unsaved results has nothing to lose. Only after these is the user asked.
    if (stoppending())
        return true;
    const signed char q = inst ? inst->canquit(this) : -1;
    if (q >= 0)
        return q > 0;
    if (state < 2 || !unsaved)
        return true;
    return yesno(0, "Results not saved. Lose them?") != 0;
}

void population::reportpopinitstate(unsigned done, unsigned total)
{
    initdone = done;
    inittotal = total;
    popinitcallback(done, total);
    cwritef(loglevel::note, "\r%3u of %u done. ", done, total);
}

// Opens the file as text, emptying one that exists, and writes nothing into it. The caller has to
// close it, and gets null after the message when it cannot be opened.
FILE* population::openandwritesolutionheader(const char* name, char, int)
{
    FILE* f = fopen(name, "wt");
    if (!f)
        message(0, "Can't open \"%s\" for writing.", name);
    return f;
}

// Saving a whole population is not available: the snapshot point only says
// so. Nothing is written, so no file is deleted or renamed either.
void population::popsnapshot(const char* name)
{
    cwritef(loglevel::note, "Saving current population...");
    message(0, "Tried to save population\nto %s", name);
}

void population::benchregister(unsigned char n)
{
    // The new array is made before the old one is freed, so when memory is short the former flags
    // and nbrbench still belong together.
    uint8_t* flags = kv_alloc_array<uint8_t>(n);
    if (!flags)
        return;
    kv_free(benchflags);
    benchflags = flags;
    nbrbench = n;
}

// A benchmark counts once per run: its flag is raised here and zeroed when the next run is loaded.
// In statistics mode the file is opened at the first benchmark reached and shared by the others of
// the same call.
bool population::checkbenchies()
{
    bool reached = false;
    FILE* f = nullptr;
    for (unsigned k = 0; k < nbrbench; ++k) {
        if (benchflags[k] || !bestcopy->benchtest(static_cast<unsigned char>(k)))
            continue;
        ++benchflags[k];
        reached = true;
        cwritef(0xFF00, "Benchmark %u. ", k);
        if (statmode && !f)
            f = fopen(statfilename.c_str(), "a");
        if (f)
            bestcopy->benchreport(f, static_cast<unsigned char>(k));
    }
    // Shown in tenths: a totchrono of 12.3 prints as 123/10s.
    if (reached)
        cwritef(0xFF00, "At %.0f/10s.\n", totchrono * 10);
    if (f)
        fclose(f);
    return reached;
}

// Makes copycount runs on each of runcount instances and appends the records to the statistics
// file. Answers 0 at the end, 1 on a user break and 2 on a failure. runindex and copyindex outlive
// the call, so a call with statmode 2 can go on where a break left off.
unsigned char population::statrun()
{
    std::string generatedname;
    bool pendingrun = false;
    // Mode 2 takes up a run already loaded: the first pass skips reading, loading and the record's
    // head and goes straight to optimize.
    if (statmode == 2) {
        statmode = 1;
        pendingrun = true;
    }
    for (;;) {
        if (!pendingrun) {
            if (runindex >= runcount)
                break;
            generatedname.clear();
            if (instfilename.empty() || instfilename.find('?') != std::string::npos) {
                if (!inst->randinstance(statmode, this)) {
                    state = 0;
                    return 2;
                }
                if (!instfilename.empty()) {
                    // The last character of the name gives way to the run number: "set?" with
                    // runindex 3 becomes "set03.dta". With an empty name the generated instance is
                    // not saved.
                    generatedname = instfilename.substr(0, instfilename.size() - 1) + kv_format("%02u.dta", runindex);
                    inst->saveinstance(generatedname.c_str(), this);
                }
            } else {
                projectload = 0;
                if (!inst->readinstance(instfilename.c_str(), statmode, this, 1)) {
                    state = 0;
                    return 2;
                }
            }
            if (!describeall(true, "auxindi"))
                return 2;
            copyindex = 0;
        }
        for (;;) {
            if (!pendingrun) {
                state = 1;
                // Further copies restore the instance instead of reading it again and draw a new
                // seed. The first copy runs with the seed already set.
                if (copyindex > 0) {
                    runseed = int32_t(randseed2());
                    inst->restoreinstance(this);
                }
                if (loadinstance(0) == 0) {
                    message(0, EMPH "Can't load" EMPH " instance. ");
                    return 2;
                }
                FILE* f = fopen(statfilename.c_str(), "a");
                if (!f) {
                    message(0, "Cannot open %s for writing. ", statfilename.c_str());
                    return 2;
                }
                fprintf(f, "@ RUN %u", runindex + 1);
                if (copycount >= 2)
                    fprintf(f, " COPY %u\n", copyindex + 1);
                else
                    fprintf(f, "\n");
                fprintf(f, "DATASOURCE %s\n", inst->name.c_str());
                if (!generatedname.empty())
                    fprintf(f, "INSTANCE %s\n", generatedname.c_str());
                fprintf(f, "POPSIZE %u\nNICHESIZE %u\nEXECSEED %ld\n", popsize, nichesize, long(runseed));
                fclose(f);
                if (benchflags)
                    memset(benchflags, 0, nbrbench);
                state = 2;
                elapsedtime = 0;
                totchrono = 0;
            }
            pendingrun = false;
            const runend code = optimize(maxage, genstep, 0);
            // Neither index has moved yet, so the broken run is still the current one.
            if (code == runend::userbreak)
                return 1;
            // Keeps the shortest time among this instance's copies, with 0 for none so far: 900,
            // 700 and 800 leave 700.
            if (timelimit == 0 || elapsedtime < timelimit)
                timelimit = elapsedtime;
            if (FILE* f = fopen(statfilename.c_str(), "a")) {
                bestcopy->statendmsg(f, endcode(code));
                const char* how = code == runend::success    ? "(SUCCESS)\n"
                                  : code == runend::maxage   ? "(AGE)\n"
                                  : code == runend::maxsteps ? "(STEP)\n"
                                  : code == runend::maxtime  ? "(TIME)\n"
                                                             : "(UNDEFINED)\n";
                fprintf(f, "ENDON %u %s", unsigned(endcode(code)), how);
                // The time is multiplied first and then divided in whole numbers: 1234 gives 12340
                // / 100 = 123.
                fprintf(f, "GENS %lu\nLASTAGE %u\nEVALS %lu\nTIME %lu\n", (unsigned long)generation, age,
                        (unsigned long)nbrevals, (unsigned long)elapsedtime * 10 / 100);
                fclose(f);
            }
            // Tested after the run, so a copycount of 0 still makes one.
            if (++copyindex >= copycount)
                break;
        }
        if (copycount > 0)
            if (FILE* f = fopen(statfilename.c_str(), "a")) {
                fprintf(f, "BESTTIME %lu\n", (unsigned long)timelimit * 10 / 100);
                fclose(f);
            }
        // The next instance starts its own minimum.
        timelimit = 0;
        ++runindex;
    }
    if (FILE* f = fopen(statfilename.c_str(), "a")) {
        fprintf(f, "@@\n");
        fclose(f);
    }
    return 0;
}
