// The job loop: every change the generation loop makes to an individual is
// a job record with its own seed, installed in the executing individual's
// seed word. A phase's jobs run side by side where they can (jobbatch.cpp),
// else here in table order on the calling task.
#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/parallel.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"

#include <algorithm>
#include <atomic>

void population::startjobs()
{
    for (uint32_t i = 0; i < popsize; ++i)
        jobs[i].state = JOBDONE;
    nbrjobs = 0;
}

void population::issuejob(uint16_t code, uint32_t target, uint32_t second, uint32_t parent1, uint32_t parent2)
{
    if (nbrjobs >= popsize)
        return;
    wrk2dorec& r = jobs[nbrjobs++];
    r.target = uint16_t(target);
    r.second = uint16_t(second);
    r.parent1 = uint16_t(parent1);
    r.parent2 = uint16_t(parent2);
    r.seed = rvdraw(Seed2);
    r.code = code;
    r.slave = 0;
    r.state = JOBPENDING;
    ++totaljobs;
}

void population::bindtomaster(individual* x)
{
    x->threadnbr = 0;
    x->assignthreaddata(masterthreaddata);
}

signed char population::parexecloop(jobphase phase)
{
    interrupted = false;
    resumephase = jobphase::none;
    for (uint32_t i = 0; i < popsize; ++i)
        if (jobs[i].state == JOBCUTOFF)
            jobs[i].state = JOBPENDING;
    const wrk2dorec& firstrec = jobs[0];
    const wrk2dorec& lastrec = jobs[popsize - 1];
    const bool initmode = (firstrec.state == JOBPENDING && firstrec.code == JOBINIT) ||
                          (lastrec.state == JOBPENDING && lastrec.code == JOBINIT);
    uint32_t pending = 0;
    for (uint32_t i = 0; i < popsize; ++i)
        if (jobs[i].state == JOBPENDING)
            ++pending;
    pendingjobs = pending;
    if (pending == 0)
        return -1;
    if (initmode)
        reportpopinitstate(popsize - pending, popsize);
    else if (!abortrequested && !stoppending() && runtogether()) {
        pendingjobs = 0;
        return 1;
    }
    uint32_t next = 0;
    for (;;) {
        if (stoppending())
            pending = 0;
        // A break seen once every member is made cut nothing: the members
        // are whole, and the break is left to the generation loop.
        if (initmode && abortrequested && alljobsdone()) {
            pendingjobs = 0;
            return 1;
        }
        if (abortrequested) {
            abortrequested = 0;
            if (!initmode)
                resumephase = phase;
            interrupted = true;
            pendingjobs = pending;
            return 0;
        }
        if (pending == 0) {
            pendingjobs = 0;
            return 1;
        }
        while (next < popsize && jobs[next].state != JOBPENDING)
            ++next;
        if (next >= popsize) {
            cwritef(loglevel::error, "Can't find a job with nbrjobs %d.\n", int(pending));
            // The count was wrong: nothing is left to run.
            pending = 0;
            continue;
        }
        wrk2dorec* rec = &jobs[next];
        individual* t = indis[rec->target];
        bindtomaster(t);
        if (rec->code == JOBCROSS)
            bindtomaster(indis[rec->second]);
        if (!dothejob(rec)) {
            cwritef(loglevel::error, "Master failed job %u (wrkptr %p).\n", unsigned(rec->code), static_cast<void*>(rec));
            // A failed job is not retried.
            rec->state = JOBDONE;
            --pending;
            continue;
        }
        --pending;
        if (initmode) {
            reportpopinitstate(popsize - pending, popsize);
            if (rec->state == JOBCUTOFF) {
                // Put back unmade: it is neither shown nor a best.
            } else if ((!bestcopy->valid && t->valid) || *t->fitness > *bestcopy->fitness) {
                t->stopflag = t->stopfunc();
                popsetnewbest(t);
                bestcopy->graphstatusdisplay(-1);
                graphdisplayrequest(bestcopy, 0, 0);
            } else if (bestcopy->valid) {
                bestcopy->graphstatusdisplay(-1);
            }
        }
        if (rec->state != JOBCUTOFF)
            rec->state = JOBDONE;
    }
}

bool population::alljobsdone() const
{
    return std::none_of(jobs, jobs + popsize,
                        [](const wrk2dorec& r) { return r.state == JOBPENDING || r.state == JOBCUTOFF; });
}

void installjobseed(individual* x, uint32_t seed)
{
    if (!x->seed)
        x->seed = &ThreadSeedArray[x->threadnbr <= MAXENGINETHREADS ? x->threadnbr : 0];
    *x->seed = seed;
}

