// The records every part of the class-marker analysis shares: the marker
// record, the working matrix of a run, the class tables of the prepared
// data, the marker lists of the last run and the sort records.
//
// Samples are the experiments (columns) of the loaded data set, genes its
// rows. A missing value is MISSINGVALUE (1e30) everywhere.
#pragma once

#include "model/data/dataset.h"
#include "model/distance/sortkeys.h"

#include <cstddef>
#include <cstdint>

class ks3instance;

// "None" for a row, a class or a sample argument.
constexpr uint32_t NOROW = 0xFFFFFFFFu;
constexpr uint32_t NOCLASS = 0xFFFFFFFFu;
constexpr uint32_t NOSAMPLE = 0xFFFFFFFFu;

// Classes of the class table.
constexpr uint32_t MAXCLASSES = 128;
// Classes a vote or a marker choice handles.
constexpr uint32_t MAXVOTECLASSES = 512;

// One marker: a gene that separates a class (or a set of classes) from the
// rest, with the statistics it votes from.
struct markertype {
    markertype() = default;
    ~markertype();
    // Field by field; the target keeps (or gets, with nbrmeasures floats)
    // its own vote arrays, and loses those the source lacks.
    markertype(const markertype& source);
    markertype& operator=(const markertype& source);

    uint32_t thegene = 0;                 // gene of the loaded data set
    int32_t classes[4] = {-1, -1, -1, -1};  // class slots, -1 empty
    double signoise = 0.0;                // score (magnitude when negative); -1.0 lost its separation
    uint32_t nin = 0, nout = 0;           // present values inside / outside
    double sumin = 0.0, sumout = 0.0;
    double sumsqin = 0.0, sumsqout = 0.0;
    double meanin = 0.0, meanout = 0.0;
    double varin = 0.0, varout = 0.0;     // population variances
    double gaussnormin = 0.0, gaussnormout = 0.0;  // sqrt(2 pi) x standard deviation
    double votesa = 0.0, votesb = 0.0;    // vote sums recorded for a class A and a class B
    uint32_t goodvotes = 0;               // votes cast for the right side
    int16_t separator = 0;                // 0 class marker, 1 separator of two co-marked classes
    uint8_t disabled = 0;                 // takes no part in votes
    uint8_t negative = 0;                 // lower in the class set
    float* forvotes = nullptr;            // per sample: weight for the side it is judged by
    float* againstvotes = nullptr;        // per sample: weight for the other side
    float* extravotes = nullptr;          // per sample: kept and copied with the record
};

// The working matrix of a run: the kept genes' values, one row of floats
// per measure (sample) holding one value per kept gene.
class cmdtatype {
public:
    cmdtatype() = default;
    ~cmdtatype();
    cmdtatype(const cmdtatype&) = delete;

    // Fills the matrix with every gene of the loaded data set (the
    // instance's gene count): an accepted gene's working values, missing
    // values for a rejected one. 0 (nothing kept) when there are no genes
    // or measures or memory runs out.
    int getdata(ks3instance* inst);
    int getdata(uint32_t genes);
    // Takes the source's rows, reusing this matrix's own when their shape
    // fits; a failure leaves it unchanged after "Invalid cmdtatype
    // assignment (%u).".
    cmdtatype& operator=(const cmdtatype& source);
    // Each column centred and scaled to unit norm over the rows whose mask
    // byte is set, from the values as taken; other rows keep their working
    // values. 0 without a mask.
    int normalize(const char* genemask);
    // Keeps the rows of the listed genes (ascending), in list order: a gene
    // listed k times in a row gives k copies. 1 when kept; with no match,
    // "Emptied cmdta." and nothing changes (0).
    int keepobjs(const uint32_t* genelist, uint32_t count);
    // The same rows taken from `from` (which may be this matrix), so that a
    // reduced copy costs the kept rows only.
    int keepobjs(const cmdtatype& from, const uint32_t* genelist, uint32_t count);
    // The working values of a row (NOROW: the row of `gene`, by bisection)
    // in a buffer overwritten by this task's next call; null when the gene
    // or row is not in the matrix.
    const float* getgenedata(uint32_t gene, uint32_t row);
    // The row of a gene by bisection, NOROW when absent.
    uint32_t findrow(uint32_t gene) const;
    // Releases everything (counts 0).
    void clear();

