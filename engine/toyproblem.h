// A small problem that shows the genetic algorithm working end to end until
// the clustering classes take its place: find a hidden word of TOYLENGTH
// symbols from an alphabet of TOYSYMBOLS. The cost is the sum of the
// symbols' distances to the hidden word (smaller is better); 0 stops a run.
#pragma once

#include "engine/individual.h"
#include "engine/instance.h"

#include <cstdint>

constexpr unsigned TOYLENGTH = 24;
constexpr unsigned TOYSYMBOLS = 8;

class toyinstance : public instance {
public:
    instance* newone() override;
    bool randinstance(unsigned char statmode, population* pop) override;
    void prepareinstance(population* pop, char mode) override;
    void logwrite(FILE* stream) override;

    uint8_t target[TOYLENGTH] = {};
    bool ready = false;
};

class toyindi : public individual {
public:
    toyindi();
    ~toyindi() override;
    toyindi& operator=(const toyindi& other)
    {
        individual::operator=(other);
        return *this;
    }
    using individual::operator=;

    individual* newone() override;
    FITTYPE* costf() override;
    void localassign(const individual& source) override;
    bool operator==(const individual& other) const override;
    bool operator==(const indistamp& stamp) const override;
    void resetindi() override;
    void randomfill() override;
    bool stopfunc() override;
    void crossover(individual& p2, individual& c1, individual& c2) override;
    void mutate() override;
    unsigned rehash() override;
    unsigned setstamp(indistamp* stamp) override;
    // The toy word is shown in the log only.
    int graphdisplay(int n, char flag) override { (void)n, (void)flag; return 0; }
    void indifitdisplay(char flag) override;
    void textdisplay(unsigned position) override;
    void fulltextdisplay() override;
    void logwrite(FILE* stream) override;
    bool savesolution(FILE* stream) override;

    // The word as letters a, b, c, ...
    void word(char* out) const;
    unsigned cost() const;

    uint8_t genes[TOYLENGTH] = {};

private:
    FITTYPE* costvalue;
};
