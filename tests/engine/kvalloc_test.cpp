// Whether an abort of the C library's own is memory running out: the
// address space in use against its limit, told in a child process under a
// limit of its own.
#include "engine/kvalloc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace
