// The class-marking problem instance. The program makes every run's
// instance from it (installclassmarkerprototypes); outside the class-marker
// mode it is the Gaussian-mixture clustering instance.
#pragma once

#include "model/mixture/ks2instance.h"

#include <cstdint>
#include <string>
#include <vector>

class cmdtatype;

struct cmfilter;

// Why a sample the filter pass set aside has no variance to use.
enum class cmflat : uint8_t {
    filter,   // its values vary, but not among those the filter keeps, as it clips them
    cutoff,   // they vary, but less than the fixed cut-off (CMLEASTVARIANCE)
    data,     // the data hold one value for every gene in it
    novalue,  // none of the genes the filter keeps has a value in it
};

class ks3instance : public ks2instance {
public:
    ks3instance() = default;
    ~ks3instance() override;
    instance* newone() override;
    void cleanit() override;
    // A class-marking project (".ksp") is read as its "RawData" and keeps
    // its path, so that the window is restored from it; anything else as
    // the clustering reads it.
    bool readinstance(const char* name, unsigned char statmode, population* pop, char flag) override;

    // --- parameters (classmarker/cminstance.cpp) ---
    // Reads the parameter file (the clustering's rows and the class-marker
    // rows) and, when asked for, the choice of the analysis; 2 when cancelled.
    char loadsaveparams(char ask) override;
    char saveparamfilecore(BHString& out) override;
    void setparamvalue(unsigned number, const char* text) override;
    int ParamEntryType(int row, char** choices, char** helps) override;
    const char* ParamEntryInput(int row, const char* text, char force) override;
    const char* ParamFullCheck(char context) override;
    // Rewrites the method's value texts and saves the parameter file.
    void updatecmparams();

    // --- data (classmarker/cmprepare.cpp) ---
    void prepareinstance(population* pop, char reloading) override;
    void freeinstance() override;
    // Filters the genes and standardises every sample; 0 when out of memory.
    virtual int applydatafilter();
    // The same, unless the last pass had the settings and readings of now:
    // then its rows stand and the pass is only reported again.
    int refilter();
    // The classes of the samples from their names and the per-class sums;
    // false after a message when they cannot be made.
    bool makeclasstables();
    // The standardised rows (one of nbrmeasures values a gene, missing for a
    // rejected one) that a filter pass with these settings would make for
    // `genes`, and the columns it would use; the instance stays as it is.
    std::vector<float> standardisedrows(const cmfilter& f, const std::vector<uint32_t>& genes,
                                       std::vector<uint8_t>& usable) const;
    // Why each of `samples`, set aside by the last filter pass, has no
    // variance to use; the least and largest value (clipped) of those that
    // vary too little.
    struct flatsamples {
        std::vector<cmflat> cause;
        float lo = 0, hi = 0;
    };
    flatsamples flatcauses(const std::vector<uint32_t>& samples) const;
    // The least variance of `samples` over the genes the filter f keeps, as
    // its pass would find it; -1 when f keeps no gene or a sample has no value.
    double leastvariance(const cmfilter& f, const std::vector<uint32_t>& samples) const;
    // Names the classes that come back after another class, with their samples.
    void logreturningclasses() const;

    // --- runs (classmarker/cmrun.cpp) ---
    // Code 2 cross-validation, 3 train-and-test; `page` the result tab. On
    // the worker task; threadcallend ends the job on the main task.
    int threadcall(int code, void* page);
    int threadcallend(int code, void* page);

    uint8_t preparationfailed = 0;
    // Why the classes of the samples were refused; empty when they were not.
    std::string classrefusal;
    // While a project opens, its data's first filter pass tells nothing: the
    // project's own filter is known only once its pages are read, and that
    // pass is told.
    bool passheld = false;

private:
    // What the last full filter pass read and found; no matrix, nothing to reuse.
    struct filterpass {
        uint64_t inputs = 0;
        const cmdtatype* matrix = nullptr;
        uint32_t accepted = 0;
        uint32_t unusable = 0;
    } lastpass;
};

// Creators for the engine's bootstrap.
instance* newks3instance();
// Installs the class-marking classes as the prototypes of every run: the
// clustering's behaviour outside the class-marker mode, the analysis in it.
void installclassmarkerprototypes();
