// The jobs of one phase side by side. A phase's jobs change disjoint
// members, each from its own seed; they meet only in the duplicate test,
// which compares a result with the whole population. Run one after another,
// job j's test sees the jobs before it done and the later ones not begun. Side
// by side, job j sees the members of the later jobs (and its own) as copies
// made before the phase, and the members of the earlier jobs once those are
// done. A test while earlier jobs still run answers "new" when nothing it can
// see is the same, and the job keeps the solutions it called new; once the
// earlier jobs are done (before the job's first test that must have their
// final members, else at its end) none of those may equal one of their
// members, or the job runs again from its copies, as it would have one after
// another. Other tests wait for the earlier jobs, so anything a test changes
// changes in table order. Each job runs on its own slot (a thread-data record,
// scratch individuals, a seed word) and counts into the shared counters only
// when it is kept: a run gives the same bits on one thread as on all of them.
#include "engine/callbacks.h"
#include "engine/groupinstance.h"
#include "engine/groupoide.h"
#include "engine/parallel.h"
#include "engine/population.h"
#include "engine/runflags.h"
#include "engine/seam.h"
#include "engine/sidejobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

struct population::jobbatch {
    std::mutex lock;
    std::condition_variable turn;
    std::vector<uint32_t> order;  // the pending job records, in table order
    std::vector<uint8_t> finished;
    uint32_t prefix = 0;          // jobs 0..prefix-1 are done
    std::vector<int32_t> jobof;   // member -> the job that changes it, or -1
    std::vector<uint32_t> freeslots;
    // Per job: the copies standing for its members, and its parents' copies.
    struct copies {
        individual* target = nullptr;
        individual* second = nullptr;
        individual* parent1 = nullptr;
        individual* parent2 = nullptr;
        uint32_t targetstamp = 0, secondstamp = 0;
    };
    std::vector<copies> made;
    bool running = false;
};

namespace {

constexpr uint32_t NOJOB = 0xFFFFFFFFu;

// What the job on this thread has done so far.
struct jobstate {
    uint32_t job = NOJOB;
    uint32_t slot = 0;
    // The solutions it called new while earlier jobs still ran: group count,
    // then each object's group.
    std::vector<std::vector<uint32_t>> guesses;
    // One of them equals an earlier job's member: the job runs again.
    bool doomed = false;
    std::vector<std::pair<uint32_t*, uint32_t>> counts;
    std::vector<uint32_t> map;
};
thread_local jobstate current;

bool flagged()
{
    return stoppending();
}

std::vector<uint32_t> partitionof(const groupoide& x)
{
    std::vector<uint32_t> p(size_t(x.nbrobj) + 1);
    p[0] = x.nbrgroups;
    std::copy(x.objgroup, x.objgroup + x.nbrobj, p.begin() + 1);
    return p;
}

// The same partition (groups numbered apart), with this thread's own scratch.
bool samepartition(const std::vector<uint32_t>& p, const groupoide& m, std::vector<uint32_t>& map)
{
    if (p.size() != size_t(m.nbrobj) + 1 || p[0] != m.nbrgroups)
        return false;
    map.resize(size_t(m.groupslots) + 1);
    return m.samepartition(p.data() + 1, map.data());
}

} // namespace

void countinjob(uint32_t& counter)
{
    if (current.job == NOJOB) {
        ++counter;
        return;
    }
    for (auto& c : current.counts)
        if (c.first == &counter) {
            ++c.second;
            return;
        }
    current.counts.emplace_back(&counter, 1u);
}

uint32_t sidejobobjects = 8192;

void SideJobStart::starting(uint32_t) {}

namespace {
constinit Seam<SideJobStart> sidejobstartseam("side job start", false);
const SeamEnrolment sidejobstartenrolment(sidejobstartseam);
} // namespace

void setsidejobstart(SideJobStart* start) { sidejobstartseam.set(start); }

bool insidesidejob()
{
    return current.job != NOJOB;
}

uint32_t sidejobslot()
{
    return current.slot;
}

void population::endbatches()
{
    for (uint32_t i = 0; i < nbrslavethreaddata; ++i)
        freerecord(slavethreaddata[i]);
    delete[] slavethreaddata;
    slavethreaddata = nullptr;
    nbrslavethreaddata = 0;
    delete batch;
    batch = nullptr;
}

