// What a clustering says about itself, with the report switches reset afterwards.
#pragma once

#include "clusterfixture.h"
#include "engine/shellhost.h"
#include "model/data/hostexport.h"

#include <numeric>
#include <string>
#include <vector>

// Genes g0..g(n-1) on a line: (x, 1, 1), values as read and working values alike.
inline std::string line(const std::vector<int>& xs)
{
    std::string text = "ID,Description,a,b,c\n";
    for (size_t i = 0; i < xs.size(); ++i)
        text += kv_format("g%zu,d%zu,%d,1,1\n", i, i, xs[i]);
    return text;
}

// Consecutive genes in clusters of the given sizes.
inline std::vector<std::vector<uint32_t>> sized(const std::vector<uint32_t>& sizes)
{
    std::vector<std::vector<uint32_t>> groups;
    uint32_t next = 0;
    for (uint32_t s : sizes) {
        groups.emplace_back(s);
        std::iota(groups.back().begin(), groups.back().end(), next);
        next += s;
    }
    return groups;
}

class Reports : public ClusterTest {
protected:
    ~Reports() override
    {
        outputfilename.clear();
        statoutfilename.clear();
        reloadunderway = 0;
        macApp->hoststartflag = 0;
        gspcalling = 0;
        gspinoutfname.clear();
        classif2return = -1;
        Fastabortrequested = 0;
    }
    chipindi& bound(chipindi& x)
    {
        pop()->bindtomaster(&x);
        return x;
    }
    std::string fitnessline(chipindi& x, char full)
    {
        host.log.clear();
        x.indifitdisplay(full);
        return host.log;
    }
};
