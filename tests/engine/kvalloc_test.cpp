// Whether an abort of the C library's own is memory running out: the
// address space in use against its limit, told in a child process under a
// limit of its own. And the short-memory seam under threads.
#include "engine/kvalloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

size_t addressspaceinuse()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// The answer under a limit of the address space in use and `headroom` more;
// -1 when the child could not tell.
int nearlyfullwith(size_t headroom)
{
    const size_t used = addressspaceinuse();
    const pid_t pid = fork();
    if (pid == 0) {
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = used + headroom;
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
            _exit(2);
        _exit(setrlimit(RLIMIT_AS, &limit) != 0 ? 2 : kv_addressspacenearlyfull() ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return WEXITSTATUS(status);
}

TEST(AddressSpace, WithinReachOfItsLimitMemoryHasRunOut)
{
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    // A child may not raise its limit past the hard one (ulimit -Hv).
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < addressspaceinuse() + (size_t(2) << 30))
        GTEST_SKIP() << "the hard limit of the address space is below what the test needs";
    if (limit.rlim_cur == RLIM_INFINITY) {
        EXPECT_FALSE(kv_addressspacenearlyfull());
    }
    EXPECT_EQ(nearlyfullwith(size_t(32) << 20), 1);
    EXPECT_EQ(nearlyfullwith(size_t(2) << 30), 0);
}

// The short-memory seam fails exactly the n-th allocation, whichever thread
// makes it: threads allocate side by side, each many times in a row, with the
// countdown set to each n of a table in turn. Exactly one call fails and the
// count then reads 0; a count beyond the calls made fails none and is counted
// down once per call. A round is one start and one end for all the threads,
// few of them: each costs a turn of every thread, long on a loaded machine.
TEST(FailAllocSeam, FailsExactlyTheNthAllocationOfThreadsSideBySide)
{
    constexpr int threads = 8, each = 2000;
    constexpr long calls = long(threads) * each;
    std::atomic<int> failed{0};
    std::barrier sync(threads + 1);
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (;;) {
                sync.arrive_and_wait();
                if (done)
                    return;
                for (int i = 0; i < each; ++i) {
                    void* p = kv_calloc(8, sizeof(double));
                    failed += p == nullptr;
                    kv_free(p);
                }
                sync.arrive_and_wait();
            }
        });
    long wrong = 0;
    const long countdowns[] = {1, 2, threads, each, calls / 2, calls - threads, calls - 1, calls,
                               calls + 1, calls + 3, 2 * calls};
    for (int r = 0; r < 3; ++r)
        for (long n : countdowns) {
            failed = 0;
            kv_failalloc_countdown = n;
            sync.arrive_and_wait();
            sync.arrive_and_wait();
            const long left = kv_failalloc_countdown;
            const bool right = n <= calls ? failed == 1 && left == 0 : failed == 0 && left == n - calls;
            if (!right && ++wrong <= 3)
                ADD_FAILURE() << "countdown " << n << ": " << failed << " calls failed, the count reads " << left;
        }
    kv_failalloc_countdown = 0;
    kv_memoryranout = false;
    done = true;
    sync.arrive_and_wait();
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(wrong, 0) << "of " << 3 * std::size(countdowns) << " rounds";
}

} // namespace
