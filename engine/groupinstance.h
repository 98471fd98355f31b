// The problem instance of a grouping problem: how many objects are to be
// partitioned and how many groups a solution may form. It supplies the
// per-thread scratch arrays of the grouping operators and owns the
// statistics prototype `ginfoproto` once the engine has installed it.
#pragma once

#include "engine/individual.h"
#include "engine/instance.h"

#include <cstdint>

constexpr uint32_t MAXNBROBJ = 200000;

// The thread record of a grouping problem: object-sized work arrays lent to
// the individual that owns the record. Problems extend it further.
struct groupthreaddata : threaddatatype {
    uint32_t* wordscratch1 = nullptr;  // NBROBJ + 1 words each
    uint32_t* wordscratch2 = nullptr;
    uint32_t* wordscratch3 = nullptr;
    uint32_t* wordscratch4 = nullptr;
    void* recscratchA = nullptr;       // one groupcontents record each
    void* recscratchB = nullptr;
    uint8_t* bytescratch1 = nullptr;   // NBROBJ + 1 bytes each
    uint8_t* bytescratch2 = nullptr;
    uint8_t* bytescratch3 = nullptr;
    uint32_t scratchobjs = 0;          // the NBROBJ the arrays were made for
};

class groupinstance : public instance {
public:
    groupinstance() = default;
    ~groupinstance() override;

    instance* newone() override;
    void cleanit() override;
    void prepareinstance(population* pop, char mode) override;
    void popstats(population* pop) override;
    bool savetodisk(int fd) override;
    bool loadfmdisk(int fd, population* pop) override;
    bool newthreaddata(threaddatatype** out) override;
    void deletethreaddata(threaddatatype* td) override;
    bool allocthreaddata(threaddatatype* td) override;
    void freethreaddata(threaddatatype* td) override;

    // 0: no maximum.
    virtual unsigned maxnbrgroups();
    // 0: the number of groups is not fixed.
    virtual unsigned fixednbrgroups();
    virtual unsigned long objidentity(unsigned long obj);
    virtual bool objswap(unsigned long a, unsigned long b);

    uint32_t NBROBJ = 0;
    uint8_t* uniqueflags = nullptr;  // NBROBJ bytes, 1 for a unique object
};
