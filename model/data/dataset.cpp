/*
 * Holds the open data set in global tables and manages its memory. Gene records come from one of
 * two places: separate heap allocations, or a store that takes a few large blocks for a known
 * number of genes and hands out slices of them. genestoreopen sizes and allocates the blocks,
 * genestorerecord fills the next slot, and genestorefree drops them all at once. Freeing a record
 * works for both kinds because each pointer is first tested against the store's blocks, so records
 * must be released before the store is.
 */
#include "model/data/dataset.h"

#include "engine/kvalloc.h"
#include "engine/report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

genexptype** objdata = nullptr;
// freegenerecords looks at no slot from this index on, so it must lie above every filled one;
// slots below it may be null.
uint32_t objdataslots = 0;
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
uint32_t noclassnames = 0;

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
bool noisetype = false;
unsigned char clusteringtype = 0;

// Copies at most maxlen characters and ends the copy with a NUL; a null text gives an empty
// string. The result is a block of its own, or null when the allocation fails.
char* kv_strndup(const char* text, size_t maxlen)
{
    if (!text)
        text = "";
    const size_t n = strnlen(text, maxlen);
    char* s = static_cast<char*>(kv_malloc(n + 1));
    if (s) {
        memcpy(s, text, n);
        s[n] = 0;
    }
    return s;
}

genexptype* newgenexp()
{
    return static_cast<genexptype*>(kv_calloc(1, sizeof(genexptype)));
}

// Takes a record from the heap or the store, even a half-filled one, since null parts are skipped.
// The record itself goes last because its fields are read until then. Outside the store no two
// fields may point to the same block, or it would be freed twice.
void freegenexp(genexptype* g)
{
    if (!g)
        return;
    releasegenepart(g->name);
    releasegenepart(g->description);
    releasegenepart(g->origdata);
    releasegenepart(g->control);
    releasegenepart(g->data);
    releasegenepart(g->auxdata);
    releasegenepart(g->asindata);
    releasegenepart(g->squares);
    releasegenepart(g->count);
    releasegenepart(g->pcadata);
    releasegenepart(g->cmcolumndata);
    releasegenepart(g->cmrowdata);
    releasegenepart(g);
}

// ---- The gene store ----------------------------------------------------------------

size_t genestorememorylimit = 0;

namespace {

struct genestoretype {
    genexptype* records = nullptr;
    float* rows = nullptr;        // per record: origdata, then (data,) pcadata when working
    uint32_t* counts = nullptr;   // per record, its own count row
    char* text = nullptr;
    float* ones = nullptr;        // the shared control row
    uint32_t* allones = nullptr;  // the shared count row
    // stride is the length of a row in values, not bytes, padded to whole lines; rowsper is the
    // number of such rows in each record.
    uint32_t capacity = 0, used = 0, stride = 0, rowsper = 0;
    size_t textsize = 0, textused = 0;
    size_t rowbytes = 0, countbytes = 0;
} store;

constexpr size_t LINE = 64;

size_t roundup(size_t n)
{
    return (n + LINE - 1) / LINE * LINE;
}

// Zero bytes give null just as a failed allocation does, so a block whose null is treated as
// failure must have a size above zero.
void* lines(size_t bytes)
{
    return bytes ? kv_tablealloc(roundup(bytes)) : nullptr;
}

bool within(const void* p, const void* base, size_t bytes)
{
    const char* c = static_cast<const char*>(p);
    const char* b = static_cast<const char*>(base);
    return base && c >= b && c < b + bytes;
}

} // namespace

// Zero stands for unknown, and genestoreopen then skips its size check. A set limit takes the
// place of the system's figure.
size_t freememory()
{
    if (genestorememorylimit)
        return genestorememorylimit;
    FILE* f = fopen("/proc/meminfo", "r");
    if (!f)
        return 0;
    char line[128];
    unsigned long long kb = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
            break;
    fclose(f);
    return size_t(kb) * 1024;
}

namespace {
// One row holds origdata alone; two hold origdata, which data then shares, and pcadata; three give
// data a row of its own.
uint32_t rowsper(bool working, bool asread)
{
    return !working ? 1 : asread ? 2 : 3;
}
} // namespace

