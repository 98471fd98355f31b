// The clustering individual of the Gaussian-mixture criterion: a mixture of
// K Gaussian components, one per cluster, plus an optional uniform noise
// component whose genes form the phantom group (the noise cluster). Its
// fitness is the log-likelihood of the data under the mixture, held in a
// ks2fitness whose order follows the criterion. Without the Gaussian
// criterion every operation is the distance-criterion individual's.
//
// The fast variant fits the mixture by a classification EM (dokmeans): each
// pass computes every gene's weighted component densities from the cluster
// cache (ln densities, clamped at +-600 before exponentiation), updates the
// mixing weights from the soft responsibilities, and moves the genes whose
// most probable component changed.
#pragma once

#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/mixture/ks2info.h"

#include <cstdint>

// One double; under the Gaussian criterion the larger value ranks greater,
// otherwise the smaller (a total within-cluster variance).
class ks2fitness : public DMINfitness {
public:
    ks2fitness() = default;
    explicit ks2fitness(double v) : DMINfitness(v) {}
    ks2fitness(const ks2fitness&) = default;
    ks2fitness& operator=(const ks2fitness& other)
    {
        value = other.value;
        return *this;
    }

    FITTYPE* newone() override;
    FITTYPE& operator=(const FITTYPE& other) override;
    bool operator<(const FITTYPE& other) const override;
    bool operator>(const FITTYPE& other) const override;
};

struct ks2fastscratch;

class ks2indi : public chipindi {
public:
    ks2indi();
    ~ks2indi() override;
    ks2indi(const ks2indi&) = delete;
    using chipindi::operator=;
    using chipindi::operator==;
    using chipindi::fulltextdisplay;
    using chipindi::postcross;

    // --- operations of individual ---
    individual* newone() override;
    void cleanit() override;
    FITTYPE* costf() override;
    // Only the distance criterion's cost is a sum of squared distances.
    void exactfitness() override
    {
        if (!gmixcost)
            chipindi::exactfitness();
    }
    void setnewbest(individual* source) override;
    void localassign(const individual& source) override;
    unsigned extraindisperoperator() override;
    bool preinitindi() override;
    bool stopfunc() override;
    void crossover(individual& p2, individual& c1, individual& c2) override;
    void mutate() override;
    void indifitdisplay(char full) override;
    void fulltextdisplay() override;
    // Handed to the installed display (model/hooks/displayhooks.h).
    void graphstatusdisplay(int n) override;
    bool savesolutiondirect() override;
    int userfunc() override;
    bool setinstancedescription(instance* inst) override;
    bool postprepareinstance(instance* inst) override;

    // --- operations of groupoide ---
    void preparegroupok4cross(groupoide* other) override;
    void postcross(groupoide* donor, groupoide* receiver) override;

    // --- operations of chipindi ---
    chipindi& operator=(const classstr& c) override;
    void updateclosestdata() override;
    void getclosestgroups(objdisttype2* rec, int pass, char single) override;
    unsigned dokmeans(unsigned long k, char, char, char central, char keep, char seedsgiven, char keepsingletons,
                      char keepseeds) override;
    unsigned wipeoutliers(G2Obuff* other, char* touched, float limit, char skipinjected) override;
    double g2ovalue(uint32_t g, uint32_t obj) override;
    void g2ofill(uint32_t g, float* line, bool onlymarked) override;
    void g2ofillmany(const uint32_t* groups, float* const* lines, uint32_t count) override;
    bool mildlocimp() override;
    void mildmutate() override;
    void mildmutate2() override;
    void getgenesolutiondata(genesoldatatype* rec, unsigned long gene) override;
    void getallgenesolutiondata(genesoldatatype* recs) override;
    void fulltextdisplay(char** names) override;

    // --- operations of its own ---
    virtual ks2indi& operator=(const ks2indi& source);
    // The distances and means work on the auxiliary profiles, and back.
    virtual void data2aux();
    virtual void aux2data();
    virtual void getextmeansandvars() {}
    // The standard fitting by expectation-maximisation, diagonal or full
    // covariances, then every gene to its most responsible component; the
    // number of clusters. Mode 0 starts from the clusters' statistics, 1
    // from the EM state with equal weights, 2 from the EM state and weights.
    virtual unsigned long EM(char mode, char);
    virtual unsigned long EMcorrelated(char mode, char);
    // A new cluster at the gene (-1: a random gene of the noise cluster),
    // fitted; false when there is no such gene.
    virtual bool gcreateinnoise(unsigned long gene);
    // One cluster less (merged or removed), one more (from the noise or
    // split off at a boundary), then the local improvement.
    virtual void gsplitmutate();

    // Called by nothing in the program; kept with the class.
    // Empties random clusters until at most `limit` are left.
    void elimexcess(unsigned long limit);
    // Local search on the variance profiles; the number of kept changes.
    unsigned varlocimp(char);
    // The fast criterion from the statistics instead of the cache: per gene
    // its mixture total, its own term in `own`, its best other in bestalt.
    double stdfastcostf(double* total, double* own);
    void gmixelim() {}