    float** basevals = nullptr;  // [measure][row]: values as taken
    float** workvals = nullptr;  // [measure][row]: values scored and voted
    uint32_t* genes = nullptr;   // gene of each row, ascending, NOROW after the last
    void* auxbuf = nullptr;      // owned buffer (malloc), freed with the matrix
    uint32_t nbrgenes = 0;       // rows kept
    uint32_t capgenes = 0;       // rows the value rows can hold
    uint32_t nbrmeas = 0;        // measures
    uint8_t modified = 1;        // rows or values differ from the data set

private:
    // Allocates rows for `meas` x `cap` values and `cap` + 1 genes into the
    // arguments; the failing step (1 genes, 2 and 3 row tables, 4 and 5 the
    // values), 0 when all were made.
    static int allocshape(uint32_t meas, uint32_t cap, uint32_t*& g, float**& base, float**& work);
    static void freeshape(uint32_t*& g, float**& base, float**& work);
};

// The working values of an accepted gene of the loaded data set (null when
// the gene has none), and whether the class-marker filter accepted it.
const float* cmgenevalues(uint32_t gene);
bool cmgeneaccepted(uint32_t gene);

// Class tables of the prepared data.
struct classtype {
    uint32_t nbrsamples = 0;
    char* name = nullptr;  // owned (malloc)
};
// Per gene and class: sums over the class's samples.
struct genestattype {
    double sum;        // present values
    double sumsq;      // their squares
    uint16_t nsamples;  // samples of the class
    uint16_t npresent;  // those with a present value
};

extern uint32_t nbrclasses;
extern uint32_t att2class[MAXMEASURES];  // class of each sample
extern classtype theclasses[MAXCLASSES];
// nbrclasses records per gene, gene after gene (malloc); null when absent.
extern genestattype* statdata;
inline genestattype* genestats(uint32_t gene) { return statdata + size_t(gene) * nbrclasses; }
extern float* sampledata;  // one value per gene: the sample being classified (malloc)

// Marker lists (array new): those of the last run, and those re-made for
// the display sample of a cross-validation.
extern markertype* markers;
extern uint32_t nbrmarkers;
extern markertype* markers2display;
extern uint32_t nbrmarkers2display;
extern uint32_t sample2display;  // NOSAMPLE for none

extern double sqrtPiPow1;  // sqrt(2 pi)

// The matrix of the prepared data (null until prepared) and that of the last run.
extern cmdtatype* instcmdta;
extern cmdtatype TTauxdta;

// Releases the class names, statdata and sampledata; nbrclasses becomes 0.
void freeclasstables();
// Releases a marker list and nulls it.
void freemarkers(markertype*& list, uint32_t& count);

// Sort records.
struct ooodtype {
    double val;          // score
    uint32_t gene;
    int16_t firstclass;
    int16_t secondclass;  // -1 none
    int16_t kind;         // 0 class or two-class candidate, 1 separator candidate
    uint8_t negative;
    uint32_t order;       // rank among equal scores: the order the candidates were made in
};
// objfitvaltype {object; value} is the clustering's; objstr {object; text} too.
using objstr = objstrtype;
struct objcl2valtype {
    uint32_t obj;
    uint32_t cl2;
    double val;
};

// Comparators for qsort.
int ooodtype_valdn(const void* a, const void* b);
int markertype_thegeneup(const void* a, const void* b);
int objstr_strup(const void* a, const void* b);
int objfitvaltype_valdnobjup(const void* a, const void* b);
int objcl2valtype_valdnobjup(const void* a, const void* b);
int objcl2valtype_c2upvaldnobjup(const void* a, const void* b);
