// The clustering criterion as the rest of the program sees it. The views,
// reports, files and add-ons ask their questions here; the switches that
// choose the criterion (clusteringtype, instgmixcost and its companions, an
// individual's gmixcost) are read in the model and, for clusteringtype, in
// the analysis choice (classmarker/cminstance.cpp), which sets it and
// instgmixcorr. A new criterion answers these questions in criterion.cpp
// and chooses its prototype in chipinstance.cpp.
#pragma once

#include <cstdint>

class chipindi;

class clusteringcriterion {
public:
    // The criterion the run parameters choose now.
    static clusteringcriterion current();
    // The one an individual was built and evaluated under.
    static clusteringcriterion of(const chipindi& x);

    // A Gaussian mixture (else the distances to the cluster means): its
    // clusters have a spread on every axis and a view of their own.
    bool mixture() const { return mix; }
    // The cost is a log-likelihood, higher better; a variance is lower better.
    bool higherisbetter() const { return mix; }
    // A noise cluster takes the genes no cluster explains.
    bool noisecluster() const { return noise; }
    // The run may switch the noise cluster on or off.
    bool offersnoise() const { return mix; }
    // The project file keeps the noise choice and its densities.
    bool storesnoise() const { return mix; }
    // Correlated components were asked for.
    bool correlated() const { return corr; }
    // Another classification can be scored by it (not by the standard,
    // slow mixture fitting).
    bool scoresclassifications() const { return !mix || fast; }
    // The cost's name in the clustering's information.
    const char* costname() const;
    // What goes before the distance's name: "FastGauss " for the fast mixture.
    const char* distanceprefix() const;

private:
    clusteringcriterion(bool mix, bool fast, bool corr, bool noise) : mix(mix), fast(fast), corr(corr), noise(noise) {}
    bool mix, fast, corr, noise;
};

// The profile of gene o in the space of x's cluster means: the auxiliary
// profile while a mixture works on it, else the profile as drawn.
const float* profilebymeans(chipindi& x, uint32_t o);

// The analysis that fits the fast mixture with its noise cluster to the
// profiles as read, each divided by its total (no logarithm, no other
// normalisation).
void choosemixtureofshares();