size_t genestoreneed(uint32_t genes, uint32_t measures, size_t textbytes, bool working, bool asread)
{
    // Ten values take 40 bytes, rounded up to 64, which makes a stride of 16 floats.
    const size_t stride = roundup(size_t(measures ? measures : 1) * sizeof(float)) / sizeof(float);
    const size_t rows = rowsper(working, asread);
    // The store, then the distance copy and the thread's cache lines (260
    // lines by default) that a run adds.
    return size_t(genes) * (sizeof(genexptype) + rows * stride * sizeof(float)) + textbytes +
           (working ? size_t(genes) * (measures + 260) * sizeof(float) : 0);
}

bool genestoreopen(uint32_t genes, uint32_t measures, size_t textbytes, bool working, bool asread)
{
    // Pointers into the former store die here, so the gene table must have been emptied first.
    genestorefree();
    if (genes == 0)
        genes = 1;
    const size_t need = genestoreneed(genes, measures, textbytes, working, asread);
    const size_t available = freememory();
    if (available && need > available) {
        message(0, "Not enough memory for this data set:\nup to %u genes of %u values need about %.0f MB,\n"
                   "%.0f MB are free.",
                genes, measures, double(need) / 1048576.0, double(available) / 1048576.0);
        return false;
    }
    genestoretype& st = store;
    st.stride = uint32_t(roundup(size_t(measures ? measures : 1) * sizeof(float)) / sizeof(float));
    st.rowsper = rowsper(working, asread);
    st.capacity = genes;
    st.rowbytes = size_t(genes) * st.rowsper * st.stride * sizeof(float);
    st.countbytes = working ? size_t(genes) * st.stride * sizeof(uint32_t) : 0;
    // The two extra bytes per gene are the NULs that end its name and description, so textbytes
    // counts characters alone.
    st.textsize = textbytes + 2 * size_t(genes);
    st.records = static_cast<genexptype*>(lines(size_t(genes) * sizeof(genexptype)));
    st.rows = static_cast<float*>(lines(st.rowbytes));
    st.counts = working ? static_cast<uint32_t*>(lines(st.countbytes)) : nullptr;
    st.text = static_cast<char*>(lines(st.textsize));
    st.ones = static_cast<float*>(lines(st.stride * sizeof(float)));
    st.allones = static_cast<uint32_t*>(lines(st.stride * sizeof(uint32_t)));
    if (!st.records || !st.rows || (working && !st.counts) || !st.text || !st.ones || !st.allones) {
        genestorefree();
        message(0, "Out of memory for %u genes of %u values.", genes, measures);
        return false;
    }
    for (uint32_t j = 0; j < st.stride; ++j) {
        st.ones[j] = 1.0f;
        st.allones[j] = 1;
    }
    return true;
}

namespace {
// The block is never enlarged: records already handed out point into it, and moving it would leave
// them dangling. Text that does not fit gives null.
char* storetext(const char* text, size_t len)
{
    genestoretype& st = store;
    if (st.textused + len + 1 > st.textsize)
        return nullptr;
    char* t = st.text + st.textused;
    memcpy(t, text, len);
    t[len] = 0;
    st.textused += len + 1;
    return t;
}
} // namespace

genexptype* genestorerecord(const char* name, size_t namelen, const char* description, size_t desclen,
                            bool sharedcounts)
{
    genestoretype& st = store;
    if (!st.records || st.used >= st.capacity)
        return nullptr;
    const size_t textstart = st.textused;
    char* n = storetext(name ? name : "", namelen);
    char* d = n ? storetext(description ? description : "", desclen) : nullptr;
    if (!d) {
        // Gives back the room of a name whose description did not fit, so a failed call uses up no
        // text space.
        st.textused = textstart;
        return nullptr;
    }
    const uint32_t i = st.used++;
    genexptype* g = &st.records[i];
    memset(g, 0, sizeof *g);
    g->name = n;
    g->description = d;
    // With three rows of stride 16, record 2 has origdata at value 96, data at 112 and pcadata at
    // 128.
    float* row = st.rows + size_t(i) * st.rowsper * st.stride;
    g->origdata = row;
    if (st.rowsper > 1) {
        const bool shared = st.rowsper == 2;
        g->data = shared ? row : row + st.stride;
        // Filled by the principal axes, which also clear it when they fail.
        g->pcadata = row + (shared ? 1 : 2) * size_t(st.stride);
        g->control = st.ones;
        // A write through the shared row would show in every record that uses it. A record with
        // counts of its own gets a separate row, which is not filled here.
        g->count = sharedcounts ? st.allones : st.counts + size_t(i) * st.stride;
    }
    return g;
}

