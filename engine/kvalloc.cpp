#include "engine/kvalloc.h"

#include <cstdint>
#include <cstdlib>

long kv_failalloc_countdown = 0;

void* kv_calloc(size_t n, size_t size)
{
    if (kv_failalloc_countdown > 0 && --kv_failalloc_countdown == 0)
        return nullptr;
    if (size != 0 && n > SIZE_MAX / size)
        return nullptr;
    return calloc(n, size);
}

void kv_free(void* p)
{
    free(p);
}