size_t population::sizeeach(const std::vector<individual*>& all, bool prepare)
{
    // Each sizes only its own tables; on a large data set making their pages
    // costs more than anything else here, so they are sized on every core.
    std::vector<unsigned char> ok(all.size(), 0);
    parallelparts(all.size(), 1, [&](size_t b, size_t e, size_t) {
        for (size_t i = b; i < e; ++i)
            ok[i] = all[i]->setinstancedescription(inst) && (!prepare || all[i]->postprepareinstance(inst));
    });
    return size_t(std::find(ok.begin(), ok.end(), 0) - ok.begin());
}

void copymember(individual* copy, individual* x)
{
    if (copy->threadnbr != x->threadnbr || copy->rebind) {
        copy->threadnbr = x->threadnbr;
        copy->copythreaddata(x);
        copy->rebind = false;
    }
    *copy = *x;
    copy->sourceID = x->ID;
}

namespace {
// The master copy takes the member's previous state for the job's duration.
void saveprevious(individual* copy, individual* t)
{
    copymember(copy, t);
    t->workcopy = copy;
}
} // namespace

bool population::dothejob(wrk2dorec* rec)
{
    individual* t = indis[rec->target];
    individual* c2 = nullptr;
    saveprevious(mastercopy1, t);
    t->busy = true;
    bool ok = true;
    switch (rec->code) {
    case JOBINIT: {
        installjobseed(t, rec->seed);
        t->eval(0xFF);
        const bool done = t->initindi(int(rec->second));
        if (Fastabortrequested) {
            t->unassignthreaddata();
            break;
        }
        if (!done)
            cwritef(loglevel::error, "%u failed to initialize.\n", t->ID);
        t->postopfunc(OPINIT);
        t->valid = done;
        t->eval();
        break;
    }
    case JOBCROSS: {
        c2 = indis[rec->second];
        saveprevious(mastercopy2, c2);
        individual* p1 = indis[rec->parent1];
        individual* p2 = indis[rec->parent2];
        installjobseed(t, rec->seed);
        c2->busy = true;
        p1->crossover(*p2, *t, *c2);
        if (Fastabortrequested) {
            t->unassignthreaddata();
            c2->unassignthreaddata();
            break;
        }
        p1->postopfunc(OPPARENT);
        p2->postopfunc(OPPARENT);
        t->postopfunc(OPCHILD);
        c2->postopfunc(OPCHILD);
        t->eval();
        c2->eval();
        t->childregister(p1, p2);
        c2->childregister(p2, p1);
        if (crossstatson)
            p1->crosstats(*p2, *t, *c2);
        break;
    }
    case JOBMUTATE:
    case JOBSTRONGMUTATE:
    case JOBEVAL:
    case JOBREEVAL:
        memberjob(rec, t);
        break;
    case JOBPOSTCROSS:
        t->postcross();
        t->postopfunc(OPPOSTCROSS);
        t->postcrossflag = false;
        t->eval();
        break;
    case JOBAUXBESTFIT:
        message(0, "Threaded auxbestfit not implemented in dothejob.");
        ok = false;
        break;
    default:
        cwritef(0x7F, "Work %u ignored.\n", unsigned(rec->code));
        ok = false;
        break;
    }
    // A stop that came while the job ran may have cut its work short (a
    // k-means left at its seeds): its members are put back as they were,
    // whatever was made and evaluated of them dropped unranked, and the job
    // runs again when the run goes on.
    if (stoppending()) {
        *t = *mastercopy1;
        if (c2)
            *c2 = *mastercopy2;
        rec->state = JOBCUTOFF;
    }
    t->busy = false;
    t->workcopy = nullptr;
    if (c2) {
        c2->busy = false;
        c2->workcopy = nullptr;
        c2->unassignthreaddata();
    }
    t->unassignthreaddata();
    return ok;
}

void population::memberjob(wrk2dorec* rec, individual* t)
{
    if (rec->code == JOBREEVAL) {
        t->byeval();
        return;
    }
    installjobseed(t, rec->seed);
    if (rec->code == JOBEVAL)
        t->eval();
    else
        mutatejob(t, rec->code == JOBSTRONGMUTATE);
}

bool population::mutatejob(individual* t, bool strong)
{
    bool isunique = false;
    bool cut = false;
    for (int k = 0; k < 10 && !isunique; ++k) {
        if (strong)
            t->strongmutate();
        else
            t->mutate();
        if (Fastabortrequested) {
            cut = true;
            break;
        }
        t->postopfunc(strong ? OPSTRONGMUTATE : OPMUTATE);
        isunique = unique(t, 0);
    }
    if (cut && !strong) {
        t->unassignthreaddata();
        return false;
    }
    if (!isunique) {
        // Ten tries gave nothing new: start again from a fresh solution.
        t->initindi(-1);
        t->postopfunc(OPINIT);
    }
    if (Fastabortrequested && !strong)
        t->unassignthreaddata();
    else
        t->eval();
    return true;
}

