// Allocation that reports failure instead of throwing, for the tables whose
// failure the engine reports in its own words.
#pragma once

#include <atomic>
#include <cstddef>

// Zeroed block of n x size bytes; null on failure or when the size overflows.
void* kv_calloc(size_t n, size_t size);
// As malloc and realloc (released with free() or kv_free), a failure noted;
// the test seam below leaves them alone.
void* kv_malloc(size_t bytes);
void* kv_realloc(void* p, size_t bytes);
void kv_free(void* p);

// A large table that is written whole: on cache-line boundaries and, from
// 2 MB on, on huge-page boundaries and its whole huge pages marked for huge
// pages where the system has them (a few page faults instead of one per
// 4 KB). Not zeroed;
// null on failure; released with free() or kv_free.
void* kv_tablealloc(size_t bytes);

template <class T>
T* kv_alloc_array(size_t n)
{
    return static_cast<T*>(kv_calloc(n ? n : 1, sizeof(T)));
}

// Set when one of these allocations failed: a step that then fails failed
// for want of memory, whatever it says of itself.
extern std::atomic<bool> kv_memoryranout;

// Test seam: when positive, every kv_calloc counts it down and the call that
// brings it to 0 fails, on whatever thread; the count never goes below 0.
extern std::atomic<long> kv_failalloc_countdown;

// Whether the address space in use is within the reach of one more heap
// for a thread of the address-space limit (ulimit -v), so that an abort of
// the C library's own is memory running out. Safe in a signal handler.
bool kv_addressspacenearlyfull();
