// The trace of visited solutions: a fixed-size hash table of stamps whose
// entries are reused in least-recently-used order.
//
// Entry layout (entry size = stamp size + 11 rounded up to 16 bytes):
// bytes 0-3 the stored hash, 4-5 the next entry of the same chain (0xFFFF
// ends it), stamp from byte 8 so that problems can read it as words. Entry i
// has node i of the age list, so no link to the node is stored.
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/rvrandom.h"

#include <cstring>

// Builds a doubly linked list over entry numbers, oldest first, with two extra nodes as its ends
// so that touch needs no special case there. For 3 entries the head is 3 and the tail 4, and the
// links run 3, 0, 1, 2, 4.
bool ageorder::build(uint32_t entries)
{
    untail();
    const size_t n = size_t(entries) + 2;
    prev = kv_alloc_array<uint32_t>(n);
    next = kv_alloc_array<uint32_t>(n);
    if (!prev || !next) {
        untail();
        return false;
    }
    head = entries;
    tail = entries + 1;
    uint32_t p = head;
    for (uint32_t e = 0; e < entries; ++e) {
        next[p] = e;
        prev[e] = p;
        p = e;
    }
    next[p] = tail;
    prev[tail] = p;
    prev[head] = next[tail] = head;
    return true;
}

void ageorder::untail()
{
    kv_free(prev);
    kv_free(next);
    prev = next = nullptr;
}

void ageorder::touch(uint32_t e)
{
    // The node before the tail is the most recently used, so there is nothing to move.
    if (prev[tail] == e)
        return;
    next[prev[e]] = next[e];
    prev[next[e]] = prev[e];
    const uint32_t p = prev[tail];
    next[p] = e;
    prev[e] = p;
    next[e] = tail;
    prev[tail] = e;
}

void rvgatracelock::touch(unsigned index)
{
    // A touch rewrites several links; two threads interleaving here could break the age list.
    std::lock_guard<std::mutex> lock(region);
    pop->touchtrace(index);
}

namespace {
void sethash(unsigned char* entry, uint32_t h)
{
    memcpy(entry, &h, sizeof h);
}

void setnext(unsigned char* entry, uint16_t n)
{
    memcpy(entry + 4, &n, sizeof n);
}
} // namespace

uint32_t population::tracehash(uint32_t index) const
{
    uint32_t h;
    memcpy(&h, traceentry(index), sizeof h);
    return h;
}

uint16_t population::tracenext(uint32_t index) const
{
    uint16_t n;
    memcpy(&n, traceentry(index) + 4, sizeof n);
    return n;
}

void population::alloctrace(unsigned length)
{
    agelist.untail();
    // Entry numbers are stored in 16 bits with TRACEEND reserved as the end mark, so the length
    // has to be bounded.
    if (!inst || !inst->docreatetrace() || length > MAXTRACELENGTH) {
        traceon = false;
        return;
    }
    kv_free(tracepool);
    kv_free(traceheads);
    tracepool = nullptr;
    traceheads = nullptr;
    traceon = false;
    if (inst->stampsize == 0) {
        cwritef(loglevel::warning, "StampSize undefined.\n");
        return;
    }
    // The 8 bytes before the stamp are covered by the added 11: a 24-byte stamp gives 35, rounded
    // up to 48.
    traceentrysize = alignsize(size_t(inst->stampsize) + 11);
    for (;;) {
        // A length of 0 means as many entries as the megabyte budget holds. With 48-byte entries
        // and a budget of 1, that is 1048576 / 62, or 16912 entries, before the cap.
        uint64_t len = length;
        if (!len) {
            len = uint64_t(TRACEMEGABYTESIZE) * 1048576u / (uint64_t(traceentrysize) + 14);
            if (len > MAXTRACELENGTH)
                len = MAXTRACELENGTH;
        }
        if (len == 0) {
            // A single entry is larger than the whole budget.
            cwritef(0x7F, "No trace.\n");
            tracefree = 0;
            return;
        }
        traceheads = kv_alloc_array<uint16_t>(len);
        tracepool = static_cast<unsigned char*>(kv_calloc(len, traceentrysize));
        bool ok = traceheads && tracepool;
        if (!ok) {
            cwritef(0x7F, "Trace allocation failed.\n");
        } else if (!agelist.build(uint32_t(len))) {
            cwritef(loglevel::error, "Can't allocate AgeOrder (%u).\n", 0u);
            ok = false;
        }
        if (ok) {
            TRACELENGTH = uint32_t(len);
            break;
        }
        kv_free(tracepool);
        kv_free(traceheads);
        tracepool = nullptr;
        traceheads = nullptr;
        // A requested length gets a single attempt. A length derived from the budget is retried
        // with one megabyte less until the allocation succeeds or the budget runs out.
        if (length)
            return;
        if (TRACEMEGABYTESIZE < 2) {
            cwritef(0x7F, "No trace.\n");
            tracefree = 0;
            return;
        }
        --TRACEMEGABYTESIZE;
    }
    traceon = true;
    tracefree = TRACELENGTH;
    // Zero is a valid entry number, so cleared memory would not read as empty chains; the end mark
    // must be written explicitly.
    for (uint32_t i = 0; i < TRACELENGTH; ++i) {
        traceheads[i] = TRACEEND;
        setnext(traceentry(i), TRACEEND);
    }
}

