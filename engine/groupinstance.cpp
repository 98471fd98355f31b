/*
 * Keeps the object count and the per-object flags of a grouping problem, and makes, fills and
 * empties the scratch record lent to its individuals. The count must be in place before
 * prepareinstance and allocthreaddata run, because both size their arrays from it. A scratch
 * record starts without arrays; allocthreaddata adds them, and freethreaddata has to take them
 * back before deletethreaddata drops the record itself.
 */
#include "engine/groupinstance.h"

#include "engine/group.h"
#include "engine/kvalloc.h"
#include "engine/prototypes.h"
#include "engine/rawio.h"
#include "engine/report.h"

#include <cstring>
#include <new>

groupinstance::~groupinstance()
{
    kv_free(uniqueflags);
    uniqueflags = nullptr;
    if (ginfoproto) {
        ginfoproto->cleanit();
        ginfoproto = nullptr;
    }
}

instance* groupinstance::newone()
{
    return new groupinstance;
}

void groupinstance::cleanit()
{
    delete this;
}

void groupinstance::prepareinstance(population*, char)
{
    // The individual's stamp holds one word for the group count and one per object, so 10 objects
    // fill 44 of the 48 bytes reserved here.
    stampsize = 4 * NBROBJ + 8;
    kv_free(uniqueflags);
    uniqueflags = kv_alloc_array<uint8_t>(NBROBJ);
    if (!uniqueflags) {
        cwritef(loglevel::error, "*** Error : No memory for the flags of %u objects.\n", NBROBJ);
        preparationrefused = true;
        return;
    }
    memset(uniqueflags, 1, NBROBJ);
    cwritef(LOGEMPHASIS, "All %u objects are unique.\n", NBROBJ);
}

void groupinstance::popstats(population*) {}

bool groupinstance::savetodisk(int fd)
{
    return writeraw(fd, NBROBJ);
}

bool groupinstance::loadfmdisk(int fd, population*)
{
    uint32_t n = 0;
    if (!readraw(fd, n)) {
        cwritef(loglevel::error, "*** Error : The snapshot ends before its object count.\n");
        return false;
    }
    // Checked before NBROBJ is assigned, so a refused snapshot leaves the old count standing;
    // 200000 passes and 200001 does not.
    if (n > MAXNBROBJ) {
        cwritef(loglevel::error, "NBROBJ %lu would exceed MAXNBROBJ of %lu.\n", (unsigned long)n, (unsigned long)MAXNBROBJ);
        return false;
    }
    NBROBJ = n;
    return true;
}

bool groupinstance::newthreaddata(threaddatatype** out)
{
    groupthreaddata* td = new (std::nothrow) groupthreaddata;
    if (!td)
        return false;
    td->ownerID = 0xFFFFFFFFu;
    *out = td;
    return true;
}

void groupinstance::deletethreaddata(threaddatatype* td)
{
    delete td;
}

bool groupinstance::allocthreaddata(threaddatatype* base)
{
    groupthreaddata* td = dynamic_cast<groupthreaddata*>(base);
    if (!td)
        return false;
    // The extra entry lets the arrays be indexed by group number too: with 10 objects there can be
    // 10 slots, and the phantom group is then number 10.
    const size_t n = size_t(NBROBJ) + 1;
    // A failed allocation below returns at once; what was obtained by then stays in the record,
    // where freethreaddata releases it.
    td->scratchobjs = NBROBJ;
    for (uint32_t** w : {&td->wordscratch1, &td->wordscratch2, &td->wordscratch3, &td->wordscratch4})
        if (!(*w = kv_alloc_array<uint32_t>(n)))
            return false;
    for (void** r : {&td->recscratchA, &td->recscratchB})
        if (!(*r = kv_calloc(1, sizeof(groupcontents))))
            return false;
    for (uint8_t** b : {&td->bytescratch1, &td->bytescratch2, &td->bytescratch3})
        if (!(*b = kv_alloc_array<uint8_t>(n)))
            return false;
    return true;
}

void groupinstance::freethreaddata(threaddatatype* base)
{
    groupthreaddata* td = dynamic_cast<groupthreaddata*>(base);
    if (!td)
        return;
    for (uint8_t** b : {&td->bytescratch3, &td->bytescratch2, &td->bytescratch1}) {
        kv_free(*b);
        *b = nullptr;
    }
    for (void** r : {&td->recscratchB, &td->recscratchA}) {
        kv_free(*r);
        *r = nullptr;
    }
    for (uint32_t** w : {&td->wordscratch1, &td->wordscratch2, &td->wordscratch3, &td->wordscratch4}) {
        kv_free(*w);
        *w = nullptr;
    }
    td->scratchobjs = 0;
}

unsigned groupinstance::maxnbrgroups()
{
    return 0;
}

unsigned groupinstance::fixednbrgroups()
{
    return 0;
}

unsigned long groupinstance::objidentity(unsigned long obj)
{
    return obj;
}

bool groupinstance::objswap(unsigned long, unsigned long)
{
    return false;
}
