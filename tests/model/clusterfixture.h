// Clustering runs built as the shell builds them: the clustering's
// prototypes in the bootstrap, a data file read through the engine, the
// population loaded and prepared; plus a generator of clustered data and an
// independent reckoning of a clustering's cost.
#pragma once

#include "engine/application.h"
#include "engine/cinterface.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/prototypes.h"
#include "engine/runflags.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"
#include "modelfixture.h"
#include "support/wiring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Profiles drawn around `clusters` random centres in `measures` dimensions.
inline std::string clustereddata(uint32_t genes, uint32_t measures, uint32_t clusters, unsigned seed,
                                 double spread = 0.3, double missingshare = 0.0)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> centre(clusters, std::vector<double>(measures));
    for (auto& c : centre)
        for (double& v : c)
            v = 3.0 * normal(rng);
    std::string text = "ID,Description";
    char cell[32];
    for (uint32_t j = 0; j < measures; ++j) {
        snprintf(cell, sizeof cell, ",e%u", j + 1);
        text += cell;
    }
    text += "\n";
    for (uint32_t o = 0; o < genes; ++o) {
        snprintf(cell, sizeof cell, "g%u,d%u", o, o % clusters);
        text += cell;
        const auto& c = centre[o % clusters];
        for (uint32_t j = 0; j < measures; ++j) {
            if (missingshare > 0.0 && unit(rng) < missingshare) {
                text += ",";
                continue;
            }
            snprintf(cell, sizeof cell, ",%.5f", c[j] + spread * normal(rng));
            text += cell;
        }
        text += "\n";
    }
    return text;
}

// The sum over clustered genes of the squared distance from the gene's
// working profile to its cluster's mean, the mean and the distance computed
// here from their definitions, in double precision: means over the present
// values of each measure (scaled to unit length for the correlations), and
// distances over the measures present on both sides, a correlation's
// unpaired values shortening the lengths it is divided by.
inline double plaincost(const groupoide& x)
{
    const uint32_t d = nbrmeasures;
    double total = 0.0;
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        const group& g = x.groupat(p);
        if (g.grpsize < 2)
            continue;
        std::vector<double> sum(d, 0.0);
        std::vector<uint32_t> count(d, 0);
        for (uint32_t k = 0; k < g.grpsize; ++k) {
            const float* v = objdata[g.slice[k]]->data;
            for (uint32_t j = 0; j < d; ++j)
                if (v[j] != MISSINGVALUE)
                    sum[j] += v[j], ++count[j];
        }
        std::vector<double> mean(d, 0.0);
        double len = 0.0;
        for (uint32_t j = 0; j < d; ++j)
            if (count[j]) {
                mean[j] = sum[j] / count[j];
                len += mean[j] * mean[j];
            }
        if (NORMALIZEDATA && len > 0.0)
            for (double& m : mean)
                m /= std::sqrt(len);
        for (uint32_t k = 0; k < g.grpsize; ++k) {
            const float* v = objdata[g.slice[k]]->data;
            double dist;
            if (!NORMALIZEDATA) {
                double s = 0.0;
                for (uint32_t j = 0; j < d; ++j)
                    if (v[j] != MISSINGVALUE && count[j])
                        s += (mean[j] - v[j]) * (mean[j] - v[j]);
                dist = std::sqrt(s);
            } else {
                double r = 0.0, qa = 0.0, qb = 0.0;
                for (uint32_t j = 0; j < d; ++j) {
                    const bool pm = count[j] > 0, pv = v[j] != MISSINGVALUE;
                    if (pm && pv)
                        r += mean[j] * v[j];
                    else if (pm)
                        qa += mean[j] * mean[j];
                    else if (pv)
                        qb += double(v[j]) * v[j];
                }
                if (1.0 - qa < 1e-7 || 1.0 - qb < 1e-7) {
                    dist = 1.0;
                } else {
                    r /= std::sqrt((1.0 - qa) * (1.0 - qb));
                    r = std::min(1.0, std::max(-1.0, r));
                    dist = arccospearson ? std::acos(r) / 3.141592653589793 : (1.0 - r) / 2.0;
                }
            }
            total += dist * dist;
        }
    }
    return total;
}

