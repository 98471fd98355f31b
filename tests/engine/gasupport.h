// A small genetic-algorithm setup for the engine tests: the toy word
// problem with switches that force the cases the tests need.
#pragma once

#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "engine/toyproblem.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The switches and records are static, so they act on all individuals at once and outlast a test;
// GaFixture's constructor resets them.
struct testindi : toyindi {
    individual* newone() override { return new testindi; }
    void mutate() override
    {
        // Counted even when frozen, so a test can see the calls while the genes stay put.
        ++mutations;
        if (!frozen)
            toyindi::mutate();
    }
    bool betterold(individual* old) override
    {
        betteroldcalls.push_back(old);
        return betteroldanswer;
    }
    bool stopfunc() override { return stopanswer || toyindi::stopfunc(); }
    void setword(const char* w)
    {
        // Genes are letter offsets, 'c' becoming 2, so w needs at least TOYLENGTH letters from 'a'
        // on. The evaluation afterwards brings the cost in line with the new genes.
        for (unsigned i = 0; i < TOYLENGTH; ++i)
            genes[i] = uint8_t(w[i] - 'a');
        eval(0xFF);
    }
    std::string getword() const
    {
        char w[TOYLENGTH + 1];
        word(w);
        return w;
    }

    static inline bool frozen = false;
    static inline bool betteroldanswer = false;
    static inline bool stopanswer = false;
    static inline int mutations = 0;
    static inline std::vector<individual*> betteroldcalls;
};

struct testinstance : toyinstance {
    bool docreatetrace() override { return wanttrace; }
    bool wanttrace = true;
};

// A word of TOYLENGTH letters from a short pattern (repeated).
inline std::string toyword(const char* pattern)
{
    std::string w;
    // Whole patterns are appended and the excess cut off below. The pattern must not be empty, or
    // the loop would never end.
    while (w.size() < TOYLENGTH)
        w += pattern;
    return w.substr(0, TOYLENGTH);
}

class GaFixture : public ::testing::Test {
protected:
    GaFixture()
    {
        // These globals keep their values between tests; the fixed seed and defaults make each
        // test independent of those run before it.
        Seed2 = 57615761u;
        populationsizetouse = 0;
        threadconfiggiven = 0;
        threadconfigtouse = 0;
        TRACEMEGABYTESIZE = 20;
        CROSS_RATE = 1.0f;
        CROSSBESTMATE = 0;
        doinitthepop = 0;
        abortrequested = 0;
        faststoprequested = 0;
        Fastabortrequested = 0;
        kv_failalloc_countdown = 0;
        testindi::frozen = false;
        testindi::betteroldanswer = false;
        testindi::stopanswer = false;
        testindi::mutations = 0;
        testindi::betteroldcalls.clear();
        fitproto = new DMINfitness;
    }
    ~GaFixture() override
    {
        // Loose copies point to the population and the instance, so they go first; the prototypes
        // go last.
        for (testindi* x : loose)
            x->cleanit();
        delete pop;
        if (inst)
            inst->cleanit();
        if (proto)
            proto->cleanit();
        fitproto->cleanit();
        fitproto = nullptr;
        CROSSBESTMATE = 0;
        kv_failalloc_countdown = 0;
    }

    // A population of n members attached to a toy instance with its target word.
    void build(unsigned n, const char* target = "a")
    {
        // Overwrites the three pointers without releasing them, so a second call in one test needs
        // the earlier objects freed first.
        proto = new testindi;
        pop = new population(*proto, n, 0, 1);
        inst = new testinstance;
        const std::string t = toyword(target);
        for (unsigned i = 0; i < TOYLENGTH; ++i)
            inst->target[i] = uint8_t(t[i] - 'a');
        inst->ready = true;
        pop->attachinstance(inst);
    }

    // Loads the population; with init the members are initialised at once.
    signed char load(bool init = true)
    {
        doinitthepop = init ? 1 : 0;
        // State is 1 only while loading and becomes 2 whatever the result, which the caller has to
        // check.
        pop->state = 1;
        const signed char r = pop->loadinstance(0);
        pop->state = 2;
        return r;
    }

    // The cast is unchecked: it relies on the population being built from a testindi or a type
    // derived from it.
    testindi* member(unsigned i) { return static_cast<testindi*>(pop->indis[i]); }
    testindi* best() { return static_cast<testindi*>(pop->bestcopy); }

    // A free individual of the population's problem, bound to the master thread.
    testindi* loosecopy(const std::string& w)
    {
        testindi* x = new testindi;
        // The links and the thread binding come before setword, because that already evaluates the
        // individual. The fixture keeps ownership, so callers must not free the result.
        x->pop = pop;
        x->inst = inst;
        pop->bindtomaster(x);
        x->setword(w.c_str());
        loose.push_back(x);
        return x;
    }

    std::vector<std::string> words()
    {
        // Listed in the storage order of indis, not by rank.
        std::vector<std::string> v;
        for (unsigned i = 0; i < pop->popsize; ++i)
            v.push_back(member(i)->getword());
        return v;
    }

    // As a member it is made before the constructor's body runs and destroyed after the
    // destructor's, so it covers setup and teardown.
    ScopedTestHost host;
    testindi* proto = nullptr;
    population* pop = nullptr;
    testinstance* inst = nullptr;
    std::vector<testindi*> loose;
};

inline int countof(const std::string& text, const std::string& what)
{
    int n = 0;
    // Matches do not overlap: "aa" is found once in "aaa". An empty what would never advance the
    // search.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}
