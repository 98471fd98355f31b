// The loaded data set: one gene-expression table at a time, in process-wide
// globals that the readers fill and the clustering, the views and the
// exports read.
//
// Ownership: a gene record, and every text and value array a record or
// table points to, is either a block from malloc/calloc (texts from
// kv_strndup) or part of the gene store, the few large blocks the
// comma-separated reader keeps its genes in. Release a record with
// freegenexp (which leaves the store's parts alone, see releasegenepart),
// the whole data set, store included, with freedataset. A pointer that
// holds nothing is null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A missing reading, recognised by exact equality (bit pattern 0x7149F2CA).
constexpr float MISSINGVALUE = 1e30f;

// Capacities of the data set.
constexpr uint32_t MAXOBJDATA = 200000;      // gene records, imported classification records
constexpr uint32_t MAXMEASURES = 511;        // values per gene
constexpr uint32_t MAXNAMELEN = 250;         // characters kept of a name or description
constexpr uint32_t MAXATTRIBROWS = 32;       // attribute rows of the experiment headers

// One gene.
struct genexptype {
    char* name;             // identifier, at most 250 characters
    char* description;      // at most 250 characters
    float* origdata;        // values as read
    float* control;         // one control value per experiment, or null
    float* data;            // working values, or null
    float* auxdata;         // Gaussian mixture's copy of the working values, or null
    float* asindata;        // arc sine of the working values, or null
    float* squares;         // square of each working value, 0 where missing; null for
                            // a gene in the gene store (genesquare computes it)
    uint32_t* count;        // 1 where the value is present, 0 where missing
    double total;           // sum of present values (sum normalisation only)
    float* pcadata;         // coordinates on the principal axes
    float* cmcolumndata;    // class-marker values, standardised per experiment
    float* cmrowdata;       // the same, standardised again per gene
    float sortval;          // key of the data reduction
    float weight;           // gene weight, 1.0 unless the data are weighted
    uint32_t dupcount;      // genes of the same name before this one
    uint32_t markercount;   // class-marker counter
    unsigned char hasmissing;    // principal-axis coordinates are estimated
    unsigned char filterreason;  // class-marker gene filter: 0 kept, 1..5 reason
};

// The imported host-program classification.
struct gspclasstype {
    char* genename;          // at most 250 characters
    char* classname;         // "\xFF" for an unclassified gene (sorts after every class)
    int32_t classnr;         // 0, 1, 2 ... in sorted class-name order; -1 unclassified
    int32_t geneindex;       // index in objdata of the kept gene of that name, -1 none
    unsigned char matched;   // the host-export reader kept a gene of that name
};

// Genes handed over to (or received from) an outside program instead of objdata.
struct brenchipdatatype {
    uint32_t nbrmeasures;
    uint32_t nbrgenes;        // genes stored
    float** genedata;         // per gene, nbrmeasures values
    uint32_t* groupnumbers;   // per gene, all 0; a run writes back the best clustering
                              // (clusters 1, 2, ... in list order, 0 for none)
    char** orfs;              // per gene, its name
    char** names;             // per gene, its description
};

// --- globals of the data set ---
extern genexptype** objdata;                     // MAXOBJDATA entries once allocated
extern uint32_t objdataslots;                    // records lie only below this slot (see putgenexp)
extern uint32_t nbrmeasures;                     // values per gene, 1..511
extern char* attribname[MAXMEASURES];            // experiment names, '|' between attribute values
extern char* attribtype[MAXMEASURES];            // attribute names, ended by the first null
extern char* attribunits[MAXMEASURES];           // units of each attribute (host exports)
extern char* orggspattrib[MAXATTRIBROWS][MAXMEASURES];  // [attribute row][experiment]
extern unsigned char gspheadershown[MAXATTRIBROWS];
extern char* gspexperimentname;
extern gspclasstype* gspclassif;                 // MAXOBJDATA records once allocated
extern uint32_t nbrgsp;                          // classification records in use; none beyond holds a text
extern char** gspgnames;                         // class names, ended by null
extern uint32_t gspnofclasses;
// The class markers' class of a sample whose name holds no '|' (its name becomes "NoClass|" + name).
constexpr char NOCLASSNAME[] = "NoClass";
extern uint32_t noclassnames;                    // names without '|' the last read put into NoClass
// The part the reader makes up as part `part` (counted from 1) of sample s's
// name, so that every name has as many parts as the richest: "Att3_Val5".
std::string fillerpart(size_t part, uint32_t s);
// Sample s's name as its header wrote it, without its class: the parts after
// the first '|' less those the reader made up; the whole name without a '|',
// or where the header wrote the class alone.
std::string writtensamplename(uint32_t s);