const uint32_t* genestoreallones()
{
    return store.allones;
}

void genestorefree()
{
    genestoretype& st = store;
    free(st.records);
    free(st.rows);
    free(st.counts);
    free(st.text);
    free(st.ones);
    free(st.allones);
    st = genestoretype();
}

bool ingenestore(const void* p)
{
    const genestoretype& st = store;
    return p && st.records &&
           (within(p, st.records, size_t(st.capacity) * sizeof(genexptype)) || within(p, st.rows, st.rowbytes) ||
            within(p, st.counts, st.countbytes) || within(p, st.text, st.textsize) ||
            within(p, st.ones, st.stride * sizeof(float)) || within(p, st.allones, st.stride * sizeof(uint32_t)));
}

void releasegenepart(void* p)
{
    if (p && !ingenestore(p))
        free(p);
}

bool allocdataset()
{
    // A failure is noted as memory running out, which is what the reader's
    // caller then says.
    if (!objdata)
        objdata = static_cast<genexptype**>(kv_calloc(MAXOBJDATA, sizeof(genexptype*)));
    if (!gspclassif)
        gspclassif = static_cast<gspclasstype*>(kv_calloc(MAXOBJDATA, sizeof(gspclasstype)));
    return objdata && gspclassif;
}

namespace {
template <typename T>
void freeandclear(T*& p)
{
    // Most attribute slots are empty: skip the call.
    if (p) {
        free(p);
        p = nullptr;
    }
}
} // namespace

void freeclassification()
{
    if (gspclassif)
        for (uint32_t i = 0; i < nbrgsp && i < MAXOBJDATA; ++i) {
            freeandclear(gspclassif[i].genename);
            freeandclear(gspclassif[i].classname);
        }
    nbrgsp = 0;
}

void freegspgnames()
{
    if (!gspgnames)
        return;
    // The list carries no count; a null pointer ends it.
    for (char** p = gspgnames; *p; ++p)
        free(*p);
    free(gspgnames);
    gspgnames = nullptr;
}

void freegenerecords()
{
    if (objdata)
        for (uint32_t i = 0; i < objdataslots && i < MAXOBJDATA; ++i)
            if (objdata[i]) {
                freegenexp(objdata[i]);
                objdata[i] = nullptr;
            }
    objdataslots = 0;
}

void freedataset()
{
    // Must come before genestorefree: once the store's ranges are forgotten, releasegenepart would
    // take a slice of it for a heap block and pass it to free.
    freegenerecords();
    genestorefree();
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
    noclassnames = 0;
}

std::string fillerpart(size_t part, uint32_t s)
{
    return "Att" + std::to_string(part) + "_Val" + std::to_string(s + 1);
}

// Drops the part before the first bar, then filler parts from the right up to the first real one.
// For sample 0, S1|x|Att3_Val1 gives x, and S1|Att2_Val1 gives S1, as only filler follows the bar.
// A name without a bar is returned whole, a missing one as empty.
std::string writtensamplename(uint32_t s)
{
    const char* name = s < MAXMEASURES && attribname[s] ? attribname[s] : "";
    const char* bar = strchr(name, '|');
    if (!bar)
        return name;
    std::string written = bar + 1;
    // Counts the part before the first bar too, which makes it the number in the last part's
    // filler: x|Att3_Val1 has one bar and gives 3.
    size_t parts = 2 + size_t(std::count(written.begin(), written.end(), '|'));
    for (size_t cut; parts > 2 && (cut = written.rfind('|')) != std::string::npos; --parts) {
        if (written.compare(cut + 1, std::string::npos, fillerpart(parts, s)) != 0)
            break;
        written.resize(cut);
    }
    if (parts == 2 && written == fillerpart(2, s))
        return std::string(name, bar);
    return written;
}

void freedatasettables()
{
    // Comes first because it walks both tables to free what their entries own.
    freedataset();
    freeandclear(objdata);
    freeandclear(gspclassif);
}

// Each array may be null, as in a half-built block, but nbrgenes must not exceed the length of
// those that are set, and their text and data entries must be null or heap blocks.
void freebrenchipdata(brenchipdatatype* b)
{
    if (!b)
        return;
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
