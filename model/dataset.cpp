/*
 * Holds the data set's global tables and settings and the routines that allocate and release them.
 * Gene records and classification entries hang off two tables of MAXOBJDATA slots, which
 * allocdataset makes once; freedataset empties them for another load, while freedatasettables
 * gives up the tables too. The release routines rely on unused pointers being null, which zeroed
 * allocation and static storage provide.
 */
#include "model/dataset.h"

#include <cstdlib>
#include <cstring>

genexptype** objdata = nullptr;
uint32_t nbrmeasures = 0;
char* attribname[MAXMEASURES];
char* attribtype[MAXMEASURES];
char* attribunits[MAXMEASURES];
char* orggspattrib[MAXATTRIBROWS][MAXMEASURES];
unsigned char gspheadershown[MAXATTRIBROWS];
char* gspexperimentname = nullptr;
gspclasstype* gspclassif = nullptr;
uint32_t nbrgsp = 0;
char** gspgnames = nullptr;
uint32_t gspnofclasses = 0;

uint32_t maxitems2read = MAXOBJDATA;
unsigned char logfirst = 0;
unsigned char mean0norm = 1;
unsigned char mean1norm = 1;
unsigned char sum1norm = 0;
unsigned char useeuclidean = 0;
unsigned char classmarker = 0;
unsigned char allowNAs = 1;
uint32_t nbrofkmeans = 0;
unsigned char usenoise = 1;

unsigned char instgmixcorr = 0;
unsigned char instgmixasin = 0;
unsigned char instgmixfast = 0;
unsigned char instgmixcost = 0;
unsigned char noisetype = 0;
unsigned char clusteringtype = 0;

// A null text gives an empty string, and null comes back only when memory runs out. At most maxlen
// characters are read, so "sample" with 4 gives "samp" in a 5-byte block that the caller must
// free.
char* kv_strndup(const char* text, size_t maxlen)
{
    if (!text)
        text = "";
    const size_t n = strnlen(text, maxlen);
    char* s = static_cast<char*>(malloc(n + 1));
    if (s) {
        memcpy(s, text, n);
        s[n] = 0;
    }
    return s;
}

// Zeroed, so that freegenexp can take a record of which only some fields were filled.
genexptype* newgenexp()
{
    return static_cast<genexptype*>(calloc(1, sizeof(genexptype)));
}

// Each field must be null or a malloc block of its own; two fields sharing one would be freed
// twice. The caller's pointer is left dangling and has to be cleared, as freedataset does.
void freegenexp(genexptype* g)
{
    if (!g)
        return;
    free(g->name);
    free(g->description);
    free(g->origdata);
    free(g->control);
    free(g->data);
    free(g->auxdata);
    free(g->asindata);
    free(g->squares);
    free(g->count);
    free(g->pcadata);
    free(g->cmcolumndata);
    free(g->cmrowdata);
    free(g);
}

// After a failure the table that was obtained stays, and a later call tries only for the other.
bool allocdataset()
{
    if (!objdata)
        objdata = static_cast<genexptype**>(calloc(MAXOBJDATA, sizeof(genexptype*)));
    if (!gspclassif)
        gspclassif = static_cast<gspclasstype*>(calloc(MAXOBJDATA, sizeof(gspclasstype)));
    return objdata && gspclassif;
}

namespace {
template <typename T>
void freeandclear(T*& p)
{
    // Most of the 200,000 classification slots are empty: skip the call.
    if (p) {
        free(p);
        p = nullptr;
    }
}
} // namespace

void freeclassification()
{
    // Goes through all slots rather than the first nbrgsp, so entries beyond the count are
    // released as well.
    if (gspclassif)
        for (uint32_t i = 0; i < MAXOBJDATA; ++i) {
            freeandclear(gspclassif[i].genename);
            freeandclear(gspclassif[i].classname);
        }
    nbrgsp = 0;
}

void freegspgnames()
{
    if (!gspgnames)
        return;
    // The list has no count and must end with a null pointer.
    for (char** p = gspgnames; *p; ++p)
        free(*p);
    free(gspgnames);
    gspgnames = nullptr;
}

void freedataset()
{
    if (objdata)
        for (uint32_t i = 0; i < MAXOBJDATA; ++i)
            if (objdata[i]) {
                freegenexp(objdata[i]);
                objdata[i] = nullptr;
            }
    freeattributetables();
    freeclassification();
}

void freeattributetables()
{
    for (uint32_t j = 0; j < MAXMEASURES; ++j) {
        freeandclear(attribname[j]);
        freeandclear(attribtype[j]);
        freeandclear(attribunits[j]);
    }
    for (auto& row : orggspattrib)
        for (auto& p : row)
            freeandclear(p);
    freeandclear(gspexperimentname);
}

void freedatasettables()
{
    // The contents go first, since they are reached through the tables.
    freedataset();
    freeandclear(objdata);
    freeandclear(gspclassif);
}

void freebrenchipdata(brenchipdatatype* b)
{
    if (!b)
        return;
    // Arrays may be absent, but one that exists needs nbrgenes entries, each null or a malloc
    // block.
    for (uint32_t i = 0; i < b->nbrgenes; ++i) {
        if (b->genedata)
            free(b->genedata[i]);
        if (b->orfs)
            free(b->orfs[i]);
        if (b->names)
            free(b->names[i]);
    }
    free(b->genedata);
    free(b->groupnumbers);
    free(b->orfs);
    free(b->names);
    free(b);
}
