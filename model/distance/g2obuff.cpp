#include "model/distance/g2obuff.h"

#include "engine/kvalloc.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"

unsigned char G2Odobuffersingletons = 0;

namespace {

template <typename T>
void release(T*& p)
{
    kv_free(p);
    p = nullptr;
}

// Allocates n zeroed entries into p; on failure shows the message.
template <typename T>
bool take(T*& p, size_t n, const char* failure)
{
    p = kv_alloc_array<T>(n);
    if (!p)
        message(0, "%s", failure);
    return p != nullptr;
}

} // namespace

void G2Obuff::CG2Oalloc(char* ok, unsigned long n, instance* i)
{
    size = uint32_t(n);
    inst = i;
    const chipinstance* ci = dynamic_cast<const chipinstance*>(i);
    variancebuffers = ci ? uint8_t(ci->variancebuffermode()) : 0;
    poolsize = sizeofgrp2objbuffer;
    *ok = 1;
    const size_t lines = poolsize;
    bool good = take(index, size, "Cannot allocate index vector.") &&
                (!variancebuffers || take(indexvar, size, "Cannot allocate indexvar vector.")) &&
                take(lineused, size, "Cannot allocate lineused vector.") &&
                take(lentstamp, size, "Cannot allocate lineused vector.") &&
                take(markstamp, size, "Cannot allocate lineused vector.") &&
                take(used, lines, "Cannot allocate used vector.") &&
                take(buffer, lines, "Cannot allocate buffer vector.") &&
                take(donewithvars, lines, "Cannot allocate donewithvars vector.") &&
                take(hasempties, lines, "Cannot allocate hasempties vector.") &&
                (!variancebuffers || take(buffervar, lines, "Cannot allocate buffervar vector.")) &&
                take(defaultline, size, "Cannot allocate defaultline vector.") &&
                (!variancebuffers || take(defaultlinevar, size, "Cannot allocate defaultlinevar vector."));
    if (good) {
        // The lines in one zeroed block: the pages of lines never lent are
        // never touched.
        if (!(lineblock = static_cast<float*>(kv_calloc(lines, size_t(size ? size : 1) * sizeof(float))))) {
            message(0, "Cannot allocate buffer matrix.");
            good = false;
        }
        for (size_t p = 0; p < lines && good; ++p) {
            buffer[p] = lineblock + p * (size ? size : 1);
            if (variancebuffers && !(buffervar[p] = kv_alloc_array<uint8_t>(size))) {
                message(0, "Cannot allocate buffervar matrix.");
                good = false;
            }
        }
        if (!good) {
            for (size_t p = 0; buffervar && p < lines; ++p)
                release(buffervar[p]);
            release(lineblock);
            release(buffer);
            release(buffervar);
        }
    }
    if (!good)
        *ok = 0;
    for (uint32_t g = 0; index && g < size; ++g)
        index[g] = nullptr;
    for (uint32_t g = 0; lineused && g < size; ++g)
        lineused[g] = -1;
    for (uint32_t p = 0; used && p < poolsize; ++p)
        used[p] = 0;
}

void G2Obuff::CG2Ofreenull()
{
    release(lineblock);
    if (buffervar)
        for (uint32_t p = 0; p < poolsize; ++p)
            release(buffervar[p]);
    release(buffer);
    release(buffervar);
    release(index);
    release(indexvar);
    release(defaultline);
    release(defaultlinevar);
    release(lineused);
    release(lentstamp);
    release(markstamp);
    release(used);
    release(donewithvars);
    release(hasempties);
    size = 0;
    poolsize = 0;
}

double G2Obuff::computeone(unsigned long g, unsigned long obj, individual* indi)
{
    return static_cast<chipindi*>(indi)->g2ovalue(uint32_t(g), uint32_t(obj));
}

double G2Obuff::CG2Oget(unsigned long g, unsigned long obj, individual* indi)
{
    if (const float* line = lineof(g))
        return line[obj];
    return computeone(g, obj, indi);
}

float* G2Obuff::CG2Olineset(unsigned long g)
{
    if (g >= size || !index)
        return nullptr;
    if (index[g])
        return index[g];
    for (uint32_t p = 0; p < poolsize; ++p)
        if (!used[p]) {
            lineused[g] = int32_t(p);
            // Stamp 0 means "no line": skip it when the count wraps.
            lentstamp[g] = ++lendings ? lendings : ++lendings;
            used[p] = 1;
            hasempties[p] = 0;
            index[g] = buffer[p];
            return index[g];
        }
    return nullptr;
}

void G2Obuff::CG2Oinvalid(unsigned long g)
{
    if (g >= size || !index || !index[g])
        return;
    index[g] = nullptr;
    used[lineused[g]] = 0;
    lineused[g] = -1;
}

void G2Obuff::CG2Omark()
{
    for (uint32_t g = 0; markstamp && g < size; ++g)
        markstamp[g] = index[g] ? lentstamp[g] : 0;
}

void G2Obuff::CG2Okeepmarked(unsigned long g)
{
    if (g < size && index && index[g] && markstamp[g] == lentstamp[g] && markstamp[g] != 0 &&
        !hasempties[lineused[g]])
        return;
    CG2Oinvalid(g);
}

void G2Obuff::CG2Oinvalidall()
{
    for (uint32_t g = 0; index && g < size; ++g)
        index[g] = nullptr;
    for (uint32_t p = 0; used && p < poolsize; ++p)
        used[p] = 0;
}

template <typename Obj>
void G2Obuff::invalidateobjs(const Obj* objs, unsigned k)
{
    if (k == 0 || !used)
        return;
    for (uint32_t p = 0; p < poolsize; ++p) {
        if (!used[p])
            continue;
        hasempties[p] = 1;
        for (unsigned i = 0; i < k; ++i)
            if (objs[i] < size)
                buffer[p][objs[i]] = MISSINGVALUE;
    }
}

void G2Obuff::CG2Oinvalidobjs(const unsigned long* objs, unsigned k)
{
    invalidateobjs(objs, k);
}

void G2Obuff::CG2Oinvalidobjs(const uint32_t* objs, unsigned k)
{
    invalidateobjs(objs, k);
}

float* G2Obuff::CG2Oniceline(unsigned long g, individual* x, char force)
{
    chipindi* indi = static_cast<chipindi*>(x);
    if (g >= size || !index)
        return nullptr;
    if (float* line = index[g]) {
        const int32_t p = lineused[g];
        if (!hasempties[p])
            return line;
        indi->g2ofill(uint32_t(g), line, true);
        return line;
    }
    float* line = nullptr;
    if (!G2Odobuffersingletons && indi->grouptab[g].grpsize < 2) {
        if (!force)
            return nullptr;
        line = defaultline;
    } else {
        line = CG2Olineset(g);
        if (!line) {
            if (!force)
                return nullptr;
            line = defaultline;
        }
    }
    indi->g2ofill(uint32_t(g), line, false);
    return line;
}
