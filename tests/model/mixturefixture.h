// Gaussian-mixture runs built as the shell builds them: the parameter file
// selects the criterion, members are bound to the master thread, and the
// engine's work lines are kept.
#pragma once

#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "model/mixture/ks2indi.h"
#include "model/mixture/ks2instance.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <string>
#include <vector>

inline const char EUCLID[] = "Euclidean distance";
inline const char PEARSON[] = "Pearson Coefficient";

inline std::vector<std::string> worklines;

class Mixture : public ClusterTest {
protected:
    Mixture()
    {
        worklines.clear();
        savedwork = wrkwrites;
        wrkwrites = [](const char* t) { worklines.emplace_back(t); };
        setmonitoravailable(1);
    }
    ~Mixture() override
    {
        wrkwrites = savedwork;
        setmonitoravailable(0);
        farthestkmseeds = 0;
        noisepmultiple = 1.0;
        noisepfromksg = NOPROJECTDENSITY;
        clusteringtype = 0;
    }
    static std::string gaussparams(const char* distance)
    {
        return std::string("PARdisttype ") + distance + "\nPARgrptype Gaussian mixture\n";
    }
    // Reads the data under the Gaussian criterion with the given distance type.
    void gauss(const std::string& csv, uint32_t k, const char* distance = EUCLID,
               std::vector<std::string> switches = {"-p8", "-a20", "-r4242"})
    {
        load(csv, k, gaussparams(distance), std::move(switches));
    }
    // The same read, answering whether it succeeded.
    bool tryread(const std::string& csv, const std::string& parameters)
    {
        params(parameters);
        installclusteringprototypes();
        std::vector<std::string> words{"/opt/kestrivale/", "-p4", "-r1"};
        std::vector<char*> args;
        for (std::string& w : words)
            args.push_back(w.data());
        macrvga_main(int(words.size()), args.data());
        return readinstance(writefile("data.csv", csv).c_str()) != 0;
    }
    ks2instance& ginst() const { return static_cast<ks2instance&>(*currentinstance); }
    // A member bound to the master thread.
    ks2indi& bound(uint32_t i = 0)
    {
        ks2indi& x = static_cast<ks2indi&>(member(i));
        pop()->bindtomaster(&x);
        x.acquirethreaddata();
        ThreadSeedArray[0] = 1000 + i;
        x.seed = &ThreadSeedArray[0];
        return x;
    }
    static double fitness(ks2indi& x)
    {
        x.eval(255);
        return static_cast<Dfitness*>(x.eval())->value;
    }
    bool worked(const std::string& prefix) const
    {
        return std::any_of(worklines.begin(), worklines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    void (*savedwork)(const char*) = nullptr;
};

inline std::string table(const std::vector<std::vector<const char*>>& rows)
{
    std::string text = "ID,Description";
    for (size_t j = 0; j < rows[0].size(); ++j)
        text += ",e" + std::to_string(j + 1);
    text += "\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        text += "g" + std::to_string(r) + ",d";
        for (const char* v : rows[r])
            text += std::string(",") + v;
        text += "\n";
    }
    return text;
}

// The genes dealt round the clusters: gene o to cluster o mod k.
inline std::vector<std::vector<uint32_t>> dealt(uint32_t genes, uint32_t k)
{
    std::vector<std::vector<uint32_t>> parts(k);
    for (uint32_t o = 0; o < genes; ++o)
        parts[o % k].push_back(o);
    return parts;
}
