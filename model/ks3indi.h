// The class-marking analysis's solution, fitness and cluster statistics.
// The engine makes every run's objects from these classes; outside the
// class-marker mode they are the Gaussian-mixture clustering's own, and the
// class-marker analysis gives them its behaviour in that mode.
#pragma once

#include "model/ks2indi.h"
#include "model/ks2info.h"

// Statistics of a class-marking cluster: nothing beyond the mixture's.
class ks3info : public ks2info {
public:
    ks3info() = default;
    groupinfo* newone() override;
    void cleanit() override;
};

// Outside the class-marker mode it orders values as ks2fitness; in that
// mode the larger value is the better one.
class ks3fitness : public ks2fitness {
public:
    ks3fitness() = default;
    ks3fitness(const ks3fitness&) = default;
    ks3fitness& operator=(const ks3fitness& other)
    {
        value = other.value;
        return *this;
    }
    using ks2fitness::operator=;

    FITTYPE* newone() override;
    bool operator<(const FITTYPE& other) const override;
    bool operator>(const FITTYPE& other) const override;
};

class ks3indi : public ks2indi {
public:
    ks3indi();
    ks3indi(const ks3indi&) = delete;
    using ks2indi::operator=;
    ks3indi& operator=(const ks3indi& source)
    {
        ks2indi::operator=(source);
        return *this;
    }

    individual* newone() override;
    void cleanit() override;
    FITTYPE* costf() override;
    bool savesolutiondirect() override;
    int userfunc() override;

    uint8_t markerflag = 0;
};

// Creators for the engine's bootstrap.
groupinfo* newks3info();
void freeks3info(groupinfo* info);
FITTYPE* newks3fitness();
individual* newks3indi();
