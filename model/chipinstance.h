// The clustering problem instance: the engine's grouping instance over the
// genes of the loaded data set, with the clustering's own fields, defaults,
// run parameters and readers (chipcore), and the per-thread scratch record
// that every clustering solution borrows.
#pragma once

#include "engine/groupinstance.h"
#include "model/chipcore.h"
#include "model/sortkeys.h"

#include <cstdint>

class G2Obuff;
struct meantype;
struct objdisttype2;
struct zbuffertype;
struct zbufferpts;

// The thread record of the clustering: the grouping arrays, then the
// solution's work buffers and the thread's cluster-to-gene cache.
struct chipthreaddata : groupthreaddata {
    G2Obuff* g2o = nullptr;
    uint32_t* objbuff1 = nullptr;      // genes + 1 words
    uint32_t* objbuff2 = nullptr;      // genes words
    gidobjtype* sizid = nullptr;       // genes pairs
    uint8_t* charbuff1 = nullptr;      // genes bytes each
    uint8_t* charbuff2 = nullptr;
    uint8_t* charbuff3 = nullptr;
    meantype* meanbuff1 = nullptr;     // mean, sums, squares and counts of D entries
    meantype* meanbuff2 = nullptr;
    objdisttype2* odstbuff1 = nullptr;  // genes records
    objobjdisttype* objscore = nullptr;  // genes records
    zbuffertype* zbuff = nullptr;       // genes records
    zbufferpts* zbuffpts = nullptr;     // genes records
    zbufferpts* zbuffpts2 = nullptr;    // genes + 1 records
    unsigned char* zbufferlabels = nullptr;  // ZBUFFERLABELBYTES
    uint32_t genes = 0;                 // the genes the buffers were made for
};

// Called when an instance holding genes goes away while the engine
// application exists: the shell saves its preferences there.
extern void (*savekspreferences)();

class chipinstance : public groupinstance, public chipcore {
public:
    chipinstance();
    ~chipinstance() override;

    void setobjcount(uint32_t n) override { NBROBJ = n; }
    uint32_t objcount() const override { return NBROBJ; }

    instance* newone() override;
    void cleanit() override;
    bool readinstance(const char* name, unsigned char statmode, population* pop, char flag) override;
    int ParamEntryType(int row, char** choices, char** helps) override;
    const char* ParamEntryInput(int row, const char* text, char force) override;
    const char* ParamFullCheck(char context) override;
    int runtool(int tool) override;
    void runhelp(int topic) override;
    bool onattachinstance(population* pop) override;
    void prepareinstance(population* pop, char mode) override;
    bool servermustreoptimize(unsigned, population* pop) override;
    void freeinstance() override;
    bool newthreaddata(threaddatatype** out) override;
    void deletethreaddata(threaddatatype* td) override;
    bool allocthreaddata(threaddatatype* td) override;
    void freethreaddata(threaddatatype* td) override;
    const char* runtitle() override { return runtitlebuf; }
    unsigned maxnbrgroups() override { return chipmaxnbrgroups(); }
    unsigned fixednbrgroups() override { return chipfixednbrgroups(); }

    // Cache lines of the thread records carry variance bytes (the mixture sets it).
    virtual char variancebuffermode() const { return 0; }
    // Restores the population and the panes from the clustering project at
    // path: 0 loaded, 1 failed; negative while no project reader exists.
    virtual int loadKSG(const char*, population*) { return -1; }

    // What every preparation needs before a clustering can run: the trace's
    // stamp size, the run seed, the missing-value switch, the per-gene
    // profile tables and the data set's mean profile. False when a table
    // could not be made.
    bool preparegenetables(population* pop);
};

// Extension tests of the program's file names (".ksg", ".ksp", ".kss"):
// at least five characters ending in '.' and the extension, in any case.
unsigned char isksgname(const char* name);
unsigned char iskspname(const char* name);
unsigned char iskssname(const char* name);

// Creators for the engine's bootstrap.
instance* newchipinstance();
// Installs the clustering's prototypes (instance, solution, fitness, cluster
// statistics) in the engine's bootstrap.
void installclusteringprototypes();