    // --- helpers ---
    ks2info& ginfo(uint32_t g) const { return static_cast<ks2info&>(infoof(g)); }
    ks2info& ginfoat(uint32_t pos) const { return static_cast<ks2info&>(infoat(pos)); }
    double noiseterm() const { return noisetype ? noiseweight * noisedensity : 0.0; }
    // Gene o's weighted density v under cluster g into its mixture total,
    // as its own term or as a candidate for its best other cluster.
    void foldterm(uint32_t o, double v, uint32_t g, double* total, double* own)
    {
        total[o] += v;
        if (objgroup[o] == g)
            own[o] = v;
        else if (v > bestalt[o].dist)
            bestalt[o] = {v, g};
    }
    // The noise cluster's term folded the same way into every gene (with the noise on).
    void foldnoise(double* total, double* own);
    // The log-likelihood of the mixture totals; a gene without any density
    // adds -1e30 / N, so the whole is far below any real one, yet finite.
    // With `perobj`, each gene's ln total (the smallest for one without).
    double sumlogs(const double* total, double* perobj) const;
    // Points the gene totals and every used cluster's responsibilities at
    // the thread data's vectors (task-local stand-ins without them).
    void attachvectors();
    // Every used cluster's line of ln densities, in list order, filled
    // together where needed; each pointer stays valid until the cache next
    // changes (shared stand-in lines are copied to this task's own).
    void collectlines(const float** lines);
    // Every used cluster's weight 1/K, or 1/(K + 1) with the noise weight too.
    void equalweights();
    // The genes' weighted density in their own component (the noise term
    // for the noise cluster's genes in the fast variant), from the cache.
    double owndensity(uint32_t obj);
    // A gene's confidence (d_own - d_alt) / (d_own + d_alt) from the last
    // evaluation; 0 when the gene is not better where it is.
    double confidence(uint32_t obj) const;
    // A bulk move: the genes moved between these two calls leave the means
    // to bulkend, which recomputes those of the changed clusters.
    void bulkbegin();
    void bulkend();
    // The fitting from the current state, and its single pass.
    void refit();
    void singlerefit();
    // The thread's spare copy, bound and made a copy of this solution; null
    // when there is none.
    chipindi* makespare();

    // --- fields ---
    ks2fitness criterion;
    double* objloglik = nullptr;   // ln of each gene's mixture density (detailed evaluation)
    double* objownp = nullptr;     // each gene's weighted density in its own component
    double lowestownp = 0.0;
    double highestownp = 0.0;
    double noiseweight = 0.0;      // pi_0
    double* noiseprobs = nullptr;  // the noise component's responsibilities (not owned)
    double noisedensity = 0.0;     // q_0, the individual's copy of noisep
    outgidtype* bestalt = nullptr;  // per gene: highest weighted density among the other components
    double weightchange = 0.0;
    double* objtotals = nullptr;   // per-gene totals of the fast fitting (not owned)

    // The fast fitting's pass limit and weight-change threshold.
    static constexpr unsigned GAUSSPASSLIMIT = 100;
    static constexpr double WEIGHTCHANGELIMIT = 1e-6;
    // Weights below this are frozen: they no longer change and their
    // cluster attracts no gene.
    static constexpr double FROZENWEIGHT = 1e-299;

private:
    void freegaussarrays();
    // The distance criterion's cost.
    double valueofcost();
    // The weighted density of every gene in the cluster at list position p
    // (with weight w) into out; the line of ln densities when fast.
    void weighteddensities(uint32_t p, double* out);
    // The standard variant's density without the cache.
    void standarddensities(uint32_t p, double* out);
    // The noise step of a pass: genes whose best weighted density is below
    // the noise term go to the noise cluster.
    void noisestep(objdisttype2* rec, bool single);
    // The fast pass's new weights and its ranking of the genes' densities
    // (getclosestgroups).
    void fastweights(const ks2fastscratch& sc, const double* total, double t0, double oldnoise);
    void fastranks(const ks2fastscratch& sc, objdisttype2* rec, char single, size_t grain);
    // Both standard fittings.
    unsigned long emfit(char mode, bool correlated);
    // Its steps: the starting weights, the E-step (step: its number), the
    // responsibilities, the means (their largest relative change), the
    // variances or covariances, and the genes moved to their components.
    void emstartweights(bool shares);
    void emexpect(bool full, double s, unsigned step);
    void emresponsibilities();
    double emmeans();
    void emspreads(bool full, double s);
    void emassign();
    // The EM state of the clusters that have none (with all, of every
    // cluster) from their members; with weights, a new one weighs its share
    // of the genes.
    void emstatefrommembers(bool all, bool weights);
    // The post-crossover repairs of the two variants.
    void fastpostcross(groupoide* donor, groupoide* receiver);
    void standardpostcross(groupoide* donor, groupoide* receiver);
    // The local improvement's candidates and trials.
    bool tryone(uint32_t gene, uint32_t target, chipindi& spare, double& best);
};

// What a fitting pass tells of each E-step: its log-likelihood, which tests
// and benchmarks watch; nothing is computed for it while none is installed.
class EMStepWatch {
public:
    virtual ~EMStepWatch() = default;
    virtual void step(ks2indi& x, unsigned step, double loglik)
    {
        (void)x, (void)step, (void)loglik;
    }
};
void setemstepwatch(EMStepWatch* watch);

// Creators for the engine's bootstrap.
individual* newks2indi();
FITTYPE* newks2fitness();
