// The clustering problem instance: the engine's grouping instance over the
// genes of the loaded data set, with the clustering's own fields, defaults,
// run parameters and readers (chipcore), and the per-thread scratch record
// that every clustering solution borrows.
#pragma once

#include "engine/groupinstance.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipcore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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


// The clustering preferences of the engine application object.
struct clusterprefs {
    int32_t prclnbrofkmeans = 5;    // clusters that random test data start with
    float prclhorzsep = 0.0f;       // frame dividers of graph window 0, as fractions
    float prclvertsep = 0.0f;       //   of its width and height
    uint8_t prclnonoiseallowed = 0; // the pre-run dialog offers the noise switch
    // Label columns right of the class-marking heat map: names, descriptions, their widths.
    int8_t cmprshowcmname = 1, cmprshowcmdesc = 1;
    int32_t cmprslidename = 80, cmprslidedescr = 160;
    // The raw-data pane: its two check boxes and the height of its curves.
    int8_t rawwincb1 = 1, rawwincb2 = 1;
    int32_t rawwincurvesheight = 200;
    // The profile inspector's boxes (section ProfileInspPrefs) and, in
    // memory only, the inspectors' sizes and the PCA window's boxes.
    int8_t profinuseorgdatacb = 0, profinshowaveragecb = 1, profinshowkeepcb = 0, profinshowminmaxcb = 1,
           profinshowprofilescb = 1;
    int32_t profinsizex = 600, profinsizey = 400;
    int32_t listinsizex = 500, listinsizey = 300;
    int8_t pcadrawinverse = 1, pcashowallweight = 0;
    // The column boxes of the cluster copy (section CC2CCB).
    std::array<int8_t, 11> CC2CCB{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    // The profile inspector's kept cluster (in memory only): minimum, mean
    // and maximum profiles of the values as read, then of the working values.
    std::vector<float> keptorgmax, keptorgmin, keptorgmean, keptmax, keptmin, keptmean;
    int32_t keptcount = 0;
    std::string keptname;
    void SetKeptCluster(const float* orgmin, const float* orgmean, const float* orgmax, const float* min,
                        const float* mean, const float* max, int count, const char* name);
    void ReleaseKeptCluster();
};
class chipinstance;
// The program's preferences object, installed by the shell.
class PreferenceHooks {
public:
    virtual ~PreferenceHooks() = default;
    // The object, null when there is none (as headless).
    virtual clusterprefs* preferences() { return nullptr; }
    // Reads its file, once per run unless forced.
    virtual void load(char force) { (void)force; }
    // An instance holding genes went away while the engine application exists.
    virtual void save() {}
    // The display choices kept in the file (cluster colours, palette, cluster
    // sizes shown) put on a freshly prepared instance.
    virtual void applyto(chipinstance& inst) { (void)inst; }
};
PreferenceHooks& preferencehooks();
void setpreferencehooks(PreferenceHooks* hooks);
// The preferences object, or null.
inline clusterprefs* clusterpreferences() { return preferencehooks().preferences(); }

// Distance statistics kept in snapshots: the average, smallest and largest
// normalised distance.
extern float instavgdist, instmindist, instmaxdist;

// The number of clusters the pre-run dialog proposes: the one in force,
// else the preferred one.
uint32_t proposednbrofkmeans();

// A rerun of the current data with unchanged transform settings is under
// way; the end-of-run statistics then write no header block.
extern unsigned char reloadunderway;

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
    void paramdescription() override { chipcore::paramdescription(); }
    unsigned maxnbrgroups() override { return chipmaxnbrgroups(); }
    unsigned fixednbrgroups() override { return chipfixednbrgroups(); }

    // Cache lines of the thread records carry variance bytes (the mixture sets it).
    virtual char variancebuffermode() const { return 0; }
    // Restores the population and the panes from the clustering project at
    // path: 0 loaded, 1 failed (nothing changed) (ksgproject.cpp).
    virtual int loadKSG(const char* path, population* pop);
    // From the open clustering project: 1 filled, 0 failed; -1 without one.
    signed char fillpopulation(population* pop, const char* name) override;
    // Data exchanged in memory with an outside program (extdata.cpp).
    void* randinstance4ext() override;
    void* readinstance4ext(const char* path) override;
    void freedata4ext(void* data) override;
    bool extdata2instance(void* data) override;

    // --- display reset, preparation, run checks and clean-up ---
    bool MMIreset(char flag, population* pop) override;
    void beforenewinstance(char rerun) override;
    void restoreinstance(population* pop) override;
    bool canoptimize(population* pop) override;
    signed char canquit(population* pop) override;
    // Releases the parameter value texts, the progress plots and the
    // per-gene screen positions.
    virtual void freealltemps();
    // With the Gaussian criterion, the noise and singleton densities of the
    // last preparation are restored before a run (the mixture instance's).
    virtual void restorenoisedensities() {}
    // Gives duplicate gene names the suffix "_Dup%u" (earlier genes first).
    void checkduplicatenames();
    // The principal axes of the experiments and every gene's coordinates on
    // them (from `vectors`, one array per gene, when given); 1 when computed.
    int calculatePCA(float* const* vectors);

    // --- random test data, clipboard data ---
    bool randinstance(unsigned char statmode, population* pop) override;
    // The path of the data file written from the clipboard's table, or null.
    const char* getdatafromclipboard() override;

    // --- snapshot and data export ---
    bool savetodisk(int fd) override;
    bool loadfmdisk(int fd, population* pop) override;
    bool saveinstance(const char* path, population* pop) override;

    // Transform settings remembered at the last preparation: a rerun with
    // the same settings is a reload.
    unsigned char prereloadlogfirst = 0, prereloadmean0norm = 0, prereloadmean1norm = 0;

};

// Extension tests of the program's file names (".ksg", ".ksp", ".kss"):
// at least five characters ending in '.' and the extension, in any case.
unsigned char isksgname(const char* name);
unsigned char iskspname(const char* name);
unsigned char iskssname(const char* name);

// Creators for the engine's bootstrap.
instance* newchipinstance();
// Installs the clustering's prototypes (instance, solution, fitness, cluster
// statistics) in the engine's bootstrap: the mixture's classes, which keep
// the distance criterion's behaviour outside the Gaussian criterion. The
// program installs the class-marking classes (installclassmarkerprototypes).
void installclusteringprototypes();
