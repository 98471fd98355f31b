// The clustering instance around a run, with the host-program answers reset.
#pragma once

#include "clusterfixture.h"

// Loads a small generated data set, lets a test type an answer into the optimizer's run, then
// counts the yes/no prompts containing a given text; run works on what start loaded, so start
// comes first.
class RunChecks : public ClusterTest {
protected:
    ~RunChecks() override
    {
        gspcalling = 0;
        classif2return = -1;
    }
    void start(uint32_t clusters = 3)
    {
        load(clustereddata(40, 4, 3, 5), clusters, "", {"-p4", "-a2", "-r99"});
    }
    unsigned char run(const std::string& typed)
    {
        host.textanswers.push_back(typed);
        return ga_optimize();
    }
    size_t questions(const std::string& text) const
    {
        size_t n = 0;
        for (const auto& a : host.asked)
            n += a.kind == "yesno" && a.text.find(text) != std::string::npos;
        return n;
    }
};
