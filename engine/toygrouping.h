// A small grouping problem that runs the grouping layer end to end until the
// clustering takes its place: TOYGROUPOBJECTS numbers drawn around
// TOYGROUPS hidden centres are split into TOYGROUPS groups of at most
// TOYGROUPCAPACITY objects at random placement, at the least total
// within-group sum of squares. The group statistics (count, sum, sum of
// squares) are kept up to date through the statistics hooks; a crossover
// child recomputes its damaged groups. The elimination mutation reopens the
// eliminated group at the unassigned number farthest from every group and
// gives the others to the nearest group. A run stops once it matches the
// hidden grouping's cost.
#pragma once

#include "engine/fitness.h"
#include "engine/group.h"
#include "engine/groupinstance.h"
#include "engine/groupoide.h"

#include <cstdint>

constexpr unsigned TOYGROUPOBJECTS = 60;
constexpr unsigned TOYGROUPS = 4;
constexpr unsigned TOYGROUPCAPACITY = TOYGROUPOBJECTS / TOYGROUPS * 3 / 2;

class toygroupinfo : public groupinfo {
public:
    groupinfo* newone() override;
    groupinfo& operator=(const groupinfo& other) override;
    void putupdate(uint32_t obj, groupcontents* from) override;
    void emptyupdate() override;
    bool groupok4obj(uint32_t obj) override;
    bool savetodisk(int fd) override;
    bool loadfmdisk(int fd) override;

    // The statistics recomputed from the group's members.
    void recompute();
    double sse() const;

    uint32_t count = 0;
    int64_t sum = 0;
    int64_t sumsq = 0;

private:
    int32_t value(uint32_t obj) const;
};

class toygroupinstance : public groupinstance {
public:
    instance* newone() override;
    bool randinstance(unsigned char statmode, population* pop) override;
    void prepareinstance(population* pop, char mode) override;
    void logwrite(FILE* stream) override;
    unsigned fixednbrgroups() override;

    int32_t values[TOYGROUPOBJECTS] = {};
    double hiddencost = 0.0;  // cost of the grouping the values were drawn from
    bool ready = false;
};

class toygroupindi : public groupoide {
public:
    toygroupindi();
    ~toygroupindi() override;
    toygroupindi& operator=(const toygroupindi& other)
    {
        groupoide::operator=(other);
        return *this;
    }
    using groupoide::operator=;
    using groupoide::postcross;

    individual* newone() override;
    FITTYPE* costf() override;
    bool stopfunc() override;
    void postcross(groupoide* donor) override;
    void insert4elim() override;
    bool savesolution(FILE* stream) override;

    double cost() const;

private:
    FITTYPE* costvalue;
};

// The creators the engine's bootstrap uses until a problem installs its own.
groupinfo* newtoygroupinfo();
void freetoygroupinfo(groupinfo* info);
