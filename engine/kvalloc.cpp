#include "engine/kvalloc.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

std::atomic<long> kv_failalloc_countdown{0};
std::atomic<bool> kv_memoryranout{false};

namespace {
void* noted(void* p)
{
    if (!p)
        kv_memoryranout = true;
    return p;
}

// Whether the test seam fails this call: the one that takes the count from 1
// to 0, whatever thread makes it. The count stops at 0, so that calls made
// side by side fail one call and count each once. In the program the count
// is 0 and only read.
bool failedbyseam()
{
    long left = kv_failalloc_countdown.load(std::memory_order_relaxed);
    while (left > 0)
        if (kv_failalloc_countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return left == 1;
    return false;
}
} // namespace

void* kv_calloc(size_t n, size_t size)
{
    if (failedbyseam())
        return noted(nullptr);
    if (size != 0 && n > SIZE_MAX / size)
        return noted(nullptr);
    return noted(calloc(n, size));
}

void* kv_malloc(size_t bytes)
{
    return noted(malloc(bytes));
}

void* kv_realloc(void* p, size_t bytes)
{
    return noted(realloc(p, bytes));
}

void kv_free(void* p)
{
    free(p);
}

void* kv_tablealloc(size_t bytes)
{
    constexpr size_t HUGE = size_t(2) << 20;
    if (bytes == 0)
        bytes = 1;
    if (bytes < HUGE)
        return noted(aligned_alloc(64, (bytes + 63) / 64 * 64));
    // posix_memalign, unlike aligned_alloc, takes a size that is not a
    // multiple of the alignment.
    void* p = nullptr;
    if (posix_memalign(&p, HUGE, (bytes + 63) / 64 * 64) != 0)
        return noted(nullptr);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only the whole huge pages: a last partial one would make up to 2 MB
    // resident that the table never uses.
    if (p)
        madvise(p, bytes / HUGE * HUGE, MADV_HUGEPAGE);
#endif
    return p;
}

#if defined(__linux__)
namespace {
const size_t pagebytes = size_t(sysconf(_SC_PAGESIZE));
} // namespace
#endif

bool kv_addressspacenearlyfull()
{
#if defined(__linux__)
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    const int fd = open("/proc/self/statm", O_RDONLY);
    if (fd < 0)
        return false;
    char text[64];
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    size_t pages = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + size_t(text[i] - '0');
    // A thread's new heap reserves twice 64 MB before it trims itself.
    const size_t reach = size_t(160) << 20;
    return n > 0 && pages * pagebytes + reach >= limit.rlim_cur;
#else
    return false;
#endif
}
