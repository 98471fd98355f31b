// Fitness values. "Greater" always means "better": the engine only asks `>`
// and `<` of fitness objects, and `DMINfitness` turns minimisation into that
// order. New fitness objects are made by cloning the prototype `fitproto`.
#pragma once

#include <cstdint>
#include <cstdio>

class FITTYPE {
public:
    FITTYPE() = default;
    FITTYPE(const FITTYPE&) = default;
    virtual ~FITTYPE() = default;

    virtual FITTYPE* newone();
    virtual void cleanit();
    // The base class is abstract in spirit: assignment, comparisons and
    // averaging end the program (reached only without a concrete prototype).
    virtual FITTYPE& operator=(const FITTYPE& other);
    virtual bool operator<(const FITTYPE& other) const;
    virtual bool operator>(const FITTYPE& other) const;
    virtual bool operator==(const FITTYPE& other) const;
    // Better by more than the value's own rounding error: only such a gain
    // makes a run younger. The base class knows no error: any gain counts.
    virtual bool clearlybetter(const FITTYPE& other) const;
    virtual void fitdisplay();
    virtual void fitlogwrite(FILE* stream);
    virtual void setaverage(FITTYPE* other, unsigned n);
    virtual bool savetodisk(int fd);
    virtual bool loadfmdisk(int fd);

    uint16_t size = 6;
};

// One double; larger is better.
class Dfitness : public FITTYPE {
public:
    Dfitness() { size = 16; }
    explicit Dfitness(double v) : value(v) { size = 16; }
    Dfitness(const Dfitness&) = default;
    Dfitness& operator=(const Dfitness& other)
    {
        value = other.value;
        return *this;
    }

    FITTYPE* newone() override;
    FITTYPE& operator=(const FITTYPE& other) override;
    bool operator<(const FITTYPE& other) const override;
    bool operator>(const FITTYPE& other) const override;
    bool operator==(const FITTYPE& other) const override;
    bool clearlybetter(const FITTYPE& other) const override;
    void fitdisplay() override;
    void fitlogwrite(FILE* stream) override;
    void setaverage(FITTYPE* other, unsigned n) override;
    bool savetodisk(int fd) override;
    bool loadfmdisk(int fd) override;

    double value = 0.0;
};

// The relative rounding error of a cost: values summed in single precision
// over many genes differ by about this much with the order of the sums.
constexpr double FITTOLERANCE = 1e-6;

// One double; smaller is better.
class DMINfitness : public Dfitness {
public:
    DMINfitness() = default;
    explicit DMINfitness(double v) : Dfitness(v) {}
    DMINfitness(const DMINfitness&) = default;
    DMINfitness& operator=(const DMINfitness& other)
    {
        value = other.value;
        return *this;
    }
    using Dfitness::operator=;

    FITTYPE* newone() override;
    bool operator<(const FITTYPE& other) const override;
    bool operator>(const FITTYPE& other) const override;
};

// The prototype every fitness object is cloned from.
extern FITTYPE* fitproto;
