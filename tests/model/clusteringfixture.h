// A clustering run whose work monitor's lines the tests read, and the
// member set of a gene's cluster.
#pragma once

#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "engine/report.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// The member set of the cluster holding gene o.
inline std::set<uint32_t> clusterof(const groupoide& x, uint32_t o)
{
    const group& g = x.grouptab[x.objgroup[o]];
    return std::set<uint32_t>(g.slice, g.slice + g.grpsize);
}

// Collects the work monitor's lines.
inline std::vector<std::string> worklines;

class Clustering : public ClusterTest {
protected:
    Clustering()
    {
        worklines.clear();
        savedwork = wrkwrites;
        wrkwrites = [](const char* t) { worklines.emplace_back(t); };
        setmonitoravailable(1);
    }
    ~Clustering() override
    {
        wrkwrites = savedwork;
        setmonitoravailable(0);
    }
    void loadeuclid(const std::string& csv, uint32_t k)
    {
        load(csv, k, "PARdisttype Euclidean distance\n");
        x = &member(0);
        pop()->bindtomaster(x);
        x->acquirethreaddata();
    }
    bool worked(const std::string& line) const
    {
        return std::find(worklines.begin(), worklines.end(), line) != worklines.end();
    }
    chipindi* x = nullptr;
    decltype(::wrkwrites) savedwork;
};
