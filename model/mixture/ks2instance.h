// The clustering instance extended for the Gaussian-mixture criterion: it
// prepares the transformed profiles the mixture works on (arc-sine and
// auxiliary profiles), the scale factor and the determinant floor, sizes
// the uniform density of the noise cluster, fills a population from a
// clustering project and adds the per-thread vectors of the fitting passes.
// With the distance criterion it behaves as the clustering instance.
#pragma once

#include "model/instance/chipinstance.h"

#include <cstdint>

// Entries of the thread record's responsibility table.
constexpr uint32_t NBRCLUSTERPROBS = 257;

// The clustering's thread record, then a table of per-gene vectors (one
// lent to each cluster's statistics during a fitting pass) and one more
// per-gene vector for the gene totals.
struct ks2threaddata : chipthreaddata {
    double** clusterprobs = nullptr;
    uint32_t nbrclusterprobs = 0;
    double* auxprobs = nullptr;
};

class ks2instance : public chipinstance {
public:
    ks2instance();
    ~ks2instance() override;

    instance* newone() override;
    void cleanit() override;
    bool docreatetrace() override;
    signed char fillpopulation(population* pop, const char* name) override;
    const char* ParamFullCheck(char context) override;
    void prepareinstance(population* pop, char reloading) override;
    void freeinstance() override;
    bool newthreaddata(threaddatatype** out) override;
    void deletethreaddata(threaddatatype* td) override;
    bool allocthreaddata(threaddatatype* td) override;
    void freethreaddata(threaddatatype* td) override;
    char loadsaveparams(char flag) override;
    void paramdescription() override;
    void setdisttypeparams(unsigned t) override;
    void setparamvalue(unsigned number, const char* text) override;
    void restorenoisedensities() override;
    // The clustering's rows, then the criterion when a parameter file chose
    // the mixture (so that a saved file keeps the choice).
    char saveparamfilecore(BHString& out) override;
    // Per measure, range = maximum - minimum.
    virtual void setminmaxvals(const float* minima, const float* maxima, float* ranges, char flag);

    // The part of the surface of the unit sphere that the data cover,
    // estimated by sampling; leaves the engine's seed as it found it.
    double spheredensity();

private:
    // Steps of the preparation; false when it must stop (the message shown).
    bool makeasindata();
    bool makeauxdata();
    void noisedensity();
};

// Creators for the engine's bootstrap.
instance* newks2instance();
