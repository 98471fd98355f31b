// The work inside one job (distances of genes to clusters, assignment
// passes, the mixture's densities, sums over the data) spread over the
// machine's cores, and a phase's jobs side by side (engine/jobbatch.cpp),
// whose own loops then run on their own threads. Only work whose result
// cannot depend on how it is split runs here.
//
// A loop is cut into parts of a fixed size that depends only on the loop,
// never on the number of threads; parts are claimed by whoever is free, the
// caller included. A body that writes only its own part's entries (or adds
// into a per-part slot that the caller then combines in part order) gives
// the same bits on one thread as on all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The number of threads the work runs on (at least 1). Every core unless
// capped by setworkthreads.
unsigned workthreads();
// Caps the work at n threads; 0 means every core (the default). Takes
// effect at the next loop.
void setworkthreads(unsigned n);
// The cap in force (0: every core).
unsigned workthreadcap();

// Settings of the calling thread that its loops' parts keep: the thread
// that runs a part takes the caller's word for the part's time, so one job
// can compute under a setting of its own while other jobs compute under
// theirs. Its bits belong to the code that sets them (model/distance: the
// correlation form).
uint32_t& worksettings();

// Test seam: when non-zero, every loop is cut into parts of at most this
// many items, whatever its own part size (the results must not change).
extern size_t workgrainlimit;

// Parts of [0, n) of `grain` items (the last may be shorter).
inline size_t partcount(size_t n, size_t grain)
{
    return grain ? (n + grain - 1) / grain : 0;
}

// Runs body(begin, end, part) for every part of [0, n) cut every `grain`
// items, on the work threads; returns when all parts are done. A call from
// inside a body runs its parts on the calling thread.
using partbody = void (*)(void* context, size_t begin, size_t end, size_t part);
void runparts(size_t n, size_t grain, partbody body, void* context);

template <class F>
void parallelparts(size_t n, size_t grain, F&& body)
{
    using callable = std::remove_reference_t<F>;
    runparts(
        n, grain,
        [](void* c, size_t b, size_t e, size_t p) { (*static_cast<callable*>(c))(b, e, p); },
        const_cast<void*>(static_cast<const void*>(&body)));
}
