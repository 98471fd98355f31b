// Where the bootstrap takes the prototypes of a new run from: the fitness
// prototype, the prototype individual (also the population's best copy),
// the problem instance and the grouping layer's statistics prototype.
// Problems install their own creators; until then the toy grouping problem
// (engine/toygrouping.h) serves.
#pragma once

class FITTYPE;
class individual;
class instance;
class groupinfo;

struct engineprototypes {
    FITTYPE* (*newfitness)() = nullptr;
    individual* (*newindividual)() = nullptr;
    instance* (*newinstance)() = nullptr;
    // The grouping layer's statistics prototype; none until that layer installs it.
    groupinfo* (*newginfo)() = nullptr;
    void (*freeginfo)(groupinfo*) = nullptr;
};

// Installs the creators; an empty entry falls back to the toy grouping
// problem's. The statistics prototype falls back to the toy's only with the
// toy's individual; otherwise an empty entry means none (group records then
// clone the base groupinfo).
void setengineprototypes(const engineprototypes& creators);
const engineprototypes& getengineprototypes();

// The grouping layer's statistics prototype, or null.
extern groupinfo* ginfoproto;