// Split crossover is never switched on: a crossover job crosses and
// finishes its children in one go.
void population::cross2posts(wrk2dorec* rec)
{
    for (uint16_t child : {rec->target, rec->second}) {
        individual* c = indis[child];
        c->postcrossflag = true;
        issuejob(JOBPOSTCROSS, child);
    }
}

bool population::parprologue()
{
    masterthreaddata = nullptr;
    nbrthreads = 0;
    nbrslavehosts = nbrslaveprocs = nbractiveslaves = 0;
    sequentialrun = true;
    return true;
}

void population::parepilogue()
{
    terminateallslaves();
    releasemasterthreaddata();
}

void population::releasemasterthreaddata()
{
    // The slots' records are sized for the same instance.
    endbatches();
    freerecord(masterthreaddata);
    masterthreaddata = nullptr;
}

threaddatatype* population::newrecord()
{
    threaddatatype* td = nullptr;
    if (!inst || !inst->newthreaddata(&td) || !td)
        return nullptr;
    td->word0 = 0;
    return td;
}

void population::freerecord(threaddatatype* td)
{
    if (!td)
        return;
    if (inst) {
        inst->freethreaddata(td);
        inst->deletethreaddata(td);
    } else {
        delete td;
    }
}

bool population::makemasterthreaddata()
{
    releasemasterthreaddata();
    threaddatatype* td = newrecord();
    if (!td) {
        message(0, "Can't create threaddata.");
        return false;
    }
    masterthreaddata = td;
    // A record with a buffer missing would be met by the first job: the
    // load fails here instead, with the instance's own message shown.
    if (!inst->allocthreaddata(td)) {
        releasemasterthreaddata();
        return false;
    }
    return true;
}

void population::terminateallslaves()
{
    nbrslavehosts = nbrslaveprocs = nbractiveslaves = 0;
}

void population::suspendallthreads()
{
    cwritef(loglevel::error, " *** ERROR: Suspend all threads called.\n");
}

void population::resumeallthreads()
{
    cwritef(loglevel::error, " *** ERROR: Resume all threads called.\n");
}

void population::setpriorityofallthreads(int) {}

individual* population::findbyid(uint32_t id)
{
    const uint32_t total = popsize + nbrextraindis;
    if (id >= firstID)
        for (uint32_t i = id - firstID; i < total; ++i)
            if (indis[i]->ID == id)
                return indis[i];
    if (bestcopy && bestcopy->ID == id)
        return bestcopy;
    for (uint32_t i = 0; i < popsize; ++i)
        if (indis[i]->workcopy && indis[i]->workcopy->ID == id)
            return indis[i]->workcopy;
    for (uint32_t i = 0; i < nbrauxindi; ++i)
        if (auxindis[i]->ID == id)
            return auxindis[i];
    // A master copy may still hold the record after its job ended.
    for (individual* m : {mastercopy1, mastercopy2})
        if (m && m->ID == id)
            return m;
    return nullptr;
}

threaddatatype* population::threadrecord(uint32_t thread) const
{
    if (thread == 0)
        return masterthreaddata;
    if (thread != 0xFFFFFFFFu && thread - 1 < nbrslavethreaddata)
        return slavethreaddata[thread - 1];
    return nullptr;
}

bool individual::acquirethreaddata()
{
    threaddatatype* td = pop ? pop->threadrecord(threadnbr) : nullptr;
    if (!td)
        return false;
    if (td->ownerID == ID)
        return false;
    if (insidesidejob() && threadnbr != sidejobslot())
        std::atomic_ref<uint32_t>(pop->foreignrecords).fetch_add(1, std::memory_order_relaxed);
    if (td->ownerID == 0xFFFFFFFFu) {
        assignthreaddata(td);
        td->ownerID = ID;
        return true;
    }
    if (individual* owner = pop->findbyid(td->ownerID)) {
        owner->unassignthreaddata();
        owner->takenoverby = ID;
    } else {
        cwritef(loglevel::error, "Can't find individual of ID %u.\n", td->ownerID);
    }
    assignthreaddata(td);
    doacquirethreaddata();
    td->ownerID = ID;
    return true;
}

threaddatatype* individual::currentthreaddata()
{
    threaddatatype* td = pop ? pop->threadrecord(threadnbr) : nullptr;
    return td && td->ownerID == ID ? td : nullptr;
}

individual* individual::extraindi(unsigned k)
{
    if (!pop || threadnbr == 0xFFFFFFFFu || k >= pop->extraperthread)
        return nullptr;
    const size_t index = pop->scratchat(threadnbr, k);
    if (index >= size_t(pop->popsize) + pop->nbrextraindis)
        return nullptr;
    individual* x = pop->indis[index];
    if (x->threadnbr != threadnbr || x->rebind) {
        x->threadnbr = threadnbr;
        x->copythreaddata(this);
        x->rebind = false;
    }
    return x;
}
