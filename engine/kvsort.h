// A stable bottom-up merge sort on a caller's scratch buffer: no
// allocation, and a comparator that is not a strict weak order (one that
// never answers "equal", or answers "before" both ways) can only give an
// odd order, never a read outside the array.
#pragma once

#include <algorithm>
#include <cstddef>

// Sorts a[0..n) with `less`; tmp holds n elements. Equal elements keep
// their order, which is the index tie-break of an unstable sort.
template <class T, class Less>
void kv_mergesort(T* a, T* tmp, size_t n, Less less)
{
    T* src = a;
    T* dst = tmp;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                dst[k++] = less(src[j], src[i]) ? src[j++] : src[i++];
            while (i < mid)
                dst[k++] = src[i++];
            while (j < hi)
                dst[k++] = src[j++];
        }
        std::swap(src, dst);
    }
    if (src != a)
        std::copy(src, src + n, a);
}
