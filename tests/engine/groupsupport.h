// Grouping fixtures: a grouping instance whose group limits the tests set,
// a statistics object that records the hooks it receives and keeps the
// count and sum of its members, and helpers to build and read partitions.
#pragma once

#include "engine/callbacks.h"
#include "engine/groupinstance.h"
#include "engine/groupoide.h"
#include "engine/kvalloc.h"
#include "engine/prototypes.h"
#include "engine/runflags.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using grouping = std::vector<std::vector<uint32_t>>;

// Keeps the count and the sum of its members' numbers through the hooks,
// and writes each hook call to `calls` while recording is on.
struct suminfo : groupinfo {
    groupinfo* newone() override
    {
        suminfo* s = new suminfo;
        s->infosize = sizeof(suminfo);
        return s;
    }
    groupinfo& operator=(const groupinfo& other) override
    {
        const suminfo& o = static_cast<const suminfo&>(other);
        count = o.count;
        sum = o.sum;
        return *this;
    }
    uint32_t number() const { return contents->grpnumber; }
    void preput(uint32_t obj) override { note("preput G" + std::to_string(number()) + " " + std::to_string(obj)); }
    void putupdate(uint32_t obj, groupcontents* from) override
    {
        note("putupdate G" + std::to_string(number()) + " " + std::to_string(obj) + " from G" +
             std::to_string(from->grpnumber));
        if (from == contents)
            return;
        if (from->group->grpsize) {
            suminfo* s = static_cast<suminfo*>(from->info);
            --s->count;
            s->sum -= obj;
        }
        ++count;
        sum += obj;
    }
    void emptyupdate() override
    {
        note("emptyupdate G" + std::to_string(number()));
        count = 0;
        sum = 0;
    }
    bool groupok4obj(uint32_t) override { return !refuseobj.count(number()); }
    bool groupok4cross() override { return !refusecross.count(number()); }
    bool groupok4reinsert() override { return !refusereinsert.count(number()); }
    // Whether the statistics describe the members.
    bool matches() const
    {
        const group& g = *contents->group;
        uint64_t s = 0;
        for (uint32_t k = 0; k < g.grpsize; ++k)
            s += g.slice[k];
        return count == g.grpsize && sum == s;
    }
    void recompute()
    {
        const group& g = *contents->group;
        count = g.grpsize;
        sum = 0;
        for (uint32_t k = 0; k < g.grpsize; ++k)
            sum += g.slice[k];
    }
    static void note(const std::string& s)
    {
        if (recording)
            calls.push_back(s);
    }

    uint32_t count = 0;
    uint64_t sum = 0;

    static inline bool recording = false;
    static inline std::vector<std::string> calls;
    // Group numbers whose statistics refuse.
    static inline std::set<uint32_t> refuseobj, refusecross, refusereinsert;
};

// Repairs the groups a crossover damaged, as a problem's postcross does.
struct sumindi : groupoide {
    individual* newone() override { return new sumindi; }
    using groupoide::operator=;
    using groupoide::postcross;
    void postcross(groupoide*) override
    {
        ++postcrosses;
        for (uint32_t p = 0; p < nbrgroups; ++p)
            if (group& g = groupat(p); g.damaged)
                static_cast<suminfo*>(g.contents->info)->recompute();
    }
    // Every used group's statistics describe its members.
    bool statsmatch() const
    {
        for (uint32_t p = 0; p < nbrgroups; ++p)
            if (!static_cast<const suminfo*>(conttab[p].info)->matches())
                return false;
        return true;
    }
    static inline int postcrosses = 0;
};

struct testgroupinstance : groupinstance {
    unsigned maxnbrgroups() override { return maxgroups; }
    unsigned fixednbrgroups() override { return fixedgroups; }
    unsigned maxgroups = 0, fixedgroups = 0;
};

inline grouping groupsof(const groupoide& x)
{
    grouping g;
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        const group& grp = x.groupat(p);
        g.emplace_back(grp.slice, grp.slice + grp.grpsize);
    }
    return g;
}

inline std::vector<uint32_t> unassigned(const groupoide& x)
{
    const group& ph = x.phantom();
    return std::vector<uint32_t>(ph.slice, ph.slice + ph.grpsize);
}

inline ::testing::AssertionResult consistent(const groupoide& x)
{
    const char* why = nullptr;
    if (x.checkgroups(&why))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
}

class GroupFixture : public ::testing::Test {
protected:
    GroupFixture()
    {
        fitproto = new DMINfitness;
        ginfoproto = suminfo().newone();
        suminfo::recording = false;
        suminfo::calls.clear();
        suminfo::refuseobj.clear();
        suminfo::refusecross.clear();
        suminfo::refusereinsert.clear();
        sumindi::postcrosses = 0;
        kv_failalloc_countdown = 0;
        Fastabortrequested = 0;
        faststoprequested = 0;
        previouswork = wrkwrites;
        setworkwritefunc([](const char* text) { worklines += text; });
        setmonitoravailable(1);
        worklines.clear();
        inst = new testgroupinstance;
    }
    ~GroupFixture() override
    {
        for (groupoide* x : made)
            x->cleanit();
        for (threaddatatype* td : records) {
            inst->freethreaddata(td);
            inst->deletethreaddata(td);
        }
        inst->cleanit();  // takes the statistics prototype with it
        fitproto->cleanit();
        fitproto = nullptr;
        setmonitoravailable(0);
        setworkwritefunc(previouswork);
        kv_failalloc_countdown = 0;
    }

    // Objects and group limits of the instance, for the next individuals.
    void objects(uint32_t n, unsigned fixed = 0, unsigned max = 0)
    {
        inst->NBROBJ = n;
        inst->fixedgroups = fixed;
        inst->maxgroups = max;
    }

    // A sized individual holding a thread record of its own, drawing from seedvalue.
    sumindi* make()
    {
        sumindi* x = new sumindi;
        made.push_back(x);
        EXPECT_TRUE(x->setinstancedescription(inst));
        threaddatatype* td = nullptr;
        EXPECT_TRUE(inst->newthreaddata(&td));
        EXPECT_TRUE(inst->allocthreaddata(td));
        records.push_back(td);
        x->assignthreaddata(td);
        x->seed = &seedvalue;
        return x;
    }

    // Builds the partition: each listed group opens as the next free group.
    sumindi* make(const grouping& g)
    {
        sumindi* x = make();
        fill(x, g);
        return x;
    }

    static void fill(groupoide* x, const grouping& g)
    {
        x->greset();
        for (const auto& members : g) {
            group* target = x->nextfreegroup();
            for (uint32_t o : members)
                target->put(o);
        }
    }

    ScopedTestHost host;
    testgroupinstance* inst = nullptr;
    uint32_t seedvalue = 57615761u;
    std::vector<groupoide*> made;
    std::vector<threaddatatype*> records;
    static inline std::string worklines;
    decltype(wrkwrites) previouswork = nullptr;
};
