#include "engine/bhstring.h"

#include "engine/appendwatch.h"
#include "engine/kvalloc.h"
#include "engine/seam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>


static const char lfstring[] = "\n";

namespace {
thread_local uint64_t appendfailures = 0;

constinit Seam<TextAllocator> allocatorseam("text allocator", false);
const SeamEnrolment allocatorseamenrolment(allocatorseam);

// A text that cannot grow for want of memory: noted as every failed table is.
bool ranout()
{
    kv_memoryranout = true;
    return false;
}
} // namespace

// realloc moves a large text by remapping its pages, not copying them.
void* TextAllocator::resize(void* block, size_t bytes) { return realloc(block, bytes); }
void settextallocator(TextAllocator* allocator) { allocatorseam.set(allocator); }

uint64_t bhstringappendfailures() { return appendfailures; }

BHString::BHString() : intbuf(nullptr), intptr(nullptr), creturn(lfstring), curlen(0), curmaxlen(0) {}

BHString::~BHString()
{
    free(intbuf);
}

bool BHString::reserve(size_t n)
{
    const int64_t need = int64_t(curlen) + int64_t(n) + 1;
    if (need <= curmaxlen)
        return true;
    // Capacities follow 1024, 1280, 1600, ...: geometric growth keeps appending linear.
    int64_t cap = curmaxlen == 0 ? 1024 : curmaxlen;
    while (cap < need)
        cap += cap / 4;
    if (cap > INT32_MAX)
        return false;
    char* nb = static_cast<char*>(allocatorseam->resize(intbuf, size_t(cap)));
    if (!nb)
        return ranout();
    if (!intbuf)
        nb[0] = 0;
    intbuf = nb;
    intptr = intbuf + curlen;
    curmaxlen = int32_t(cap);
    return true;
}

int32_t BHString::append(const char* text, size_t n)
{
    if (!reserve(n)) {
        ++appendfailures;
        return 0;
    }
    memcpy(intptr, text, n);
    curlen += int32_t(n);
    intptr += n;
    *intptr = 0;
    return 1;
}

int32_t BHString::append(const char* text)
{
    return append(text, strlen(text));
}

int32_t BHString::vappendf(const char* format, va_list ap)
{
    va_list ap2;
    va_copy(ap2, ap);
    const int n = vsnprintf(nullptr, 0, format, ap2);
    va_end(ap2);
    if (n < 0)
        return 0;
    if (!reserve(size_t(n))) {
        ++appendfailures;
        return 0;
    }
    // Formats straight into the buffer: no shared scratch, no length limit.
    vsnprintf(intptr, size_t(curmaxlen - curlen), format, ap);
    curlen += n;
    intptr += n;
    return 1;
}

int32_t BHString::appendf(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int32_t r = vappendf(format, ap);
    va_end(ap);
    return r;
}