bool population::runtogether()
{
    if (!maxslots || !inst || crossstatson || splitcross || workthreads() < 2 || !dynamic_cast<groupoide*>(indis[0]))
        return false;
    if (const groupinstance* gi = dynamic_cast<const groupinstance*>(inst); gi && gi->NBROBJ > sidejobobjects)
        return false;
    if (!batch)
        batch = new jobbatch;
    jobbatch& b = *batch;
    uint32_t needed = 0;
    if (!listpending(b, needed))
        return false;
    const uint32_t n = uint32_t(b.order.size());
    // As many slots as jobs can run at once, within what was made for them.
    const uint32_t slots = std::min(n, workthreads());
    if (n < 2 || needed > batchcopies || slots > maxslots)
        return false;
    if (!sizebatch(needed, slots) || !makeslotrecords(slots))
        return false;
    copychanging(b);
    runslots(b, slots);
    settlebatch(b, slots);
    return true;
}

bool population::listpending(jobbatch& b, uint32_t& needed)
{
    b.order.clear();
    for (uint32_t i = 0; i < popsize; ++i) {
        const wrk2dorec& r = jobs[i];
        if (r.state != JOBPENDING)
            continue;
        switch (r.code) {
        case JOBCROSS:
            needed += 4;
            break;
        case JOBMUTATE:
        case JOBSTRONGMUTATE:
            needed += 1;
            break;
        case JOBEVAL:
        case JOBREEVAL:
            break;
        default:
            return false;
        }
        b.order.push_back(i);
    }
    return true;
}

// The copies the phase takes, and each slot's scratch individuals, sized for
// the instance the first time.
bool population::sizebatch(uint32_t needed, uint32_t slots)
{
    std::vector<individual*> unsized;
    for (uint32_t c = copiesmade; c < needed; ++c)
        unsized.push_back(indis[copybase + c]);
    for (uint32_t s = slotsmade; s < slots; ++s)
        for (unsigned k = 0; k < extraperthread; ++k)
            if (const size_t i = scratchat(s + 1, k); i < copybase)
                unsized.push_back(indis[i]);
    if (sizeeach(unsized, true) < unsized.size())
        return false;
    copiesmade = std::max(copiesmade, needed);
    slotsmade = std::max(slotsmade, slots);
    return true;
}

// A thread-data record per slot, made once and kept.
bool population::makeslotrecords(uint32_t slots)
{
    if (nbrslavethreaddata >= slots)
        return true;
    threaddatatype** grown = new threaddatatype*[slots]();
    for (uint32_t i = 0; i < nbrslavethreaddata; ++i)
        grown[i] = slavethreaddata[i];
    delete[] slavethreaddata;
    slavethreaddata = grown;
    for (uint32_t i = nbrslavethreaddata; i < slots; ++i) {
        threaddatatype* td = newrecord();
        if (!td)
            return false;
        // Short of memory the phase runs one job after another, with the
        // same result; a record only half made is not kept as made.
        if (!inst->allocthreaddata(td)) {
            freerecord(td);
            return false;
        }
        slavethreaddata[i] = td;
        nbrslavethreaddata = i + 1;
    }
    return true;
}

// The members the phase changes, and the parents it crosses, copied first.
void population::copychanging(jobbatch& b)
{
    const uint32_t n = uint32_t(b.order.size());
    b.jobof.assign(popsize, -1);
    b.made.assign(n, {});
    uint32_t next = copybase;
    for (uint32_t j = 0; j < n; ++j) {
        const wrk2dorec& r = jobs[b.order[j]];
        jobbatch::copies& c = b.made[j];
        if (r.code == JOBEVAL || r.code == JOBREEVAL)
            continue;
        // The copy stands for the member in the duplicate tests.
        const auto standin = [&](uint32_t member, individual*& copy, uint32_t& stamp) {
            individual* x = indis[member];
            bindtomaster(x);
            copymember(copy = indis[next++], x);
            stamp = x->genstamp;
            x->workcopy = copy;
            b.jobof[member] = int32_t(j);
        };
        standin(r.target, c.target, c.targetstamp);
        if (r.code == JOBCROSS) {
            standin(r.second, c.second, c.secondstamp);
            // A test in an earlier job may evaluate a parent: copied now.
            copymember(c.parent1 = indis[next++], indis[r.parent1]);
            copymember(c.parent2 = indis[next++], indis[r.parent2]);
        }
    }
}

