// Statistics of one cluster of the Gaussian-mixture clustering: beside the
// distance model's mean and variance (chipinfo), a Gaussian component's
// per-experiment variances and standard deviations, or in the correlated
// variant its covariance matrix and inverse, the log normaliser of its
// density, its mixing weight and the per-gene responsibilities of the
// current fitting pass. The owning individual's criterion switches decide:
// without the fast Gaussian criterion the distance model's behaviour applies.
//
// Model constants come from model/mixture/ks2model.h; D is nbrmeasures, s the
// scale factor, v_min,j = MINEMVARIANCE (s r_j)^2 with r_j the range of
// experiment j.
#pragma once

#include "model/distance/chipinfo.h"

#include <cstdint>

class ks2info : public chipinfo {
public:
    ks2info() = default;
    ~ks2info() override;

    groupinfo* newone() override;
    void cleanit() override;
    groupinfo& operator=(const groupinfo& other) override;
    void putupdate(uint32_t obj, groupcontents* from) override;
    // A closed cluster keeps no EM state for the next one in its slot.
    void emptyupdate() override;
    // Brings variances, standard deviations, matrices and the log
    // normaliser up to date; sets varvalid.
    void getvariance() override;
    // Display coordinates of a gene in the cluster's standardised frame.
    void mahalancoord(float* out, unsigned long obj) override;
    // Standard deviation of experiment j in the data's own units.
    double GetVarianceInd(int j) override;
    // Fills the covariance matrix from the listed members (the cluster's own
    // when members is null or count is 0); the whole matrix in the
    // correlated variant or with full, else only its diagonal.
    virtual void getcormat(char full, const uint32_t* members, unsigned long count);

    // Allocates the model's vectors (and with correlated its two matrices)
    // for d experiments; false when out of memory (what was made stays for
    // freemodel).
    bool allocmodel(uint32_t d, bool correlated);
    void freemodel();
    // The owner uses the Gaussian criterion, its fast variant.
    bool gaussian() const;
    bool fastgaussian() const;

    double** covariance = nullptr;
    double** inversecov = nullptr;
    uint32_t matrixdim = 0;
    float* variances = nullptr;
    float* sigmas = nullptr;
    float* emvariances = nullptr;
    float* emmeans = nullptr;
    double weight = 1.0;
    double* resp = nullptr;   // responsibilities of the current pass (not owned)
    double lognorm = 0.0;
    double detsum = 0.0;
    double softcount = 0.0;
    uint32_t crosssize = 0;
    uint8_t moved = 0;
    // The EM means and variances (or covariance) describe this cluster's
    // component: set by a standard fitting, copied with the statistics.
    uint8_t emvalid = 0;

private:
    void diagonalvariance(uint32_t n);
    void correlatedvariance(uint32_t n);
    // C = diag(v_min), its inverse and log normaliser.
    void minimalmodel();
    // The centre of the cluster in the model's coordinates.
    const float* centre() const;
};

// Creators of the statistics prototype.
groupinfo* newks2info();
void freeks2info(groupinfo* info);