void population::touchtrace(unsigned index)
{
    agelist.touch(index);
}

void population::newtrace(individual* x)
{
    if (!traceon)
        return;
    // A solution already in the table only becomes the newest again, so it is not stored twice.
    const uint16_t found = traceentryof(x);
    if (found != TRACEEND) {
        touchtrace(found);
        return;
    }
    const uint32_t h = x->currenthash();
    const uint32_t chain = h % TRACELENGTH;
    uint32_t e;
    // Unused entries are handed out from the highest number down to 0; after that the least
    // recently used one is recycled.
    if (tracefree > 0) {
        e = --tracefree;
    } else {
        e = agelist.first();
        // Unlink the reused entry from the chain of its stored hash.
        const uint32_t oldchain = tracehash(e) % TRACELENGTH;
        // This must precede sethash below, because the stored hash is what identifies the old
        // chain. Left linked, the entry would lead the old chain into the new one.
        if (traceheads[oldchain] == e) {
            traceheads[oldchain] = tracenext(e);
        } else {
            for (uint16_t cur = traceheads[oldchain]; cur != TRACEEND; cur = tracenext(cur))
                if (tracenext(cur) == e) {
                    setnext(traceentry(cur), tracenext(e));
                    break;
                }
        }
    }
    unsigned char* entry = traceentry(e);
    sethash(entry, h);
    x->setstamp(tracestamp(e));
    touchtrace(e);
    // The entry goes to the front of its chain. The head is read only now, after the unlinking,
    // which may have changed it when the old and new chains are the same.
    setnext(entry, traceheads[chain]);
    traceheads[chain] = uint16_t(e);
}

bool population::unique(individual* x, unsigned k)
{
    if (k == 0 || k > popsize)
        k = popsize;
    // A negative result means the question is still open and the scan below decides; 0 and
    // positive values are final answers.
    const int early = jobunique(x, k);
    if (early >= 0)
        return early != 0;
    for (uint32_t i = 0; i < k; ++i) {
        individual* cand = memberview(i, x);
        if (!cand || cand == x)
            continue;
        // A twin among the members makes x a duplicate, unless its fitness compares greater and
        // betterold agrees. Equal fitness therefore returns false.
        if (*x == *cand) {
            evalhere(cand, x);
            x->eval();
            return *x->fitness > *cand->fitness ? x->betterold(cand) : false;
        }
    }
    // The solution was visited before but matched none of the members scanned, so bestcopy serves
    // as the yardstick and betterold gets no member.
    const uint16_t e = traceentryof(x);
    if (e != TRACEEND) {
        touchtrace(e);
        evalhere(bestcopy, x);
        x->eval();
        return *x->fitness > *bestcopy->fitness ? x->betterold(nullptr) : false;
    }
    return true;
}

uint16_t population::traceentryof(individual* x)
{
    if (!traceon)
        return TRACEEND;
    const uint32_t h = x->currenthash();
    // A chain mixes different hashes: with 1000 entries, 5 and 1005 share chain 5. The stored hash
    // rejects most neighbours cheaply, and the stamp comparison settles equal hashes.
    for (uint16_t e = traceheads[h % TRACELENGTH]; e != TRACEEND; e = tracenext(e))
        if (tracehash(e) == h && *x == *tracestamp(e))
            return e;
    return TRACEEND;
}