// Each job takes a free slot, runs until it can be kept and gives the slot back.
void population::runslots(jobbatch& b, uint32_t slots)
{
    const uint32_t n = uint32_t(b.order.size());
    b.finished.assign(n, 0);
    b.prefix = 0;
    b.freeslots.clear();
    for (uint32_t s = slots; s >= 1; --s)
        b.freeslots.push_back(s);
    b.running = true;
    parallelparts(n, 1, [this, &b, n](size_t first, size_t end, size_t) {
        for (size_t j = first; j < end; ++j) {
            uint32_t slot = 0;
            {
                std::unique_lock<std::mutex> hold(b.lock);
                b.turn.wait(hold, [&b] { return !b.freeslots.empty(); });
                slot = b.freeslots.back();
                b.freeslots.pop_back();
            }
            sidejobstartseam->starting(uint32_t(j));
            runandkeep(uint32_t(j), slot);
            std::lock_guard<std::mutex> hold(b.lock);
            b.finished[j] = 1;
            while (b.prefix < n && b.finished[b.prefix])
                ++b.prefix;
            b.freeslots.push_back(slot);
            b.turn.notify_all();
        }
    });
    b.running = false;
}

// What a crossing does to its parents, in table order; every member back on
// the master's thread.
void population::settlebatch(jobbatch& b, uint32_t slots)
{
    for (const uint32_t rec : b.order) {
        wrk2dorec& r = jobs[rec];
        individual* t = indis[r.target];
        t->workcopy = nullptr;
        bindtomaster(t);
        if (r.code == JOBCROSS) {
            individual* s = indis[r.second];
            s->workcopy = nullptr;
            bindtomaster(s);
            if (!Fastabortrequested && r.state != JOBCUTOFF) {
                individual* p1 = indis[r.parent1];
                individual* p2 = indis[r.parent2];
                bindtomaster(p1);
                bindtomaster(p2);
                p1->postopfunc(OPPARENT);
                p2->postopfunc(OPPARENT);
                t->childregister(p1, p2);
                s->childregister(p2, p1);
            }
        }
    }
    for (uint32_t i = 0; i < slots; ++i)
        slavethreaddata[i]->ownerID = 0xFFFFFFFFu;
}

void population::runandkeep(uint32_t j, uint32_t slot)
{
    jobbatch& b = *batch;
    const wrk2dorec& r = jobs[b.order[j]];
    const jobbatch::copies& c = b.made[j];
    for (;;) {
        current.job = j;
        current.slot = slot;
        current.guesses.clear();
        current.doomed = false;
        current.counts.clear();
        runjobinslot(j, slot);
        if (!current.guesses.empty())
            settleguesses();
        if (!current.doomed)
            break;
        std::atomic_ref<uint32_t>(jobsrunagain).fetch_add(1, std::memory_order_relaxed);
        // Run again from the members as they were, the earlier jobs done.
        individual* t = indis[r.target];
        *t = *c.target;
        t->genstamp = c.targetstamp;
        if (r.code == JOBCROSS) {
            individual* s = indis[r.second];
            *s = *c.second;
            s->genstamp = c.secondstamp;
            // The earlier jobs are done and the later ones wait for this
            // one before any test: the parents hold still.
            copymember(c.parent1, indis[r.parent1]);
            copymember(c.parent2, indis[r.parent2]);
        }
    }
    for (const auto& count : current.counts)
        std::atomic_ref<uint32_t>(*count.first).fetch_add(count.second, std::memory_order_relaxed);
    current = {};
}

void population::waitforearlier(uint32_t j)
{
    jobbatch& b = *batch;
    std::unique_lock<std::mutex> hold(b.lock);
    b.turn.wait(hold, [&b, j] { return b.prefix >= j; });
}

void population::settleguesses()
{
    jobbatch& b = *batch;
    const uint32_t j = current.job;
    waitforearlier(j);
    for (uint32_t k = 0; k < j && !current.doomed; ++k) {
        const wrk2dorec& r = jobs[b.order[k]];
        if (r.code != JOBCROSS && r.code != JOBMUTATE && r.code != JOBSTRONGMUTATE)
            continue;
        for (individual* m : {indis[r.target], r.code == JOBCROSS ? indis[r.second] : nullptr}) {
            const groupoide* g = dynamic_cast<const groupoide*>(m);
            if (!g)
                continue;
            for (const auto& p : current.guesses)
                if (samepartition(p, *g, current.map))
                    current.doomed = true;
        }
    }
    current.guesses.clear();
}

