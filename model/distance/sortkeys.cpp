/*
 * Orders the clustering's records for qsort by comparing one key after another and returning at
 * the first key that differs. Typed records are read through rec, raw 32-bit words through word,
 * and numeric keys mostly go to up, where swapping the two records reverses the order. No state is
 * kept, so a result depends on the two elements alone.
 */
#include "model/distance/sortkeys.h"

#include <cstring>

namespace {

// -1, 1 or 0; a NaN compares neither below nor above and falls to the tie rule.
template <typename T>
int up(T a, T b)
{
    // Comparing avoids the traps of subtracting: 1 - 2 in uint32_t wraps to 4294967295, and a
    // difference of 0.3 would become 0 as an int.
    return a < b ? -1 : (a > b ? 1 : 0);
}

template <typename R>
const R& rec(const void* p)
{
    return *static_cast<const R*>(p);
}

uint32_t word(const void* p, int i)
{
    uint32_t w;
    // Copying the bytes avoids alignment and aliasing trouble whatever the record's type; i counts
    // words, so i = 4 reads bytes 16 to 19.
    memcpy(&w, static_cast<const char*>(p) + 4 * i, 4);
    return w;
}

} // namespace

int objdisttypedistup(const void* a, const void* b)
{
    return up(rec<objdisttype>(a).dist, rec<objdisttype>(b).dist);
}

int objdisttypedistdn(const void* a, const void* b)
{
    return up(rec<objdisttype>(b).dist, rec<objdisttype>(a).dist);
}

int objobjdisttypeid2updistup(const void* a, const void* b)
{
    const auto &x = rec<objobjdisttype>(a), &y = rec<objobjdisttype>(b);
    if (int c = up(x.id2, y.id2))
        return c;
    if (int c = up(x.value, y.value))
        return c;
    // Swapped, so the larger object number leads in a tie: for objects 3 and 9, up(9, 3) is 1 and
    // 9 comes first.
    return up(y.obj, x.obj);
}

int objobjdisttypeid2updistdn(const void* a, const void* b)
{
    const auto &x = rec<objobjdisttype>(a), &y = rec<objobjdisttype>(b);
    if (int c = up(x.id2, y.id2))
        return c;
    // Only the value is reversed; groups still ascend, so each group's records stay together.
    if (int c = up(y.value, x.value))
        return c;
    return up(y.obj, x.obj);
}

int objobjdisttypeid3updistup(const void* a, const void* b)
{
    const auto &x = rec<objobjdisttype>(a), &y = rec<objobjdisttype>(b);
    if (int c = up(x.id3, y.id3))
        return c;
    if (int c = up(x.value, y.value))
        return c;
    return up(y.obj, x.obj);
}

int objfitvaltypevalup(const void* a, const void* b)
{
    const auto &x = rec<objfitvaltype>(a), &y = rec<objfitvaltype>(b);
    if (int c = up(x.value, y.value))
        return c;
    return up(x.obj, y.obj);
}

int objnrtypeup(const void* a, const void* b)
{
    return up(word(a, 0), word(b, 0));
}

int gidsizeup(const void* a, const void* b)
{
    const auto &x = rec<gidobjtype>(a), &y = rec<gidobjtype>(b);
    if (int c = up(x.gid, y.gid))
        return c;
    return up(y.obj, x.obj);
}

int gidsizedn(const void* a, const void* b)
{
    if (int c = up(word(b, 0), word(a, 0)))
        return c;
    return up(word(b, 1), word(a, 1));
}

int gspclassclassnrup(const void* a, const void* b)
{
    return up(uint32_t(rec<gspclasstype>(a).classnr), uint32_t(rec<gspclasstype>(b).classnr));
}

int gspclassobjup(const void* a, const void* b)
{
    return up(uint32_t(rec<gspclasstype>(a).geneindex), uint32_t(rec<gspclasstype>(b).geneindex));
}

int gspclassup(const void* a, const void* b)
{
    return strcmp(rec<gspclasstype>(a).classname, rec<gspclasstype>(b).classname);
}

int objstrtype_strup(const void* a, const void* b)
{
    return strcmp(rec<objstrtype>(a).str, rec<objstrtype>(b).str);
}

int genexptypepsortvaldn(const void* a, const void* b)
{
    // The sorted array holds pointers, so a and b point to pointers and need one more dereference.
    return up(rec<genexptype*>(b)->sortval, rec<genexptype*>(a)->sortval);
}

int zeigenvalascend(const void* a, const void* b)
{
    return rec<eigrestype>(a).value < rec<eigrestype>(b).value ? 1 : -1;
}

int valtypeascend(const void* a, const void* b)
{
    return up(rec<valtype>(a).value, rec<valtype>(b).value);
}

int valtypedescend(const void* a, const void* b)
{
    return up(rec<valtype>(b).value, rec<valtype>(a).value);
}

int joindistascend(const void* a, const void* b)
{
    const auto &x = rec<joindisttype>(a), &y = rec<joindisttype>(b);
    if (int c = up(x.dist, y.dist))
        return c;
    // qsort may reorder ties, so the identifier makes the result repeatable.
    return up(x.id, y.id);
}

int joinsizascend(const void* a, const void* b)
{
    if (int c = up(word(a, 4), word(b, 4)))
        return c;
    return up(word(a, 0), word(b, 0));
}
