// Statistics of one cluster of a distance-criterion clustering: its mean
// profile with the sums and counts it is made from, its variance, a name
// given from outside, a few validity flags and the display colour. The
// grouping layer's hooks keep the mean up to date as genes enter and leave,
// and drop what depends on the membership (the cache line, the variance, the
// name, the closest-cluster records of the genes concerned).
#pragma once

#include "engine/group.h"
#include "model/distance/means.h"

#include <cstdint>
#include <vector>

class chipindi;

class chipinfo : public groupinfo {
public:
    chipinfo() = default;
    ~chipinfo() override;

    groupinfo* newone() override;
    void cleanit() override;
    groupinfo& operator=(const groupinfo& other) override;
    void putupdate(uint32_t obj, groupcontents* from) override;
    void emptyupdate() override;
    bool groupok4obj(uint32_t obj) override;
    bool groupok4cross() override;
    bool savetodisk(int fd) override;
    bool loadfmdisk(int fd) override;
    virtual void getvariance();
    virtual void checkvariance();
    // Copies the gene's distance profile (nbrmeasures floats) into out.
    virtual void mahalancoord(float* out, unsigned long obj);
    virtual double GetVarianceInd(int);

    // Moves k objects into this cluster in bulk; with source, they are all
    // of source's members and its sums and counts are added in.
    void add(const uint32_t* objs, unsigned long k, char nomean, chipinfo* source);
    // Merges cluster g into this one.
    void add(group* g, char nomean);

    // The individual and group this object belongs to.
    chipindi& indi() const;
    group& grp() const { return *contents->group; }
    uint32_t number() const { return contents->grpnumber; }
    // Releases the name.
    void dropname();
    // The mean from a lone member's own data.
    void meanfromlone(uint32_t obj);
    // The mean recomputed from all members (noasin as getmean), exact sums
    // included: after changes the membership hooks did not see.
    void meanfrommembers(char noasin);
    // The mean from the exact sums the hooks keep (the same bits as from
    // the members): `fresh` marks a dimension without members with a sum
    // of 0 as a fresh computation does, else with 1e30.
    void meanfromsums(char noasin, bool fresh);
    // One member's profile into (sign 1) or out of (-1) the exact sums;
    // within a batch of moves (the individual's `batching`) it waits in
    // `pending` for the batch's end.
    void meanmove(uint32_t obj, int sign);
    // Takes the waiting moves into the exact sums (the measures [from, to)
    // of every one), or, when the members are fewer, sums the members
    // afresh; applypending does all measures and empties the list.
    void pendingrange(uint32_t from, uint32_t to) const;
    void applypending();
    // The profile a member adds to the mean, or null.
    const float* meanprofile(uint32_t obj) const;

    meantype mean;
    char* name = nullptr;
    uint8_t ok4cross = 1;
    uint8_t linevalid = 0;
    float variance = 0.0f;
    float sigma = 0.0f;
    uint8_t varvalid = 0;
    uint8_t pcavalid = 0;
    uint8_t viewflag = 0;
    uint8_t visible = 0;
    uint32_t htmlcolor = 0;
    uint32_t changed = 0;
    // Moves of a batch not yet in the exact sums: gene << 1, | 1 for one
    // that left. Whatever sets the sums wholesale drops them.
    std::vector<uint32_t> pending;
};

// Creators of the statistics prototype for the engine's bootstrap.
groupinfo* newchipinfo();
void freechipinfo(groupinfo* info);