// --- reading switches (set by the run parameters and the distance type) ---
extern uint32_t maxitems2read;      // most genes kept; 0 means MAXOBJDATA
extern unsigned char logfirst;      // natural logarithms of the values
extern unsigned char mean0norm;     // centre each gene on its mean
extern unsigned char mean1norm;     // scale each gene to unit length
extern unsigned char sum1norm;      // divide each gene by its total
extern unsigned char useeuclidean;  // Euclidean distance
extern unsigned char classmarker;   // class-marker mode: values as read only
extern unsigned char allowNAs;      // missing values allowed
extern uint32_t nbrofkmeans;        // clusters sought
constexpr uint32_t MINCLUSTERS = 2, MAXCLUSTERS = 128;  // the clusters a run can seek
extern unsigned char usenoise;

// --- Gaussian-mixture switches the readers and the parameters read ---
extern unsigned char instgmixcorr;  // correlated Gaussian mixture
extern unsigned char instgmixasin;  // arc-sine transform
extern unsigned char instgmixfast;  // fast mixture fitting
extern unsigned char instgmixcost;  // Gaussian-mixture criterion in force
extern bool noisetype;              // a noise cluster takes the genes no cluster explains
extern unsigned char clusteringtype;  // 0 closest, 1 Gaussian mixture, 2 correlated mixture

// Square of working value j of g, 0 where it is missing: the gene's own row
// when it keeps one, else computed from the working values.
inline float genesquare(const genexptype* g, uint32_t j)
{
    if (g->squares)
        return g->squares[j];
    const float v = g->data[j];
    return v == MISSINGVALUE ? 0.0f : v * v;
}

// Heap copy of at most maxlen characters of text (null text gives ""); null when out of memory.
char* kv_strndup(const char* text, size_t maxlen);
inline char* kv_strdup(const char* text) { return kv_strndup(text, static_cast<size_t>(-1)); }

// A zeroed gene record, or null.
genexptype* newgenexp();
// Releases a record with every text and array it holds.
void freegenexp(genexptype* g);

// Puts record `g` into slot `i` of objdata. Every record goes in through
// here: releasing the data set then visits only the slots a read used, not
// all 200,000 (which would also make the whole table resident).
inline void putgenexp(uint32_t i, genexptype* g)
{
    objdata[i] = g;
    if (i >= objdataslots)
        objdataslots = i + 1;
}

// Allocates objdata and gspclassif (zeroed) when absent; false when out of memory.
bool allocdataset();
// Releases every record of objdata (texts and arrays, not the gene store).
void freegenerecords();
// Releases the loaded data set: every record of objdata, the experiment and
// attribute tables and the classification texts; nbrgsp becomes 0. The
// objdata and gspclassif tables themselves stay.
void freedataset();
// Releases the experiment names, the attribute tables and the experiment name.
void freeattributetables();
// Releases the tables themselves too (end of the instance).
void freedatasettables();
// Releases the texts of every classification record; nbrgsp becomes 0.
void freeclassification();
// Releases the class names of the imported classification (gspgnames).
void freegspgnames();

// --- the gene store ---
// Room for `genes` records of `measures` values in a few blocks: the
// records, their value rows (each row padded to whole 64-byte lines), their
// count rows, their texts (`textbytes` in all), a shared row of 1.0 for the
// control values and one of 1 for the counts of genes without missing
// values. `working` adds the rows of working values and principal-axis
// coordinates to those of the values as read (no row of squares: nothing
// reads it often enough to keep, see genesquare); with `asread`
// the working values are the values as read (no transformation) and share
// their row. Space never written costs no memory. False after a message
// saying how much memory the data set would need when the machine has not
// that much free; false too when out of memory.
bool genestoreopen(uint32_t genes, uint32_t measures, size_t textbytes, bool working, bool asread = false);
// A zeroed record whose arrays (origdata; with `working` also data,
// pcadata and count) lie in the store; the control row and, with
// shared counts, the count row are the shared ones. Null when the store is
// full. The texts (namelen and desclen characters) are copied into the store.
// When the store was opened `asread`, data is origdata. The rows are not
// cleared: the reader fills them, the principal axes fill pcadata.
genexptype* genestorerecord(const char* name, size_t namelen, const char* description, size_t desclen,
                            bool sharedcounts);
// The shared rows (null before genestoreopen).
const uint32_t* genestoreallones();
// Releases the store (every record in it must be out of objdata).
void genestorefree();
// Whether p lies in the store (such a part is released with the store).
bool ingenestore(const void* p);
// free(p) unless p lies in the store.
void releasegenepart(void* p);
// Test seam: when non-zero, the free memory the store assumes, in bytes.
extern size_t genestorememorylimit;
// The free memory of the machine, in bytes (0 when unknown; the seam above when set).
size_t freememory();
// The memory a data set of that size is expected to need while it is
// clustered (store, distance copy, cache lines), in bytes.
size_t genestoreneed(uint32_t genes, uint32_t measures, size_t textbytes, bool working, bool asread = false);

// Releases a hand-over structure and everything it holds (null is allowed).
void freebrenchipdata(brenchipdatatype* b);
