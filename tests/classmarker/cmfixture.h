// A loaded data set for the class-marker method: genes given as rows of
// values, samples with classes, the class tables and the prepared matrix,
// a host that keeps the log and the messages, and the method's switches at
// their defaults.
#pragma once

#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/ks3indi.h"
#include "engine/kvalloc.h"
#include "model/data/dataset.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

constexpr float NA = MISSINGVALUE;

// The data set as read: genes as rows of readings named "G0", "G1", ...,
// samples named by `names`; the count of genes is the caller's to set.
inline bool putreadings(const std::vector<std::vector<float>>& rows, const std::vector<std::string>& names)
{
    if (!allocdataset())
        return false;
    freedataset();
    nbrmeasures = uint32_t(names.size());
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        attribname[s] = kv_strdup(names[s].c_str());
    for (uint32_t g = 0; g < rows.size(); ++g) {
        genexptype* x = newgenexp();
        x->name = kv_strdup(("G" + std::to_string(g)).c_str());
        x->description = kv_strdup("");
        x->origdata = static_cast<float*>(malloc(sizeof(float) * nbrmeasures));
        memcpy(x->origdata, rows[g].data(), sizeof(float) * nbrmeasures);
        putgenexp(g, x);
    }
    return true;
}

struct CMHost : ScopedTestHost {
    int ShowMessage(const char* text, const char* help) override
    {
        messages.push_back(text);
        return HeadlessHost::ShowMessage(text, help);
    }
    std::vector<std::string> messages;
};

class CMTest : public ::testing::Test {
protected:
    CMTest() { resetswitches(); }
    ~CMTest() override
    {
        kv_failalloc_countdown = 0;
        freemarkers(markers, nbrmarkers);
        freemarkers(markers2display, nbrmarkers2display);
        delete instcmdta;
        instcmdta = nullptr;
        freeclasstables();
        freedataset();
        nbrmeasures = 0;
        resetswitches();
    }

    static void resetswitches()
    {
        markersperclass = 20;
        minmarkersperclass = 1;
        minnbr2ndorder0 = 0;
        allownegs = 0;
        allowmultis = 1;
        normvote = 0;
        dokNN = 0;
        targetinSNcalc = 1;
        doublemarking = 0;
    }

    // Genes as rows of values (one per sample), the class of each sample in
    // adjacent runs named "C0", "C1", ...; the class tables, the per-class
    // cache and the prepared matrix are made from them.
    void load(const std::vector<std::vector<float>>& rows, const std::vector<uint32_t>& classes)
    {
        ASSERT_TRUE(allocdataset());
        freedataset();
        freeclasstables();
        const uint32_t samples = uint32_t(classes.size());
        nbrmeasures = samples;
        nbrclasses = 0;
        for (uint32_t s = 0; s < samples; ++s) {
            att2class[s] = classes[s];
            nbrclasses = std::max(nbrclasses, classes[s] + 1);
            const std::string name = "C" + std::to_string(classes[s]) + "|S" + std::to_string(s + 1);
            attribname[s] = kv_strdup(name.c_str());
        }
        for (uint32_t c = 0; c < nbrclasses; ++c)
            theclasses[c].name = kv_strdup(("C" + std::to_string(c)).c_str());
        for (uint32_t s = 0; s < samples; ++s)
            ++theclasses[classes[s]].nbrsamples;
        statdata = static_cast<genestattype*>(calloc(rows.size() * nbrclasses + 1, sizeof(genestattype)));
        for (uint32_t g = 0; g < rows.size(); ++g) {
            genexptype* x = newgenexp();
            x->name = kv_strdup(("G" + std::to_string(g)).c_str());
            x->description = kv_strdup("");
            x->cmcolumndata = static_cast<float*>(malloc(sizeof(float) * samples));
            memcpy(x->cmcolumndata, rows[g].data(), sizeof(float) * samples);
            putgenexp(g, x);
            for (uint32_t s = 0; s < samples; ++s) {
                genestattype& st = genestats(g)[classes[s]];
                ++st.nsamples;
                if (rows[g][s] != NA) {
                    st.sum += rows[g][s];
                    st.sumsq += double(rows[g][s]) * rows[g][s];
                    ++st.npresent;
                }
            }
        }
        genes = uint32_t(rows.size());
        delete instcmdta;
        instcmdta = new cmdtatype;
        ASSERT_EQ(instcmdta->getdata(genes), 1);
    }

    // A class set over n classes: the listed classes inside, the rest outside.
    static std::vector<signed char> inside(uint32_t n, std::initializer_list<uint32_t> in)
    {
        std::vector<signed char> set(n, 0);
        for (uint32_t c : in)
            set[c] = 1;
        return set;
    }

    // The messages shown since the fixture began, one per line.
    std::string shown() const
    {
        std::string all;
        for (const std::string& m : host.messages)
            all += m + "\n";
        return all;
    }

    CMHost host;
    ks3indi indi;
    uint32_t genes = 0;
};