// Puts the listed genes into a new cluster per list, after a reset.
inline void place(chipindi& x, const std::vector<std::vector<uint32_t>>& clusters)
{
    for (const auto& c : clusters)
        for (uint32_t o : c)
            ASSERT_LT(o, x.nbrobj);
    x.resetindi();
    for (const auto& c : clusters) {
        group* g = x.nextfreegroup();
        for (uint32_t o : c)
            g->put(o);
    }
}

class ClusterTest : public ModelTest {
protected:
    ClusterTest() { resetengine(); }
    ~ClusterTest() override
    {
        ga_cleanup();
        deleteapplication();
        setengineprototypes(engineprototypes());
        resetengine();
        freedataset();
    }

    static void resetengine()
    {
        Seed2 = 57615761u;
        populationsizetouse = threadconfigtouse = 0;
        threadconfiggiven = 0;
        runseed2set = 0;
        dosetrunseed = 0;
        doinitthepop = 0;
        abortrequested = faststoprequested = Fastabortrequested = 0;
        GUIenabled = 0;
        kv_failalloc_countdown = 0;
        optavailable = 0;
        chipindi::batchmeans = chipindi::keepcleanlines = chipindi::bulkassign = chipindi::boundedsearch = true;
        windowhooks().forget(windowhooks().shown());
    }

    // Boots a clustering run and reads the data text through the engine; the
    // population is then loaded and prepared (not initialised).
    void load(const std::string& data, uint32_t clusters, const std::string& parameters = "",
              std::vector<std::string> switches = {"-p8", "-a20", "-r4242"})
    {
        loadpath(writefile("data.csv", data), clusters, parameters, std::move(switches));
    }
    // The same with a data file of its own.
    void loadpath(const std::string& path, uint32_t clusters, const std::string& parameters = "",
                  std::vector<std::string> switches = {"-p8", "-a20", "-r4242"})
    {
        boot(parameters, std::move(switches));
        ASSERT_NE(readinstance(path.c_str()), 0) << host.log;
        nbrofkmeans = clusters;
        ASSERT_NE(pop(), nullptr);
    }
    // A clustering run built from the engine switches, nothing read yet.
    void boot(const std::string& parameters = "", std::vector<std::string> switches = {"-p8", "-a20", "-r4242"})
    {
        params(parameters);
        kvtest::installprototypes();
        switches.insert(switches.begin(), "/opt/kestrivale/");
        std::vector<char*> args;
        for (std::string& w : switches)
            args.push_back(w.data());
        args.push_back(nullptr);
        macrvga_main(int(switches.size()), args.data());
    }

    population* pop() const { return currentpopulation; }
    chipinstance& inst() const { return *static_cast<chipinstance*>(currentinstance); }
    chipindi& member(uint32_t i) const { return *static_cast<chipindi*>(currentpopulation->indis[i]); }
    chipindi& best() const { return *static_cast<chipindi*>(currentpopulation->bestcopy); }
    // A member bound to the master thread with a fresh k-means clustering.
    chipindi& initialised(uint32_t i = 0)
    {
        chipindi& x = member(i);
        pop()->bindtomaster(&x);
        ThreadSeedArray[0] = 1000 + i;
        x.seed = &ThreadSeedArray[0];
        x.initindi(int(i));
        return x;
    }
    static double cost(chipindi& x)
    {
        x.eval(255);
        return static_cast<Dfitness*>(x.eval())->value;
    }
    // The partition as a label per gene, clusters numbered by first gene.
    static std::vector<uint32_t> labels(groupoide& x)
    {
        std::vector<uint32_t> l(x.nbrobj);
        x.canonize(l.data());
        return l;
    }
};

// Values as read equal the working values: Euclidean distance, no scaling.
inline const char rawvalues[] = "PARdisttype Euclidean distance\n";
