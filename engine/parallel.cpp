#include "engine/parallel.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#ifdef __linux__
#include <sched.h>
#endif

namespace {

// The cores this process may run on: its affinity mask, and no more than the
// processor time its control group allows (a quota of 2.5 cores gives 3).
unsigned usablecores()
{
    unsigned cores = std::thread::hardware_concurrency();
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        cores = unsigned(CPU_COUNT(&set));
    if (FILE* f = std::fopen("/sys/fs/cgroup/cpu.max", "r")) {
        char quota[32] = "";
        unsigned long period = 0;
        if (std::fscanf(f, "%31s %lu", quota, &period) == 2 && period && std::strcmp(quota, "max") != 0) {
            const unsigned long q = std::strtoul(quota, nullptr, 10);
            const unsigned allowed = unsigned((q + period - 1) / period);
            if (allowed && allowed < cores)
                cores = allowed;
        }
        std::fclose(f);
    }
#endif
    return cores ? cores : 1u;
}

// One loop at a time is shared out. Its parts are claimed through `next`,
// which holds the loop's number in its high half and the next part in its
// low half; `limit` holds the loop's number and its part count. A thread
// that still looks at an older loop cannot claim anything: its numbers no
// longer match. A successful claim keeps the loop from ending, so the loop's
// description stays valid while the claimed part runs.
struct workpool {
    std::mutex dispatch;         // held by the thread that shares a loop out
    std::mutex resize;           // guards the helper threads' creation
    std::vector<std::thread> helpers;
    std::atomic<uint32_t> loopnumber{0};  // bumped per loop; helpers wait on it
    std::atomic<uint64_t> next{0};
    std::atomic<uint64_t> limit{0};
    std::atomic<uint32_t> done{0};  // parts finished; the caller waits on it
    std::atomic<bool> stopping{false};
    // The loop's description, written before it is published.
    partbody body = nullptr;
    void* context = nullptr;
    uint32_t settings = 0;       // the caller's worksettings()
    size_t n = 0, grain = 0;
    unsigned cap = 0;            // 0: every core
    unsigned running = 0;        // helpers started + 1

    ~workpool() { stophelpers(); }

    void stophelpers()
    {
        stopping.store(true);
        loopnumber.fetch_add(1);
        loopnumber.notify_all();
        for (std::thread& t : helpers)
            t.join();
        helpers.clear();
        stopping.store(false);
        running = 0;
    }

    // Claims and runs parts of the current loop until none is left.
    void work()
    {
        for (;;) {
            const uint64_t lim = limit.load(std::memory_order_acquire);
            uint64_t nx = next.load(std::memory_order_acquire);
            if ((nx >> 32) != (lim >> 32)) {
                // Caught between two loops' publication: look again.
                if ((nx >> 32) == (limit.load(std::memory_order_acquire) >> 32))
                    continue;
                return;
            }
            const uint64_t part = nx & 0xFFFFFFFFu, parts = lim & 0xFFFFFFFFu;
            if (part >= parts)
                return;
            if (!next.compare_exchange_weak(nx, nx + 1, std::memory_order_acq_rel))
                continue;
            const size_t b = size_t(part) * grain;
            const size_t e = b + grain < n ? b + grain : n;
            uint32_t& mine = worksettings();
            const uint32_t own = mine;
            mine = settings;
            body(context, b, e, size_t(part));
            mine = own;
            // The last part wakes a caller that went to sleep on the count.
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == uint32_t(parts))
                done.notify_one();
        }
    }

    void helper()
    {
        inhelper() = true;
        uint32_t seen = loopnumber.load();
        for (;;) {
            // A spin of a few microseconds catches the next loop of a run of
            // loops; longer, it would take cores other work could use.
            uint32_t now = seen;
            for (int spin = 0; spin < SPINS && (now = loopnumber.load(std::memory_order_acquire)) == seen; ++spin)
                pause();
            if (now == seen) {
                // A helper that starts after it was told to stop has seen
                // the last change of the loop number already: it must not
                // wait for another.
                if (stopping.load())
                    return;
                loopnumber.wait(seen);
                now = loopnumber.load(std::memory_order_acquire);
            }
            seen = now;
            if (stopping.load())
                return;
            work();
        }
    }

    // About two microseconds of pause instructions.
    static constexpr int SPINS = 64;

    static bool& inhelper()
    {
        thread_local bool flag = false;
        return flag;
    }

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    unsigned wanted() const
    {
        // The library reads the core count from the system's files on every
        // call: once is enough, as loops are many and short.
        static const unsigned all = usablecores();
        return cap ? cap : all;
    }

    // Makes the helper threads match the count wanted (the dispatch lock is held).
    void sizehelpers()
    {
        const unsigned w = wanted();
        if (running == w)
            return;
        stophelpers();
        running = w;
        for (unsigned i = 1; i < w; ++i)
            helpers.emplace_back([this] { helper(); });
    }

    void run(size_t count, size_t g, partbody f, void* c)
    {
        const size_t parts = partcount(count, g);
        std::unique_lock<std::mutex> lock(dispatch, std::defer_lock);
        // Nested loops, a second caller meanwhile and single parts run here.
        if (parts <= 1 || inhelper() || wanted() <= 1 || parts > 0xFFFFFFFFu || !lock.try_lock()) {
            for (size_t p = 0; p < parts; ++p)
                f(c, p * g, (p + 1) * g < count ? (p + 1) * g : count, p);
            return;
        }
        sizehelpers();
        body = f;
        context = c;
        settings = worksettings();
        n = count;
        grain = g;
        done.store(0, std::memory_order_relaxed);
        const uint64_t number = uint64_t(loopnumber.load(std::memory_order_relaxed) + 1u);
        limit.store((number << 32) | parts, std::memory_order_release);
        next.store(number << 32, std::memory_order_release);
        loopnumber.store(uint32_t(number), std::memory_order_release);
        loopnumber.notify_all();
        inhelper() = true;
        work();
        inhelper() = false;
        // Parts still running on helpers: a short spin, then sleep.
        uint32_t d = 0;
        for (int spin = 0; spin < SPINS && (d = done.load(std::memory_order_acquire)) < parts; ++spin)
            pause();
        while (d < parts) {
            done.wait(d, std::memory_order_acquire);
            d = done.load(std::memory_order_acquire);
        }
    }
};

workpool& pool()
{
    static workpool p;
    return p;
}

} // namespace

uint32_t& worksettings()
{
    thread_local uint32_t word = 0;
    return word;
}

unsigned workthreads()
{
    return pool().wanted();
}

void setworkthreads(unsigned n)
{
    workpool& p = pool();
    std::lock_guard<std::mutex> lock(p.dispatch);
    p.cap = n;
}

unsigned workthreadcap()
{
    return pool().cap;
}

size_t workgrainlimit = 0;

void runparts(size_t n, size_t grain, partbody body, void* context)
{
    if (n == 0)
        return;
    if (!grain)
        grain = n;
    if (workgrainlimit && grain > workgrainlimit)
        grain = workgrainlimit;
    pool().run(n, grain, body, context);
}