void population::runjobinslot(uint32_t j, uint32_t slot)
{
    jobbatch& b = *batch;
    wrk2dorec* rec = &jobs[b.order[j]];
    const jobbatch::copies& c = b.made[j];
    individual* t = indis[rec->target];
    threaddatatype* td = threadrecord(slot);
    // Taking a record drops what it held, as one after another.
    const auto bind = [slot, td](individual* x) {
        x->threadnbr = slot;
        x->assignthreaddata(td);
        td->ownerID = x->ID;
        x->doacquirethreaddata();
    };
    bind(t);
    t->busy = true;
    individual* c2 = nullptr;
    const unsigned char mask = t->evalmask;
    switch (rec->code) {
    case JOBCROSS: {
        c2 = indis[rec->second];
        bind(c2);
        bind(c.parent1);
        bind(c.parent2);
        installjobseed(t, rec->seed);
        c2->busy = true;
        c.parent1->crossover(*c.parent2, *t, *c2);
        if (Fastabortrequested) {
            t->unassignthreaddata();
            c2->unassignthreaddata();
            break;
        }
        t->postopfunc(OPCHILD);
        c2->postopfunc(OPCHILD);
        t->eval();
        c2->eval();
        break;
    }
    default:
        memberjob(rec, t);
        break;
    }
    t->busy = false;
    if (c2) {
        c2->busy = false;
        c2->unassignthreaddata();
    }
    t->unassignthreaddata();
    rec->state = JOBDONE;
    if (flagged()) {
        // Cut short by a stop: put back as before the phase, as one after
        // another would, and run again when the run goes on.
        if (c.target) {
            *t = *c.target;
            t->genstamp = c.targetstamp;
        } else {
            t->evalmask = mask;
        }
        if (c2) {
            *c2 = *c.second;
            c2->genstamp = c.secondstamp;
        }
        rec->state = JOBCUTOFF;
    }
}

int population::jobunique(individual* x, unsigned k)
{
    const uint32_t j = current.job;
    if (j == NOJOB || !batch || !batch->running)
        return -2;
    // A job that runs again answers anything: its results are dropped.
    if (current.doomed)
        return 1;
    jobbatch& b = *batch;
    const groupoide* gx = dynamic_cast<const groupoide*>(x);
    std::vector<uint8_t> done;
    {
        std::lock_guard<std::mutex> hold(b.lock);
        if (b.prefix < j && gx)
            done.assign(b.finished.begin(), b.finished.begin() + j);
    }
    if (!done.empty()) {
        // Earlier jobs still run: what can be seen decides "new" now.
        bool seen = false;
        for (uint32_t i = 0; i < k && !seen; ++i) {
            const int32_t owner = b.jobof[i];
            if (owner >= 0 && uint32_t(owner) < j && !done[uint32_t(owner)])
                continue;
            individual* cand = memberview(i, x);
            seen = cand && cand != x && *x == *cand;
        }
        if (!seen && traceentryof(x) == TRACEEND) {
            current.guesses.push_back(partitionof(*gx));
            return 1;
        }
    }
    waitforearlier(j);
    if (!current.guesses.empty())
        settleguesses();
    return current.doomed ? 1 : -1;
}

individual* population::memberview(uint32_t i, individual* x)
{
    individual* cand = indis[i];
    if (current.job != NOJOB && batch && batch->running) {
        if (cand->workcopy && batch->jobof[i] >= int32_t(current.job))
            return cand->workcopy;
        return cand;
    }
    if (x->threadnbr == 0 && cand->workcopy)
        cand = cand->workcopy;
    return cand;
}

FITTYPE* population::evalhere(individual* y, individual* x)
{
    if (!y->evalmask || current.job == NOJOB || !batch || !batch->running)
        return y->eval();
    // On the job's own record; y and the record are then put back as they
    // were, y's lines and the record's buffers cleared, so that no record
    // names an individual a later job may be changing.
    threaddatatype* td = threadrecord(x->threadnbr);
    if (!td)
        return y->eval();
    const uint32_t ownthread = y->threadnbr, owner = td->ownerID;
    y->threadnbr = x->threadnbr;
    y->assignthreaddata(td);
    y->eval();
    if (td->ownerID == y->ID) {
        y->unassignthreaddata();
        td->ownerID = owner;
    }
    y->threadnbr = ownthread;
    y->assignthreaddata(threadrecord(ownthread));
    return y->fitness;
}
