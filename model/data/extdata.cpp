// Data exchanged in memory with an outside program that drives the engine:
// hand-over blocks made from random test points or from a data file, a
// block turned into the loaded data set, and the clustering handed back.
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/data/randpoints.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A block of n genes of d values each, with its four arrays; null after
// the message naming what could not be allocated.
brenchipdatatype* newblock(uint32_t n, uint32_t d)
{
    brenchipdatatype* b = static_cast<brenchipdatatype*>(kv_calloc(1, sizeof(brenchipdatatype)));
    if (!b) {
        cwritef(loglevel::error, "Can't allocate thedata.\n");
        return nullptr;
    }
    b->nbrmeasures = d;
    b->nbrgenes = n;
    const struct {
        void** array;
        size_t size;
        const char* failure;
    } arrays[] = {{reinterpret_cast<void**>(&b->genedata), sizeof(float*), "Can't allocate genedata.\n"},
                  {reinterpret_cast<void**>(&b->groupnumbers), sizeof(uint32_t), "Can't allocate groupnumbers.\n"},
                  {reinterpret_cast<void**>(&b->orfs), sizeof(char*), "Can't allocate orfs.\n"},
                  {reinterpret_cast<void**>(&b->names), sizeof(char*), "Can't allocate names.\n"}};
    for (const auto& a : arrays)
        if (!(*a.array = kv_calloc(n, a.size))) {
            cwritef(loglevel::error, "%s", a.failure);
            freebrenchipdata(b);
            return nullptr;
        }
    return b;
}

} // namespace

void* chipinstance::randinstance4ext()
{
    NORMALIZEDATA = 0;
    brenchipdatatype* b = newblock(RANDOMOBJECTS, 2);
    optavailable = 0;
    if (!b)
        return nullptr;
    const bool ok = randomtestpoints([b](uint32_t o, float x, float y) {
        const std::string name = kv_format("ExtObj %u", o);
        b->genedata[o] = static_cast<float*>(kv_malloc(2 * sizeof(float)));
        b->orfs[o] = kv_strdup(name.c_str());
        b->names[o] = kv_strdup(name.c_str());
        if (!b->genedata[o] || !b->orfs[o] || !b->names[o]) {
            cwritef(loglevel::error, "Can't allocate genedata.\n");
            return false;
        }
        b->genedata[o][0] = x;
        b->genedata[o][1] = y;
        return true;
    });
    if (!ok) {
        freebrenchipdata(b);
        return nullptr;
    }
    return b;
}

void* chipinstance::readinstance4ext(const char* path)
{
    brenchipdatatype* b = nullptr;
    return readcsvdata(path, &b, 0) ? b : nullptr;
}

void chipinstance::freedata4ext(void* data)
{
    freebrenchipdata(static_cast<brenchipdatatype*>(data));
}

bool chipinstance::extdata2instance(void* data)
{
    const brenchipdatatype* b = static_cast<const brenchipdatatype*>(data);
    // A block from outside is checked before anything is replaced.
    if (!b || !b->genedata || b->nbrgenes == 0) {
        message(0, "The data handed over hold no gene.");
        return false;
    }
    if (b->nbrmeasures == 0 || b->nbrmeasures > MAXMEASURES) {
        message(0, "The data handed over hold %u values per gene.\nBetween 1 and %u can be read.", b->nbrmeasures,
                MAXMEASURES);
        return false;
    }
    if (b->nbrgenes > MAXOBJDATA) {
        message(0, "The data handed over hold %u genes.\nAt most %u can be read.", b->nbrgenes, MAXOBJDATA);
        return false;
    }
    for (uint32_t i = 0; i < b->nbrgenes; ++i)
        if (!b->genedata[i]) {
            message(0, "The data handed over lack the values of gene %u.", i);
            return false;
        }
    if (!allocdataset()) {
        message(0, "Can't allocate objdata.");
        return false;
    }
    freedataset();
    const uint32_t n = b->nbrgenes, d = b->nbrmeasures;
    setobjcount(n);
    nbrmeasures = d;
    NORMALIZEDATA = d > 2 ? 1 : 0;
    for (uint32_t j = 0; j < d; ++j)
        attribname[j] = kv_strdup(kv_format("Dim%u", j + 1).c_str());

    // An allocation failure keeps the genes made whole so far.
    const auto failed = [this](const char* what, uint32_t i) {
        message(0, "Can't allocate %s[%u].", what, i);
        freegenexp(objdata[i]);
        objdata[i] = nullptr;
        setobjcount(i);
        return false;
    };
    for (uint32_t i = 0; i < n; ++i) {
        genexptype* g = newgenexp();
        if (!g)
            return failed("objdata", i);
        putgenexp(i, g);
        const auto floats = [d](float*& p) { return (p = static_cast<float*>(kv_malloc(d * sizeof(float)))) != nullptr; };
        if (!floats(g->origdata) || !floats(g->control))
            return failed("origdata", i);
        if (!floats(g->data))
            return failed("data", i);
        if (!floats(g->squares))
            return failed("squares", i);
        // Counts and principal-axis coordinates as every reader makes them.
        g->count = static_cast<uint32_t*>(kv_malloc(d * sizeof(uint32_t)));
        if (!g->count)
            return failed("count", i);
        g->pcadata = static_cast<float*>(kv_calloc(d, sizeof(float)));
        if (!g->pcadata)
            return failed("pcadata", i);
        if (b->orfs && b->orfs[i])
            g->name = kv_strndup(b->orfs[i], MAXNAMELEN);
        if (b->names && b->names[i])
            g->description = kv_strndup(b->names[i], MAXNAMELEN);
        g->weight = 1.0f;

        double norm2 = 0.0;
        uint32_t present = 0;
        for (uint32_t j = 0; j < d; ++j) {
            const float v = b->genedata[i][j];
            g->control[j] = 1.0f;
            // The largest float marks a missing value; so does one no
            // distance could use.
            const bool missing = v == FLT_MAX || !std::isfinite(v) || v == MISSINGVALUE;
            g->origdata[j] = missing ? MISSINGVALUE : v;
            if (!missing) {
                norm2 += double(v) * double(v);
                ++present;
            }
        }
        // A profile of length 0 has no direction: it is kept as it is.
        const double norm = present ? std::sqrt(norm2) : double(MISSINGVALUE);
        const bool scale = NORMALIZEDATA && norm > 0.0;
        for (uint32_t j = 0; j < d; ++j) {
            const float v = g->origdata[j];
            const bool missing = v == MISSINGVALUE;
            g->data[j] = missing ? MISSINGVALUE : scale ? float(double(v) / norm) : v;
            g->squares[j] = missing ? 0.0f : g->data[j] * g->data[j];
            g->count[j] = missing ? 0 : 1;
        }
    }
    return true;
}

void chipindi::solution2extdata(void* data)
{
    brenchipdatatype* b = static_cast<brenchipdatatype*>(data);
    if (!b || !b->groupnumbers || b->nbrgenes != nbrobj)
        return;
    // Clusters are numbered 1, 2, ... in list order; 0 is no cluster.
    for (uint32_t o = 0; o < nbrobj; ++o) {
        const uint32_t g = objgroup[o];
        b->groupnumbers[o] = g == groupslots ? 0 : grouptab[g].contsidx() + 1;
    }
}
